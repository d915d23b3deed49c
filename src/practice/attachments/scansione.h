#pragma once
// Scanning into an attachment: the scanner button chooses the device, a
// one-second timer walks the states ("start", "scan", "done", "idle",
// "error") while the scan window is open, each page is kept as "TEMP" + n +
// ".BMP" in the working folder, and when the window closes the pages become
// one PDF of A4 pages named after the page shown and its current row.

#include "platform/scan/scan_window.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class TPratica;
class TDataSet;

// At most this many pages from one scan.
constexpr int kPagineScansione = 100;

// The scanned pages of the folder ("TEMP1.BMP" ...) as one PDF: A4 pages
// in scan order, each picture fitted and centred, placed as the JPEG saved
// with quality nQualita. With no page the PDF has one empty page. The TEMP
// files are deleted.
void CreaPdfScansione(const QString &cCartella, int nQualita, const QString &cFilePdf);
// Deletes what an interrupted scan left in the folder.
void EliminaFileScansione(const QString &cCartella);

class TScansione : public QObject
{
    Q_OBJECT
public:
    explicit TScansione(TPratica &pratica, QObject *parent = nullptr);
    ~TScansione() override;

    QString cScanState;
    int nTwainSource = -1;
    QTimer TimerSCAN;

    // The JPEG quality of the track bar of the page shown (50 without one).
    std::function<int()> QualitaPagina;

    // The scanner button of any page.
    void cxButtonIPOSCANNERClick();
    void TimerSCANTimer();
    // A page from the scanner: kept as the next TEMP bitmap.
    void OnTwainAcquire(const scan::ScannedPage &page);
    // Ends a scan in progress (the practice window closes).
    void Termina();

    scan::ScanWindow *finestra() const { return fFinestra; }

private:
    void avvia();
    void creaPdf();

    TPratica &fPratica;
    QStringList fDispositivi;
    QPointer<scan::ScanWindow> fFinestra;
};
