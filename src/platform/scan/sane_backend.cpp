/*
 * Drives scanners through the SANE library: lists them, opens one and brings in its pages as
 * images. A counted session keeps the library started while a listing or an open device needs it.
 * A scan first sets mode, source and resolution, then starts page after page, reads the frames of
 * each to their end, joins them into one picture and hands it to the caller's callback, which
 * decides whether to go on. A cancel raises a flag that the reading loop checks. Unexpected SANE
 * statuses become EScanError with a text for the user.
 */
#include "platform/scan/sane_backend.h"

#include "platform/scan/sane_frames.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <atomic>
#include <cmath>
#include <mutex>

namespace scan
{

namespace
{

// SANE is one library per process: started while anyone uses it.
class SaneSession
{
public:
    SaneSession()
    {
        const std::lock_guard lock(mutex());
        // Only the first user starts the library. When that fails the count is taken back here,
        // because the destructor does not run for a constructor that throws; the next session then
        // tries again.
        if (users()++ == 0) {
            SANE_Int version = 0;
            const SANE_Status status = sane_init(&version, nullptr);
            if (status != SANE_STATUS_GOOD) {
                --users();
                throw EScanError(saneStatusText(status));
            }
        }
    }
    ~SaneSession()
    {
        const std::lock_guard lock(mutex());
        // Count and sane_exit stay under one lock, so another thread cannot start the library
        // while it is being shut down.
        if (--users() == 0)
            sane_exit();
    }
    // A copy would lower the count once more than it was raised.
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static int &users()
    {
        static int n = 0;
        return n;
    }
};

// Statuses that are no failure, such as the end of a frame or an empty feeder after the first
// page, must be dealt with before calling this.
void check(SANE_Status status)
{
    if (status != SANE_STATUS_GOOD)
        throw EScanError(saneStatusText(status));
}

QString text(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s) : QString();
}

bool isFeeder(const QString &source)
{
    // Source names are free text of each backend, so parts of them are matched without regard to
    // case: "ADF Duplex" and "Automatic Document Feeder" are feeders, "Flatbed" is not.
    return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("feeder"), Qt::CaseInsensitive);
}

const char *modeName(ColourMode mode)
{
    switch (mode) {
    case ColourMode::Colour:
        return SANE_VALUE_SCAN_MODE_COLOR;
    case ColourMode::Grey:
        return SANE_VALUE_SCAN_MODE_GRAY;
    case ColourMode::LineArt:
        return SANE_VALUE_SCAN_MODE_LINEART;
    }
    return SANE_VALUE_SCAN_MODE_COLOR;
}

FrameKind frameKind(SANE_Frame format)
{
    switch (format) {
    case SANE_FRAME_RGB:
        return FrameKind::Rgb;
    case SANE_FRAME_RED:
        return FrameKind::Red;
    case SANE_FRAME_GREEN:
        return FrameKind::Green;
    case SANE_FRAME_BLUE:
        return FrameKind::Blue;
    // Formats other than the four colour ones are handled as grey.
    default:
        return FrameKind::Grey;
    }
}

class SaneDevice : public Device
{
public:
    explicit SaneDevice(const QString &name)
    {
        // If opening fails, the session member is already built and is released, while the
        // destructor below does not run, so no handle is closed that was never opened.
        check(sane_open(name.toUtf8().constData(), &fHandle));
    }
    ~SaneDevice() override { sane_close(fHandle); }

    Capabilities capabilities() override
    {
        Capabilities caps;
        // A usable index is above 0: option 0 is the option count and -1 means not found.
        if (const int at = option(SANE_NAME_SCAN_RESOLUTION); at > 0)
            caps.resolutions = resolutions(sane_get_option_descriptor(fHandle, at));
        // Modes named differently from the three standard values are left out.
        for (const QString &m : strings(SANE_NAME_SCAN_MODE)) {
            if (m.compare(QLatin1String(SANE_VALUE_SCAN_MODE_COLOR), Qt::CaseInsensitive) == 0)
                caps.modes << ColourMode::Colour;
            else if (m.compare(QLatin1String(SANE_VALUE_SCAN_MODE_GRAY), Qt::CaseInsensitive) == 0)
                caps.modes << ColourMode::Grey;
            else if (m.compare(QLatin1String(SANE_VALUE_SCAN_MODE_LINEART), Qt::CaseInsensitive) ==
                     0)
                caps.modes << ColourMode::LineArt;
        }
        const QStringList sources = strings(SANE_NAME_SCAN_SOURCE);
        for (const QString &s : sources)
            (isFeeder(s) ? caps.feeder : caps.flatbed) = true;
        // A device that offers no choice of source is taken to have a glass plate.
        if (sources.isEmpty())
            caps.flatbed = true;
        return caps;
    }

    void scan(const ScanSettings &settings,
              const std::function<bool(ScannedPage page)> &more) override
    {
        try {
            scanPages(settings, more);
        } catch (...) {
            // A failed scan is cancelled too, so that the backend lets go of
            // its reader before the device is closed.
            sane_cancel(fHandle);
            throw;
        }
    }

