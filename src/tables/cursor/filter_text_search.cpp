// TEXTSEARCH through the text index: the key range of every usable search
// word, the records they give and how many keys they hold.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/filter_keys.h"
#include "tables/storage/engine.h"

namespace storage
{

namespace
{

bool EndsInStar(const std::string &Word)
{
    return !Word.empty() && Word.back() == '*';
}

} // namespace

std::vector<TDataCursor::TWordRange>
TDataCursor::TextSearchRanges(int FieldNum, const std::string &FieldName, const std::string &Words)
{
    TWordList Search(FLocaleID);
    BuildTextWordList(FieldName, true, false, Search, static_cast<int32_t>(Words.size()),
                      Words.data());
    std::vector<TWordRange> Ranges;
    for (int i = 0; i < Search.Count(); ++i) {
        std::string Word = Search.Strings(i);
        const bool Prefix = EndsInStar(Word);
        if (Prefix)
            Word.pop_back();
        else if (IsStopWord(Word))
            continue;
        TWordRange Range;
        TextIndexKey(static_cast<int16_t>(FieldNum), Word, 0, Range.Begin.data());
        // A whole word is its key up to the record ID; a prefix only its
        // characters.
        const int Length = 3 + (Prefix ? static_cast<int>(std::min(Word.size(), MaxWordLength))
                                       : static_cast<int>(MaxWordLength));
        Range.End = Range.Begin;
        FillKey(Range.Begin.data(), Length, false);
        FillKey(Range.End.data(), Length, true);
        Ranges.push_back(Range);
    }
    return Ranges;
}

int32_t TDataCursor::GetTextSearchOptimizationCount(int FieldNum, const std::string &FieldName,
                                                    const std::string &Words)
{
    // A field outside the text index has no keys to count.
    if (!IsTextIndexField(FieldNum))
        return 0;
    const uint8_t Saved = FIndexPos;
    SwitchIndex(TextIndexSlot);
    int32_t Count = -1;
    try {
        for (const TWordRange &Range : TextSearchRanges(FieldNum, FieldName, Words)) {
            // The text index keeps no lower-key counts: its keys are counted
            // one by one.
            int32_t Keys = 0;
            if (FNoKeyStatistics)
                WalkKeys(Range.Begin.data(), [&](const uint8_t *Key, int32_t) {
                    if (CompareKeys(Key, Range.End.data(), FKeySize) > 0)
                        return false;
                    ++Keys;
                    return true;
                });
            else
                Keys = CountKeysInRange(Range.Begin.data(), Range.End.data());
            Count = Count < 0 ? Keys : std::min(Count, Keys);
        }
    } catch (...) {
        SwitchIndex(Saved);
        throw;
    }
    SwitchIndex(Saved);
    // Without a usable word every record passes.
    return Count < 0 ? FDataTable->RecordCount() : Count;
}

void TDataCursor::TextSearchSet(const cursor::TExpToken &Search, TFilterSet &Set)
{
    const cursor::TExpToken &Field = *Search.GetArgumentExpToken(1);
    const std::string Words = Search.GetArgumentExpToken(0)->AsString();
    SwitchIndex(TextIndexSlot);
    const auto Ranges = TextSearchRanges(Field.FieldNumber, Field.FieldName, Words);
    // No usable word (none, or stop words only) passes every record, as the
    // record by record search does.
    if (Ranges.empty())
        return;
    const int32_t Bits = Set.Bits.BitCount();
    TDataBitmap Word;
    Word.SetBitCount(Bits);
    for (const TWordRange &Range : Ranges) {
        Word.ClearBits();
        WalkKeys(Range.Begin.data(), [&](const uint8_t *Key, int32_t Number) {
            if (CompareKeys(Key, Range.End.data(), FKeySize) > 0)
                return false;
            if (Number >= 1 && Number <= Bits)
                Word.SetBit(Number);
            return true;
        });
        Set.Bits.AndBits(Word);
    }
    Set.MayHoldDeleted = false;
}

int32_t TDataCursor::FilterTextSearch(void *DataSource, bool Occurs, const cursor::TExpToken &Field,
                                      const std::string &Words)
{
    auto &Cursor = *static_cast<TDataCursor *>(DataSource);
    const std::string Value = Field.AsString();
    const auto Size = static_cast<int32_t>(Value.size());
    const auto WordsSize = static_cast<int32_t>(Words.size());
    if (Occurs)
        return Cursor.TextOccurs(Field.FieldNumber, Field.FieldName, Words.data(), WordsSize,
                                 Value.data(), Size);
    return Cursor.TextSearch(Field.FieldNumber, Field.FieldName, Words.data(), WordsSize,
                             Value.data(), Size)
               ? 1
               : 0;
}

} // namespace storage
