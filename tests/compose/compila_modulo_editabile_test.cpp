// The editable form: a field per record, named across the pages, and the
// F24's fields with their roles, scripts and calculation order.

#include "modulo_fixture.h"

#include "compose/compila_modulo_pdf.h"
#include "compose/ruoli_campi_f24.h"

#include <qpdf/QPDF.hh>

#include <QFile>

#include <map>

namespace
{

// Fills form templates with editable fields, opens the saved PDF again with QPDF and checks what a
// viewer would find there: names, boxes, flags, values, scripts and calculation order. Campi
// indexes the fields by name and keeps the first widget of each, since values and actions are read
// from the field but place and visibility from the widget. One test follows the numbering of
// generated names over the pages, another the F24's named fields and the scripts that link them,
// and the last pins the lines of the sign script. The constant turns the tables' millimetres into
// PDF points, 72 to the inch.
constexpr double kPointsPerMm = 72 / 25.4;

// A PDF field with a single appearance may be one object with its widget, while a shared one lists
// its widgets as kids. Keeping both handles lets the tests ignore the difference.
struct Campo {
    QPDFObjectHandle field;  // the field (with its value, flags and actions)
    QPDFObjectHandle widget; // its first widget
    int widgets = 1;
};

// The fields of a filled form by name, in the order of the form's list.
struct Campi {
    // The handles in perNome read from this document, so it has to live as long as they do.
    QPDF pdf;
    std::vector<std::string> nomi;
    std::map<std::string, Campo> perNome;

    explicit Campi(const QString &file)
    {
        pdf.processFile(QFile::encodeName(file).constData());
        auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
        // If the form has no field list the loop does not run and both containers stay empty.
        for (int i = 0; fields.isArray() && i < fields.getArrayNItems(); ++i) {
            auto f = fields.getArrayItem(i);
            // Field and widget start as the same object, with a count of 1; only a field with kids
            // replaces the widget and the count.
            Campo c{f, f};
            if (f.getKey("/Kids").isArray()) {
                c.widget = f.getKey("/Kids").getArrayItem(0);
                c.widgets = f.getKey("/Kids").getArrayNItems();
            }
            nomi.push_back(f.getKey("/T").getUTF8Value());
            // emplace keeps the first of two fields with the same name, but nomi records both, so
            // a duplicate still shows when the names are compared.
            perNome.emplace(nomi.back(), c);
        }
    }
    // at() throws for an unknown name, so a missing field fails the test at once.
    QPDFObjectHandle field(const std::string &nome) const
    {
        QPDFObjectHandle f = perNome.at(nome).field;
        return f;
    }
    // Reads the JavaScript from the field's additional actions, where /K is the keystroke, /F the
    // format, /V the validation and /C the calculation. Without an action it gives an empty
    // string, so the tables below can write "" for "no script".
    std::string script(const std::string &nome, const char *trigger) const
    {
        auto actions = field(nome).getKey("/AA");
        if (!actions.isDictionary())
            return {};
        auto action = actions.getKey(trigger);
        return action.isDictionary() ? action.getKey("/JS").getUTF8Value() : std::string();
    }
    // Finds the page by comparing object ids with the widget's /P entry. Pages count from 1, and 0
    // means that none matched.
    int pageOf(QPDFObjectHandle widget)
    {
        auto pages = pdf.getAllPages();
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].getObjGen() == widget.getKey("/P").getObjGen())
                return int(i) + 1;
        return 0;
    }
};

// Both ends are included: attesi(1, 6, "_1") gives CAMPO1_1 to CAMPO6_1.
std::vector<std::string> attesi(int from, int to, const std::string &suffix)
{
    std::vector<std::string> names;
    for (int n = from; n <= to; ++n)
        names.push_back("CAMPO" + std::to_string(n) + suffix);
    return names;
}

} // namespace

