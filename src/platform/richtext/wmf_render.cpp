/*
 * Draws a Windows metafile into a QImage with libwmf's GD device. The library scans the bytes for
 * their bounds, plays them at the wanted or natural size, and hands the PNG it produces to a
 * callback that gathers it in memory, from where Qt decodes it. Calls run one after another under
 * a mutex, and a failure at any step gives a null image.
 */
#include "platform/richtext/wmf_render.h"

#include <QMutex>

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
extern "C" {
#include <libwmf/api.h>
#include <libwmf/gd.h>
}

namespace richtext
{

namespace
{

// Pictures are drawn at the screen's usual resolution and never larger than
// this, whatever size a damaged header claims.
constexpr unsigned MaxSide = 2400;

// The context is the byte array that renderWindowsMetafile set as the sink. Returning the full
// length reports that everything was taken.
int collectPng(void *context, char *buffer, int length)
{
    static_cast<QByteArray *>(context)->append(buffer, length);
    return length;
}

// The metafile library keeps global font state: one picture at a time.
QMutex wmfMutex;

// The library knows the fonts by their PostScript names; the metric
// compatible Liberation fonts stand in for them.
char fontFolder[] = "/usr/share/fonts/truetype/liberation";
// Both this list and the font table below are ended by a null entry, as no count is passed along
// with them.
char *fontFolders[] = {fontFolder, nullptr};

#define LANTICA_WMF_FONT(ps, file)                                                                 \
    {                                                                                              \
        const_cast<char *>(ps), const_cast<char *>(file), FT_ENCODING_NONE                         \
    }
wmfMapping postscriptFonts[] = {
    LANTICA_WMF_FONT("Times-Roman", "LiberationSerif-Regular.ttf"),
    LANTICA_WMF_FONT("Times-Italic", "LiberationSerif-Italic.ttf"),
    LANTICA_WMF_FONT("Times-Bold", "LiberationSerif-Bold.ttf"),
    LANTICA_WMF_FONT("Times-BoldItalic", "LiberationSerif-BoldItalic.ttf"),
    LANTICA_WMF_FONT("Helvetica", "LiberationSans-Regular.ttf"),
    LANTICA_WMF_FONT("Helvetica-Oblique", "LiberationSans-Italic.ttf"),
    LANTICA_WMF_FONT("Helvetica-Bold", "LiberationSans-Bold.ttf"),
    LANTICA_WMF_FONT("Helvetica-BoldOblique", "LiberationSans-BoldItalic.ttf"),
    LANTICA_WMF_FONT("Courier", "LiberationMono-Regular.ttf"),
    LANTICA_WMF_FONT("Courier-Oblique", "LiberationMono-Italic.ttf"),
    LANTICA_WMF_FONT("Courier-Bold", "LiberationMono-Bold.ttf"),
    LANTICA_WMF_FONT("Courier-BoldOblique", "LiberationMono-BoldItalic.ttf"),
    LANTICA_WMF_FONT("Symbol", "LiberationSans-Regular.ttf"),
    {nullptr, nullptr, FT_ENCODING_NONE},
};
#undef LANTICA_WMF_FONT

} // namespace

QImage renderWindowsMetafile(const QByteArray &metafile, QSize size)
{
    // The standard metafile header alone takes 18 bytes.
    if (metafile.size() < 18)
        return {};
    // Held until the function returns, so destroying the api is covered as well.
    QMutexLocker lock(&wmfMutex);
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_gd_function;
    options.fontdirs = fontFolders;
    options.font.ps = postscriptFonts;
    wmfAPI *api = nullptr;
    // The flags tell the library which fields of the options are filled in; the others stay zero.
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP |
                                WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // A failed creation can still have set the pointer.
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray png;
    QByteArray data = metafile; // the library reads through a non-const pointer
    wmf_gd_t *device = WMF_GD_GetData(api);
    wmfD_Rect bbox;
    unsigned width = unsigned(std::max(0, size.width()));
    unsigned height = unsigned(std::max(0, size.height()));
    bool ok = wmf_mem_open(api, reinterpret_cast<unsigned char *>(data.data()),
                           long(data.size())) == wmf_E_None;
    ok = ok && wmf_scan(api, 0, &bbox) == wmf_E_None;
    // The scan must come first, as the natural size follows from its bounds. One missing side is
    // enough to have both replaced, at 96 dots per inch.
    if (ok && (width == 0 || height == 0))
        ok = wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None;
    if (ok && width > 0 && height > 0) {
        // Shrinks but never enlarges, keeping the proportions: 4800 by 1200 becomes 2400 by 600. A
        // very thin picture keeps at least one pixel, as 10000 by 2 would otherwise round down to
        // no height.
        const double scale = std::min(1.0, double(MaxSide) / std::max(width, height));
        device->type = wmf_gd_png;
        device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
        device->sink.context = &png;
        device->sink.function = collectPng;
        device->bbox = bbox;
        device->width = std::max(1u, unsigned(width * scale));
        device->height = std::max(1u, unsigned(height * scale));
        ok = wmf_play(api, 0, &bbox) == wmf_E_None;
    }
    wmf_mem_close(api);
    wmf_api_destroy(api);
    if (!ok)
        return {};
    // If no size came out, nothing was played and the empty array decodes to a null image.
    return QImage::fromData(png, "PNG");
}

} // namespace richtext
