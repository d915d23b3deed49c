// Import and export of delimited text: one record per line ending in CR
// LF, values separated by a delimiter, texts in quotes, numbers with a
// given decimal separator and dates and times in given formats. The import
// reads the file in 64 KB pieces and never splits a line between two.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/value_conversion.h"
#include "tables/cursor/import_parser.h"
#include "tables/cursor/progress_pacer.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/value_texts.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace storage
{

namespace
{

// Moves table records to and from delimited text files. ImportTable reads the file piece by piece,
// cuts each piece behind its last complete line and hands it to one TImport, which carries the
// line number, header state and record buffer from piece to piece and appends a record when its
// line ends. ExportTable goes the other way: it walks the cursor from the beginning, turns each
// field into text by its type and gathers the columns in a string that is written out when it is
// nearly full.
constexpr size_t ChunkSize = 65536;
// The longest text handled per value: the import cuts longer values off here, and the export takes
// at most this many characters of a converted value.
constexpr size_t MaxValueLength = 512;
// Room for any stored value or its text.
constexpr size_t ValueBufferSize = 1024;

// Closes the file on each way out, a raised error included. unique_ptr does not call it for a null
// pointer, so a failed fopen needs no extra care.
struct TFileCloser {
    void operator()(std::FILE *File) const { std::fclose(File); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

bool IsDateTimeType(uint8_t DataType)
{
    return DataType == ftDate || DataType == ftTime || DataType == ftTimeStamp;
}

// Only these two types are converted with the decimal separator; integers go through
// cursor::ConvertFieldValue.
bool IsNumberType(uint8_t DataType)
{
    return DataType == ftFloat || DataType == ftBcd;
}

} // namespace

namespace
{

// One import: the parser, the record in hand and the columns' fields.
class TImport
{
public:
    TImport(TDataCursor &Cursor, char Delimiter, std::vector<const TFieldDefinition *> Fields,
            const std::string &DateFormat, const std::string &TimeFormat, char DecSeparator,
            bool ReadHeaders)
        : FCursor(Cursor), FFields(std::move(Fields)), FDateFormat(DateFormat),
          FTimeFormat(TimeFormat), FDecSeparator(DecSeparator), FHeaderLine(ReadHeaders),
          FRecord(static_cast<size_t>(Cursor.RecordSize())), FDelimiter(Delimiter)
    {
        FParser.SetDelimiter(Delimiter);
        FParser.SetErrorContext(ARCA_IMPORTERROR, Cursor.ProperTableName(),
                                Cursor.ProperDataDirectoryName(), "import data");
        FCursor.InitRecord(FRecord.data());
    }

    // Parses the complete lines of Text (zero-terminated); the last piece
    // of the file may end without a line end.
    void Parse(const char *Text, bool LastPiece)
    {
        // Each piece restarts the parser, so the line number is handed in here and taken back at
        // tkEnd. Errors then give the line within the whole file.
        FParser.SetExpression(Text, FLine);
        // Without a field list the header line has to supply one. The test runs for each piece,
        // but by the second piece the header has been read.
        if (FFields.empty() && !FHeaderLine)
            FParser.InvalidError("No fields specified");
        for (;;) {
            const uint8_t Token = FParser.NextToken();
            if (Token == '\r') {
                if (FParser.NextToken() != '\n')
                    FParser.ExpectedTokenError('\n');
                EndLine();
                FParser.IncLine();
                continue;
            }
            if (Token == TImportParser::tkEnd) {
                // Other pieces end right behind a CR LF, so no line is open here. The last one may
                // stop within a line, whose record would be lost without this call.
                if (LastPiece && FLineHoldsSomething)
                    EndLine();
                FLine = FParser.Line();
                return;
            }
            // Set for delimiters as well as values: a line of bare delimiters gives a blank
            // record, an empty line gives none.
            FLineHoldsSomething = true;
            // Only delimiters advance the column, so an empty column leaves its field as
            // InitRecord set it. With a semicolon as delimiter, 5;;x puts 5 in column 0 and x in
            // column 2.
            if (FParser.CheckToken(static_cast<uint8_t>(FDelimiter))) {
                ++FColumn;
                continue;
            }
            Value();
        }
    }
    int32_t Appended() const { return FAppended; }
    // A line that does not fit the buffer cannot be parsed whole.
    [[noreturn]] void RefuseLongLine(const char *Text)
    {
        FParser.SetExpression(Text, FLine);
        FParser.InvalidError("Line longer than 65536 characters");
    }

private:
    void EndLine()
    {
        // The header line only ends the header state; it appends no record and is not counted.
        if (FHeaderLine) {
            if (!FLineHoldsSomething)
                FParser.InvalidError("No fields specified");
            FHeaderLine = false;
        } else if (FLineHoldsSomething) {
            FCursor.AppendRecord(FRecord.data(), false);
            ++FAppended;
        }
        // Without this reset a line with empty columns would take over values from the line
        // before.
        FCursor.InitRecord(FRecord.data());
        FColumn = 0;
        FLineHoldsSomething = false;
    }

    void Value()
    {
        if (FHeaderLine) {
            // Header tokens are field names. Their definitions join FFields in the order read, and
            // FColumn later indexes that list.
            FFields.push_back(FCursor.GetFieldDefinitionByName(FParser.TokenAsString()));
            return;
        }
        // Tested only when a value turns up: surplus delimiters at the end of a line pass, a
        // surplus value does not.
        if (static_cast<size_t>(FColumn) >= FFields.size())
            FParser.InvalidError("Invalid number of fields");
        const TFieldDefinition *Field = FFields[static_cast<size_t>(FColumn)];
        // A null definition makes the import read over the column.
        if (!Field)
            return;
        // A slot is one flag byte, 1 for a value and 0 for null, with the native data behind it.
        uint8_t *Slot = FRecord.data() + Field->Offset;
        // Blobs are not imported from text; the field becomes null whatever the column holds.
        if (Field->DataType == ftBlob) {
            Slot[0] = 0;
            return;
        }
        std::string Text = FParser.TokenAsString();
        if (Text.size() > MaxValueLength)
            Text.resize(MaxValueLength);
        // The zero fill ends the text and leaves the bytes behind it defined, as the copy into the
        // slot takes DataSize bytes however short the value is.
        char Buffer[ValueBufferSize] = {};
        std::memcpy(Buffer, Text.data(), Text.size());
        bool Converted = false;
        // Each converter reads the text in Buffer and leaves the native value in the same place.
        // The size given to ConvertFieldValue counts the closing zero, so abc is passed as 4.
        if (IsNumberType(Field->DataType))
            Converted = StrToNativeNumber(Buffer, Field->DataType, Field->Decimals, FDecSeparator);
        else if (IsDateTimeType(Field->DataType))
            Converted =
                StrToNativeDateTimeFmt(Buffer, Field->DataType, FDateFormat, FTimeFormat);
        else
            Converted = cursor::ConvertFieldValue(
                ftString, static_cast<int32_t>(Text.size() + 1), 0, Field->DataType,
                Field->DataSize, Field->DataDecimals, reinterpret_cast<uint8_t *>(Buffer));
        if (!Converted)
            FParser.InvalidExpressionError();
        Slot[0] = 1;
        std::memcpy(Slot + 1, Buffer, Field->DataSize);
    }

    TDataCursor &FCursor;
    TImportParser FParser;
    std::vector<const TFieldDefinition *> FFields;
    std::string FDateFormat;
    std::string FTimeFormat;
    char FDecSeparator;
    bool FHeaderLine;
    std::vector<uint8_t> FRecord;
    char FDelimiter;
    int FColumn = 0;
    bool FLineHoldsSomething = false;
    int32_t FLine = 1;
    int32_t FAppended = 0;
};

// The end of the last complete line (behind its CR LF) in Text, or
// nullptr when it holds none.
const char *LastLineEnd(const char *Text, size_t Size)
{
    // Searches backwards for the last pair. In a, CR, LF, b, c it stops at i = 3 and returns the
    // address of b; a text shorter than two characters gives nullptr.
    for (size_t i = Size; i >= 2; --i)
        if (Text[i - 2] == '\r' && Text[i - 1] == '\n')
            return Text + i;
    return nullptr;
}

} // namespace

int32_t TDataCursor::ImportTable(const std::string &FileToImport, char Delimiter,
                                 const std::vector<const TFieldDefinition *> &FieldDefinitions,
                                 const std::string &DateFormat, const std::string &TimeFormat,
                                 char DecSeparator, bool ReadHeaders, bool)
{
    // Declared first, so destroyed last: the refresh runs after the file is closed, on success and
    // failure alike. An exception leaving a destructor would end the program, hence the catch.
    struct TRefresh {
        TDataCursor &Cursor;
        ~TRefresh()
        {
            try {
                Cursor.ForceRefresh();
            } catch (...) {
                // The import's own failure is the one that counts.
            }
        }
    } Refresh{*this};
    // Binary mode keeps CR LF as two characters, the pair that both Parse and LastLineEnd look
    // for.
    TFile File(std::fopen(FileToImport.c_str(), "rb"));
    if (!File)
        RaiseError(GetDataEngine().OSError());
    std::fseek(File.get(), 0, SEEK_END);
    const int64_t FileSize = std::ftell(File.get());
    std::fseek(File.get(), 0, SEEK_SET);

    TImport Import(*this, Delimiter, FieldDefinitions, DateFormat, TimeFormat, DecSeparator,
                   ReadHeaders);
    TProgressPacer Pacer(ProgressPercent(), [this](uint16_t Percent) { DoProgress(Percent); });
    // One character more than a piece, for the closing zero when the buffer is full.
    std::vector<char> Buffer(ChunkSize + 1, 0);
    size_t Held = 0;
    int64_t Read = 0;
    for (;;) {
        const size_t Got = std::fread(Buffer.data() + Held, 1, ChunkSize - Held, File.get());
        Read += static_cast<int64_t>(Got);
        Held += Got;
        // The size test covers a file that ends exactly at the buffer's edge: one of 65536 bytes
        // is the last piece at once, without a further empty read.
        const bool Last = Held < ChunkSize || Read >= FileSize;
        Buffer[Held] = 0;
        const char *End = Last ? Buffer.data() + Held : LastLineEnd(Buffer.data(), Held);
        if (!End)
            Import.RefuseLongLine(Buffer.data());
        // A zero behind the last complete line stops the parser there. The character is put back
        // afterwards, as it begins the next line.
        const char Saved = *End;
        Buffer[static_cast<size_t>(End - Buffer.data())] = 0;
        Import.Parse(Buffer.data(), Last);
        Buffer[static_cast<size_t>(End - Buffer.data())] = Saved;
        Pacer.Done(Read, FileSize);
        if (Last)
            break;
        // The unfinished line moves to the front. With 65536 held and the last line end at 65500,
        // 36 characters stay and the next read asks for 65500.
        const size_t Rest = Held - static_cast<size_t>(End - Buffer.data());
        std::memmove(Buffer.data(), End, Rest);
        Held = Rest;
    }
    Pacer.Finish();
    return Import.Appended();
}

int32_t TDataCursor::ExportTable(const std::string &ExportToFile, char Delimiter,
                                 const std::vector<const TFieldDefinition *> &FieldDefinitions,
                                 const std::string &DateFormat, const std::string &TimeFormat,
                                 char DecSeparator, bool WriteHeaders, bool)
{
    // Comes before fopen, which in this mode empties an existing file.
    if (FieldDefinitions.empty())
        CheckError(ARCA_EXPORTERROR, "No fields specified for export data");
    TFile File(std::fopen(ExportToFile.c_str(), "wb"));
    if (!File)
        RaiseError(GetDataEngine().OSError());
    std::string Out;
    Out.reserve(ChunkSize + 1);
    const auto Flush = [&] {
        if (!Out.empty() && std::fwrite(Out.data(), 1, Out.size(), File.get()) != Out.size())
            RaiseError(GetDataEngine().OSError());
        Out.clear();
    };
    // Adds the text and its ending, CR LF behind the last column and the delimiter elsewhere, so
    // the loops below need not close their lines. Out is flushed first if it would pass 65535
    // characters.
    const auto Column = [&](const std::string &Text, size_t Index) {
        const std::string Ending = Index + 1 == FieldDefinitions.size() ? "\r\n"
                                                                        : std::string(1, Delimiter);
        if (Out.size() + Text.size() + Ending.size() > ChunkSize - 1)
            Flush();
        Out += Text;
        Out += Ending;
    };
    if (WriteHeaders)
        for (size_t i = 0; i < FieldDefinitions.size(); ++i)
            Column(FieldDefinitions[i]->FieldName, i);

    TProgressPacer Pacer(ProgressPercent(), [this](uint16_t Percent) { DoProgress(Percent); });
    // Serves the progress figure only; the loop is ended by GetNextRecord.
    const int32_t Total = RecordCount();
    int32_t Written = 0;
    std::vector<uint8_t> Record(static_cast<size_t>(FRecordSize));
    SetToBegin();
    while (GetNextRecord(Record.data()) == ARCA_NONE) {
        for (size_t i = 0; i < FieldDefinitions.size(); ++i) {
            const TFieldDefinition &Field = *FieldDefinitions[i];
            const uint8_t *Slot = Record.data() + Field.Offset;
            // Nulls and blobs still get an empty column, so that the later columns keep their
            // places.
            if (Field.DataType == ftBlob || Slot[0] == 0) {
                Column({}, i);
                continue;
            }
            // Wider than the field, because the text replaces the native value in place and can be
            // longer.
            char Buffer[ValueBufferSize] = {};
            std::memcpy(Buffer, Slot + 1, Field.DataSize);
            bool Converted = false;
            if (IsNumberType(Field.DataType))
                Converted = NativeNumberToStr(Buffer, Field.DataType, DecSeparator);
            else if (IsDateTimeType(Field.DataType))
                Converted = NativeDateTimeToStrFmt(Buffer, Field.DataType, DateFormat, TimeFormat);
            else
                Converted = cursor::ConvertFieldValue(Field.DataType, Field.DataSize,
                                                      Field.DataDecimals, ftString,
                                                      MaxValueLength + 1, 0,
                                                      reinterpret_cast<uint8_t *>(Buffer));
            if (!Converted)
                GetDataEngine().RaiseError(ARCA_EXPORTERROR, {}, {}, ProperDataDirectoryName(),
                                           ProperTableName(), Field.FieldName, {},
                                           "Error exporting data value");
            std::string Text(Buffer, strnlen(Buffer, MaxValueLength));
            // Quotes keep a delimiter within the text from ending the column, and quotes inside
            // are doubled: say "hi" becomes "say ""hi""".
            if (Field.DataType == ftString) {
                std::string Quoted = "\"";
                for (char C : Text) {
                    Quoted += C;
                    if (C == '"')
                        Quoted += '"';
                }
                Text = Quoted + "\"";
            }
            Column(Text, i);
        }
        ++Written;
        Pacer.Done(Written, Total);
    }
    // Column flushes only to make room, so the last part is still waiting here.
    Flush();
    Pacer.Finish();
    return Written;
}

} // namespace storage
