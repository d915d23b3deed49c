// Reads arbitrary bytes as RTF, then writes the document back and reads that
// again: neither step may crash, hang or read out of bounds.

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QGuiApplication>
#include <QTextCursor>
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
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Most inputs should get past the "{\rtf" check to reach the parser.
    if (size > 0 && (data[0] & 1))
        input.prepend("{\\rtf1 ");
    QTextDocument doc;
    richtext::readRtf(&doc, input);
    QTextDocument again;
    richtext::readRtf(&again, richtext::writeRtf(&doc));
    QTextCursor cursor(&again);
    cursor.movePosition(QTextCursor::End);
    richtext::insertRtf(cursor, input);
    return 0;
}
