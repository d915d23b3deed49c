/*
 * Sorts the declared field kinds into a few storage classes and manages the bytes behind text and
 * BLOB cells. A ValueText keeps up to 16 bytes in itself; a longer value goes to the heap, or into
 * a TextArena when the caller passes one. Arena bytes are freed only with the arena, so it must
 * outlive the cells that point into it.
 */
#include "platform/data/field_types.h"

ValueClass valueClassOf(TFieldType type)
{
    switch (type) {
    case ftFloat:
    case ftCurrency:
        return ValueClass::Float;
    case ftBCD:
        return ValueClass::Decimal;
    case ftDate:
        return ValueClass::Date;
    case ftTime:
        return ValueClass::Time;
    case ftDateTime:
        return ValueClass::DateTime;
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftFixedChar:
    case ftGuid:
        return ValueClass::Text;
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        return ValueClass::Bytes;
    default:
        return ValueClass::Integer;
    }
}

bool isTextType(TFieldType type)
{
    return valueClassOf(type) == ValueClass::Text;
}

const char *fieldTypeName(TFieldType type)
{
    // Indexed by the enum value itself, so the order must follow TFieldType.
    static const char *const names[] = {
        "Unknown",  "String",  "WideString", "Smallint", "Integer", "Word", "Largeint",
        "AutoInc",  "Boolean", "Float",      "Currency", "BCD",     "Date", "Time",
        "DateTime", "Memo",    "WideMemo",   "Blob",     "Graphic", "FixedChar",
        "Guid",     "Bytes",   "VarBytes",
    };
    return names[type];
}

char *TextArena::allocateBlock(size_t n)
{
    if (n > kBlock / 4) {
        // A big value (a picture, a long memo) gets a block of its own.
        fBlocks.emplace_back(new char[n]);
        return fBlocks.back().get();
    }
    // At most 262,144 bytes are asked for here, so a new block has room; what was left of the old
    // one stays unused.
    fBlocks.emplace_back(new char[kBlock]);
    fCur = fBlocks.back().get() + n;
    fLeft = kBlock - n;
    fLast = fBlocks.back().get();
    return fLast;
}

void ValueText::assign(const char *p, size_t n, TextArena *arena)
{
    // The source may lie inside this value's own bytes.
    if (n <= kInline) {
        char copy[kInline];
        std::memcpy(copy, p, n);
        release();
        std::memcpy(fInline, copy, n);
    } else {
        char *bytes = arena ? arena->allocate(n) : new char[n];
        std::memcpy(bytes, p, n);
        release();
        fPtr = bytes;
        fMode = arena ? Arena : Heap;
    }
    fSize = uint32_t(n);
}

void ValueText::moveInline(size_t n, TextArena *arena)
{
    // fPtr and fInline share a union, so the pointer and the bytes are saved before fInline is
    // written.
    char *bytes = fPtr;
    char copy[kInline];
    std::memcpy(copy, bytes, n);
    if (fMode == Heap)
        delete[] bytes;
    else if (arena)
        arena->giveBack(bytes);
    std::memcpy(fInline, copy, n);
    fMode = Inline;
}
