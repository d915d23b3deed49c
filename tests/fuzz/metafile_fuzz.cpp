// Draws arbitrary bytes as a metafile picture, the way a shown RTF picture
// is drawn: the checks of the records must never crash or read out of
// bounds, and whatever the drawing libraries do with the checked records
// must end as a picture or as none.

#include "platform/richtext/metafile_check.h"
#include "platform/richtext/metafile_picture.h"

#include <QGuiApplication>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    richtext::sanitizeWindowsMetafile(bytes);
    richtext::embeddedEnhancedMetafile(bytes);
    // An EMF begins with its header record, type 1; anything else goes in
    // as a WMF, as the RTF reader would hand it over.
    const bool emf = size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0;
    richtext::drawMetafilePicture(emf ? "emfblip" : "wmetafile", bytes, QSize(64, 64),
                                  std::chrono::milliseconds(2000));
    return 0;
}
