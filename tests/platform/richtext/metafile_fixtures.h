#pragma once
// Small Windows metafiles (WMF and EMF) built record by record for the
// tests of the metafile drawing.

#include <QByteArray>
#include <QtEndian>

#include <vector>

namespace richtext_test
{

inline QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

inline QByteArray le32(qint64 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(quint32(v), b.data());
    return b;
}

struct WmfRecord {
    int function;
    QByteArray params;
};

// A WMF as RTF holds it (without the placeable header) with the given
// records and, unless `end` is false, the end record.
inline QByteArray wmf(const std::vector<WmfRecord> &records, bool end = true, int objects = 4)
{
    QByteArray body;
    for (const WmfRecord &r : records) {
        QByteArray p = r.params;
        if (p.size() % 2)
            p.append('\0');
        body += le32(3 + p.size() / 2) + le16(r.function) + p;
    }
    if (end)
        body += le32(3) + le16(0);
    return le16(1) + le16(9) + le16(0x300) + le32((18 + body.size()) / 2) + le16(objects) +
           le32(64) + le16(0) + body;
}

// Records of a WMF picture: its window of 100 x 100 and a black brush
// (object 0).
inline std::vector<WmfRecord> wmfSetup()
{
    return {{0x020B, le16(0) + le16(0)},           // SETWINDOWORG
            {0x020C, le16(100) + le16(100)},       // SETWINDOWEXT
            {0x02FC, le16(0) + le32(0) + le16(0)}, // CREATEBRUSHINDIRECT
            {0x012D, le16(0)}};                    // SELECTOBJECT
}

inline WmfRecord wmfRectangle() // RECTANGLE 10,10 - 90,90
{
    return {0x041B, le16(90) + le16(90) + le16(10) + le16(10)};
}

// A bitmap info header with the given header size, 1 x 1, 24 bits, and its pixel.
inline QByteArray dib(int headerSize)
{
    QByteArray header = le32(headerSize) + le32(1) + le32(1) + le16(1) + le16(24) + le32(0) +
                        le32(4) + le32(0) + le32(0) + le32(0) + le32(0);
    return header + QByteArray("\x00\x00\xff\x00", 4);
}

// An EMF of 100 x 100 pixels that fills the rectangle 10,10 - 90,90 with
// the colour (0xBBGGRR).
inline QByteArray emf(quint32 colour)
{
    QByteArray records;
    records +=
        le32(39) + le32(24) + le32(1) + le32(0) + le32(colour) + le32(0); // CREATEBRUSHINDIRECT
    records += le32(37) + le32(12) + le32(1);                             // SELECTOBJECT
    records += le32(43) + le32(24) + le32(10) + le32(10) + le32(90) + le32(90); // RECTANGLE
    records += le32(14) + le32(20) + le32(0) + le32(16) + le32(20);             // EOF
    const qint64 total = 88 + records.size();
    QByteArray header = le32(1) + le32(88) + le32(0) + le32(0) + le32(99) + le32(99) + le32(0) +
                        le32(0) + le32(2646) + le32(2646) + le32(0x464D4520) + le32(0x10000) +
                        le32(total) + le32(5) + le16(2) + le16(0) + le32(0) + le32(0) + le32(0) +
                        le32(96) + le32(96) + le32(25) + le32(25);
    return header + records;
}

// A WMF as Word writes beside an EMF: the EMF in comment chunks of at most
// `chunk` bytes, followed by records of its own.
inline QByteArray wmfCarryingEmf(const QByteArray &emfBytes, const std::vector<WmfRecord> &own,
                                 int chunk = 64)
{
    std::vector<WmfRecord> records;
    const int count = int((emfBytes.size() + chunk - 1) / chunk);
    for (int at = 0; at < emfBytes.size(); at += chunk) {
        const QByteArray part = emfBytes.mid(at, chunk);
        const QByteArray comment = le32(0x43464D57) + le32(1) + le32(0x10000) + le16(0) + le32(0) +
                                   le32(count) + le32(part.size()) +
                                   le32(emfBytes.size() - at - part.size()) +
                                   le32(emfBytes.size()) + part;
        records.push_back({0x0626, le16(0x000F) + le16(int(comment.size())) + comment});
    }
    records.insert(records.end(), own.begin(), own.end());
    return wmf(records);
}

} // namespace richtext_test
