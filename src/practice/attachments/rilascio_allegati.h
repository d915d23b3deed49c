#pragma once
// Files dropped from the desktop on the practice window: on a page's record
// grid each becomes a new row with the file attached, on the attachments
// list or the photo it is attached to the current row, on the documents
// register it is copied under its own name. Survey PDFs dropped on the
// property list go to the survey import.

#include <QString>
#include <QStringList>

class QMimeData;
class TPratica;

// The local files of a drop, in order; other addresses are left out.
QStringList FileTrascinati(const QMimeData &mime);

// Where the files were dropped on the page shown.
enum class BersaglioDrop {
    Elenco,   // the page's record grid (the photo grid on the photo page)
    Dettaglio // the attachments list, the photo itself, the register
};

void DMTextTargetALLEGATIDETAILDrop(TPratica &pratica, const QStringList &aFile,
                                    BersaglioDrop bersaglio);
// One file on a page with attachments; on the photo page.
void AllegaFileTrascinato(TPratica &pratica, const QString &cFile, BersaglioDrop bersaglio);
void AllegaFotoTrascinata(TPratica &pratica, const QString &cFile, BersaglioDrop bersaglio,
                          bool lAdatta);

// Whether the property list takes drops: only once the survey import is
// there.
bool AccettaVisureTrascinate();
void DMTextTargetIMMOBILIDrop(TPratica &pratica, const QStringList &aFile);
