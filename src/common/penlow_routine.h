#pragma once
// The routines through which every word-processor composition writes into
// its hidden document and saves it: page set-up, text at a position, table
// columns and cells with plain or RTF text, and saving by file extension,
// including the program's own PNL format (a 32-byte header followed by the
// document). They keep no state: each works on the document passed to it.

#include "platform/richtext/wp_document.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QWidget;

// The header record of a PNL file, filled by the save routine.
struct TPnlHeader {
    uint8_t Risultato = 1; // 0 after a successful save
    uint8_t Versione = 1;
    int32_t MargineSinistro = 0;
    int32_t MargineSuperiore = 0;
    int32_t MargineDestro = 0;
    int32_t MargineInferiore = 0;
    int32_t AltezzaPagina = 0;
    int32_t LarghezzaPagina = 0;
    uint8_t Riservato[2] = {0, 0};
    int32_t Firma = 700;
    uint8_t Tipo = 0;
};

// The 32 bytes a PNL file begins with.
QByteArray PnlHeaderBytes(const TPnlHeader &header);

bool ImpostaPaginaA4(richtext::WpDocument &control1, richtext::WpDocument &control2,
                     richtext::WpDocument &control3, bool portrait);

// Inserts `text` at `position` and returns the position after it as the
// document counts it: one position for every line break (CR LF, CR or LF),
// form feed and character, so CR LF alone gives position + 1.
int InserisciTesto(richtext::WpDocument &control, const QString &text, int position);

// Inserts RTF held in memory at the input position when the text begins with
// "{\rtf"; otherwise does nothing. False when nothing was inserted.
bool InserisciRTFDocumento(richtext::WpDocument &control, const QString &text, bool flag);

// Width (unless -1) and, by the border mask (1 top, 2 right, 4 bottom,
// 8 left, 15 all four), the border of every row of the column.
bool ImpostaColonneTabella(richtext::WpDocument &control, int table, int column, int width,
                           int mask, int border);

void ScriviCellaTabella(richtext::WpDocument &control, int table, int row, int column,
                        int alignment, int mask, int border, const QString &text);

// The extension a composition is saved with, by the first character of the
// setting TIPOWP: "1" PNL, "2" DOC, "3" RTF; empty for anything else.
QString EstensioneTipoWP(const QString &cTipoWP);

// Saves the whole document in the format its extension names (RTF, HTM or
// HTML, TXT, DOC, PDF; PNL for any other name). On failure shows "Errore nel
// salvare il file " + name and leaves the header's result flag as it was.
void SalvaDocumentoWP(const QString &file, uint8_t kind, QWidget *form,
                      richtext::WpDocument &control, bool caption, TPnlHeader &header);
