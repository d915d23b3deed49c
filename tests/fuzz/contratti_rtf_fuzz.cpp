// Cleans arbitrary text as an article's RTF, then reads the result: neither
// step may crash or read out of bounds, a text without a backslash comes out
// as it went in, and cleaning twice changes nothing more.

#include "contracts/contratti_rtf.h"
#include "platform/richtext/rtf_reader.h"

#include <QGuiApplication>
#include <QTextDocument>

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
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString pulito = PulisciCodiciRTF(input);
    if (!input.contains(QLatin1Char('\\')) && pulito != input)
        abort();
    if (PulisciCodiciRTF(pulito) != pulito)
        abort();
    QTextDocument doc;
    richtext::readRtf(&doc, BytesRTF(QStringLiteral("{\\rtf1\\ansi ") + pulito + QLatin1Char('}')));
    return 0;
}
