#pragma once
// TLocaleStringList: a sorted list of 8-bit texts without duplicates, each
// with an object value, compared case-insensitively under a locale (0 for
// the engine's byte comparison). The word lists of full-text indexes and
// other sorted name lists.

#include <cstdint>
#include <string>
#include <vector>

namespace storage
{

class TLocaleStringList
{
public:
    struct TItem {
        std::string String;
        intptr_t Object = 0;
    };

    TLocaleStringList() = default;
    explicit TLocaleStringList(int32_t LocaleID) : FLocaleID(LocaleID) {}

    int32_t LocaleID() const { return FLocaleID; }
    // Re-sorts the items under the new locale.
    void SetLocaleID(int32_t Value);

    // The index of the new item, or of the existing one for a duplicate
    // (whose object is left alone).
    int Add(const std::string &S, intptr_t Object = 0);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    void Assign(const TLocaleStringList &Source);
    void Sort();

    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string &Strings(int Index) const
    {
        return FItems[static_cast<size_t>(Index)].String;
    }
    intptr_t Objects(int Index) const { return FItems[static_cast<size_t>(Index)].Object; }
    void SetObject(int Index, intptr_t Object)
    {
        FItems[static_cast<size_t>(Index)].Object = Object;
    }
    void SetCapacity(int Capacity) { FItems.reserve(static_cast<size_t>(Capacity)); }

    // Binary search: true and the match's index, or false and where S belongs.
    bool Find(const std::string &S, int &Index) const;
    // The same, but an item ending in "*" matches every text that begins
    // with the part before the "*".
    bool FindUsingPartials(const std::string &S, int &Index) const;
    // The same from Index on, comparing only the first PartialLength
    // characters; Index becomes the lowest match.
    bool FindPartial(const std::string &S, int &Index, uint16_t PartialLength) const;

private:
    int Compare(const std::string &A, const std::string &B, int MaxChars = 0) const;
    template <class TCompare>
    bool Search(int Low, int &Index, bool Lowest, TCompare CompareItem) const;

    int32_t FLocaleID = 0;
    std::vector<TItem> FItems;
};

using TWordList = TLocaleStringList;

} // namespace storage
