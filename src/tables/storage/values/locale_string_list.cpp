/*
 * Keeps a vector of texts sorted and free of duplicates under the locale's case-insensitive
 * comparison. The three finders share one binary search and differ in the comparison they pass in
 * and in whether they go on to the lowest match. Add inserts at the position a failed Find
 * reports, so the order holds without a new sort. Changing the locale sorts again.
 */
#include "tables/storage/values/locale_string_list.h"

#include <algorithm>

#include "tables/storage/values/locales.h"

namespace storage
{

int TLocaleStringList::Compare(const std::string &A, const std::string &B, int MaxChars) const
{
    return CompareLocaleStr(FLocaleID, A.c_str(), B.c_str(), true, MaxChars);
}

void TLocaleStringList::SetLocaleID(int32_t Value)
{
    if (Value == FLocaleID)
        return;
    // Set before Sort runs, because Compare reads the ID from this field.
    FLocaleID = Value;
    Sort();
}

void TLocaleStringList::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem &A, const TItem &B) {
        return Compare(A.String, B.String) < 0;
    });
    // A new locale may make two items equal; the first stays.
    FItems.erase(std::unique(FItems.begin(), FItems.end(),
                             [this](const TItem &A, const TItem &B) {
                                 return Compare(A.String, B.String) == 0;
                             }),
                 FItems.end());
}

int TLocaleStringList::Add(const std::string &S, intptr_t Object)
{
    int Index = 0;
    if (Find(S, Index))
        return Index;
    FItems.insert(FItems.begin() + Index, TItem{S, Object});
    return Index;
}

void TLocaleStringList::Delete(int Index)
{
    FItems.erase(FItems.begin() + Index);
}

void TLocaleStringList::Assign(const TLocaleStringList &Source)
{
    FLocaleID = Source.FLocaleID;
    FItems = Source.FItems;
}

// CompareItem gives the item's order against the sought text. Without Lowest a match sets Low
// above High, which ends the loop at Middle. With Lowest the search goes on to the left: for "ca"
// over "car", "cat", "dog" it matches at 1, then at 0, and Index becomes 0.
template <class TCompare>
bool TLocaleStringList::Search(int Low, int &Index, bool Lowest, TCompare CompareItem) const
{
    int High = Count() - 1;
    bool Found = false;
    while (Low <= High) {
        const int Middle = Low + (High - Low) / 2;
        const int Result = CompareItem(FItems[static_cast<size_t>(Middle)].String);
        if (Result < 0) {
            Low = Middle + 1;
        } else {
            High = Middle - 1;
            if (Result == 0) {
                Found = true;
                if (!Lowest)
                    Low = Middle;
            }
        }
    }
    Index = Low;
    return Found;
}

bool TLocaleStringList::Find(const std::string &S, int &Index) const
{
    return Search(0, Index, false, [&](const std::string &Item) { return Compare(Item, S); });
}

bool TLocaleStringList::FindUsingPartials(const std::string &S, int &Index) const
{
    return Search(0, Index, false, [&](const std::string &Item) {
        if (!Item.empty() && Item.back() == '*') {
            const int Length = static_cast<int>(Item.size()) - 1;
            // A lone "*" matches everything; otherwise S is cut to the length of the part before
            // the "*".
            return Length == 0 ? 0
                               : Compare(Item.substr(0, static_cast<size_t>(Length)), S, Length);
        }
        return Compare(Item, S);
    });
}

bool TLocaleStringList::FindPartial(const std::string &S, int &Index, uint16_t PartialLength) const
{
    // A start equal to Count leaves nothing to search and returns false. A PartialLength of 0
    // compares whole texts.
    return Search(std::clamp(Index, 0, Count()), Index, true,
                  [&](const std::string &Item) { return Compare(Item, S, PartialLength); });
}

} // namespace storage
