#pragma once
// The contract models: the two libraries of the system folder (purchase
// proposals, kind 1, and preliminary contracts, kind 2), the article tree a
// practice holds of each kind, and the names of the kinds as the messages
// write them.

#include <QString>
#include <QStringList>

class TClientDataSet;
class TPratica;

// SystemPath\PROPOSTE (kind 1) or SystemPath\PRELIMINARI (kind 2).
QString CartellaModelli(int nTipo);
// The names of the library's models ("*.XML" in any letter case), without
// their extension, sorted by name.
QStringList ElencoModelli(int nTipo);
// "proposta di acquisto" or "preliminare di compravendita".
QString NomeTipoContratto(int nTipo);

// The practice's tree of the kind: ClientDataSetPROPOSTA or
// ClientDataSetPRELIMINARE.
TClientDataSet &AlberoContratto(TPratica &pratica, int nTipo);
// "PROPOSTA.XML" or "PRELIMINARE.XML" of the working folder.
QString FileAlberoContratto(const TPratica &pratica, int nTipo);
// A contract tree read from its file, on its index "PADRE;ORDINE;IDUNICO",
// at its first row.
void ApriAlberoContratto(TClientDataSet &albero, const QString &cFile);
// Loads the tree of the kind from the working folder with its index
// "PADRE;ORDINE;IDUNICO", its posts and deletes marking the practice
// modified and its amounts shown as the practice shows them.
void CaricaAlberoContratto(TPratica &pratica, int nTipo);

// Why a new model cannot have this name (a folder separator, a drive colon,
// a parent step or a leading point); empty when it can.
QString NomeModelloNonValido(const QString &cNome);
