// The binary data packet. Layout, little-endian throughout:
//   header   magic 96 19 E0 BD, u32 1, u32 24, u16 field count,
//            u32 row count, u32 3, u16 offset of the first row
//   fields   u8 name length, name, u16 size, u16 type, u16 attributes
//            (1 hidden, 2 read-only, 4 required), u16 property count,
//            properties
//   params   u16 count, properties
//   rows     u8 row state, two flag bits per field (1: no value,
//            2: unchanged from the original version), then the values of
//            the fields that have one
// A property is u8 name length, name, u16 size, u16 type, value. Types:
// 1 int, 2 unsigned, 3 Boolean, 4 float, 5 BCD, 6 date (day number),
// 7 time (ms), 8 date-time (ms, as a double), 9 ANSI text, 10 UTF-16
// text, 11 bytes; 0x40 marks a value of varying length preceded by `size`
// bytes of length, 0x80 an array (u32 count, then count values of `size`).

#include "platform/data/data_packet.h"
#include "platform/data/packet_types.h"
#include "platform/data/value_convert.h"

#include "base/codepages.h"
#include "base/little_endian.h"

#include "base/database_error.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace data
{

namespace
{

// The low six bits hold one of the codes 1 to 11, the two bits above them are flags. A type of
// 0x49 is therefore dtZString with dtVarying, and masking it with dtTypeMask gives back 9.
enum : uint16_t {
    dtInt = 1,
    dtUInt = 2,
    dtBool = 3,
    dtFloat = 4,
    dtBcd = 5,
    dtDate = 6,
    dtTime = 7,
    dtTimeStamp = 8,
    dtZString = 9,
    dtUnicode = 10,
    dtBytes = 11,
    dtVarying = 0x40,
    dtArray = 0x80,
    dtTypeMask = 0x3F,
};

// Two bytes for precision, sign and places, then 32 bytes with two digits each. This is where the
// limit of 64 digits in bcdToUnits comes from.
constexpr int kBcdSize = 34;

// Shared by Reader and RowDecoder, so that both report a short packet with the same message and a
// position counted from its first byte.
[[noreturn]] void truncatedAt(const QString &source, size_t pos)
{
    raisePacketError(source,
                     QStringLiteral("dati troncati alla posizione %1").arg(qulonglong(pos)));
}

// A cursor over the packet, used for the header, the field definitions and the parameters; the
// rows are read by RowDecoder. It does not own the bytes, and the views it hands out point
// straight into them, so the array must outlive both.
class Reader
{
public:
    Reader(const QByteArray &bytes, const QString &source)
        : fData(reinterpret_cast<const uint8_t *>(bytes.constData())), fSize(size_t(bytes.size())),
          fSource(source)
    {
    }
    // The test subtracts instead of adding, because fPos + n could wrap round for a huge length.
    // The subtraction cannot, since take and seek keep fPos no greater than fSize.
    void need(size_t n) const
    {
        if (n > fSize - fPos)
            truncatedAt(fSource, fPos);
    }
    // The other reads go through here, so the bounds are checked in one place, and the position
    // moves only once the check has passed.
    const uint8_t *take(size_t n)
    {
        need(n);
        const uint8_t *p = fData + fPos;
        fPos += n;
        return p;
    }
    uint8_t u8() { return *take(1); }
    uint16_t u16() { return base::getU16(take(2)); }
    uint32_t u32() { return base::getU32(take(4)); }
    // The prefix must be 1, 2 or 4 bytes, because a size other than 1 or 2 is read as four.
    // Callers get that guarantee from prefixBytes.
    uint64_t length(size_t prefixSize)
    {
        const uint8_t *p = take(prefixSize);
        return prefixSize == 1 ? p[0] : prefixSize == 2 ? base::getU16(p) : base::getU32(p);
    }
    std::string_view bytes(size_t n)
    {
        const uint8_t *p = take(n);
        return std::string_view(reinterpret_cast<const char *>(p), n);
    }
    size_t pos() const { return fPos; }
    size_t remaining() const { return fSize - fPos; }
    // A position equal to the size is accepted: it is where the rows of a packet without rows
    // begin.
    void seek(size_t pos)
    {
        if (pos > fSize)
            raisePacketError(fSource, QStringLiteral("intestazione non valida"));
        fPos = pos;
    }
    [[noreturn]] void fail(const QString &what) const { raisePacketError(fSource, what); }

private:
    const uint8_t *fData;
    size_t fSize;
    size_t fPos = 0;
    QString fSource;
};

// One property of a field or of the packet. The name is copied, but the value is a view into the
// packet's bytes. For an array, size is that of one element and count their number; for a varying
// value, size is only the width of its length prefix.
struct Property {
    std::string name;
    uint16_t size = 0;
    uint16_t type = 0;
    std::string_view value;
    uint32_t count = 1;

    // Builds the little-endian element at index and gives 0 when the size is not 1 to 8 bytes or
    // the value is too short to hold it.
    int64_t asInt(size_t index = 0) const
    {
        if (size == 0 || size > 8 || value.size() < (index + 1) * size)
            return 0;
        uint64_t v = 0;
        for (size_t k = 0; k < size; ++k)
            v |= uint64_t(uint8_t(value[index * size + k])) << (8 * k);
        // Only dtInt carries a sign. The bytes FF FF with size 2 give 0xFFFF, whose bit 15 is set,
        // so the upper 48 bits are filled and the result is -1; as dtUInt the same bytes stay
        // 65535. Eight-byte values are left out because they need no filling and a shift by 64
        // bits is undefined.
        if ((type & dtTypeMask) == dtInt && size < 8 && (v >> (8 * size - 1)) & 1)
            v |= ~uint64_t(0) << (8 * size);
        return int64_t(v);
    }
    std::string asText() const
    {
        // Text properties are stored with a closing zero that their length counts, so it is taken
        // off here, as are further zeros at the end.
        std::string s(value);
        while (!s.empty() && s.back() == '\0')
            s.pop_back();
        return s;
    }
};

// Passes on a prefix width that Reader::length can read and raises an error for others, before any
// byte of the value is taken.
size_t prefixBytes(uint16_t size, const Reader &r)
{
    if (size != 1 && size != 2 && size != 4)
        r.fail(QStringLiteral("lunghezza di un valore variabile non gestita"));
    return size;
}

// The array flag is tested before the varying one, so a type with both is read as an array of
// fixed-size elements.
Property readProperty(Reader &r)
{
    Property p;
    p.name = std::string(r.bytes(r.u8()));
    p.size = r.u16();
    p.type = r.u16();
    if (p.type & dtArray) {
        p.count = r.u32();
        // Dividing what is left by the element size bounds the count without a product that could
        // overflow, and the test for zero keeps the division defined. With 10 bytes left and a
        // size of 4, a count of 2 passes and 3 is refused.
        if (p.size == 0 || p.count > r.remaining() / p.size)
            r.fail(QStringLiteral("proprietà '%1' non valida").arg(QString::fromStdString(p.name)));
        p.value = r.bytes(size_t(p.count) * p.size);
    } else if (p.type & dtVarying) {
        p.value = r.bytes(size_t(r.length(prefixBytes(p.size, r))));
    } else {
        p.value = r.bytes(p.size);
    }
    return p;
}

// How the bytes of one field's values are read, chosen once per packet.
enum class Decoder : uint8_t {
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    Bool,
    Float32,
    Float64,
    Bcd,
    Day,
    TimeStamp,
    Ansi,
    Wide,
    Raw
};

// What the row loop needs to know of a field. readBinaryPacket keeps these in the same order as
// the packet's field definitions, and the index also selects the field's flag bits.
struct BinField {
    TFieldType type;
    uint16_t code; // type code without flags
    uint16_t size; // value size, or length-prefix size when varying
    bool varying;
    Decoder decoder = Decoder::Raw;
};

// The type and size must have been checked before this is called: sizes other than those tested
// fall to the widest reading, and an unknown fixed code would be taken for a time stamp.
Decoder decoderOf(const BinField &f)
{
    // For varying values the field type decides, not the code, because a dtBytes field may turn
    // out to be a text type through its subtype.
    if (f.varying)
        return f.type == ftString || f.type == ftMemo || f.type == ftFixedChar ||
                       f.type == ftGuid
                   ? Decoder::Ansi
               : f.type == ftWideString || f.type == ftWideMemo ? Decoder::Wide
                                                                : Decoder::Raw;
    switch (f.code) {
    case dtInt:
        return f.size == 1   ? Decoder::Int8
               : f.size == 2 ? Decoder::Int16
               : f.size == 4 ? Decoder::Int32
                             : Decoder::Int64;
    case dtUInt:
        return f.size == 1   ? Decoder::UInt8
               : f.size == 2 ? Decoder::UInt16
               : f.size == 4 ? Decoder::UInt32
                             : Decoder::Int64;
    // Eight unsigned bytes share the signed decoder, as the value is kept in a signed 64-bit
    // integer in either case.
    case dtBool:
        return Decoder::Bool;
    case dtFloat:
        return f.size == 4 ? Decoder::Float32 : Decoder::Float64;
    case dtBcd:
        return Decoder::Bcd;
    case dtDate:
    case dtTime:
        return Decoder::Day;
    default:
        return Decoder::TimeStamp;
    }
}

// The subtype matters only for four-byte integers, floats and bytes, where one code stands for
// several field types. Sizes are not validated here: a three-byte dtInt comes out as ftSmallint
// and is then refused by sizeFits.
TFieldType typeOfCode(uint16_t code, uint16_t size, const std::string &subtype)
{
    switch (code) {
    case dtInt:
        if (size == 4)
            return fieldTypeFromPacket("i4", subtype);
        return size == 8 ? ftLargeint : ftSmallint;
    case dtUInt:
        return size <= 2 ? ftWord : ftLargeint;
    case dtBool:
        return ftBoolean;
    case dtFloat:
        return fieldTypeFromPacket("r8", subtype);
    case dtBcd:
        return ftBCD;
    case dtDate:
        return ftDate;
    case dtTime:
        return ftTime;
    case dtTimeStamp:
        return ftDateTime;
    case dtZString:
        return ftString;
    case dtUnicode:
        return ftWideString;
    case dtBytes:
        return fieldTypeFromPacket("bin.hex", subtype);
    default:
        return ftUnknown;
    }
}

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (uint8_t(c) >= 0x80)
            return false;
    return true;
}

// The ASCII units at the start of the eight UTF-16LE units at `p`, copied to
// `dst` as bytes; returns how many there are. Eight bytes are stored at
// `dst` whatever their number: the caller has room for them.
inline unsigned asciiPrefix8(const uint8_t *p, char *dst)
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // A unit is ASCII exactly when none of its bits from the eighth up is set, so the masked lane
    // is zero for ASCII and not for the rest.
    const __m128i high = _mm_and_si128(block, _mm_set1_epi16(int16_t(0xFF80)));
    const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(block, block));
    // The mask has two bits for each unit, hence the division. With three ASCII units before an
    // accented letter, the lowest six bits are set and the next two clear, so countr_one gives 6
    // and the run is 3. Later ASCII units do not count, as the run must be unbroken.
    return ascii == 0xFFFF ? 8 : unsigned(std::countr_one(ascii)) / 2;
