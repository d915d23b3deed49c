#pragma once
// The import of a valuation document (".QV3"): its properties as a tree
// (under their lots when it has lots), and for the property chosen (one, or
// those ticked in a division project) its parties, cadastral rows, general
// description and the documentation sections with their attached files.

#include "imports/copies/copiatore_documenti.h"

#include <QString>

#include <array>
#include <vector>

class TPratica;

// The sections of the technical report, in the dialog's order.
enum SezioneQV3 {
    QV3Atti,
    QV3Ipocatastale,
    QV3Urbanistica,
    QV3Vincoli,
    QV3Servitu,
    QV3Certificazioni,
    QV3Sopralluoghi,
    QV3DocFoto,
    QV3Altro,
    QV3NumeroSezioni
};

struct ScelteImportaQV3 {
    int nSoggetti = 1;
    int nLato = 0; // "Importa come:": the parties' TIPO is nLato + 1
    int nDatiCatastali = 1;
    int nImmobile = 1; // the general data, outside a division project
    std::array<int, QV3NumeroSezioni> aSezioni = {1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// A node of the properties tree: a lot (kind 2) or a property (kind 1 or
// 2, its TIPO).
struct NodoQV3 {
    int nTipo = 0;
    QString cDescrizione;
    int nId = 0;
    bool lCheck = false;
    std::vector<NodoQV3> Figli = {};
};

// "Immobile" without a municipality; else the municipality and province,
// the hamlet of a land property, and the address with number, floor and
// interior.
QString DescrizioneImmobileQV3(const TDataSet &immobile);

// The unpacked valuation document and its properties tree.
class DocumentoQV3
{
public:
    // Unpacks the document and fills the tree; false when it cannot be
    // unpacked or holds no property (nothing of it stays behind).
    bool CaricaAlberoImmobili(const QString &cFile);
    const DocumentoEstratto &Documento() const { return fDocumento; }
    void Elimina() { fDocumento.Elimina(); }
    std::vector<NodoQV3> Albero;

private:
    DocumentoEstratto fDocumento;
};

// The properties a division project imports: the ticked nodes below the
// top level.
std::vector<int> ImmobiliSpuntati(const std::vector<NodoQV3> &albero);

// Imports the properties nIdImmobili (outside a division project, the one
// focused). False with the Italian reason when the document lacks a table
// or field that the chosen sections read; the practice is then as it was.
bool ImportaDaQV3(TPratica &pratica, const DocumentoQV3 &documento, const ScelteImportaQV3 &scelte,
                  bool lDivisione, const std::vector<int> &aIdImmobili, QString &cErrore);
