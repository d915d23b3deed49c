/*
 * Turns the sheets of a scanner into one PDF attached to the page in view. A press of the scanner
 * button picks the device and starts a timer; each tick advances cScanState by at most one step,
 * from opening the scan window, to noticing that it has closed, to building the PDF. The steps
 * meet through numbered TEMP bitmaps in the practice's working folder: OnTwainAcquire writes them
 * while the window is open, and CreaPdfScansione reads them in number order and deletes them. The
 * folder is cleared before a scan window opens and again after the PDF step, so pages of two scans
 * do not mix.
 */
#include "practice/attachments/scansione.h"

#include "common/clessidra.h"
#include "common/immagini.h"
#include "common/messaggi.h"
#include "platform/image/bitmap.h"
#include "platform/pdf/pdf_editor.h"
#include "platform/scan/scan_window.h"
#include "platform/system/file_helpers.h"
#include "practice/attachments/allegati.h"
#include "practice/attachments/azioni_allegati.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

#include <cmath>

namespace
{

// Inches to metres: 1000 / 25.4 = 39.370079, so 300 dpi becomes 11811 pixels per metre after
// rounding.
constexpr double kPixelsPerMetrePerDpi = 39.370079;
const QSizeF kA4(210, 297);

// Writer and reader of the scanned pages both take their names from here: n = 3 with "BMP" gives
// TEMP3.BMP in the folder.
QString fileTemp(const QString &cCartella, int n, const char *ext)
{
    return QDir(cCartella).filePath(QStringLiteral("TEMP%1.%2").arg(n).arg(QLatin1String(ext)));
}

// Where the scan of the page shown goes: the prefix and the list whose
// current row receives it; no list for the documents register.
struct DestinazionePagina {
    const char *cPagina;
    const char *cPrefisso;
    // A pointer to member, since the table is built without a practice; creaPdf applies it to its
    // own.
    TClientDataSet TPratica::*lista;
};

const DestinazionePagina kDestinazioni[] = {
    {"cxTabSheetIPOCATASTALE", "$IPO$", &TPratica::ClientDataSetIPOCATASTALE},
    {"cxTabSheetURBANISTICA", "$URB$", &TPratica::ClientDataSetURBANISTICA},
    {"cxTabSheetATTI", "$ATT$", &TPratica::ClientDataSetATTI},
    {"cxTabSheetCERTIFICAZIONI", "$CER$", &TPratica::ClientDataSetCERTIFICAZIONI},
    {"cxTabSheetALTRO", "$ALT$", &TPratica::ClientDataSetALTRO},
    {"cxTabSheetSOPRALLUOGHI", "$SOP$", &TPratica::ClientDataSetSOPRALLUOGHI},
    {"cxTabSheetSOGGETTI", "$SOG$", &TPratica::ClientDataSetSOGGETTI},
    {"cxTabSheetALLEGATI", "", nullptr},
};

} // namespace

// Deletes just the names that FileTemporaneoScansione recognises, because the working folder holds
// the practice's other files too.
void EliminaFileScansione(const QString &cCartella)
{
    for (const QString &nome : platform::listFolder(cCartella))
        if (FileTemporaneoScansione(nome))
            QFile::remove(QDir(cCartella).filePath(nome));
}

// Throws EInvalidGraphic at the first bitmap that does not load, before anything is saved. The
// pages already added have lost their TEMP files by then, and the later ones are still in the
// folder for the caller to remove.
void CreaPdfScansione(const QString &cCartella, int nQualita, const QString &cFilePdf)
{
    const Clessidra clessidra;
    pdf::PdfEditor documento;
    // The document starts with one page, which goes once a scanned one is
    // there.
    documento.AddBlankPage(kA4);
    // The first missing number ends the document: with TEMP1, TEMP2 and TEMP4 there are two pages.
    // The numbering must therefore have no gaps.
    for (int n = 1; n <= kPagineScansione && QFile::exists(fileTemp(cCartella, n, "BMP")); ++n) {
        const QString bmp = fileTemp(cCartella, n, "BMP");
        const QString jpg = fileTemp(cCartella, n, "JPG");
        image::TBitmap bitmap;
        if (!bitmap.LoadFromFile(bmp))
            throw image::EInvalidGraphic(
                QStringLiteral("Il file \"%1\" non contiene un'immagine valida")
                    .arg(QDir::toNativeSeparators(bmp)));
        // Sizes are in millimetres, like kA4, and AdattaProporzioni changes w and h in place.
        double w = LarghezzaBitmapMM(bitmap);
        double h = AltezzaBitmapMM(bitmap);
        AdattaProporzioni(w, h, kA4.width(), kA4.height());
        const QByteArray jpeg = image::toJpeg(bitmap.picture, nQualita);
        QFile out(jpg);
        if (out.open(QIODevice::WriteOnly))
            out.write(jpeg);
        out.close();
        // The margins are cut to whole millimetres: a picture 205 wide leaves (210 - 205) / 2 =
        // 2.5, and so starts 2 mm from the left edge.
        documento.AddJpegPage(
            kA4, jpeg,
            QRectF(std::trunc((kA4.width() - w) / 2), std::trunc((kA4.height() - h) / 2), w, h));
        QFile::remove(jpg);
        QFile::remove(bmp);
    }
    // Three scanned pages make a count of 4, and the blank first one goes. With a count of 1
    // nothing was scanned, and the blank page stays as the whole document.
    if (documento.PageCount() > 1)
        documento.DeletePages(1);
    documento.Save(cFilePdf);
}

