// The full-text index: words of the indexed string and memo fields as keys
// of the text index, kept in step with the record writes, and the word
// matching of TEXTSEARCH and TEXTOCCURS.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"

#include <algorithm>
#include <cstring>

namespace storage
{

namespace
{

// The word starts at byte 3 and the record ID at byte 64, which leaves 61 bytes for the word, 3 to
// 63; a longer one would run into the ID.
constexpr int TextKeyWordOffset = 3;
constexpr int TextKeyIDOffset = 64;

// The byte at Field.Offset is the null flag, so the text begins one byte on. strnlen bounds the
// scan by DataSize, so a value that fills its field needs no terminating zero. The flag itself is
// not tested here.
std::string StringFieldText(const TFieldDefinition &Field, const uint8_t *Record)
{
    const auto *Text = reinterpret_cast<const char *>(Record + Field.Offset + 1);
    return {Text, strnlen(Text, Field.DataSize)};
}

// The test for an empty word must come first, since back() needs at least one character. A lone
// star passes too and leaves its caller with an empty prefix.
bool EndsInStar(const std::string &Word)
{
    return !Word.empty() && Word.back() == '*';
}

// The comparison is cut to the length of the prefix, so "database" begins with "data". An empty
// prefix fits any word and is answered before a length of 0 could reach the comparison.
bool BeginsWith(int32_t LocaleID, const std::string &Word, const std::string &Prefix)
{
    return Prefix.empty() || CompareLocaleStr(LocaleID, Word.c_str(), Prefix.c_str(), true,
                                              static_cast<int>(Prefix.size())) == 0;
}

} // namespace

// A zero in the first key field marks the text index as absent. The null test on FDataTable comes
// first; TextIndexFields has no such test and needs a table to be set.
bool TDataCursor::HasTextIndex() const
{
    return FDataTable && FDataTable->GetIndexDefinition(TextIndexSlot).KeyFields[0] != 0;
}

// The key fields hold field positions, closed by the first zero: {2, 5, 0, ...} yields the
// definitions at positions 2 and 5, in that order. A position without a definition is passed over.
std::vector<const TFieldDefinition *> TDataCursor::TextIndexFields() const
{
    std::vector<const TFieldDefinition *> Fields;
    const TIndexDefinition &Definition = FDataTable->GetIndexDefinition(TextIndexSlot);
    for (int i = 0; i < TIndexDefinition::MaxKeyFields && Definition.KeyFields[i] != 0; ++i)
        if (const TFieldDefinition *Field =
                FDataTable->GetFieldDefinitionByPos(Definition.KeyFields[i]))
            Fields.push_back(Field);
    return Fields;
}

// The index definition lists positions while the argument is a field number, so the definitions
// are resolved first and compared by FieldNum.
bool TDataCursor::IsTextIndexField(int FieldNum) const
{
    if (!HasTextIndex())
        return false;
    const auto Fields = TextIndexFields();
    return std::any_of(Fields.begin(), Fields.end(),
                       [&](const TFieldDefinition *Field) { return Field->FieldNum == FieldNum; });
}

void TDataCursor::BuildTextWordList(const std::string &FieldName, bool PartialWords,
                                    bool Occurrences, TWordList &WordList, int32_t WordBufferSize,
                                    const char *WordBuffer)
{
    // The character sets are passed on below straight from the members, so they have to be loaded
    // before the call. The locale is set anew because the list comes from the caller.
    GetTextIndexParams();
    WordList.SetLocaleID(FLocaleID);
    GetDataEngine().BuildWordList(FTableName, FieldName, WordBuffer, WordBufferSize, WordList,
                                  FTextSpaceChars, FTextIncludeChars, Occurrences, PartialWords);
}

// Turns a stored value into words: the engine's text filter runs first, then the split with
// PartialWords off. Search texts go to BuildTextWordList directly and so bypass the filter.
TWordList TDataCursor::ValueWords(const std::string &FieldName, const char *Buffer, int32_t Bytes,
                                  bool Occurrences)
{
    // A negative size counts as an empty value; converted to size_t as it is, it would ask for a
    // huge string.
    const std::string Filtered = GetDataEngine().TextIndexFilter(
        FTableName, FieldName, std::string(Buffer, static_cast<size_t>(std::max(Bytes, 0))));
    TWordList Words(FLocaleID);
    // The length is that of the filtered text, which can differ from Bytes. Filtered is a local,
    // so the word list has to be complete before the method returns.
    BuildTextWordList(FieldName, false, Occurrences, Words, static_cast<int32_t>(Filtered.size()),
                      Filtered.data());
    return Words;
}

bool TDataCursor::IsStopWord(const std::string &Word)
{
    // Find requires somewhere to put the position; only its result matters here.
    int Index = 0;
    return TextStopWords().Find(Word, Index);
}

// Builds the 68-byte key: field number, word in upper case, record ID. Field 258 gives the bytes 1
// and 2 at Key[1] and Key[2]. With the high byte first, a byte-wise comparison orders keys by
// field, then word, then record. Adding, removing and verifying all build their keys here, so a
// change of layout makes the stored keys unfindable.
void TDataCursor::TextIndexKey(int16_t FieldNum, const std::string &Word, int32_t RecordID,
                               uint8_t *Key) const
{
    // The callers reuse one buffer for a whole word list. Without the clearing, the tail of a
    // longer word would stay behind a shorter one, and the same word would give different keys.
    std::memset(Key, 0, 68);
    Key[0] = 1;
    Key[1] = static_cast<uint8_t>(static_cast<uint16_t>(FieldNum) >> 8);
    Key[2] = static_cast<uint8_t>(FieldNum);
    // Words that agree in their first MaxWordLength bytes share one key for the same field and
    // record.
    std::string Upper = Word.substr(0, MaxWordLength);
    LocaleUpperCase(FLocaleID, Upper);
    std::memcpy(Key + TextKeyWordOffset, Upper.data(), Upper.size());
    // Flipping the sign bit makes signed IDs sort rightly as unsigned bytes: -1 becomes 7F FF FF
    // FF, 0 becomes 80 00 00 00 and 5 becomes 80 00 00 05.
    const uint32_t ID = static_cast<uint32_t>(RecordID) ^ 0x80000000u;
    for (int i = 0; i < 4; ++i)
        Key[TextKeyIDOffset + i] = static_cast<uint8_t>(ID >> (24 - 8 * i));
}

// The per-record operations select the text index; a caller outside the
// record writes gets its own index back.
class TDataCursor::TIndexRestore
{
public:
    // The position is saved at construction, so the guard has to be declared before the first
    // SwitchIndex of its scope.
    explicit TIndexRestore(TDataCursor &Cursor) : FCursor(Cursor), FSaved(Cursor.FIndexPos) {}
    // Runs on early returns and exceptions as well, so a failed word operation does not leave the
    // text index selected.
    ~TIndexRestore() { FCursor.SwitchIndex(FSaved); }
    // A copy would switch the index back a second time, at the end of its own life.
    TIndexRestore(const TIndexRestore &) = delete;
    TIndexRestore &operator=(const TIndexRestore &) = delete;

private:
    TDataCursor &FCursor;
    uint8_t FSaved;
};

// ---- One value

void TDataCursor::AddValueTextIndexWords(int16_t FieldNum, const std::string &FieldName,
                                         int32_t RecordNumber, int32_t RecordID, int32_t InBytes,
                                         const char *InBuffer)
{
    // The key calls below name no index and work on the selected one, so the caller must have
    // switched to the text index before.
    const TWordList Words = ValueWords(FieldName, InBuffer, InBytes, false);
    TKeyBuffer Key{};
    for (int i = 0; i < Words.Count(); ++i) {
        // Stop words get no key; verification skips them in the same way, or it would miss keys
        // that were never written.
        if (IsStopWord(Words.Strings(i)))
            continue;
        TextIndexKey(FieldNum, Words.Strings(i), RecordID, Key.data());
        AddKey(Key.data(), RecordNumber);
    }
}

void TDataCursor::DeleteValueTextIndexWords(int16_t FieldNum, const std::string &FieldName,
                                            int32_t RecordID, int32_t InBytes, const char *InBuffer)
{
    // Stop words are not filtered out here. KeyExists decides instead, so a key also goes when its
    // word became a stop word after it was added.
    const TWordList Words = ValueWords(FieldName, InBuffer, InBytes, false);
    TKeyBuffer Key{};
    for (int i = 0; i < Words.Count(); ++i) {
        TextIndexKey(FieldNum, Words.Strings(i), RecordID, Key.data());
        // A word may have no key: it is a stop word, or an earlier word of this list shared its
        // shortened key and has already removed it.
        if (KeyExists(Key.data()))
            RemoveKey(Key.data());
    }
}

// Checks that each indexable word of the value has its key, and ends at the first one missing. It
// does not look for surplus keys that the value no longer accounts for.
bool TDataCursor::VerifyValueTextIndexWords(int16_t FieldNum, const std::string &FieldName,
                                            int32_t RecordNumber, int32_t RecordID, int32_t InBytes,
                                            const char *InBuffer)
{
    const TWordList Words = ValueWords(FieldName, InBuffer, InBytes, false);
    TKeyBuffer Key{};
    for (int i = 0; i < Words.Count(); ++i) {
        if (IsStopWord(Words.Strings(i)))
            continue;
        TextIndexKey(FieldNum, Words.Strings(i), RecordID, Key.data());
        if (!VerifyKey(Key.data(), RecordNumber))
            return false;
    }
    return true;
}

// Changes only the keys that differ between two values. From "red fox" to "red dog" the shared
// word drops out of both lists, the key of "fox" is removed and that of "dog" added.
bool TDataCursor::UpdateValueTextIndexWords(int16_t FieldNum, const std::string &FieldName,
                                            int32_t RecordNumber, int32_t OldRecordID,
                                            int32_t NewRecordID, int32_t OldBytes,
                                            const char *OldBuffer, int32_t NewBytes,
                                            const char *NewBuffer)
{
    TWordList OldWords = ValueWords(FieldName, OldBuffer, OldBytes, false);
    TWordList NewWords = ValueWords(FieldName, NewBuffer, NewBytes, false);
    // The record ID is part of the key, so a word found in both texts keeps its key only while the
    // ID stays the same.
    if (OldRecordID == NewRecordID) {
        // Deleting an entry moves up those behind it; walking backwards leaves the entries still
        // to be visited in place.
        for (int i = OldWords.Count() - 1; i >= 0; --i) {
            int Found = 0;
            // Find goes by the comparison of the list rather than by bytes. Asking for equal
            // length as well keeps a pair of different lengths in both lists, so that the old key
            // is replaced by the new one.
            if (NewWords.Find(OldWords.Strings(i), Found) &&
                NewWords.Strings(Found).size() == OldWords.Strings(i).size()) {
                NewWords.Delete(Found);
                OldWords.Delete(i);
            }
        }
    }
    // Tells whether a key was removed or added. A change that touches nothing but stop words with
    // no stored key reports false.
    bool Changed = false;
    TKeyBuffer Key{};
    // Removals come before additions because an old and a new word can share a shortened key. In
    // the reverse order the removal would take away the key just added.
    for (int i = 0; i < OldWords.Count(); ++i) {
        if (IsStopWord(OldWords.Strings(i)))
            continue;
        TextIndexKey(FieldNum, OldWords.Strings(i), NewRecordID, Key.data());
        if (KeyExists(Key.data())) {
            RemoveKey(Key.data());
            Changed = true;
        }
    }
    for (int i = 0; i < NewWords.Count(); ++i) {
        if (IsStopWord(NewWords.Strings(i)))
            continue;
        TextIndexKey(FieldNum, NewWords.Strings(i), NewRecordID, Key.data());
        AddKey(Key.data(), RecordNumber);
        Changed = true;
    }
    return Changed;
}

// ---- One record

namespace
{

const char *Bytes(const uint8_t *Buffer)
{
    return reinterpret_cast<const char *>(Buffer);
}

} // namespace

// Calls Body once for each indexed string field, with a null blob, and for other fields once per
// blob buffer that belongs to this write. A memo without such a buffer is not visited, so its keys
// stay untouched. The text index is selected while Body runs.
template <class TBody> void TDataCursor::ForEachTextValue(TBody Body)
{
    TIndexRestore Restore(*this);
    SwitchIndex(TextIndexSlot);
    for (const TFieldDefinition *Field : TextIndexFields()) {
        // String fields are passed on even when null or unchanged; Body has to look at the flag
        // bytes itself.
        if (Field->DataType == ftString) {
            Body(*Field, nullptr);
            continue;
        }
        // The walk over the buffers starts afresh for each field, from handle 0.
        int32_t Handle = 0;
        THandleObject *Object = nullptr;
        while (FBlobBuffers.NextObject(Handle, Object)) {
            // The cast is unchecked, so FBlobBuffers must hold nothing but TBlobBuffer objects.
            auto &Buffer = *static_cast<TBlobBuffer *>(Object);
            // Each condition keeps foreign text out of the record's keys: buffers without changes,
            // buffers opened as copies, those of other fields and those outside this write.
            if (Buffer.IsDirty() && Buffer.OpenMode() != bmCopy &&
                Buffer.FieldDefinition()->FieldNum == Field->FieldNum && TakesPartInWrite(Buffer))
                Body(*Field, &Buffer);
        }
    }
}

void TDataCursor::AddNewRecordTextIndexWords(const uint8_t *Record)
{
    const int32_t Number = GetRecordNo(Record);
    const int32_t ID = GetRecordID(Record);
    ForEachTextValue([&](const TFieldDefinition &Field, TBlobBuffer *Blob) {
        // This number becomes bytes 1 and 2 of the key, and a key is found again only under the
        // same number. During a change of structure the position takes that place.
        const auto Key = static_cast<int16_t>(FAlteringStructure ? Field.FieldPos : Field.FieldNum);
        if (Blob) {
            AddValueTextIndexWords(Key, Field.FieldName, Number, ID, Blob->Size(),
                                   Bytes(Blob->Buffer()));
        } else if (Record[Field.Offset] != 0) {
            const std::string Text = StringFieldText(Field, Record);
            AddValueTextIndexWords(Key, Field.FieldName, Number, ID,
                                   static_cast<int32_t>(Text.size()), Text.data());
        }
    });
}

// Null and empty are treated alike, so going from null to a text adds its words and going from a
// text to null removes them. An unchanged string is compared too, but its words cancel out.
void TDataCursor::UpdateTextIndexWords(const uint8_t *Record, const uint8_t *OldRecord)
{
    const int32_t Number = GetRecordNo(Record);
    ForEachTextValue([&](const TFieldDefinition &Field, TBlobBuffer *Blob) {
        const int32_t OldID = GetRecordID(OldRecord);
        const int32_t NewID = GetRecordID(Record);
        if (Blob) {
            // The blob buffer holds both versions of the memo, so neither has to be read from the
            // table.
            UpdateValueTextIndexWords(Field.FieldNum, Field.FieldName, Number, OldID, NewID,
                                      Blob->OldSize(), Bytes(Blob->OldBuffer()), Blob->Size(),
                                      Bytes(Blob->Buffer()));
            return;
        }
        if (OldRecord[Field.Offset] == 0 && Record[Field.Offset] == 0)
            return;
        const std::string Old = OldRecord[Field.Offset] ? StringFieldText(Field, OldRecord) : "";
        const std::string New = Record[Field.Offset] ? StringFieldText(Field, Record) : "";
        UpdateValueTextIndexWords(Field.FieldNum, Field.FieldName, Number, OldID, NewID,
                                  static_cast<int32_t>(Old.size()), Old.data(),
                                  static_cast<int32_t>(New.size()), New.data());
    });
}

// For memos the old contents are used, not the edited ones: the keys in the index were made from
// what was stored.
void TDataCursor::DeleteTextIndexWords(const uint8_t *Record)
{
    const int32_t ID = GetRecordID(Record);
    ForEachTextValue([&](const TFieldDefinition &Field, TBlobBuffer *Blob) {
        if (Blob) {
            DeleteValueTextIndexWords(Field.FieldNum, Field.FieldName, ID, Blob->OldSize(),
                                      Bytes(Blob->OldBuffer()));
        } else if (Record[Field.Offset] != 0) {
            const std::string Text = StringFieldText(Field, Record);
            DeleteValueTextIndexWords(Field.FieldNum, Field.FieldName, ID,
                                      static_cast<int32_t>(Text.size()), Text.data());
        }
    });
}

namespace
{

// The stored contents of a memo, read through an engine-owned buffer on a
// copy of the record.
template <class TCursor>
std::vector<uint8_t> StoredMemo(TCursor &Cursor, const TFieldDefinition &Field,
                                const uint8_t *Record, int RecordSize)
{
    // The blob calls take a record they may write to, and the caller's record is const.
    std::vector<uint8_t> Copy(Record, Record + RecordSize);
    int32_t Size = 0;
    const auto Pos = static_cast<uint16_t>(Field.FieldNum);
    Cursor.OpenBlob(Pos, Copy.data(), TCursor::bmRead, true, true, Size);
    std::vector<uint8_t> Contents(static_cast<size_t>(Size));
    int32_t Got = 0;
    // An empty memo skips the read and returns an empty vector.
    if (Size > 0)
        Cursor.GetBlob(Pos, Copy.data(), 0, Contents.data(), Size, Got, true);
    // Closes what OpenBlob opened, with the same copy and position. Contents has its own bytes by
    // now and outlives the buffer.
    Cursor.FreeBlob(Pos, Copy.data(), true, true);
    return Contents;
}

} // namespace

// Unlike AddNewRecordTextIndexWords, this reads memos from the table rather than from open blob
// buffers, so it indexes a record as it is stored.
void TDataCursor::AddTextIndexWords(const uint8_t *Record)
{
    TIndexRestore Restore(*this);
    const int32_t Number = GetRecordNo(Record);
    const int32_t ID = GetRecordID(Record);
    SwitchIndex(TextIndexSlot);
    for (const TFieldDefinition *Field : TextIndexFields()) {
        if (Field->DataType == ftString) {
            if (Record[Field->Offset] == 0)
                continue;
            const std::string Text = StringFieldText(*Field, Record);
            AddValueTextIndexWords(Field->FieldNum, Field->FieldName, Number, ID,
                                   static_cast<int32_t>(Text.size()), Text.data());
        } else {
            const auto Memo = StoredMemo(*this, *Field, Record, FRecordSize);
            // Selected again after the memo was read, because AddKey writes to whatever index is
            // current and the blob calls may have changed it.
            SwitchIndex(TextIndexSlot);
            AddValueTextIndexWords(Field->FieldNum, Field->FieldName, Number, ID,
                                   static_cast<int32_t>(Memo.size()), Bytes(Memo.data()));
        }
    }
}

bool TDataCursor::VerifyTextIndexWords(const uint8_t *Record)
{
    TIndexRestore Restore(*this);
    const int32_t Number = GetRecordNo(Record);
    const int32_t ID = GetRecordID(Record);
    SwitchIndex(TextIndexSlot);
    for (const TFieldDefinition *Field : TextIndexFields()) {
        std::string Text;
        if (Field->DataType == ftString) {
            Text = StringFieldText(*Field, Record);
        } else {
            const auto Memo = StoredMemo(*this, *Field, Record, FRecordSize);
            // The size is given explicitly, so a zero byte inside the memo does not end the text.
            Text.assign(Bytes(Memo.data()), Memo.size());
            SwitchIndex(TextIndexSlot);
        }
        // The first field with a missing key settles the result; Restore still switches the index
        // back.
        if (!VerifyValueTextIndexWords(Field->FieldNum, Field->FieldName, Number, ID,
                                       static_cast<int32_t>(Text.size()), Text.data()))
            return false;
    }
    return true;
}

// ---- Searching a text

bool TDataCursor::TextSearch(int, const std::string &FieldName, const char *SearchWordBuffer,
                             int32_t SearchWordBufferSize, const char *ValueWordBuffer,
                             int32_t ValueWordBufferSize)
{
    // The search words are joined by "and": the first one without a match ends the search with
    // false. A search text that yields no words matches any value.
    TWordList Search(FLocaleID);
    BuildTextWordList(FieldName, true, false, Search, SearchWordBufferSize, SearchWordBuffer);
    const TWordList Value = ValueWords(FieldName, ValueWordBuffer, ValueWordBufferSize, false);
    for (int i = 0; i < Search.Count(); ++i) {
        const std::string &Word = Search.Strings(i);
        if (EndsInStar(Word)) {
            // "data*" becomes the prefix "data" and is met by "database"; a lone star is met by
            // the first value word that is not a stop word.
            const std::string Prefix = Word.substr(0, Word.size() - 1);
            // Stop words are never indexed: a prefix finds none of them, as
            // through the text index.
            bool Found = false;
            for (int j = 0; j < Value.Count() && !Found; ++j)
                Found = !IsStopWord(Value.Strings(j)) &&
                        BeginsWith(FLocaleID, Value.Strings(j), Prefix);
            if (!Found)
                return false;
            continue;
        }
        int Index = 0;
        // A stop word in the search text cannot fail the search. With "the" as a stop word, "the
        // cat" asks only for "cat".
        if (!IsStopWord(Word) && !Value.Find(Word, Index))
            return false;
    }
    return true;
}

// Adds up the occurrences of the search words. Each search word counts on its own: with "cat"
// twice in the value, the search "cat cat*" gives 4.
int32_t TDataCursor::TextOccurs(int, const std::string &FieldName, const char *SearchWordBuffer,
                                int32_t SearchWordBufferSize, const char *ValueWordBuffer,
                                int32_t ValueWordBufferSize)
{
    TWordList Search(FLocaleID);
    BuildTextWordList(FieldName, true, false, Search, SearchWordBufferSize, SearchWordBuffer);
    // Occurrences is on here, and the counts are then read from Objects beside each word.
    const TWordList Value = ValueWords(FieldName, ValueWordBuffer, ValueWordBufferSize, true);
    int64_t Total = 0;
    for (int i = 0; i < Search.Count(); ++i) {
        const std::string &Word = Search.Strings(i);
        if (EndsInStar(Word)) {
            const std::string Prefix = Word.substr(0, Word.size() - 1);
            // Does not stop at the first hit as TextSearch does: "cat*" over "cat" twice and
            // "cats" once gives 3.
            for (int j = 0; j < Value.Count(); ++j)
                if (BeginsWith(FLocaleID, Value.Strings(j), Prefix))
                    Total += Value.Objects(j);
            continue;
        }
        int Index = 0;
        if (!IsStopWord(Word) && Value.Find(Word, Index))
            Total += Value.Objects(Index);
    }
    // The sum is kept in 64 bits and capped here, so it cannot wrap into a negative count.
    return static_cast<int32_t>(std::min<int64_t>(Total, INT32_MAX));
}

} // namespace storage