#else
    // Little-endian units have their high byte second, so a zero there and a low byte under 0x80
    // mean ASCII.
    unsigned n = 0;
    for (; n < 8 && p[2 * n + 1] == 0 && p[2 * n] < 0x80; ++n)
        dst[n] = char(p[2 * n]);
    return n;
#endif
}

// UTF-16LE bytes into UTF-8; an unpaired surrogate becomes U+FFFD. A short
// text is written straight into the value, in room for three bytes a unit,
// and the value then gives back what it did not use; a long one is built in
// `scratch` and copied at its size, so that the room is never far too big.
void utf16ToUtf8(std::string_view bytes, ValueText &out, TextArena *arena, std::string &scratch)
{
    constexpr size_t kDirect = 4096;
    // An odd last byte is left out, as it cannot form a unit.
    const size_t units = bytes.size() / 2;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data());
    const uint8_t *const stop = p + units * 2;
    char *start;
    if (units * 3 <= kDirect) {
        start = out.resize(units * 3, arena);
    } else {
        // The scratch only grows, so a column of long texts allocates when a longer one turns up
        // and not for each value.
        if (scratch.size() < units * 3)
            scratch.resize(units * 3);
        start = scratch.data();
    }
    char *dst = start;
    while (p != stop) {
        // Most text is ASCII: eight units at a time while it lasts, then four.
        if (stop - p >= 16) {
            // At least eight units are left here, so at least 24 bytes of room are too, and the
            // fixed store of eight bytes fits. Bytes stored past the run are overwritten by what
            // follows or lie beyond the final length.
            const unsigned run = asciiPrefix8(p, dst);
            dst += run;
            p += 2 * run;
            if (run == 8)
                continue;
        } else if (stop - p >= 8 && !(base::getU64(p) & 0xFF80FF80FF80FF80ULL)) {
            dst[0] = char(p[0]);
            dst[1] = char(p[2]);
            dst[2] = char(p[4]);
            dst[3] = char(p[6]);
            dst += 4;
            p += 8;
            continue;
        }
        // After a run shorter than eight, p stands on the unit that ended it, so there is still a
        // unit to read.
        char32_t c = char32_t(p[0] | (p[1] << 8));
        p += 2;
        if (c < 0x80) {
            *dst++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *dst++ = char(0xC0 | (c >> 6));
            *dst++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            // At the end of the text low becomes 0, which is not a low surrogate, so a high
            // surrogate in last place is treated as unpaired without reading past the end.
            const char32_t low = p != stop ? char32_t(p[0] | (p[1] << 8)) : 0;
            // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98
            // 80. When the second unit does not match, it is not consumed: the first becomes
            // U+FFFD and the second is decoded by itself in the next turn.
            if (c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                // Four bytes for two units: within the room of three a unit.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                p += 2;
                *dst++ = char(0xF0 | (c >> 18));
                *dst++ = char(0x80 | ((c >> 12) & 0x3F));
                *dst++ = char(0x80 | ((c >> 6) & 0x3F));
                *dst++ = char(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *dst++ = char(0xE0 | (c >> 12));
        *dst++ = char(0x80 | ((c >> 6) & 0x3F));
        *dst++ = char(0x80 | (c & 0x3F));
    }
    // This must be the same condition as the one that chose start. In the direct case the text is
    // already in the value and only its length is corrected.
    if (units * 3 <= kDirect)
        out.shrink(size_t(dst - start), arena);
    else
        out.assign(start, size_t(dst - start), arena);
}

// The opposite of utf16ToUtf8, giving the units as little-endian bytes ready to be written to the
// packet.
std::string utf8ToUtf16(std::string_view utf8)
{
    std::string out;
    // ASCII is the case that grows most, one byte becoming two.
    out.reserve(utf8.size() * 2);
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c =
            uint8_t(utf8[pos]) < 0x80 ? char32_t(uint8_t(utf8[pos++])) : base::nextUtf8(utf8, pos);
        uint8_t unit[2];
        // Code points past the 16-bit range take two units. For 0x1F600 the rest is 0xF600: its
        // upper part 0x3D gives the high unit D83D, its lower ten bits 0x200 give the low unit
        // DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            base::putU16(unit, uint16_t(0xD800 + (c >> 10)));
            out.append(reinterpret_cast<char *>(unit), 2);
            c = 0xDC00 + (c & 0x3FF);
        }
        base::putU16(unit, uint16_t(c));
        out.append(reinterpret_cast<char *>(unit), 2);
    }
    return out;
}

