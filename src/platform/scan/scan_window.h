#pragma once
// The scanner's own window, shown without blocking the program: resolution,
// colour mode and flatbed or feeder as the device offers them, "Acquisisci"
// and "Chiudi". Each page arrives through pageAcquired on the main thread;
// the device is used on a thread of its own meanwhile.

#include "platform/scan/scan_device.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QPushButton;

namespace scan
{

class ScanWindow : public QWidget
{
    Q_OBJECT
public:
    // Takes the opened device; `pageLimit` pages at most for the whole
    // time the window is open.
    ScanWindow(std::unique_ptr<Device> device, const QString &title, int pageLimit,
               QWidget *parent = nullptr);
    ~ScanWindow() override;

    QComboBox *resolution() const { return fResolution; }
    QComboBox *mode() const { return fMode; }
    QComboBox *source() const { return fSource; }
    QPushButton *acquire() const { return fAcquire; }
    bool scanning() const { return fWorker.joinable(); }
    int pages() const { return fPages; }
    ScanSettings settings() const;

    // Starts a scan with the settings shown (the "Acquisisci" button).
    void startScan();
    // Stops a running scan and waits for the device to let go.
    void stopScan();

signals:
    void pageAcquired(const scan::ScannedPage &page);
    void scanFailed(const QString &message);
    void scanFinished();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void finished();
    void updateState();

    std::unique_ptr<Device> fDevice;
    int fPageLimit;
    std::atomic<int> fPages = 0;
    std::thread fWorker;
    std::atomic<bool> fStop = false;
    QComboBox *fResolution;
    QComboBox *fMode;
    QComboBox *fSource;
    QPushButton *fAcquire;
    QPushButton *fClose;
    QLabel *fStatus;
};

} // namespace scan
