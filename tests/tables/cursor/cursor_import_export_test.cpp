/*
 * Imports delimited text into a table through a cursor and exports it again, checking stored
 * values, error texts, error lines and the exact bytes written. SetUp makes an empty table afresh
 * for each test and keeps two field lists taken from the open cursor. Import writes its text to a
 * scratch file and loads it; ImportError wraps it and turns the engine's exception into a message
 * and a line. Texts and Quota then walk the cursor to read the stored columns back, while Read
 * fetches an exported file for comparison.
 */
#include "cursor_fixture.h"

#include "tables/storage/values/value_texts.h"

#include "base/little_endian.h"

#include <fstream>
#include <sstream>

namespace storage::testing
{
namespace
{

// Field is a copy, so the changed definition can be returned straight into a braced field list.
TFieldDefinition WithDefault(TFieldDefinition Field, const std::string &Default)
{
    Field.Default = Default;
    return Field;
}

class CursorImportExportTest : public CursorTest
{
protected:
    void SetUp() override
    {
        // NOME has a default and NOTA has none, so an empty column shows up as "ignoto" in the one
        // and as null in the other.
        MakeTable("PARTI", {Field("ID", ftInteger), WithDefault(Field("NOME", ftString, 20), "ignoto"),
                            Field("NOTA", ftString, 30), Field("QUOTA", ftFloat),
                            Field("IMPORTO", ftBcd, 0, 0, 2), Field("NATO", ftDate),
                            Field("ORA", ftTime), Field("ALLEGATO", ftBlob, 0, fstMemo)});
        FCursor = Open("PARTI");
        for (const char *name : {"ID", "NOME", "NOTA", "QUOTA"})
            FFour.push_back(FCursor->GetFieldDefinitionByName(name));
        for (int pos = 1; pos <= FCursor->FieldCount(); ++pos)
            FAll.push_back(FCursor->GetFieldDefinitionByPos(pos));
    }
    // Binary mode keeps \r\n and a lone \r as given. The temporary stream closes at the end of its
    // statement, so the file is complete before its path is returned.
    std::string Write(const std::string &Name, const std::string &Text)
    {
        std::ofstream(Path(Name), std::ios::binary) << Text;
        return Path(Name);
    }
    static std::string Read(const std::string &File)
    {
        std::ifstream in(File, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Overwrites the same dati.txt on each call, but the records go on adding up in the table. An
    // empty Fields list with Headers set takes the fields from the first line.
    int32_t Import(const std::string &Text, const std::vector<const TFieldDefinition *> &Fields,
                   bool Headers = false)
    {
        return FCursor->ImportTable(Write("dati.txt", Text), ',', Fields, "dd/mm/yyyy", "hh:nn",
                                    '.', Headers, false);
    }
    // The message and line of the import error, empty when none.
    std::pair<std::string, int32_t> ImportError(const std::string &Text,
                                                const std::vector<const TFieldDefinition *> &Fields,
                                                bool Headers = false)
    {
        try {
            Import(Text, Fields, Headers);
        } catch (const EArcaEngineError &error) {
            return {error.what(), GetDataEngine().LastErrorLine()};
        }
        return {};
    }
    std::vector<std::string> Texts(const std::string &Name)
    {
        std::vector<std::string> texts;
        std::vector<uint8_t> record = Blank(*FCursor);
        FCursor->SetToBegin();
        // The byte at a field's Offset tells whether it has a value, 0 meaning null; it is tested
        // first so that null and an empty text stay apart.
        while (FCursor->GetNextRecord(record.data()) == ARCA_NONE)
            texts.push_back(record[FCursor->GetFieldDefinitionByName(Name)->Offset] == 0
                                ? "<null>"
                                : GetText(*FCursor, record.data(), Name));
        return texts;
    }
    // Index counts from 0, so Quota(0) reads one record. The results of the reads are not looked
    // at: Index must be below the record count. The number starts one byte after Offset, behind
    // the value byte.
    double Quota(int Index)
    {
        std::vector<uint8_t> record = Blank(*FCursor);
        FCursor->SetToBegin();
        for (int i = 0; i <= Index; ++i)
            FCursor->GetNextRecord(record.data());
        return base::getF64(record.data() + FCursor->GetFieldDefinitionByName("QUOTA")->Offset + 1);
    }
    std::unique_ptr<TDataCursor> FCursor;
    std::vector<const TFieldDefinition *> FFour;
    std::vector<const TFieldDefinition *> FAll;
};

TEST_F(CursorImportExportTest, ValuesQuotesAndEmptyColumnsImport)
{
    // Doubled quotes stand for one, in either quote style. The unquoted "x y " keeps its trailing
    // blank. The last line has neither a line end nor its other columns, and these count as empty.
    EXPECT_EQ(Import("1,\"a\"\"b\",,2.5\r\n2,  'it''s' ,x y ,3\r\n3", FFour), 3);
    EXPECT_EQ(Walk(*FCursor), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Texts("NOME"), (std::vector<std::string>{"a\"b", "it's", "ignoto"}))
        << "blanks before a value are skipped; an empty column keeps the default";
    EXPECT_EQ(Texts("NOTA"), (std::vector<std::string>{"<null>", "x y ", "<null>"}));
    EXPECT_DOUBLE_EQ(Quota(0), 2.5);
}

TEST_F(CursorImportExportTest, MalformedLinesAreRefusedWithLineAndReason)
{
    struct TCase {
        const char *What;
        std::string Text;
        bool Headers;
        std::string Message;
        int32_t Line;
    };
    // The cases share one table, and good lines before an error stay stored (record 1 of the
    // second case), so only message and line are compared.
    const std::vector<TCase> cases{
        {"open quote", "1,\"ab\r\n", false, "Expected \" but instead found \"ab in import data", 1},
        {"lone carriage return", "1,a\r\n2,b\rx\r\n", false,
         "Expected \n but instead found x in import data", 2},
        {"too many values", "1,a,b,2,5\r\n", false, "Invalid number of fields in import data", 1},
        {"not a number", "1,a,b,due\r\n", false, "Invalid expression due found in import data", 1},
        {"empty header", "\r\n1\r\n", true, "No fields specified in import data", 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // The header case passes no fields, which makes the blank first line the source of the
        // names.
        const auto [message, line] = ImportError(c.Text, c.Headers ? decltype(FFour){} : FFour,
                                                 c.Headers);
        EXPECT_NE(message.find("# 11309"), std::string::npos) << message;
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
        EXPECT_EQ(line, c.Line);
    }
    // No fields and no header line fail alike, while an unknown name in the header has an error
    // code of its own.
    EXPECT_NE(ImportError("1\r\n", {}).first.find("No fields specified"), std::string::npos);
    EXPECT_NE(ImportError("ID,SCONOSCIUTO\r\n", {}, true).first.find("# 9985"), std::string::npos);
}

TEST_F(CursorImportExportTest, LinesAreCountedAcrossTheFilesPieces)
{
    std::string text;
    for (int line = 1; line <= 4000; ++line)
        text += std::to_string(line) + ",\"nome " + std::to_string(line) + "\",nota,1.5\r\n";
    // The text comes to 105786 characters. Were it to shrink below the bound, the test could pass
    // without the count having to carry on from one piece to the next.
    ASSERT_GT(text.size(), 65536u + 65536u / 2);
    text += "4001,fine,nota,sbagliato\r\n";
    const auto [message, line] = ImportError(text, FFour);
    EXPECT_NE(message.find("Invalid expression sbagliato"), std::string::npos) << message;
    EXPECT_EQ(line, 4001);
    EXPECT_EQ(FCursor->RecordCount(), 4000) << "the records before the error stay";
}

TEST_F(CursorImportExportTest, ALineLongerThanTheBufferIsRefused)
{
    const std::string text = "1,a,b,1\r\n2,\"" + std::string(70000, 'x') + "\",b,1\r\n";
    const auto [message, line] = ImportError(text, FFour);
    EXPECT_NE(message.find("# 11309"), std::string::npos) << message;
    EXPECT_EQ(line, 2);
    EXPECT_EQ(FCursor->RecordCount(), 1);
}

TEST_F(CursorImportExportTest, ExportAndImportRoundTrip)
{
    // ALLEGATO is absent from the header and stays null, so the export below shows it as an empty
    // last column. The export also quotes texts that came in unquoted, and uses ';' because ',' is
    // now the decimal sign.
    Import("ID,NOME,NOTA,QUOTA,IMPORTO,NATO,ORA\r\n"
           "1,\"Rossi \"\"Mario\"\"\",,0.25,1234.56,31/12/1999,08:30\r\n"
           "2,Bianchi,'con, virgola',,-7.1,,23:59\r\n",
           {}, true);
    const std::string file = Path("esportati.txt");
    EXPECT_EQ(FCursor->ExportTable(file, ';', FAll, "dd/mm/yyyy", "hh:nn", ',', true, false), 2);
    const std::string exported = Read(file);
    EXPECT_EQ(exported, "ID;NOME;NOTA;QUOTA;IMPORTO;NATO;ORA;ALLEGATO\r\n"
                        "1;\"Rossi \"\"Mario\"\"\";;0,25;1234,56;31/12/1999;08:30;\r\n"
                        "2;\"Bianchi\";\"con, virgola\";;-7,1;;23:59;\r\n");

    // The same fields without the default of NOME; both rows carry a name, so the second export
    // can still match the first.
    MakeTable("COPIA", {Field("ID", ftInteger), Field("NOME", ftString, 20),
                        Field("NOTA", ftString, 30), Field("QUOTA", ftFloat),
                        Field("IMPORTO", ftBcd, 0, 0, 2), Field("NATO", ftDate), Field("ORA", ftTime),
                        Field("ALLEGATO", ftBlob, 0, fstMemo)});
    auto copy = Open("COPIA");
    EXPECT_EQ(copy->ImportTable(file, ';', {}, "dd/mm/yyyy", "hh:nn", ',', true, false), 2);
    const std::string again = Path("di nuovo.txt");
    // The fields must come from the copy's own cursor; FAll holds definitions handed out by the
    // cursor on PARTI.
    std::vector<const TFieldDefinition *> fields;
    for (int pos = 1; pos <= copy->FieldCount(); ++pos)
        fields.push_back(copy->GetFieldDefinitionByPos(pos));
    copy->ExportTable(again, ';', fields, "dd/mm/yyyy", "hh:nn", ',', true, false);
    EXPECT_EQ(Read(again), exported);
}

TEST_F(CursorImportExportTest, ExportOfAnEmptyTableAndWithoutFields)
{
    const std::string file = Path("vuoto.txt");
    // With no records the header line is still written. The empty date and time formats do no
    // harm, as FFour has no such fields.
    EXPECT_EQ(FCursor->ExportTable(file, ',', FFour, "", "", '.', true, false), 0);
    EXPECT_EQ(Read(file), "ID,NOME,NOTA,QUOTA\r\n");
    std::string message;
    // If nothing is thrown, message stays empty and both checks below fail.
    try {
        FCursor->ExportTable(file, ',', {}, "", "", '.', true, false);
    } catch (const EArcaEngineError &error) {
        message = error.what();
    }
    EXPECT_NE(message.find("# 11310"), std::string::npos) << message;
    EXPECT_NE(message.find("No fields specified for export data"), std::string::npos) << message;
}

} // namespace
} // namespace storage::testing