TScansione::TScansione(TPratica &pratica, QObject *parent) : QObject(parent), fPratica(pratica)
{
    TimerSCAN.setInterval(1000);
    connect(&TimerSCAN, &QTimer::timeout, this, &TScansione::TimerSCANTimer);
}

// The scan window is not a child of this object, so one still open has to be closed here.
TScansione::~TScansione()
{
    Termina();
}

// fDispositivi and nomi are filled in step, so the index chosen among the labels also finds the
// device name that avvia opens. A single scanner is taken without asking. With several, a
// cancelled choice or a chooser that is not registered gives a negative index, and no scan starts.
void TScansione::cxButtonIPOSCANNERClick()
{
    nTwainSource = -1;
    fDispositivi.clear();
    QStringList nomi;
    try {
        for (const scan::DeviceInfo &d : scan::backend().devices()) {
            fDispositivi << d.name;
            nomi << d.label();
        }
    } catch (const scan::EScanError &) {
        // SANE that cannot start offers no scanner.
    }
    if (nomi.isEmpty()) {
        Messaggio(QStringLiteral("Impossibile continuare. Nessuno scanner installato"));
        return;
    }
    if (nomi.size() == 1) {
        nTwainSource = 0;
    } else {
        const auto &scegli = ServiziComandiRegistrati().EseguiScanner;
        nTwainSource = scegli ? scegli(nomi) : -1;
    }
    if (nTwainSource >= 0) {
        // A new press starts again: the window of an earlier scan goes.
        Termina();
        // The device is not opened here: the first tick, a second later, finds "start" and calls
        // avvia.
        cScanState = QStringLiteral("start");
        TimerSCAN.start();
    }
}

namespace
{

// A window of its own, with no parent to place it: without a window manager
// it would open at the screen's corner, over the main window's menu bar.
// It opens in the middle of the window the scan was started from.
void centraSullaFinestraAttiva(QWidget &finestra)
{
    // The window has not been shown yet; it needs its final size now, or the centre would be
    // computed from a wrong one.
    finestra.adjustSize();
    const QWidget *attiva = QApplication::activeWindow();
    const QScreen *schermo = attiva ? attiva->screen() : QGuiApplication::primaryScreen();
    // Without an active window the free area of the main screen is used. With no screen either,
    // the rectangle is empty and the window is left where it is.
    const QRect sotto =
        attiva ? attiva->frameGeometry() : (schermo ? schermo->availableGeometry() : QRect());
    if (sotto.isEmpty())
        return;
    QRect posto(QPoint(), finestra.frameGeometry().size());
    posto.moveCenter(sotto.center());
    // Never above the top of the window under it, where its menu bar is.
    if (posto.top() < sotto.top())
        posto.moveTop(sotto.top());
    finestra.move(posto.topLeft());
}

} // namespace