void ansiToUtf8(std::string_view bytes, ValueText &out, TextArena *arena)
{
    // ASCII bytes are the same in both encodings, so the usual text is copied without building a
    // temporary string.
    if (isAscii(bytes)) {
        out.assign(bytes.data(), bytes.size(), arena);
    } else {
        const std::string utf8 = base::cp1252ToUtf8(bytes);
        out.assign(utf8.data(), utf8.size(), arena);
    }
}

// TBcd: precision, sign and places, 32 bytes of packed digits. Digits past
// the fourth decimal are dropped, the first of them rounding half away from
// zero.
bool bcdToUnits(const uint8_t *p, int64_t &units)
{
    const int precision = p[0];
    // The second byte holds the decimal places in its low six bits and the sign in its top bit.
    const int places = p[1] & 0x3F;
    const bool negative = p[1] & 0x80;
    // More than 64 digits would be read past the 32 bytes of the value. Having no more places than
    // digits also keeps kept from going negative.
    if (precision > 64 || places > precision)
        return false;
    const uint8_t *digits = p + 2;
    // The number of leading digits that make up the result. For 1.234567, with precision 7 and
    // places 6, two digits are dropped and five kept: the value becomes 12345, the first dropped
    // digit is 6, and rounding gives 12346, that is 1.2346.
    const int kept = precision - std::max(0, places - kDecimalScale);
    int64_t value = 0;
    int d = 0;
    // The kept digits two at a time, a byte holding a pair.
    for (; d + 1 < kept; d += 2) {
        const int high = digits[d / 2] >> 4, low = digits[d / 2] & 0x0F;
        if (high > 9 || low > 9 || __builtin_mul_overflow(value, 100, &value) ||
            __builtin_add_overflow(value, high * 10 + low, &value))
            return false;
    }
    int roundDigit = 0;
    // Goes on from where the pairs stopped: an odd number of kept digits leaves the last one to
    // this loop. The dropped digits are still walked through, so that a nibble above 9 is refused
    // even where it would not change the result.
    for (; d < precision; ++d) {
        const int nibble = (d % 2 == 0) ? digits[d / 2] >> 4 : digits[d / 2] & 0x0F;
        if (nibble > 9)
            return false;
        if (d < kept) {
            if (__builtin_mul_overflow(value, 10, &value) ||
                __builtin_add_overflow(value, nibble, &value))
                return false;
        } else if (d == kept) {
            roundDigit = nibble;
        }
    }
    // Values with fewer places are brought up to the common scale: 1.5 with one place is read as
    // 15 and becomes 15000.
    for (int s = places; s < kDecimalScale; ++s)
        if (__builtin_mul_overflow(value, 10, &value))
            return false;
    // The sign is applied only afterwards, so adding one to the magnitude moves negative values
    // away from zero too.
    if (roundDigit >= 5 && __builtin_add_overflow(value, 1, &value))
        return false;
    units = negative ? -value : value;
    return true;
}

