/*
 * Picks the drawing route for a picture: an EMF, given directly or carried inside a WMF, is tried
 * first, and the WMF's own records are the fallback. Each attempt runs in its own child process.
 */
#include "platform/richtext/metafile_picture.h"

#include "platform/richtext/child_process_draw.h"
#include "platform/richtext/emf_render.h"
#include "platform/richtext/metafile_check.h"
#include "platform/richtext/wmf_render.h"

namespace richtext
{

QImage drawMetafilePicture(const QByteArray &kind, const QByteArray &data, QSize pixels,
                           std::chrono::milliseconds limit)
{
    if (pixels.isEmpty())
        return {};
    QByteArray emf;
    if (kind == "emfblip")
        emf = data;
    else if (kind == "wmetafile")
        emf = embeddedEnhancedMetafile(data);
    else
        return {};
    // A WMF without an embedded EMF leaves this array empty, which fails the check and leads on to
    // the WMF route.
    if (isWellFormedEnhancedMetafile(emf)) {
        QImage image =
            drawInChildProcess([&] { return renderEnhancedMetafile(emf, pixels); }, limit);
        // Only a WMF has a second route. The limit applies to each attempt, so two attempts at the
        // default 5000 ms can take about 10 seconds.
        if (!image.isNull() || kind == "emfblip")
            return image;
    }
    if (kind == "emfblip")
        return {};
    // Sanitizing comes first so that the frame is worked out from the records that remain; an
    // empty result passes through unchanged.
    const QByteArray wmf = markWindowsMetafileFrame(sanitizeWindowsMetafile(data));
    if (wmf.isEmpty())
        return {};
    return drawInChildProcess([&] { return renderWindowsMetafile(wmf, pixels); }, limit);
}

} // namespace richtext