    void cancel() override
    {
        // The flag is raised before sane_cancel, so a read that returns because of the cancel
        // already finds it set. It is atomic so that a thread other than the scanning one may set
        // it.
        fCancelled = true;
        sane_cancel(fHandle);
    }

private:
    void scanPages(const ScanSettings &settings, const std::function<bool(ScannedPage page)> &more)
    {
        // Clears a cancel left over from an earlier scan.
        fCancelled = false;
        apply(settings);
        // Read back after the settings are applied, since the device may have kept or chosen
        // another value; this is what the pages report.
        const int dpi = currentResolution();
        for (bool first = true;; first = false) {
            const SANE_Status started = sane_start(fHandle);
            // The feeder's end is the end of the scan, not a failure.
            if (started == SANE_STATUS_NO_DOCS && !first)
                break;
            // A cancel between pages ends the scan quietly instead of raising an error.
            if (started == SANE_STATUS_CANCELLED)
                break;
            check(started);
            std::vector<Frame> frames;
            bool last = false;
            // A page is one frame, or three when each colour is read in its own pass. Each further
            // frame needs its own sane_start; the first was started above, hence the test for an
            // empty list.
            while (!last) {
                if (!frames.empty() && sane_start(fHandle) != SANE_STATUS_GOOD)
                    break;
                Frame frame;
                if (!readFrame(frame, last))
                    break;
                frames.push_back(std::move(frame));
            }
            // After a cancel the page may be incomplete, so it is dropped and not handed on.
            if (fCancelled) {
                sane_cancel(fHandle);
                break;
            }
            const QImage picture = framesToImage(frames);
            if (picture.isNull()) {
                sane_cancel(fHandle);
                throw EScanError(saneStatusText(SANE_STATUS_IO_ERROR));
            }
            // The callback comes first, so a flatbed page is delivered before the loop ends.
            // Without a feeder there is just one page: another start would scan the same sheet
            // again.
            if (!more({picture, dpi}) || !settings.feeder) {
                sane_cancel(fHandle);
                break;
            }
        }
        // The breaks above lead here too. SANE needs this call to end a feeder batch, even after
        // the last page.
        sane_cancel(fHandle);
    }