// Writes the units with the given number of places, in the form bcdToUnits reads. -15000 units
// with two places become the digits 150: precision 3, second byte 0x82, then 0x15 and 0x00.
void unitsToBcd(int64_t units, int places, uint8_t *out)
{
    std::memset(out, 0, kBcdSize);
    places = std::clamp(places, 0, kDecimalScale);
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, which has no
    // positive counterpart.
    uint64_t magnitude = units < 0 ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    for (int s = places; s < kDecimalScale; ++s)
        magnitude /= 10;
    std::string digits = std::to_string(magnitude);
    // Leading zeros guarantee one digit before the decimal point. 500 units with two places leave
    // the single digit 5, padded to 005, so the precision is never smaller than the places.
    if (int(digits.size()) < places + 1)
        digits.insert(0, size_t(places + 1) - digits.size(), '0');
    out[0] = uint8_t(digits.size());
    out[1] = uint8_t(places | (units < 0 ? 0x80 : 0));
    for (size_t d = 0; d < digits.size(); ++d) {
        const uint8_t nibble = uint8_t(digits[d] - '0');
        // The first digit of a pair goes into the high half of the byte. The memset above is what
        // lets the halves be joined with an or, and leaves the unused half of the last byte zero.
        out[2 + d / 2] |= (d % 2 == 0) ? uint8_t(nibble << 4) : nibble;
    }
}

// Reads the values of the rows. The position is a local pointer rather than
// the reader's member: stores into the values could otherwise alias it, and
// it would be reloaded after every one of them.
class RowDecoder
{
public:
    RowDecoder(const std::vector<BinField> &fields, const std::vector<TFieldDef> &defs,
               TextArena *arena, const QString &source, const uint8_t *begin)
        : fFields(fields), fDefs(defs), fArena(arena), fSource(source), fBegin(begin)
    {
    }

    // Reads the values the row's flags mark as present into `values`, from
    // `p`; returns the position after the row.
    const uint8_t *decode(const uint8_t *p, const uint8_t *end, const uint8_t *flags,
                          FieldValue *values, int row);

    // Public because readBinaryPacket reads the state byte and the flags itself and reports a row
    // cut there in the same way.
    [[noreturn]] void truncated(const uint8_t *at) const
    {
        truncatedAt(fSource, size_t(at - fBegin));
    }

private:
    [[noreturn]] void invalid(const char *what, size_t field, int row) const
    {
        raisePacketError(fSource, QStringLiteral("%1 nel campo '%2' della riga %3")
                                      .arg(QString::fromUtf8(what), fDefs[field].Name)
                                      .arg(row));
    }

    // References and a plain arena pointer: the field lists, the arena and the source name belong
    // to the caller and must stay in place for as long as rows are decoded.
    const std::vector<BinField> &fFields;
    const std::vector<TFieldDef> &fDefs;
    TextArena *fArena;
    const QString &fSource;
    const uint8_t *fBegin;
    // Kept from one value to the next, so that the room utf16ToUtf8 obtained for a long text is
    // used again.
    std::string fScratch;
};

