#pragma once
// The two file formats of client datasets: the XML data packet and the
// binary data packet. Readers take either format whatever the file's name;
// a damaged packet raises EDatabaseError naming its source.

#include "platform/data/field.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// A parameter of the packet's PARAMS (LCID, DEFAULT_ORDER, PRIMARY_KEY, ...).
struct PacketParam {
    enum Kind { Integer, IntegerList, Text } kind = Integer;
    std::string name;
    int64_t value = 0;
    std::vector<int64_t> list;
    std::string text;
};

struct DataPacket {
    // Holds the long texts of `rows`: declared first, so it outlives them.
    std::shared_ptr<TextArena> arena = std::make_shared<TextArena>();
    std::vector<TFieldDef> fields;
    std::vector<std::vector<FieldValue>> rows; // current rows, change log merged
    std::vector<PacketParam> params;           // without AUTOINCVALUE
    int64_t nextAutoInc = 0;                   // 0 when the packet has no counter
    bool storesAutoInc = false;                // the packet had AUTOINCVALUE
};

// What a writer needs: the rows by pointer, so nothing is copied.
struct PacketSource {
    const std::vector<TFieldDef> *fields = nullptr;
    std::vector<const FieldValue *> rows;
    const std::vector<PacketParam> *params = nullptr;
    int64_t nextAutoInc = 0; // written when the table has an auto-increment field
    // False for a table read from a packet without AUTOINCVALUE: the save
    // adds none, unless the counter went past the highest number kept, which
    // a reader would not find again.
    bool storesAutoInc = true;
};

namespace data
{

constexpr uint32_t kBinaryPacketMagic = 0xBDE01996;

bool isBinaryPacket(const QByteArray &bytes);
DataPacket readDataPacket(const QByteArray &bytes, const QString &sourceName);
DataPacket readXmlPacket(const QByteArray &bytes, const QString &sourceName);
DataPacket readBinaryPacket(const QByteArray &bytes, const QString &sourceName);
QByteArray writeXmlPacket(const PacketSource &source);
QByteArray writeBinaryPacket(const PacketSource &source);

// The error of a damaged packet: "Il file 'x' non è un archivio dati valido (detail)".
[[noreturn]] void raisePacketError(const QString &sourceName, const QString &detail);

// Row states of a packet's change log.
enum RowState : unsigned {
    rsOriginal = 0x01, // the version before a modification
    rsDeleted = 0x02,
    rsInserted = 0x04,
    rsModified = 0x08,
};

} // namespace data
