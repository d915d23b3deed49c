#include "contracts/contratti_rtf.h"

#include "platform/richtext/rtf_escape.h"

QByteArray BytesRTF(const QString &cRTF)
{
    QByteArray bytes;
    bytes.reserve(cRTF.size());
    for (const QChar c : cRTF) {
        if (c.unicode() < 0x80)
            bytes.append(char(c.unicode()));
        else
            richtext::appendEscapedChar(bytes, c.unicode());
    }
    return bytes;
}