const uint8_t *RowDecoder::decode(const uint8_t *p, const uint8_t *end, const uint8_t *flags,
                                  FieldValue *values, int row)
{
    // Checks each read against the end of the packet before moving p, so even a corrupt length
    // prefix ends in an error that names the position.
    const auto take = [&](size_t n) {
        if (n > size_t(end - p))
            truncated(p);
        const uint8_t *at = p;
        p += n;
        return at;
    };
    const size_t count = fFields.size();
    unsigned bits = 0;
    for (size_t k = 0; k < count; ++k) {
        // Two flag bits a field, four fields a byte.
        if (k % 4 == 0)
            bits = flags[k / 4];
        // Field 5 uses the second pair of bits in flags[1]: the byte is loaded at field 4 and
        // shifted once before field 5 is reached.
        const unsigned flag = bits & 3;
        bits >>= 2;
        // A field flagged as empty or unchanged has no bytes in the row. Its value stays as the
        // caller made it and p must not move, or the fields after it would be read from the wrong
        // place.
        if (flag != 0)
            continue;
        const BinField &f = fFields[k];
        FieldValue &v = values[k];
        v.null = false;
        switch (f.decoder) {
        case Decoder::Int8:
            v.i = int8_t(*take(1));
            break;
        case Decoder::Int16:
            v.i = base::getI16(take(2));
            break;
        case Decoder::Int32:
        case Decoder::Day:
            v.i = base::getI32(take(4));
            break;
        case Decoder::Int64:
            v.i = base::getI64(take(8));
            break;
        case Decoder::UInt8:
            v.i = *take(1);
            break;
        case Decoder::UInt16:
            v.i = base::getU16(take(2));
            break;
        case Decoder::UInt32:
            v.i = base::getU32(take(4));
            break;
        case Decoder::Bool: {
            // The value may be one or two bytes wide and is true when either byte is not zero.
            const uint8_t *b = take(f.size);
            v.i = (b[0] | (f.size > 1 ? b[1] : 0)) != 0;
            break;
        }
        case Decoder::Float32:
            v.f = double(std::bit_cast<float>(base::getU32(take(4))));
            break;
        case Decoder::Float64:
            v.f = base::getF64(take(8));
            break;
        case Decoder::Bcd:
            if (!bcdToUnits(take(kBcdSize), v.i))
                invalid("valore decimale non valido", k, row);
            break;
        case Decoder::TimeStamp: {
            const double ms = base::getF64(take(8));
            // llround has no defined result for an infinity, a NaN or a number beyond the range of
            // the integer, so these are refused first.
            if (!std::isfinite(ms) || std::fabs(ms) > 1e15)
                invalid("data non valida", k, row);
            v.i = std::llround(ms);
            break;
        }
        case Decoder::Ansi:
        case Decoder::Wide:
        case Decoder::Raw: {
            // For varying fields size is the width of the prefix. The prefix counts bytes, not
            // characters, for wide text as well.
            const uint8_t *prefix = take(f.size);
            const size_t n = f.size == 1   ? prefix[0]
                             : f.size == 2 ? base::getU16(prefix)
                                           : base::getU32(prefix);
            const std::string_view bytes(reinterpret_cast<const char *>(take(n)), n);
            if (f.decoder == Decoder::Wide)
                utf16ToUtf8(bytes, v.s, fArena, fScratch);
            else if (f.decoder == Decoder::Ansi)
                ansiToUtf8(bytes, v.s, fArena);
            else
                v.s.assign(bytes.data(), n, fArena);
            break;
        }
        }
    }
    return p;
}

// Size the fixed kinds must have; 0 for any.
bool sizeFits(uint16_t code, uint16_t size)
{
    switch (code) {
    case dtInt:
    case dtUInt:
        return size == 1 || size == 2 || size == 4 || size == 8;
    case dtBool:
        return size == 1 || size == 2;
    case dtFloat:
        return size == 4 || size == 8;
    case dtBcd:
        return size == kBcdSize;
    case dtDate:
    case dtTime:
        return size == 4;
    case dtTimeStamp:
        return size == 8;
    // Text and bytes are accepted only with a length prefix, so as fixed values they have no valid
    // size. The default case of decoderOf relies on this.
    default:
        return false;
    }
}

} // namespace

