// Creating, deleting and renaming a table through a cursor, with the checks
// of field and index definitions that come before any file is touched.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/values/value_texts.h"

namespace storage
{

namespace
{

// Checks the definitions of a new table and creates it through the data directory, or deletes or
// renames an existing one. CreateTable tests the cursor's state, rounds the page and block sizes,
// has CheckTableDefinitions go through fields and then indexes, and only then hands the arrays to
// the directory. The checks also write into the caller's arrays: names are trimmed and cut, and
// sizes, offsets, key lengths and the text index slot are filled in. GetMaxPageSize adds up the
// key sizes separately, on copies, and changes nothing.
constexpr int16_t RecordIDField = -1;
// Both special numbers are negative, which keeps them apart from 0, the end mark of a key field
// list.
constexpr int16_t RecordHashField = -2;
constexpr int MaxFieldNameLength = 60;
constexpr int MaxPasswordLength = 128;

// Trims before cutting, so outer blanks do not use up the length. A name that is too long is
// shortened without an error; two names that differ only after the cut then meet the duplicate
// check as equal.
std::string Trimmed(const std::string &Name, size_t Length)
{
    std::string Text = TrimText(Name);
    if (Text.size() > Length)
        Text.resize(Length);
    return Text;
}

// These are the types whose Length the caller chooses; for the others CheckFieldDefinitions sets
// it to 0.
bool IsDefinedLength(uint8_t DataType)
{
    return DataType == ftString || DataType == ftBytes || DataType == ftVarBytes;
}

// Returns null for a number that is not in the array. The two special numbers need not be listed
// there, so callers must treat them apart.
const TFieldDefinition *FieldByNumber(int16_t Number, uint16_t Count,
                                      const TFieldDefinition *Fields)
{
    for (uint16_t i = 0; i < Count; ++i)
        if (Fields[i].FieldNum == Number)
            return &Fields[i];
    return nullptr;
}

} // namespace

void TDataCursor::CheckExclusive() const
{
    if (!FExclusive)
        RaiseError(ARCA_NEEDEXCLACCESS);
}

void TDataCursor::CheckNotOpen() const
{
    if (FIsOpen)
        RaiseError(ARCA_TABLEOPEN);
}

void TDataCursor::CheckTransaction() const
{
    // There is nothing to check without a directory, or for a result set that has no source table.
    if (FDataDirectory && !(FResultSet && !FSourceTable))
        FDataDirectory->CheckTransaction();
}

// Works in place and in one pass, so an error at a later field leaves the earlier ones already
// changed. Each name is compared only with the names before it, which are trimmed by then.
void TDataCursor::CheckFieldDefinitions(bool AssignOffsets, uint16_t NumberOfFields,
                                        bool ExpressionFieldsAllowed,
                                        TFieldDefinition *FieldDefinitions) const
{
    int Offset = RecordHeaderSize;
    for (uint16_t i = 0; i < NumberOfFields; ++i) {
        TFieldDefinition &Field = FieldDefinitions[i];
        Field.FieldName = Trimmed(Field.FieldName, MaxFieldNameLength);
        const std::string &Name = Field.FieldName;
        // The names of the two special fields are reserved, or a user field could be confused with
        // them when looked up by name.
        if (Name.empty() || CompareTableName(Name, "RecordID") == 0 ||
            CompareTableName(Name, "RecordHash") == 0 || !IsIdentStartChar(Name[0]))
            RaiseError(ARCA_INVALIDFIELDNAME, Name);
        for (uint16_t j = 0; j < i; ++j)
            if (CompareTableName(FieldDefinitions[j].FieldName, Name) == 0)
                RaiseError(ARCA_INVALIDFIELDNAME, Name);
        // Ordinary field numbers must be unique because FieldByNumber stops at the first match;
        // the two special numbers are exempt.
        for (uint16_t j = 0; j < i; ++j)
            if (FieldDefinitions[j].FieldNum == Field.FieldNum && Field.FieldNum != RecordIDField &&
                Field.FieldNum != RecordHashField)
                RaiseError(ARCA_INVALIDFLDTYPE, Name);
        if (Field.DataType == 0)
            RaiseError(ARCA_INVALIDFLDTYPE, Name);
        if (IsDefinedLength(Field.DataType)) {
            // A wide-character field may have only half the Length of the others: 300 passes for a
            // plain string and is refused for a wide one.
            const int Longest = Field.SubType == fstWideChar ? 256 : 512;
            if (Field.Length < 1 || Field.Length > Longest)
                RaiseError(ARCA_INVALIDFLDTYPE, Name);
        } else {
            Field.Length = 0;
        }
        // An empty text means that no default or limit is set and is not checked.
        for (const std::string *Text : {&Field.Default, &Field.Minimum, &Field.Maximum})
            if (!Text->empty() && !IsValidValueString(*Text, Field.DataType))
                RaiseError(ARCA_INVALIDVCHKSTRUCT, Name);
        // Compression 0 is accepted for every type; 1 to 9 only for a BLOB.
        if (Field.Compression != 0 && (Field.DataType != ftBlob || Field.Compression > 9))
            RaiseError(ARCA_INVALIDFLDTYPE, Name);
        if (Field.ExpressionField && !ExpressionFieldsAllowed)
            RaiseError(ARCA_INVALIDFLDTYPE, Name);
        // Leftover decimals are cleared before the two calculations below see the field.
        if (Field.DataType != ftBcd)
            Field.Decimals = 0;
        CalcFieldDataSize(Field);
        CalcFieldDataDecimals(Field);
        // Expression fields get no offset here and do not move the running one, so they take no
        // room in this layout.
        if (AssignOffsets && !Field.ExpressionField) {
            Field.Offset = static_cast<uint16_t>(Offset);
            // The extra byte is the flag in front of each value: after a field with DataSize 4 at
            // offset N, the next field starts at N + 5.
            Offset += Field.DataSize + 1;
        }
    }
}

// The array must reach TextIndexSlot even when there are no secondary indexes: slot 0 is the
// primary index, slots 1 to NumberOfIndexes are the secondary ones, and the text slot is written
// on every call that gets that far. The fields should have passed CheckFieldDefinitions first.
void TDataCursor::CheckIndexDefinitions(int32_t IndexPageSize, uint8_t NumberOfIndexes,
                                        TIndexDefinition *IndexDefinitions, uint16_t NumberOfFields,
                                        const TFieldDefinition *FieldDefinitions) const
{
    for (int Pos = 0; Pos <= NumberOfIndexes; ++Pos) {
        TIndexDefinition &Index = IndexDefinitions[Pos];
        if (Pos > 0) {
            Index.IndexName = Trimmed(Index.IndexName, MaxFieldNameLength);
            if (Index.IndexName.empty() || !IsIdentStartChar(Index.IndexName[0]))
                RaiseError(ARCA_INVALIDINDEXNAME, {}, Index.IndexName);
            // Starts at 1 because the primary index has no name to clash with.
            for (int Other = 1; Other < Pos; ++Other)
                if (CompareTableName(IndexDefinitions[Other].IndexName, Index.IndexName) == 0)
                    RaiseError(ARCA_INDEXEXISTS, {}, Index.IndexName);
        } else {
            Index.IndexName.clear();
            Index.KeyUnique = true;
            // A primary index without key fields is replaced as a whole by the automatic one, so
            // nothing else the caller put in slot 0 survives.
            if (Index.KeyFields[0] == 0)
                Index = TIndexFile::AutomaticPrimaryIndex();
        }
        const std::string Shown = Pos == 0 ? std::string("Primary") : Index.IndexName;
        int Size = 0;
        int Count = 0;
        for (; Count < TIndexDefinition::MaxKeyFields && Index.KeyFields[Count] != 0; ++Count) {
            const int16_t Number = Index.KeyFields[Count];
            // The special fields have fixed key sizes and are handled before the lookup, which
            // would report them as unknown. The continue still runs the loop's ++Count, so they
            // count as key fields.
            if (Number == RecordIDField) {
                Size += 5;
                continue;
            }
            if (Number == RecordHashField) {
                Size += 17;
                continue;
            }
            const TFieldDefinition *Field = FieldByNumber(Number, NumberOfFields, FieldDefinitions);
            if (!Field)
                RaiseError(ARCA_INVALIDIDXDESC, std::to_string(Number), Shown);
            if (Field->DataType == ftBlob)
                RaiseError(ARCA_SEARCHCOLREQD, Field->FieldName, Shown);
            // A field whose key size is 10 adds 11; together with RecordIDField the key comes to
            // 16.
            Size += GetFieldKeySize(*Field) + 1;
        }
        // A secondary index without key fields ends here with Size 0. The last test lets at least
        // three such keys fit into a page after its header.
        if (Size < 1 || Size > MaxKeyLength || Size > (IndexPageSize - TPageHeader::Size) / 3)
            RaiseError(ARCA_INVALIDKEY, {}, Shown);
        // An index that allows duplicates gets 4 bytes more per key: a Size of 16 is kept as 16
        // when unique and as 20 when not.
        Index.KeySize = static_cast<uint16_t>(Size + (Index.KeyUnique ? 0 : 4));
        Index.KeyFieldCount = static_cast<uint8_t>(Count);
    }
    // The text index has a fixed key size, so none is added up for it. With no key fields the loop
    // below does nothing and the slot is still filled.
    TIndexDefinition &Text = IndexDefinitions[TextIndexSlot];
    Text.IndexName = TextIndexName;
    Text.KeySize = 68;
    Text.KeyCompressionType = kcFull;
    Text.NoKeyStatistics = true;
    for (int i = 0; i < TIndexDefinition::MaxKeyFields && Text.KeyFields[i] != 0; ++i) {
        const TFieldDefinition *Field =
            FieldByNumber(Text.KeyFields[i], NumberOfFields, FieldDefinitions);
        if (!Field)
            RaiseError(ARCA_INVALIDIDXDESC, std::to_string(Text.KeyFields[i]), TextIndexName);
        // Only strings and memo BLOBs can be indexed as text.
        if (Field->DataType != ftString &&
            !(Field->DataType == ftBlob && Field->SubType == fstMemo))
            RaiseError(ARCA_SEARCHCOLREQD, Field->FieldName, TextIndexName);
    }
}

// The counts are tested before the arrays are walked, so a field or index number beyond its limit
// never drives the loops of the two checks called at the end.
void TDataCursor::CheckTableDefinitions(int32_t LocaleID, bool Encrypted,
                                        const std::string &Password, int32_t IndexPageSize,
                                        int32_t BlobBlockSize, uint16_t NumberOfFields,
                                        TFieldDefinition *FieldDefinitions, uint8_t NumberOfIndexes,
                                        TIndexDefinition *IndexDefinitions,
                                        bool ExpressionFieldsAllowed) const
{
    // Only the check uses the trimmed text, so a password of blanks is refused; the password
    // itself is not changed. The local name hides the helper function of the same name.
    const std::string Trimmed = TrimText(Password);
    if (Encrypted && (Trimmed.empty() || Trimmed.size() > MaxPasswordLength))
        RaiseError(ARCA_INVALIDPASSWORD);
    // Locale 0 is accepted without asking whether it is installed.
    if (LocaleID != 0 && !IsLocaleInstalled(LocaleID))
        RaiseError(ARCA_CANNOTLOADLDDRV);
    if (NumberOfFields < 1 || NumberOfFields > MaxFieldCount)
        RaiseError(ARCA_FLDLIMIT);
    if (IndexPageSize < MinIndexPageSize || IndexPageSize > MaxIndexPageSize ||
        NumberOfIndexes > MaxSecondaryIndexes)
        RaiseError(ARCA_INDEXLIMIT);
    if (BlobBlockSize < 64 || BlobBlockSize > 65536)
        RaiseError(ARCA_BLOBLIMIT);
    // Fields come first because the index check needs their final names, types and sizes.
    CheckFieldDefinitions(true, NumberOfFields, ExpressionFieldsAllowed, FieldDefinitions);
    CheckIndexDefinitions(IndexPageSize, NumberOfIndexes, IndexDefinitions, NumberOfFields,
                          FieldDefinitions);
}

// Picks an index page size from the largest key among the primary and secondary indexes; the text
// index is not considered.
int32_t TDataCursor::GetMaxPageSize(uint16_t NumberOfFields,
                                    const TFieldDefinition *FieldDefinitions,
                                    uint8_t NumberOfIndexes,
                                    TIndexDefinition *IndexDefinitions) const
{
    int Largest = 0;
    for (int Pos = 0; Pos <= NumberOfIndexes; ++Pos) {
        // A copy, so that putting in the automatic primary index does not show in the caller's
        // array.
        TIndexDefinition Index = IndexDefinitions[Pos];
        if (Pos == 0) {
            Index.KeyUnique = true;
            if (Index.KeyFields[0] == 0)
                Index = TIndexFile::AutomaticPrimaryIndex();
        }
        int Size = 0;
        for (int i = 0; i < TIndexDefinition::MaxKeyFields && Index.KeyFields[i] != 0; ++i) {
            const int16_t Number = Index.KeyFields[i];
            const TFieldDefinition *Field = FieldByNumber(Number, NumberOfFields, FieldDefinitions);
            // Unlike CheckIndexDefinitions, an unknown field number raises no error here and adds
            // 0.
            Size += Number == RecordIDField     ? 5
                    : Number == RecordHashField ? 17
                    : Field                     ? GetFieldKeySize(*Field) + 1
                                                : 0;
        }
        Largest = std::max(Largest, Size + (Index.KeyUnique ? 0 : 4));
    }
    // A largest key of 256 gives 4096, 257 gives 8192, and everything above 512 gives 16384.
    return Largest <= 256 ? 4096 : (Largest <= 512 ? 8192 : 16384);
}

void TDataCursor::CreateTable(
    int32_t NewLocaleID, uint16_t NewUserMajorVersion, uint16_t NewUserMinorVersion,
    bool NewEncrypted, const std::string &NewPassword, const std::string &NewDescription,
    int32_t NewIndexPageSize, int32_t NewBlobBlockSize, int32_t NewLastAutoIncID,
    const std::vector<std::string> *NewTextIndexStopWords, const TCharSet &NewTextIndexSpaceChars,
    const TCharSet &NewTextIndexIncludeChars, bool OverwriteExisting, uint16_t NumberOfFields,
    TFieldDefinition *FieldDefinitions, uint8_t NumberOfIndexes, TIndexDefinition *IndexDefinitions,
    bool LeaveOpen)
{
    CheckTransaction();
    CheckExclusive();
    CheckNotReadOnly();
    // Rounding comes before the checks, so the limits apply to the sizes really used: a BLOB block
    // size of 60 becomes 64 and passes.
    NewIndexPageSize = RoundUpToMultiple(NewIndexPageSize, 8);
    NewBlobBlockSize = RoundUpToMultiple(NewBlobBlockSize, 8);
    CheckTableDefinitions(NewLocaleID, NewEncrypted, NewPassword, NewIndexPageSize,
                          NewBlobBlockSize, NumberOfFields, FieldDefinitions, NumberOfIndexes,
                          IndexDefinitions, false);
    // With OverwriteExisting the question is skipped and an existing table is left to
    // CreateDataTable.
    if (!OverwriteExisting && FDataDirectory->DataTableExists(FTableName, false, false))
        RaiseError(ARCA_TABLEEXISTS);
    FDataTable = FDataDirectory->CreateDataTable(
        FTableName, NewLocaleID, NewUserMajorVersion, NewUserMinorVersion, NewEncrypted,
        NewPassword, NewDescription, NewIndexPageSize, NewBlobBlockSize, NewLastAutoIncID,
        NumberOfFields, FieldDefinitions, NumberOfIndexes, IndexDefinitions, FTemporary, LeaveOpen,
        FResultSet);
    // The new table is given back by a normal open and close, which also
    // writes its text-index parameters.
    try {
        FIsOpen = false;
        OpenCursor(false, true);
        std::vector<std::string> Words;
        TCharSet Space;
        TCharSet Include;
        // The defaults are loaded first and each given parameter replaces its own. A null word
        // list or an empty character set therefore means the default, and an empty set cannot be
        // asked for.
        TDataEngine::GetDefaultTextIndexParams(Words, Space, Include);
        if (NewTextIndexStopWords)
            Words = *NewTextIndexStopWords;
        if (!(NewTextIndexSpaceChars == TCharSet{}))
            Space = NewTextIndexSpaceChars;
        if (!(NewTextIndexIncludeChars == TCharSet{}))
            Include = NewTextIndexIncludeChars;
        SetTextIndexParams(&Words, Space, Include);
        if (!LeaveOpen) {
            CloseCursor(false);
            return;
        }
        // A table that stays open does not go through the close that would write the parameters,
        // so they are written here.
        WriteTextIndexParams();
    } catch (...) {
        // The cursor must not stay open on a half-prepared table; the caller still gets the
        // original error.
        CloseCursor(true);
        throw;
    }
}

void TDataCursor::DeleteTable()
{
    CheckTransaction();
    CheckNotOpen();
    // A file that is not a table, or an encrypted one without its password,
    // is refused before anything goes.
    VersionNum();
    FDataDirectory->DeleteDataTable(FTableName);
}

void TDataCursor::RenameTable(const std::string &NewTableName)
{
    CheckTransaction();
    CheckNotOpen();
    // Called for its refusals, as in DeleteTable; the version itself is not used.
    VersionNum();
    // The same directory is source and target, so the table stays where it is. Nothing here gives
    // the cursor the new name.
    FDataDirectory->RenameDataTable(FTableName, FDataDirectory, NewTableName);
}

} // namespace storage
