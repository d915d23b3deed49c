/*
 * Translates between packet type names and field types, converts day numbers to dates, and applies
 * the change log while rows are read. fieldTypeFromPacket serves reading and packetFieldType
 * writing; the latter calls the former to check that a kept subtype still fits. ChangeLogReader
 * takes the rows in packet order through add and needs finish after the last one to settle the
 * counter. readDataPacket picks the binary or the XML reader by the first bytes.
 */
#include "platform/data/packet_types.h"

#include "base/database_error.h"

namespace data
{

namespace
{

// Folds only the ASCII letters, so the result does not depend on the locale.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// Counts in years that begin on 1 March, so the leap day comes last and month lengths follow one
// formula. The shift of 305 makes z the days since 1 March of year 0, and an era is 400 years or
// 146097 days. Day 1 gives z 306, yoe 0, doy 306 and mp 10, hence day 1, month 1, and year 1 after
// the correction below.
void dayToCivil(int64_t dayNumber, int &year, int &month, int &day)
{
    const int64_t z = dayNumber + 305;
    // Division truncates towards zero, so a negative z is lowered first to get the era below it.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year that began before them, so they need one more.
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

TFieldType fieldTypeFromPacket(std::string_view typeName, std::string_view subtype)
{
    struct Entry {
        const char *name;
        TFieldType type;
    };
    static const Entry plain[] = {
        {"string", ftString},
        {"string.uni", ftWideString},
        {"i1", ftSmallint},
        {"ui1", ftWord},
        {"i2", ftSmallint},
        {"ui2", ftWord},
        {"i4", ftInteger},
        {"ui4", ftLargeint},
        {"i8", ftLargeint},
        {"ui8", ftLargeint},
        {"r8", ftFloat},
        {"r4", ftFloat},
        {"fixed", ftBCD},
        {"fixedFMT", ftBCD},
        {"boolean", ftBoolean},
        {"date", ftDate},
        {"time", ftTime},
        {"dateTime", ftDateTime},
        {"SQLdateTime", ftDateTime},
        {"bin.hex", ftBlob},
    };
    TFieldType type = ftUnknown;
    // Type names are compared with their case, unlike the subtypes below.
    for (const Entry &e : plain)
        if (typeName == e.name)
            type = e.type;
    if (type == ftFloat && equalsNoCase(subtype, "Money"))
        return ftCurrency;
    if (type == ftInteger && equalsNoCase(subtype, "Autoinc"))
        return ftAutoInc;
    if (type == ftBlob) {
        if (equalsNoCase(subtype, "Text"))
            return ftMemo;
        if (equalsNoCase(subtype, "WideText"))
            return ftWideMemo;
        if (equalsNoCase(subtype, "Graphics"))
            return ftGraphic;
    }
    if ((type == ftString || type == ftWideString) && equalsNoCase(subtype, "WideText"))
        return ftWideString;
    return type;
}

PacketFieldType packetFieldType(const TFieldDef &def, int standardBlobWidth)
{
    struct Entry {
        TFieldType type;
        const char *name;
        const char *subtype;
    };
    static const Entry entries[] = {
        {ftString, "string", ""},      {ftWideString, "string.uni", ""},
        {ftSmallint, "i2", ""},        {ftWord, "ui2", ""},
        {ftInteger, "i4", ""},         {ftLargeint, "i8", ""},
        {ftAutoInc, "i4", "Autoinc"},  {ftBoolean, "boolean", ""},
        {ftFloat, "r8", ""},           {ftCurrency, "r8", "Money"},
        {ftBCD, "fixed", ""},          {ftDate, "date", ""},
        {ftTime, "time", ""},          {ftDateTime, "dateTime", ""},
        {ftMemo, "bin.hex", "Text"},   {ftWideMemo, "bin.hex", "WideText"},
        {ftBlob, "bin.hex", "Binary"}, {ftGraphic, "bin.hex", "Graphics"},
        {ftFixedChar, "string", ""},   {ftGuid, "string", ""},
        {ftBytes, "bin.hex", "Binary"}, {ftVarBytes, "bin.hex", "Binary"},
    };
    // The fallback for a field type missing from the table: it is written as binary data.
    PacketFieldType t{"bin.hex", "Binary", -1};
    for (const Entry &e : entries)
        if (e.type == def.DataType)
            t = {e.name, e.subtype, -1};
    const bool blob = std::string_view(t.name) == "bin.hex";
    if (blob)
        t.blobWidth = standardBlobWidth;
    // The packet's own subtype survives only while it still leads to the field's type. With type
    // "r8" and subtype "Money" the lookup gives ftCurrency, so a field that is now ftFloat drops
    // "Money" and keeps the table's empty subtype.
    if (def.FromPacket && fieldTypeFromPacket(t.name, def.PacketSubtype) == def.DataType) {
        t.subtype = def.PacketSubtype;
        if (blob)
            t.blobWidth = def.PacketWidth;
    }
    return t;
}

bool writesAutoIncValue(const PacketSource &source)
{
    const int autoInc = autoIncFieldOf(*source.fields);
    if (autoInc < 0)
        return false;
    if (source.storesAutoInc)
        return true;
    int64_t highest = 0;
    for (const FieldValue *row : source.rows)
        if (!row[autoInc].null)
            highest = std::max(highest, row[autoInc].i);
    // The value is needed only when a reader could not work it out, since finish() restarts at the
    // highest value plus one. With a highest of 7, a counter of 8 is left out and a counter of 12
    // is written.
    return source.nextAutoInc > highest + 1;
}

int autoIncFieldOf(const std::vector<TFieldDef> &fields)
{
    for (size_t k = 0; k < fields.size(); ++k)
        if (fields[k].DataType == ftAutoInc)
            return int(k);
    return -1;
}

// Relies on the order of the log: an original version waits in fOriginal until the next row, which
// either completes itself from it or discards it. The given flags need one entry per field of the
// row.
void ChangeLogReader::add(unsigned rowState, std::vector<FieldValue> &&row,
                          const std::vector<bool> &given)
{
    if (rowState & rsDeleted) {
        fHaveOriginal = false;
        return;
    }
    if (rowState & rsOriginal) {
        fOriginal = std::move(row);
        fHaveOriginal = true;
        return;
    }
    if ((rowState & rsModified) && fHaveOriginal) {
        for (size_t k = 0; k < row.size() && k < fOriginal.size(); ++k)
            if (!given[k])
                row[k] = std::move(fOriginal[k]);
    }
    // An original serves one row at most; kept longer, it would fill gaps in an unrelated record.
    fHaveOriginal = false;
    // Noted while the row is at hand: a walk over the rows afterwards would
    // fetch every one of them from memory again.
    if (fAutoInc >= 0 && !row[size_t(fAutoInc)].null)
        fHighest = std::max(fHighest, row[size_t(fAutoInc)].i);
    fPacket.rows.push_back(std::move(row));
}

void ChangeLogReader::finish()
{
    // The maximum keeps a larger stored counter: 12 stays 12 when the highest kept value is 7,
    // while a stored 5 becomes 8.
    if (fAutoInc >= 0)
        fPacket.nextAutoInc = std::max(fPacket.nextAutoInc, fHighest + 1);
}

[[noreturn]] void raisePacketError(const QString &sourceName, const QString &detail)
{
    throw EDatabaseError(QStringLiteral("Il file '%1' non è un archivio dati valido (%2)")
                             .arg(sourceName, detail)
                             .toStdString());
}

bool isBinaryPacket(const QByteArray &bytes)
{
    // The length is tested before any byte is read. The casts matter because a signed char above
    // 0x7F would compare as negative and never match.
    return bytes.size() >= 4 && uint8_t(bytes[0]) == 0x96 && uint8_t(bytes[1]) == 0x19 &&
           uint8_t(bytes[2]) == 0xE0 && uint8_t(bytes[3]) == 0xBD;
}

DataPacket readDataPacket(const QByteArray &bytes, const QString &sourceName)
{
    return isBinaryPacket(bytes) ? readBinaryPacket(bytes, sourceName)
                                 : readXmlPacket(bytes, sourceName);
}

} // namespace data