// Reads in the order of the layout: header, field definitions, parameters, then the rows from the
// offset given in the header. Damage raises a packet error that carries sourceName; no partial
// packet is returned.
DataPacket readBinaryPacket(const QByteArray &bytes, const QString &sourceName)
{
    Reader r(bytes, sourceName);
    if (r.u32() != kBinaryPacketMagic)
        r.fail(QStringLiteral("firma non riconosciuta"));
    // These two header words are passed over without being compared with the values the writer
    // puts there.
    r.u32();
    r.u32();
    const uint16_t fieldCount = r.u16();
    const uint32_t rowCount = r.u32();
    r.u32();
    const uint16_t firstRow = r.u16();
    if (fieldCount == 0)
        r.fail(QStringLiteral("nessun campo"));

    DataPacket packet;
    std::vector<BinField> fields;
    for (uint16_t k = 0; k < fieldCount; ++k) {
        TFieldDef def;
        def.Name = QString::fromStdString(base::cp1252ToUtf8(r.bytes(r.u8())));
        const uint16_t size = r.u16();
        const uint16_t type = r.u16();
        const uint16_t attributes = r.u16();
        const uint16_t propCount = r.u16();
        int width = 0, decimals = 0;
        for (uint16_t q = 0; q < propCount; ++q) {
            // Properties with other names are read and ignored, because the next one can be found
            // only after consuming this one.
            const Property p = readProperty(r);
            if (p.name == "SUBTYPE") {
                def.PacketSubtype = p.asText();
            } else if (p.name == "WIDTH") {
                width = int(p.asInt());
                def.PacketWidth = width;
            } else if (p.name == "DECIMALS") {
                decimals = int(p.asInt());
            }
        }
        def.FromPacket = true;
        BinField f{ftUnknown, uint16_t(type & dtTypeMask), size, bool(type & dtVarying)};
        f.type = typeOfCode(f.code, size, def.PacketSubtype);
        // Runs before decoderOf and before any row is read, since the row loop relies on the sizes
        // without testing them again.
        if (f.type == ftUnknown || (type & dtArray) ||
            (f.varying ? !(size == 1 || size == 2 || size == 4) : !sizeFits(f.code, size)))
            r.fail(QStringLiteral("tipo di campo %1 non gestito per '%2'").arg(type).arg(def.Name));
        f.decoder = decoderOf(f);
        def.DataType = f.type;
        // WIDTH counts bytes, so wide text has half as many units: a width of 40 gives a size of
        // 20.
        if (f.type == ftString)
            def.Size = width;
        else if (f.type == ftWideString)
            def.Size = width / 2;
        else if (f.type == ftBCD) {
            def.Size = std::clamp(decimals, 0, kDecimalScale);
            def.Precision = width > 0 ? width : 32;
        }
        def.Hidden = attributes & 1;
        // The writer sets the read-only bit for every ftAutoInc field, so on reading the bit tells
        // nothing about such a field and is left out.
        def.ReadOnly = (attributes & 2) && f.type != ftAutoInc;
        def.Required = attributes & 4;
        packet.fields.push_back(std::move(def));
        fields.push_back(f);
    }
    const uint16_t paramCount = r.u16();
    for (uint16_t q = 0; q < paramCount; ++q) {
        const Property p = readProperty(r);
        // The counter is kept apart from the other parameters, because writeBinaryPacket emits it
        // separately from the packet's list.
        if (p.name == "AUTOINCVALUE") {
            packet.nextAutoInc = p.asInt();
            packet.storesAutoInc = true;
            continue;
        }
        if (p.name == "CHANGE_LOG")
            continue;
        PacketParam param;
        param.name = p.name;
        const uint16_t code = p.type & dtTypeMask;
        if (p.type & dtArray) {
            param.kind = PacketParam::IntegerList;
            // The count was checked against the bytes present in readProperty, so each element
            // lies within the value.
            for (uint32_t k = 0; k < p.count; ++k)
                param.list.push_back(p.asInt(k));
        } else if (code == dtZString || code == dtUnicode || code == dtBytes) {
            param.kind = PacketParam::Text;
            ValueText text;
            std::string scratch;
            if (code == dtUnicode)
                utf16ToUtf8(p.value, text, nullptr, scratch);
            else
                ansiToUtf8(p.asText(), text, nullptr);
            param.text = text.str();
        } else if (code == dtInt || code == dtUInt || code == dtBool) {
            param.kind = PacketParam::Integer;
            param.value = p.asInt();
        } else {
            // Parameters of the remaining types, such as floats and dates, are dropped.
            continue;
        }
        packet.params.push_back(std::move(param));
    }
    // The header decides where the rows start, not the place where the parameters ended; an offset
    // past the end of the packet is refused.
    r.seek(firstRow);

    // Two bits a field, rounded up to whole bytes: four fields need one byte, five need two.
    const size_t flagBytes = (size_t(fieldCount) * 2 + 7) / 8;
    // Every row takes at least its state and flags: a count beyond what the
    // file can hold is a damaged header.
    if (rowCount > r.remaining() / (1 + flagBytes))
        r.fail(QStringLiteral("numero di righe non valido"));
    // The check above bounds this by the length of the file, so a false row count cannot ask for
    // an arbitrary amount of memory.
    packet.rows.reserve(rowCount);
    // Receives the rows one by one in file order, which matters because a modified version refers
    // to the original before it. finish comes after the last row.
    ChangeLogReader log(packet);
    // One buffer for all rows. It is filled only for those with rsModified, so for the others its
    // content does not describe the row.
    std::vector<bool> given(fieldCount);
    const uint8_t *const begin = reinterpret_cast<const uint8_t *>(bytes.constData());
    const uint8_t *const end = begin + bytes.size();
    const uint8_t *p = begin + r.pos();
    RowDecoder decoder(fields, packet.fields, packet.arena.get(), sourceName, begin);
    for (uint32_t row = 0; row < rowCount; ++row) {
        if (p == end)
            decoder.truncated(p);
        const uint8_t state = *p++;
        if (flagBytes > size_t(end - p))
            decoder.truncated(p);
        const uint8_t *flags = p;
        p += flagBytes;
        std::vector<FieldValue> values(fieldCount);
        p = decoder.decode(p, end, flags, values.data(), int(row) + 1);
        // Only a modified version takes fields from the original before it.
        if (state & rsModified)
            for (uint16_t k = 0; k < fieldCount; ++k)
                given[k] = ((flags[k / 4] >> ((k % 4) * 2)) & 3) != 2;
        log.add(state, std::move(values), given);
    }
    log.finish();
    return packet;
}

