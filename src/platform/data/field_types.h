#pragma once
// The kinds of field a dataset holds and the one value cell every record is
// made of. Values are kept in their native form (integers, exact decimals,
// day numbers, UTF-8 text) so that sorting, filtering and packet I/O never
// go through variants.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TFieldType {
    ftUnknown,
    ftString,     // single-byte text (Windows-1252 on disk), Size characters
    ftWideString, // Unicode text, Size characters
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftCurrency, // a float shown as money
    ftBCD,      // exact decimal, Size decimals (at most four)
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,     // single-byte long text
    ftWideMemo, // Unicode long text
    ftBlob,
    ftGraphic,
    ftFixedChar, // single-byte text padded to Size characters
    ftGuid,      // a GUID in its 38-character text form
    ftBytes,     // Size bytes
    ftVarBytes,  // up to Size bytes
};

enum TFieldKind { fkData, fkCalculated };

// How a value is stored, whatever the declared type.
enum class ValueClass : uint8_t { Integer, Float, Decimal, Date, Time, DateTime, Text, Bytes };

ValueClass valueClassOf(TFieldType type);
bool isTextType(TFieldType type);
const char *fieldTypeName(TFieldType type);

// Decimal fields hold value * 10^4 in an int64.
constexpr int kDecimalScale = 4;
constexpr int64_t kDecimalUnit = 10000;

// Memory for the texts of a table loaded from a packet: big blocks handed
// out in order and freed together with the table, so that loading does not
// allocate once per text.
class TextArena
{
public:
    char *allocate(size_t n)
    {
        if (n > fLeft || n > kBlock / 4)
            return allocateBlock(n);
        char *p = fCur;
        fCur += n;
        fLeft -= n;
        fLast = p;
        return p;
    }
    // Takes back the end of the latest allocation, from `p` on, when a value
    // turned out shorter than the room asked for it.
    void giveBack(char *p)
    {
        if (fLast && p >= fLast && p <= fCur) {
            fLeft += size_t(fCur - p);
            fCur = p;
        }
    }

private:
    char *allocateBlock(size_t n);

    static constexpr size_t kBlock = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> fBlocks;
    char *fCur = nullptr;
    size_t fLeft = 0;
    char *fLast = nullptr; // start of the latest allocation from the shared block
};

// The bytes of a text or BLOB value: inside the cell when short, else on the
// heap or, for values loaded from a packet, in the table's TextArena. A copy
// always owns its bytes; a move keeps them where they are.
class ValueText
{
public:
    ValueText() noexcept : fPtr(nullptr) {}
    ValueText(std::string_view v) { assign(v.data(), v.size()); }
    ValueText(const std::string &v) { assign(v.data(), v.size()); }
    ValueText(const char *v) { assign(v, std::strlen(v)); }
    ValueText(const ValueText &o) { assign(o.data(), o.size()); }
    ValueText(ValueText &&o) noexcept { steal(o); }
    ~ValueText() { release(); }
    ValueText &operator=(const ValueText &o)
    {
        if (this != &o)
            assign(o.data(), o.size());
        return *this;
    }
    ValueText &operator=(ValueText &&o) noexcept
    {
        if (this != &o) {
            release();
            steal(o);
        }
        return *this;
    }
    ValueText &operator=(std::string_view v)
    {
        assign(v.data(), v.size());
        return *this;
    }
    ValueText &operator=(const std::string &v) { return *this = std::string_view(v); }

    void assign(const char *p, size_t n) { assign(p, n, nullptr); }
    void assign(std::string_view v) { assign(v.data(), v.size(), nullptr); }
    // With an arena, a long value goes into it.
    void assign(const char *p, size_t n, TextArena *arena);
    // Room for exactly `n` bytes, to be written before the value is read.
    char *resize(size_t n, TextArena *arena = nullptr)
    {
        release();
        if (n > kInline) {
            fPtr = arena ? arena->allocate(n) : new char[n];
            fMode = arena ? Arena : Heap;
        }
        fSize = uint32_t(n);
        return fMode == Inline ? fInline : fPtr;
    }
    const char *data() const { return fMode == Inline ? fInline : fPtr; }
    size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    char back() const { return data()[fSize - 1]; }
    void pop_back() { --fSize; }
    // Keeps the first `n` bytes after resize() asked for room for more: a
    // short value moves into the cell and `arena`, the one resize() was
    // given, takes back the room not used.
    void shrink(size_t n, TextArena *arena = nullptr)
    {
        if (fMode != Inline && n <= kInline)
            moveInline(n, arena);
        else if (fMode == Arena && arena)
            arena->giveBack(fPtr + n);
        fSize = uint32_t(n);
    }
    std::string_view view() const { return {data(), fSize}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool operator==(const ValueText &o) const { return view() == o.view(); }
    int compare(const ValueText &o) const { return view().compare(o.view()); }

private:
    enum Mode : uint8_t { Inline, Heap, Arena };
    static constexpr size_t kInline = 16;
    void moveInline(size_t n, TextArena *arena);
    void release()
    {
        if (fMode == Heap)
            delete[] fPtr;
        fMode = Inline;
        fSize = 0;
    }
    void steal(ValueText &o) noexcept
    {
        fSize = o.fSize;
        fMode = o.fMode;
        if (o.fMode == Inline)
            std::memcpy(fInline, o.fInline, o.fSize);
        else
            fPtr = o.fPtr;
        o.fMode = Inline;
        o.fSize = 0;
    }
    union {
        char fInline[kInline];
        char *fPtr;
    };
    uint32_t fSize = 0;
    Mode fMode = Inline;
};

struct FieldValue {
    // Integer kinds and Boolean: the value. Decimal: value * 10^4. Date: days
    // from 1 January of year 1 (that day is 1). Time: milliseconds from
    // midnight. DateTime: day number * 86 400 000 + milliseconds.
    union {
        int64_t i = 0;
        double f; // Float and Currency
    };
    // The null flag below sits in the text's spare bytes: a cell is 32 bytes.
    [[no_unique_address]] ValueText s; // UTF-8 text, or the bytes of a BLOB
    bool null = true;

    static FieldValue ofInt(int64_t v)
    {
        FieldValue x;
        x.i = v;
        x.null = false;
        return x;
    }
    static FieldValue ofFloat(double v)
    {
        FieldValue x;
        x.f = v;
        x.null = false;
        return x;
    }
    static FieldValue ofText(std::string_view v)
    {
        FieldValue x;
        x.s = v;
        x.null = false;
        return x;
    }
    bool operator==(const FieldValue &o) const
    {
        return null == o.null && (null || (i == o.i && s == o.s));
    }
};

// Day numbers and the Windows date serial (days from 30 December 1899).
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kDelphiEpochDay = 693594; // day number of 30/12/1899
