#pragma once
// What the XML and the binary packet share: the platform's field type names
// and the dates of the packet's own notation.

#include "platform/data/data_packet.h"

#include <string_view>

namespace data
{

// Day number (1 January of year 1 is day 1) of a date of the proleptic
// Gregorian calendar, and back; false for an impossible date. Inline: a
// packet's rows may hold hundreds of thousands of dates.
inline bool civilToDay(int year, int month, int day, int64_t &out)
{
    // Days of the year before each month, in a common year.
    static constexpr int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int extra = leap && month > 2 ? 1 : 0;
    const int length = before[month] - before[month - 1] + (leap && month == 2 ? 1 : 0);
    if (day > length)
        return false;
    const int64_t y = year - 1;
    out = y * 365 + y / 4 - y / 100 + y / 400 + before[month - 1] + extra + day;
    return true;
}
void dayToCivil(int64_t dayNumber, int &year, int &month, int &day);

// The field type of a packet's type name and subtype; ftUnknown when none.
TFieldType fieldTypeFromPacket(std::string_view typeName, std::string_view subtype);

// The ftAutoInc field's position, -1 when there is none.
int autoIncFieldOf(const std::vector<TFieldDef> &fields);

// The metadata a writer gives a field, the same in both formats: the
// packet's type name ("i4", "bin.hex"), the SUBTYPE (empty for none) and
// the WIDTH of a BLOB (-1 for none). A field read from a packet keeps what
// it had, as long as it still names the field's type; a BLOB the program
// defined gets the writer's own `standardBlobWidth`.
struct PacketFieldType {
    const char *name;
    std::string subtype;
    int blobWidth;
};
PacketFieldType packetFieldType(const TFieldDef &def, int standardBlobWidth);

// Whether a writer puts AUTOINCVALUE into the packet.
bool writesAutoIncValue(const PacketSource &source);

// Applies the change log of a packet as it is read: rows of an original or
// deleted version are dropped; a modified version takes the fields it does
// not carry from the original version that precedes it.
class ChangeLogReader
{
public:
    // The packet's fields are read already.
    explicit ChangeLogReader(DataPacket &packet)
        : fPacket(packet), fAutoInc(autoIncFieldOf(packet.fields))
    {
    }
    // `given[k]` tells whether the row carried field k.
    void add(unsigned rowState, std::vector<FieldValue> &&row, const std::vector<bool> &given);
    // After the last row: the counter goes past the highest value kept, for
    // a packet that stores none or a smaller one.
    void finish();

private:
    DataPacket &fPacket;
    std::vector<FieldValue> fOriginal;
    bool fHaveOriginal = false;
    int fAutoInc;
    int64_t fHighest = 0;
};

} // namespace data