namespace
{

// Collects the packet in memory, numbers in little-endian order. The whole is kept until the end
// because the offset of the first row is filled in after the field definitions are written.
class Writer
{
public:
    void u8(uint8_t v) { fOut.push_back(char(v)); }
    void u16(uint16_t v)
    {
        uint8_t b[2];
        base::putU16(b, v);
        fOut.append(reinterpret_cast<char *>(b), 2);
    }
    void u32(uint32_t v)
    {
        uint8_t b[4];
        base::putU32(b, v);
        fOut.append(reinterpret_cast<char *>(b), 4);
    }
    void u64(uint64_t v)
    {
        uint8_t b[8];
        base::putU64(b, v);
        fOut.append(reinterpret_cast<char *>(b), 8);
    }
    void raw(const void *p, size_t n) { fOut.append(static_cast<const char *>(p), n); }
    // The length is a single byte, so a longer name is cut to 255 bytes; length and text use the
    // same limit and stay in step.
    void name(const std::string &s)
    {
        u8(uint8_t(std::min<size_t>(s.size(), 255)));
        fOut.append(s, 0, std::min<size_t>(s.size(), 255));
    }
    void intProperty(const char *propName, uint16_t size, uint16_t type, int64_t value)
    {
        name(propName);
        u16(size);
        u16(type);
        for (uint16_t k = 0; k < size; ++k)
            u8(uint8_t(uint64_t(value) >> (8 * k)));
    }
    void textProperty(const char *propName, const std::string &text)
    {
        name(propName);
        // For a varying value this is the width of the length that follows. That length includes
        // the closing zero, so a text of five bytes is written with length 6, and Property::asText
        // removes the zero again.
        u16(2);
        u16(dtZString | dtVarying);
        u16(uint16_t(text.size() + 1));
        fOut += text;
        u8(0);
    }
    std::string &out() { return fOut; }

private:
    std::string fOut;
};

struct WriteField {
    uint16_t code;
    uint16_t size;
    bool varying;
};

// Chooses how a field is stored, both for its definition and for its values, so the two cannot
// disagree. Types not named here, memos among them, become bytes with a four-byte length, and
// their subtype property has to tell them apart on reading.
WriteField describe(const TFieldDef &def)
{
    switch (def.DataType) {
    case ftString:
        // The prefix is the smallest that holds the longest value in bytes. A string of 255 needs
        // one byte and one of 256 needs two; for wide strings the step comes between 127 and 128
        // units.
        return {dtZString, uint16_t(def.Size < 256 ? 1 : 2), true};
    case ftWideString:
        return {dtUnicode, uint16_t(def.Size * 2 < 256 ? 1 : 2), true};
    case ftSmallint:
        return {dtInt, 2, false};
    case ftWord:
        return {dtUInt, 2, false};
    case ftInteger:
    case ftAutoInc:
        return {dtInt, 4, false};
    case ftLargeint:
        return {dtInt, 8, false};
    case ftBoolean:
        return {dtBool, 2, false};
    case ftFloat:
    case ftCurrency:
        return {dtFloat, 8, false};
    case ftBCD:
        return {dtBcd, kBcdSize, false};
    case ftDate:
        return {dtDate, 4, false};
    case ftTime:
        return {dtTime, 4, false};
    case ftDateTime:
        return {dtTimeStamp, 8, false};
    default:
        return {dtBytes, 4, true};
    }
}

void writeValue(Writer &w, const TFieldDef &def, const WriteField &f, const FieldValue &v)
{
    if (f.varying) {
        // Declared outside the branches because bytes may point into it until the value is
        // written.
        std::string converted;
        std::string_view bytes = v.s.view();
        if (def.DataType == ftString || def.DataType == ftMemo || def.DataType == ftFixedChar ||
            def.DataType == ftGuid) {
            if (!isAscii(bytes)) {
                converted = base::utf8ToCp1252(bytes);
                bytes = converted;
            }
        } else if (def.DataType == ftWideString || def.DataType == ftWideMemo) {
            converted = utf8ToUtf16(bytes);
            bytes = converted;
        }
        size_t n = bytes.size();
        const size_t limit = f.size == 1 ? 0xFF : (f.size == 2 ? 0xFFFF : 0xFFFFFFFFu);
        // A value longer than its prefix can express is cut. For wide strings the odd limit is
        // lowered by one, 255 to 254, so that the cut falls between two units.
        if (n > limit)
            n = limit - (def.DataType == ftWideString && limit % 2 ? 1 : 0);
        for (uint16_t k = 0; k < f.size; ++k)
            w.u8(uint8_t(n >> (8 * k)));
        w.raw(bytes.data(), n);
        return;
    }
    switch (f.code) {
    case dtInt:
    case dtUInt:
        for (uint16_t k = 0; k < f.size; ++k)
            w.u8(uint8_t(uint64_t(v.i) >> (8 * k)));
        break;
    case dtBool:
        w.u16(v.i ? 1 : 0);
        break;
    case dtFloat:
        w.u64(std::bit_cast<uint64_t>(v.f));
        break;
    case dtBcd: {
        uint8_t bcd[kBcdSize];
        unitsToBcd(v.i, def.Size, bcd);
        w.raw(bcd, kBcdSize);
        break;
    }
    case dtDate:
    case dtTime:
        // Going through a signed 32-bit number keeps negative values intact for getI32 on reading.
        w.u32(uint32_t(int32_t(v.i)));
        break;
    case dtTimeStamp:
        w.u64(std::bit_cast<uint64_t>(double(v.i)));
        break;
    }
}

} // namespace