TEST_F(ModuloTest, FieldNumbersRunAcrossThePages)
{
    // Four equal records are enough, as only their number matters for the names. On three pages
    // they make 4 * 3 = 12 fields, but on the F23 4 + 1 + 1 = 6.
    const std::vector<Posizione> quattro(4, Posizione{"v", 50, 30, 40, "DESTRA"});
    // numero is the form's number: it ends both the file name and each generated field name.
    const struct {
        const char *nome;
        int numero;
        std::vector<std::string> nomi;
    } casi[] = {
        // The F23's second and third copies hold only the first record.
        {"MODELLOF23", 1, attesi(1, 6, "_1")},
        {"MODELLO69", 3, attesi(1, 12, "_3")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        auto posizioni = tabellaPosizioni(quattro);
        ASSERT_TRUE(CompilaModuloPDF(*posizioni, modello(3), QString::fromLatin1(c.nome), c.numero,
                                     true, 3, false));
        Campi campi(uscita(QStringLiteral("%1_%2.PDF").arg(c.nome).arg(c.numero)));
        EXPECT_EQ(campi.nomi, c.nomi);
        const auto &ultimo = campi.perNome.at(c.nomi.back());
        // The highest number must be on the last page, which shows that the count goes on from
        // page to page.
        EXPECT_EQ(campi.pageOf(ultimo.widget), 3);
        // Every field is text in Courier Bold at automatic size, aligned as
        // its record says, 2 mm above its row.
        auto f = ultimo.field;
        EXPECT_TRUE(f.getKey("/FT").isNameAndEquals("/Tx"));
        // A size of 0 in the appearance string is how PDF asks the viewer to fit the text by
        // itself.
        EXPECT_EQ(f.getKey("/DA").getUTF8Value(), "/CoBo 0.000 Tf 0.000 0.000 0.000 rg");
        // In /Q 0 is left, 1 centred and 2 right, so 2 answers to DESTRA.
        EXPECT_EQ(f.getKey("/Q").getIntValue(), 2);
        EXPECT_EQ(f.getKey("/V").getUTF8Value(), "v");
        // PDF measures upwards from the bottom of the page and the table downwards from the top,
        // hence the subtraction from the page height of 842 points. Row 50 less 2 mm gives 48 mm,
        // about 136.1 points, so the top edge is near 705.9.
        const auto rect = f.getKey("/Rect").getArrayAsRectangle();
        EXPECT_NEAR(rect.llx, 30 * kPointsPerMm, 0.05);
        EXPECT_NEAR(rect.ury, 842 - 48 * kPointsPerMm, 0.05);
        EXPECT_NEAR(rect.urx - rect.llx, 40 * kPointsPerMm, 0.05);
        EXPECT_NEAR(rect.ury - rect.lly, 5 * kPointsPerMm, 0.05);
    }
}

TEST_F(ModuloTest, TheF24FieldsTakeTheirRolesAndAreSharedByTheCopies)
{
    // Shorthand for a record at row 100, column 50, 30 mm wide. tipo 1 is text, 3 a check box and
    // 4 a radio position; quanti is the number of comb cells.
    auto p = [](const char *variabile, const char *valore = "", int tipo = 1, int quanti = 0,
                const char *nomeCampo = "") {
        Posizione pos{valore, 100, 50, 30, ""};
        pos.variabile = QString::fromLatin1(variabile);
        pos.tipo = tipo;
        pos.quanti = quanti;
        pos.nomeCampo = QString::fromLatin1(nomeCampo);
        return pos;
    };
    // The order counts twice: a record's place gives the number of an unnamed field, and the sign
    // row stands before the balance it depends on. The eleventh row fills only nomeCampo, which
    // must not count as a name.
    const std::vector<Posizione> righe = {
        p("NEGATIVO", "-1"),
        p("CODICEFISCALE", "RSSMRA80A01H501U", 1, 16),
        p("ERARIO-ADDENDO-DEBITO-1", "100,00"),
        p("ERARIO-ADDENDO-DEBITO-2"),
        p("ERARIO-ADDENDO-CREDITO-1", "30,00"),
        p("ERARIO-TOTALE-DEBITI", "100,00"),
        p("ERARIO-TOTALE-CREDITI", "30,00"),
        p("ERARIO-TOTALE-CREDITI-HIDE"),
        p("ERARIO-SEGNOSALDO"),
        p("ERARIO-SALDO"),
        p("", "", 1, 0, "ERARIO-SALDO"),
        p("SALDO-FINALE"),
        p("RATEAZIONE", "X", 3),
        p("", "", 4, 5),
    };
    auto posizioni = tabellaPosizioni(righe, Colonne::F24);
    ASSERT_TRUE(
        CompilaModuloPDF(*posizioni, modello(3), QStringLiteral("MODELLOF24"), 1, true, 3, false));
    Campi campi(uscita(QStringLiteral("MODELLOF24_1.PDF")));

    // Named fields once, with a widget on each copy; unnamed ones per copy.
    std::vector<std::string> nomi;
    // Named records enter the list once, in table order, however many pages there are.
    for (const auto &r : righe)
        if (!r.variabile.isEmpty())
            nomi.push_back(r.variabile.toStdString());
    // Named records use up numbers too. With 14 records a page, the unnamed rows 11 and 14 become
    // 25 and 28 on the second copy, then 39 and 42 on the third. CAMPO11 goes in at index 10,
    // after the ten named fields that precede it.
    nomi.insert(nomi.begin() + 10, "CAMPO11");
    nomi.push_back("CAMPO14");
    nomi.push_back("CAMPO25");
    nomi.push_back("CAMPO28");
    nomi.push_back("CAMPO39");
    nomi.push_back("CAMPO42");
    EXPECT_EQ(campi.nomi, nomi);
    // Sharing one field means that a value typed on one copy appears on all three.
    EXPECT_EQ(campi.perNome.at("ERARIO-SALDO").widgets, 3);
    EXPECT_EQ(campi.perNome.at("CAMPO42").widgets, 1);

    // The box starts 0.5 mm left of column 50 and 2.5 mm above row 100, unlike the plain 2 mm of
    // the forms in the test before.
    const auto rect = campi.perNome.at("CAMPO42").widget.getKey("/Rect").getArrayAsRectangle();
    EXPECT_NEAR(rect.llx, 49.5 * kPointsPerMm, 0.05);
    EXPECT_NEAR(rect.ury, 842 - 97.5 * kPointsPerMm, 0.05);

    // Kinds, comb and visibility.
    EXPECT_TRUE(campi.field("RATEAZIONE").getKey("/FT").isNameAndEquals("/Btn"));
    // The record's "X" comes out as the ticked state and not as text.
    EXPECT_TRUE(campi.field("RATEAZIONE").getKey("/V").isNameAndEquals("/Yes"));
    EXPECT_EQ(campi.perNome.at("RATEAZIONE").widget.getKey("/MK").getKey("/CA").getStringValue(),
              "4");
    EXPECT_TRUE(campi.field("CAMPO14").getKey("/FT").isNameAndEquals("/Tx"));
    // The record has quanti 5, so this proves that the kind is looked at before the comb is set.
    EXPECT_FALSE(campi.field("CAMPO14").hasKey("/MaxLen")) << "a radio position is no comb";
    auto cf = campi.field("CODICEFISCALE");
    EXPECT_EQ(cf.getKey("/MaxLen").getIntValue(), 16);
    // Bit 25 of the field flags is the comb, which divides the box into as many cells as /MaxLen
    // says.
    EXPECT_TRUE(cf.getKey("/Ff").getIntValue() & (1 << 24));
    // These are the widget's flags, apart from the field's /Ff: 2 hides and 4 prints, so 6 is both
    // and a plain 4 is visible and printed.
    const auto flags = [&](const char *nome) {
        return campi.perNome.at(nome).widget.getKey("/F").getIntValue();
    };
    EXPECT_EQ(flags("NEGATIVO"), 6) << "hidden";
    EXPECT_EQ(flags("ERARIO-TOTALE-CREDITI-HIDE"), 2) << "hidden and not printable";
    EXPECT_EQ(flags("ERARIO-SALDO"), 4);
    // The visible computed fields are locked, so that the user cannot type over a result.
    for (const char *nome : {"ERARIO-TOTALE-DEBITI", "ERARIO-TOTALE-CREDITI", "ERARIO-SALDO",
                             "ERARIO-SEGNOSALDO", "SALDO-FINALE"}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(campi.field(nome).getKey("/Ff").getIntValue() & 1) << "read-only";
    }
    // The two totals differ on purpose: the debit total keeps the 100,00 of its record, while the
    // credit total drops its 30,00.
    EXPECT_EQ(campi.field("ERARIO-TOTALE-DEBITI").getKey("/V").getUTF8Value(), "100,00");
    EXPECT_EQ(campi.field("ERARIO-TOTALE-CREDITI").getKey("/V").getUTF8Value(), "")
        << "a credit total starts empty";

    // The scripts.
    const std::string formato = "AFNumber_Format(2, 3, 0, 0, \"\", true)";
    // Differs from formato only in the third argument, the style for negative numbers; balances
    // can fall below zero.
    const std::string saldo = "AFNumber_Format(2, 3, -1, 0, \"\", true)";
    const std::string tasti = "AFNumber_Keystroke(2, 2, 0, 0, \"\", true)";
    // Blanks a zero result, so that unused sections of the form stay empty.
    const std::string zero = "if (event.value == 0) event.value = \"\";";
    // Together the scripts subtract with sums and products alone. With debits of 100 and credits
    // of 30, the hidden field multiplies 30 by NEGATIVO, -1, and the balance adds 100 and -30 to
    // get 70. A total lists just the addends in the table, so credits have one; the final balance
    // names its six sections even where the table lacks them.
    const struct {
        const char *nome, *calcola, *formato, *tasti, *valida;
    } script[] = {
        {"NEGATIVO", "", "", "", ""},
        {"ERARIO-ADDENDO-DEBITO-1", "", formato.c_str(), tasti.c_str(), ""},
        {"ERARIO-TOTALE-DEBITI",
         "AFSimple_Calculate(\"SUM\", new Array (\"ERARIO-ADDENDO-DEBITO-1\", "
         "\"ERARIO-ADDENDO-DEBITO-2\"));",
         formato.c_str(), tasti.c_str(), zero.c_str()},
        {"ERARIO-TOTALE-CREDITI",
         "AFSimple_Calculate(\"SUM\", new Array (\"ERARIO-ADDENDO-CREDITO-1\"));", formato.c_str(),
         tasti.c_str(), zero.c_str()},
        {"ERARIO-TOTALE-CREDITI-HIDE",
         "AFSimple_Calculate(\"PRD\", new Array (\"NEGATIVO\",\"ERARIO-TOTALE-CREDITI\"));",
         formato.c_str(), tasti.c_str(), ""},
        {"ERARIO-SALDO",
         "AFSimple_Calculate(\"SUM\", new Array "
         "(\"ERARIO-TOTALE-DEBITI\",\"ERARIO-TOTALE-CREDITI-HIDE\"));",
         saldo.c_str(), tasti.c_str(), zero.c_str()},
        {"SALDO-FINALE",
         "AFSimple_Calculate(\"SUM\", new Array "
         "(\"ERARIO-SALDO\",\"INPS-SALDO\",\"REGIONI-SALDO\",\"ICI-SALDO\",\"INAIL-SALDO\","
         "\"ALTRI-SALDO\"));",
         saldo.c_str(), tasti.c_str(), ""},
    };
    for (const auto &s : script) {
        SCOPED_TRACE(s.nome);
        EXPECT_EQ(campi.script(s.nome, "/C"), s.calcola);
        EXPECT_EQ(campi.script(s.nome, "/F"), s.formato);
        EXPECT_EQ(campi.script(s.nome, "/K"), s.tasti);
        EXPECT_EQ(campi.script(s.nome, "/V"), s.valida);
    }
    // The sign shows the balance that follows it, by that field's own name.
    const std::string segno = campi.script("ERARIO-SEGNOSALDO", "/C");
    EXPECT_EQ(segno, RuoliCampiF24::ScriptSegno(QStringLiteral("ERARIO-SALDO")).toStdString());
    // rfind from position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(segno.rfind("var v1 = this.getField(\"ERARIO-SALDO\").value;\r\n", 0), 0u);
    EXPECT_EQ(std::count(segno.begin(), segno.end(), '\n'), 12);
    // 27 characters are the line break's 2 and the last statement's 25: the script ends without a
    // further line break.
    EXPECT_EQ(segno.substr(segno.size() - 27), "\r\nevent.value = String(s1);");

    // Totals after their addends, balances after the totals, a sign after
    // the balance it shows though it comes first in the table.
    auto order = campi.pdf.getRoot().getKey("/AcroForm").getKey("/CO");
    // /CO is the order in which a viewer recalculates. A field placed before one it reads would
    // show the previous result.
    std::vector<std::string> ordine;
    for (int i = 0; i < order.getArrayNItems(); ++i)
        ordine.push_back(order.getArrayItem(i).getKey("/T").getUTF8Value());
    EXPECT_EQ(ordine, (std::vector<std::string>{"ERARIO-TOTALE-DEBITI", "ERARIO-TOTALE-CREDITI",
                                                "ERARIO-TOTALE-CREDITI-HIDE", "ERARIO-SALDO",
                                                "ERARIO-SEGNOSALDO", "SALDO-FINALE"}));
    // Filling walks through the whole table, so it has to put the caller's cursor back on the
    // record where it stood.
    EXPECT_EQ(posizioni->RecNo(), posizioni->RecordCount()) << "the cursor came back";
}

TEST(ScriptSegno, ThirteenLinesJoinedByCarriageReturnAndLineFeed)
{
    const QStringList righe = RuoliCampiF24::ScriptSegno(QStringLiteral("X1")).split("\r\n");
    // The lines below are read by index, so the count is asserted first; thirteen lines agree with
    // the twelve line feeds counted in the F24's own script.
    ASSERT_EQ(righe.size(), 13);
    EXPECT_EQ(righe[0], QStringLiteral("var v1 = this.getField(\"X1\").value;"));
    EXPECT_EQ(righe[8], QStringLiteral("      s1 = \"+\""));
    EXPECT_EQ(righe[12], QStringLiteral("event.value = String(s1);"));
}
