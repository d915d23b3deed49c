#pragma once
// What the lot reports (lot details, lot assignment) print of a lot, in
// either rendering: the shaded heading, the properties with their paragraph,
// the rows of a label and an amount, the totals and the signature block for
// the party who accepts. The walk over a lot's branch is shared too.

#include "contracts/report_pratica_resa.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TPratica;
class TabellaLotti;
struct NodoAlbero;

// The text with every character a file name cannot hold on Linux or Windows
// (\ / : * ? " < > | and control characters) turned into "-".
QString TestoPerNomeFile(const QString &cTesto);

// A two-decimal amount kept in cents, as "1.234,50".
QString ImportoCentesimi(qint64 nCentesimi);
// "€ " and the amount.
QString EuroCentesimi(qint64 nCentesimi);

class ResaLotti
{
public:
    virtual ~ResaLotti() = default;
    // Where the property paragraph is written.
    virtual ScritturaReport &Paragrafo() = 0;
    virtual void NuovaPagina() = 0;
    // The shaded heading of a lot or a party, in bold; nRighe line feeds
    // after it in the PDF.
    virtual void Intestazione(const QString &cTesto, int nRighe) = 0;
    // A label and its amount; bRientroImmobili puts the PDF row at the
    // properties' indent instead of the lot's.
    virtual void Riga(const QString &cEtichetta, const QString &cImporto,
                      bool lRientroImmobili) = 0;
    // The label of one of a party's several lots, in bold.
    virtual void EtichettaLotto(const QString &cEtichetta) = 0;
    // The lot's total under a rule: "Totale lotto      " in the PDF,
    // cEtichettaComposta in the composed document.
    virtual void TotaleLotto(qint64 nCentesimi, const QString &cEtichettaComposta) = 0;
    // A bold total row with its label right-aligned; lRiga rules the amount
    // in the composed document; nRighePrima line feeds before it in the PDF.
    virtual void RigaTotale(const QString &cEtichetta, const QString &cImporto, int nRighePrima,
                            bool lRiga) = 0;
    // The party's name over the line and "Firma per accettazione".
    virtual void Firma(const QString &cNome) = 0;
    // Called before each unit of work (the composition's phase).
    virtual void Fase(int) {}
};

// The PDF rendering, at the indents of the report's property paragraph;
// lot rows at left margin + 3, property rows at the paragraph's indent.
std::unique_ptr<ResaLotti> ResaLottiPDF(report::TBaseReport &r, double nRientroUbicazione,
                                        double nRientroCorpo);
// The composed rendering on the composition.
std::unique_ptr<ResaLotti> ResaLottiComposta(ComposizioneReport &composizione);

// How a lot report is made: its header title in the PDF, the indents of its
// property paragraph and the work title of its composition.
struct FormatoReportLotti {
    QString cTitoloPagina; // "DETTAGLIO LOTTI"
    double nRientroUbicazione, nRientroCorpo;
    QString cLavoro; // "Composizione dettaglio lotti"
};

// Makes the report cTitolo in the practice's format nFormato (1 PDF, else
// the composition saved by its TIPOWP), the lots' controls held and the
// hourglass shown: `scrivi` writes its content on either rendering.
void EseguiReportLotti(TPratica &pratica, int nFormato, const QString &cTitolo,
                       const FormatoReportLotti &formato,
                       const std::function<void(ResaLotti &resa)> &scrivi);

// The nodes of a lot's branch: the lot, then depth first everything under it.
std::vector<int> RamoLotto(TPratica &pratica, int nLotto);

// Prints the branch of a lot: suLotto is called on the lot node; each
// property found in the practice is numbered from 1 within the lot and
// followed, without portions, by " - Valore globale"; each portion by its
// row. Returns whether the branch holds more than the lot; nValore receives
// the lot's value.
bool StampaRamoLotto(TPratica &pratica, TabellaLotti &tabella, ResaLotti &resa, int nLotto,
                     const std::function<void(const NodoAlbero &lotto)> &suLotto, qint64 &nValore);

// "COGNOME NOME" of the party of ClientDataSetSOGGETTI with that IDUNICO,
// trimmed; empty optional when there is none.
std::optional<QString> NomeSoggetto(TPratica &pratica, int nIdSoggetto);

// FIRMAACCETTAZIONELOTTO of the practice's print options.
bool FirmaAccettazioneLotto(TPratica &pratica);
