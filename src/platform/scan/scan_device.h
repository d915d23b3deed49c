#pragma once
// Scanners as the program sees them: the installed devices, what each
// offers (resolutions, colour modes, flatbed or feeder) and a scan that
// delivers its pages one by one as pictures carrying their resolution.
// Calls on a device block: the scan window makes them off the main thread.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace scan
{

// A failure of the scanner, with the Italian text the user sees.
class EScanError : public std::runtime_error
{
public:
    explicit EScanError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct DeviceInfo {
    QString name; // what opens it
    QString vendor;
    QString model;
    // "vendor model (name)", as the source choice lists it.
    QString label() const;
};

enum class ColourMode { Colour, Grey, LineArt };

struct Capabilities {
    QList<int> resolutions; // dots per inch, ascending; empty: the device's own
    QList<ColourMode> modes;
    bool flatbed = false;
    bool feeder = false;
};

struct ScanSettings {
    int resolution = 0; // 0: the device's own
    ColourMode mode = ColourMode::Colour;
    bool feeder = false;
};

struct ScannedPage {
    QImage picture;
    int dpi = 0;
};

class Device
{
public:
    virtual ~Device() = default;
    virtual Capabilities capabilities() = 0;
    // Scans one page, or every page of the feeder, handing each over as it
    // is complete; `more` false stops after the page just handed over.
    // Raises EScanError.
    virtual void scan(const ScanSettings &settings,
                      const std::function<bool(ScannedPage page)> &more) = 0;
    // Asks a running scan to stop; callable from another thread.
    virtual void cancel() = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;
    // The installed scanners in the order the system lists them.
    virtual QList<DeviceInfo> devices() = 0;
    // Raises EScanError when the device cannot be opened.
    virtual std::unique_ptr<Device> open(const QString &name) = 0;
};

// SANE's devices; tests install a backend of their own.
Backend &backend();
void setBackend(Backend *backend); // null: SANE again

} // namespace scan
