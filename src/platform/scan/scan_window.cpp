/*
 * Shows the scan settings and runs the device on a worker thread, so that the window keeps
 * responding. startScan copies the settings and starts fWorker; pages and the end of the scan come
 * back as queued calls on the window's thread, where the signals are emitted. A joinable fWorker
 * is what counts as a running scan, so the thread must be joined, by finished or stopScan, before
 * updateState can show the window as idle. fStop and fPages are used by both threads and are
 * therefore atomic.
 */
#include "platform/scan/scan_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace scan
{

ScanWindow::ScanWindow(std::unique_ptr<Device> device, const QString &title, int pageLimit,
                       QWidget *parent)
    : QWidget(parent, Qt::Window), fDevice(std::move(device)), fPageLimit(pageLimit)
{
    setObjectName(QStringLiteral("ScanWindow"));
    setWindowTitle(title);
    // Closing only hides the window; deleting it is left to its parent or its creator.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const Capabilities caps = fDevice->capabilities();

    fResolution = new QComboBox(this);
    fResolution->setObjectName(QStringLiteral("Risoluzione"));
    for (int dpi : caps.resolutions)
        fResolution->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    // findData gives -1 when 300 is not offered, and the first resolution then stays selected.
    if (const int at = fResolution->findData(300); at >= 0)
        fResolution->setCurrentIndex(at);
    fMode = new QComboBox(this);
    fMode->setObjectName(QStringLiteral("Colore"));
    const struct {
        ColourMode mode;
        const char *caption;
    } modes[] = {{ColourMode::Colour, "Colori"},
                 {ColourMode::Grey, "Scala di grigi"},
                 {ColourMode::LineArt, "Bianco e nero"}};
    for (const auto &m : modes)
        if (caps.modes.contains(m.mode))
            fMode->addItem(QString::fromUtf8(m.caption), int(m.mode));
    fSource = new QComboBox(this);
    fSource->setObjectName(QStringLiteral("Origine"));
    if (caps.flatbed)
        fSource->addItem(QStringLiteral("Piano di scansione"), false);
    if (caps.feeder)
        fSource->addItem(QStringLiteral("Alimentatore automatico"), true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Risoluzione:"), fResolution);
    form->addRow(QStringLiteral("Colore:"), fMode);
    form->addRow(QStringLiteral("Origine:"), fSource);
    // Empty choices are hidden, and so is a single source. The hidden box still holds its entry,
    // so settings() picks the feeder on a device that has nothing else.
    fResolution->setVisible(fResolution->count() > 0);
    form->labelForField(fResolution)->setVisible(fResolution->count() > 0);
    fMode->setVisible(fMode->count() > 0);
    form->labelForField(fMode)->setVisible(fMode->count() > 0);
    fSource->setVisible(fSource->count() > 1);
    form->labelForField(fSource)->setVisible(fSource->count() > 1);

    fStatus = new QLabel(this);
    fAcquire = new QPushButton(QStringLiteral("Acquisisci"), this);
    fAcquire->setDefault(true);
    fClose = new QPushButton(QStringLiteral("Chiudi"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fAcquire);
    buttons->addWidget(fClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(fStatus);
    layout->addLayout(buttons);
    connect(fAcquire, &QPushButton::clicked, this, &ScanWindow::startScan);
    connect(fClose, &QPushButton::clicked, this, &QWidget::close);
    updateState();
}

ScanWindow::~ScanWindow()
{
    // Destroying a joinable std::thread would end the program, and the worker still uses fDevice.
    stopScan();
}

ScanSettings ScanWindow::settings() const
{
    // An empty box gives an invalid QVariant, which reads as resolution 0 and feeder false.
    ScanSettings s;
    s.resolution = fResolution->currentData().toInt();
    if (fMode->count() > 0)
        s.mode = ColourMode(fMode->currentData().toInt());
    s.feeder = fSource->currentData().toBool();
    return s;
}

void ScanWindow::startScan()
{
    // Assigning to fWorker while it is joinable would end the program.
    if (scanning() || fPages >= fPageLimit)
        return;
    fStop = false;
    // Read before the thread starts, because widgets may be used only on the main thread.
    const ScanSettings s = settings();
    QPointer<ScanWindow> self(this);
    fWorker = std::thread([this, self, s] {
        QString error;
        try {
            // The callback runs on the worker. With a limit of 3, the third page raises fPages to
            // 3 and the answer false ends the scan.
            fDevice->scan(s, [this, self](ScannedPage page) {
                QMetaObject::invokeMethod(
                    self,
                    [self, page] {
                        if (self)
                            emit self->pageAcquired(page);
                    },
                    Qt::QueuedConnection);
                // The limit counts pages handed over, whoever reads them.
                return !fStop && ++fPages < fPageLimit;
            });
        } catch (const EScanError &e) {
            error = e.message();
        }
        QMetaObject::invokeMethod(
            self,
            [self, error] {
                if (!self)
                    return;
                // Joined before the signals go out, so that their receivers find scanning() false.
                self->finished();
                if (!error.isEmpty())
                    emit self->scanFailed(error);
                emit self->scanFinished();
            },
            Qt::QueuedConnection);
    });
    updateState();
}

void ScanWindow::finished()
{
    // stopScan may have joined the thread while this call was still queued, and a second join
    // would throw.
    if (fWorker.joinable())
        fWorker.join();
    updateState();
}

void ScanWindow::stopScan()
{
    if (!fWorker.joinable())
        return;
    // The flag ends the scan at the next page and cancel interrupts the page under way; only then
    // does join wait, blocking the caller until the worker is done.
    fStop = true;
    fDevice->cancel();
    fWorker.join();
    updateState();
}

void ScanWindow::updateState()
{
    const bool busy = scanning();
    fAcquire->setEnabled(!busy && fPages < fPageLimit);
    for (QWidget *w : {static_cast<QWidget *>(fResolution), static_cast<QWidget *>(fMode),
                       static_cast<QWidget *>(fSource)})
        w->setEnabled(!busy);
    fStatus->setText(busy ? QStringLiteral("Acquisizione in corso...")
                          : QStringLiteral("Pagine acquisite: %1").arg(fPages));
}

void ScanWindow::closeEvent(QCloseEvent *event)
{
    // The scan is stopped first, so that receivers of closed find the device idle.
    stopScan();
    event->accept();
    emit closed();
}

} // namespace scan