void TScansione::avvia()
{
    // Each press resets the index and refills the list, so the index is checked again before it is
    // used.
    if (nTwainSource < 0 || nTwainSource >= fDispositivi.size()) {
        cScanState = QStringLiteral("error");
        return;
    }
    try {
        // The device is opened before the folder is cleared: if opening throws, the files there
        // are untouched.
        auto device = scan::backend().open(fDispositivi.at(nTwainSource));
        // Bitmaps of a scan that never reached its PDF would become its
        // first pages.
        EliminaFileScansione(fPratica.cArchivioPath);
        fFinestra = new scan::ScanWindow(std::move(device), QStringLiteral("Scansione documenti"),
                                         kPagineScansione);
        // Closing the window destroys it, and the QPointer then becomes null by itself;
        // TimerSCANTimer takes null to mean closed.
        fFinestra->setAttribute(Qt::WA_DeleteOnClose);
        connect(fFinestra, &scan::ScanWindow::pageAcquired, this, &TScansione::OnTwainAcquire);
        connect(fFinestra, &scan::ScanWindow::scanFailed, this,
                [](const QString &message) { MessaggioErrore(message); });
        centraSullaFinestraAttiva(*fFinestra);
        // The window must be visible before the next tick, since in the "scan" state a hidden one
        // counts as closed.
        fFinestra->show();
        cScanState = QStringLiteral("scan");
    } catch (const scan::EScanError &e) {
        MessaggioErrore(e.message());
        cScanState = QStringLiteral("error");
    }
}

void TScansione::TimerSCANTimer()
{
    // Stopped while the step runs, so that a step lasting over a second, or one that shows a
    // message, is not entered again by the next tick.
    TimerSCAN.stop();
    if (cScanState == QLatin1String("start")) {
        avvia();
    } else if (cScanState == QLatin1String("scan")) {
        if (!fFinestra || !fFinestra->isVisible())
            cScanState = QStringLiteral("done");
    } else if (cScanState == QLatin1String("done")) {
        // Set before the PDF is made: when creaPdf returns the timer stays off, unless a new press
        // has meanwhile set another state.
        cScanState = QStringLiteral("idle");
        creaPdf();
    }
    if (cScanState != QLatin1String("idle"))
        TimerSCAN.start();
}

void TScansione::OnTwainAcquire(const scan::ScannedPage &page)
{
    // The first free number is taken: with TEMP1 and TEMP2 present the page becomes TEMP3. As
    // avvia empties the folder first, the numbers start at 1 and follow the scan order.
    int n = 1;
    while (QFile::exists(fileTemp(fPratica.cArchivioPath, n, "BMP")))
        ++n;
    image::TBitmap bitmap;
    bitmap.picture = page.picture.convertToFormat(QImage::Format_RGB888);
    bitmap.pixelsPerMetre = int32_t(std::lround(page.dpi * kPixelsPerMetrePerDpi));
    QFile out(fileTemp(fPratica.cArchivioPath, n, "BMP"));
    const QByteArray data = bitmap.SaveToBmp();
    // A write that stores fewer bytes than the bitmap has, as on a full disk, is reported like a
    // file that does not open.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        MessaggioErrore(platform::fileErrorReason(out.fileName(), errno, true));
}

// May be called repeatedly: after the delete the QPointer is null. cScanState is left as it is, so
// a tick still to come in "scan" finds no window and moves on to "done".
void TScansione::Termina()
{
    if (fFinestra) {
        fFinestra->stopScan();
        delete fFinestra;
    }
}

// Page and current row are read now, after the window has closed, not when the scan started:
// moving to another row in the meantime changes where the PDF goes. A page missing from the table,
// or a list that is closed or has no rows, offers no place for it, and the scanned pages are
// discarded.
void TScansione::creaPdf()
{
    const DestinazionePagina *destinazione = nullptr;
    for (const DestinazionePagina &d : kDestinazioni)
        if (fPratica.Vista.cPagina == QLatin1String(d.cPagina))
            destinazione = &d;
    const QString cartella = fPratica.cArchivioPath;
    if (!destinazione) {
        EliminaFileScansione(cartella);
        return;
    }
    TDataSet *lista = destinazione->lista ? &(fPratica.*(destinazione->lista)) : nullptr;
    if (lista && (!lista->Active() || lista->IsEmpty())) {
        EliminaFileScansione(cartella);
        return;
    }
    // The documents register has no row to take an id from, so its files use 1.
    const int id = lista ? lista->FieldByName(QStringLiteral("IDUNICO"))->AsInteger() : 1;
    const QString prefisso = QLatin1String(destinazione->cPrefisso);
    try {
        CreaPdfScansione(cartella, QualitaPagina ? QualitaPagina() : 50,
                         NuovaPaginaScansione(cartella, prefisso, id));
    } catch (const std::exception &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
    // What a failure left must not reach the register or a later scan.
    EliminaFileScansione(cartella);
    if (lista)
        RicaricaAllegati(fPratica, *lista, prefisso);
    else
        RicaricaDocumentazione(fPratica);
}