// Writes the header, the field definitions, the parameters and the rows in one pass, then returns
// a copy of the buffer. Each row in source.rows must hold one value for each field, in the same
// order.
QByteArray writeBinaryPacket(const PacketSource &source)
{
    const std::vector<TFieldDef> &fields = *source.fields;
    Writer w;
    w.u32(kBinaryPacketMagic);
    w.u32(1);
    w.u32(24);
    w.u16(uint16_t(fields.size()));
    w.u32(uint32_t(source.rows.size()));
    w.u32(3);
    w.u16(0); // offset of the first row, patched below
    std::vector<WriteField> kinds;
    for (const TFieldDef &def : fields) {
        const WriteField f = describe(def);
        kinds.push_back(f);
        w.name(base::utf8ToCp1252(def.Name.toStdString()));
        w.u16(f.size);
        w.u16(uint16_t(f.code | (f.varying ? dtVarying : 0)));
        w.u16(uint16_t((def.Hidden ? 1 : 0) | (def.ReadOnly || def.DataType == ftAutoInc ? 2 : 0) |
                       (def.Required ? 4 : 0)));
        const PacketFieldType packetType = packetFieldType(def, 1);
        // The number of properties comes before them in the packet, so they are first collected as
        // functions, counted and then run. They capture by reference variables of this turn of the
        // loop, and so must be run before it ends.
        std::vector<std::function<void()>> props;
        if (!packetType.subtype.empty())
            props.push_back([&] { w.textProperty("SUBTYPE", packetType.subtype); });
        if (def.DataType == ftString || def.DataType == ftWideString) {
            const int width = std::max(def.Size, 1) * (def.DataType == ftWideString ? 2 : 1);
            // The width is captured by value because it goes out of scope with this block, before
            // the functions are run.
            props.push_back([&w, width] { w.intProperty("WIDTH", 2, dtUInt, width); });
        }
        if (def.DataType == ftBCD) {
            props.push_back(
                [&] { w.intProperty("WIDTH", 2, dtUInt, def.Precision > 0 ? def.Precision : 32); });
            props.push_back([&] { w.intProperty("DECIMALS", 2, dtUInt, def.Size); });
        }
        if (f.code == dtBytes && packetType.blobWidth >= 0)
            props.push_back(
                [&] { w.intProperty("WIDTH", 2, dtUInt, uint16_t(packetType.blobWidth)); });
        w.u16(uint16_t(props.size()));
        for (const auto &p : props)
            p();
    }
    std::vector<const PacketParam *> params;
    bool lcid = false;
    if (source.params)
        for (const PacketParam &p : *source.params) {
            params.push_back(&p);
            // Remembers whether the list already has this parameter, so that the default below is
            // not added a second time.
            lcid = lcid || p.name == "LCID";
        }
    const bool autoInc = writesAutoIncValue(source);
    // The count has to match exactly what is written below: the list, the counter if there is one,
    // and the default LCID if the list has none. A difference would make a reader take the
    // following bytes wrongly.
    w.u16(uint16_t(params.size() + (autoInc ? 1 : 0) + (lcid ? 0 : 1)));
    for (const PacketParam *p : params) {
        switch (p->kind) {
        case PacketParam::Integer:
            w.intProperty(p->name.c_str(), 4, dtInt, p->value);
            break;
        case PacketParam::IntegerList:
            w.name(p->name);
            w.u16(2);
            // Elements are two bytes wide and unsigned, so asInt reads them back without extending
            // a sign.
            w.u16(dtUInt | dtArray);
            w.u32(uint32_t(p->list.size()));
            for (int64_t v : p->list)
                w.u16(uint16_t(v));
            break;
        case PacketParam::Text:
            w.textProperty(p->name.c_str(), base::utf8ToCp1252(p->text));
            break;
        }
    }
    if (autoInc)
        w.intProperty("AUTOINCVALUE", 4, dtInt, source.nextAutoInc);
    if (!lcid)
        w.intProperty("LCID", 4, dtInt, 1040);
    const size_t firstRow = w.out().size();
    // The header has only 16 bits for this offset. An error is raised because a shortened offset
    // would send the reader into the middle of the definitions.
    if (firstRow > 0xFFFF)
        throw EDatabaseError("Definizione dei campi troppo lunga per un archivio dati");
    // The offset field follows 4 + 4 + 4 + 2 + 4 + 4 = 22 bytes of header.
    base::putU16(reinterpret_cast<uint8_t *>(w.out().data()) + 22, uint16_t(firstRow));

    const size_t flagBytes = (fields.size() * 2 + 7) / 8;
    std::vector<uint8_t> flags(flagBytes);
    for (const FieldValue *row : source.rows) {
        // The buffer serves all rows, so the marks of the row before must be cleared.
        std::fill(flags.begin(), flags.end(), 0);
        for (size_t k = 0; k < fields.size(); ++k)
            if (row[k].null)
                flags[k / 4] |= uint8_t(1 << ((k % 4) * 2));
        // State 0 has no bit set, so these rows are not read back as modified versions.
        w.u8(0);
        w.raw(flags.data(), flagBytes);
        // Empty fields take no bytes, and this must agree with the flags just written, because
        // decode relies on them to find the next value.
        for (size_t k = 0; k < fields.size(); ++k)
            if (!row[k].null)
                writeValue(w, fields[k], kinds[k], row[k]);
    }
    return QByteArray(w.out().data(), qsizetype(w.out().size()));
}

} // namespace data