    // Reads one frame to its end; false after a cancel.
    bool readFrame(Frame &frame, bool &last)
    {
        SANE_Parameters p{};
        // The values are exact only once sane_start has run, so they are read here for each frame.
        check(sane_get_parameters(fHandle, &p));
        frame.kind = frameKind(p.format);
        frame.depth = p.depth;
        frame.pixelsPerLine = p.pixels_per_line;
        frame.bytesPerLine = p.bytes_per_line;
        last = p.last_frame;
        // The line count is -1 when the height is not known in advance; the data then grows as it
        // arrives. Widening before the product matters: 50,000 lines of 60,000 bytes exceed 32
        // bits.
        if (p.lines > 0 && p.bytes_per_line > 0)
            frame.data.reserve(qsizetype(p.lines) * p.bytes_per_line);
        std::vector<SANE_Byte> buffer(64 * 1024);
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status =
                sane_read(fHandle, buffer.data(), SANE_Int(buffer.size()), &length);
            // Tested before the cancel flag, so a frame that is complete counts as read; scanPages
            // checks the flag itself. A read may return less than the buffer holds, and only that
            // length is appended.
            if (status == SANE_STATUS_EOF)
                return true;
            if (status == SANE_STATUS_CANCELLED || fCancelled)
                return false;
            check(status);
            frame.data.append(reinterpret_cast<const char *>(buffer.data()), length);
        }
    }

    int option(const char *name) const
    {
        // Option 0 holds the number of options, itself included, so the others are 1 to count - 1.
        // Inactive options are passed over. The search is repeated on each use because setting one
        // option can switch others on or off.
        SANE_Int count = 0;
        if (sane_control_option(fHandle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
            SANE_STATUS_GOOD)
            return -1;
        for (int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor *d = sane_get_option_descriptor(fHandle, i);
            if (d && d->name && qstrcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
                return i;
        }
        return -1;
    }

    QStringList strings(const char *name) const
    {
        QStringList result;
        const int at = option(name);
        const SANE_Option_Descriptor *d =
            at > 0 ? sane_get_option_descriptor(fHandle, at) : nullptr;
        // Only a string option with a fixed list has values to offer; anything else gives an empty
        // list. The list ends with a null pointer.
        if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (const SANE_String_Const *s = d->constraint.string_list; *s; ++s)
                result << text(*s);
        return result;
    }

    static QList<int> resolutions(const SANE_Option_Descriptor *d)
    {
        const auto value = [d](SANE_Word w) {
            // Fixed-point words carry 16 fractional bits: 300 dpi arrives as 19660800 and is
            // turned back into 300.
            return d->type == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(w))) : int(w);
        };
        QList<int> result;
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // Element 0 is the number of values, so {3, 150, 300, 600} yields three resolutions.
            for (int i = 1; i <= d->constraint.word_list[0]; ++i)
                result << value(d->constraint.word_list[i]);
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            const int low = value(d->constraint.range->min);
            const int high = value(d->constraint.range->max);
            // A range is reduced to common values inside it: 50 to 600 gives 75, 100, 150, 200,
            // 300, 400 and 600.
            for (int r : {75, 100, 150, 200, 300, 400, 600, 1200})
                if (r >= low && r <= high)
                    result << r;
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    void setString(const char *name, const QString &value)
    {
        const int at = option(name);
        const SANE_Option_Descriptor *d =
            at > 0 ? sane_get_option_descriptor(fHandle, at) : nullptr;
        // An option that is missing or cannot be set is skipped, and the device keeps what it has.
        if (!d || !SANE_OPTION_IS_SETTABLE(d->cap))
            return;
        QByteArray bytes = value.toUtf8();
        // The buffer must hold the closing zero and be as large as the option's declared size, as
        // the backend may write back into it. "Gray" with size 10 takes 10 bytes, with size 3 it
        // takes 5.
        bytes.resize(std::max<qsizetype>(bytes.size() + 1, d->size), '\0');
        check(sane_control_option(fHandle, at, SANE_ACTION_SET_VALUE, bytes.data(), nullptr));
    }

    void apply(const ScanSettings &settings)
    {
        const Capabilities caps = capabilities();
        // A mode the device does not offer leaves its present mode in place. Otherwise the
        // device's own spelling is sent, as the comparison ignores case.
        if (caps.modes.contains(settings.mode)) {
            for (const QString &m : strings(SANE_NAME_SCAN_MODE))
                if (m.compare(QLatin1String(modeName(settings.mode)), Qt::CaseInsensitive) == 0)
                    setString(SANE_NAME_SCAN_MODE, m);
        }
        // The first source of the wanted kind wins: from "Flatbed", "ADF Front" and "ADF Duplex",
        // a feeder scan takes "ADF Front".
        for (const QString &s : strings(SANE_NAME_SCAN_SOURCE))
            if (isFeeder(s) == settings.feeder) {
                setString(SANE_NAME_SCAN_SOURCE, s);
                break;
            }
        // Looked up after mode and source are set, as those can change which options are active. A
        // resolution of 0 or less leaves the device's own.
        const int at = option(SANE_NAME_SCAN_RESOLUTION);
        const SANE_Option_Descriptor *d =
            at > 0 ? sane_get_option_descriptor(fHandle, at) : nullptr;
        if (settings.resolution > 0 && d && SANE_OPTION_IS_SETTABLE(d->cap)) {
            SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(settings.resolution)
                                                     : SANE_Word(settings.resolution);
            check(sane_control_option(fHandle, at, SANE_ACTION_SET_VALUE, &w, nullptr));
        }
    }

    int currentResolution() const
    {
        const int at = option(SANE_NAME_SCAN_RESOLUTION);
        const SANE_Option_Descriptor *d =
            at > 0 ? sane_get_option_descriptor(fHandle, at) : nullptr;
        SANE_Word w = 0;
        // 0 stands for a resolution that is not known.
        if (!d || sane_control_option(fHandle, at, SANE_ACTION_GET_VALUE, &w, nullptr) !=
                      SANE_STATUS_GOOD)
            return 0;
        return d->type == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(w))) : int(w);
    }

    SaneSession fSession; // first: SANE outlives the handle
    SANE_Handle fHandle = nullptr;
    std::atomic<bool> fCancelled = false;
};

} // namespace

QString saneStatusText(int status)
{
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("Lo scanner è occupato. Riprovare tra qualche istante");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("Accesso allo scanner negato");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("La carta si è inceppata nello scanner");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("Il coperchio dello scanner è aperto");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("Nessun documento da acquisire nello scanner");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("Errore di comunicazione con lo scanner");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("Memoria insufficiente per la scansione");
    case SANE_STATUS_INVAL:
        return QStringLiteral("Impostazioni non accettate dallo scanner");
    default:
        // Other codes show SANE's own description behind the Italian prefix.
        return QStringLiteral("Errore dello scanner: %1")
            .arg(text(sane_strstatus(SANE_Status(status))));
    }
}

QList<DeviceInfo> SaneBackend::devices()
{
    // The list belongs to SANE and is valid only while the library runs, so the session lasts to
    // the end of the function and the strings are copied into the result.
    const SaneSession session;
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for remote devices as well as local ones.
    check(sane_get_devices(&list, SANE_FALSE));
    QList<DeviceInfo> result;
    for (const SANE_Device **d = list; d && *d; ++d)
        result.append({text((*d)->name), text((*d)->vendor), text((*d)->model)});
    return result;
}

std::unique_ptr<Device> SaneBackend::open(const QString &name)
{
    // The device carries its own session, so the library stays started for as long as the device
    // exists, whatever other sessions do.
    return std::make_unique<SaneDevice>(name);
}

} // namespace scan
