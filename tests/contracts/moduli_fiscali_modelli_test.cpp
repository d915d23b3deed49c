// The templates and positions tables of the tax forms, as committed: what
// the program that draws them writes, and every position inside a box of
// its own on its page.

#include "moduli_fiscali.h"

#include "common/impostazioni_globali.h"
#include "compose/compila_modulo_pdf.h"
#include "compose/posizioni_modulo.h"
#include "platform/data/client_dataset.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_editor.h"
#include "platform/ui/scripted_dialog_service.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace
{

// Checks the committed tax form templates and position tables from three sides: against a fresh
// run of GeneraModuliFiscali, against the boxes returned by the geometry functions, and by filling
// the editable F24 and reading the calculation scripts out of the result. Small helpers flatten a
// PDF or a table into vectors of strings, so two files compare by value. A table record and its
// box are paired by position alone, so a change to the order of one side needs the same change on
// the other.
QString committed(const QString &relative)
{
    return QDir(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system")).filePath(relative);
}

// One table under test. The flag editabile picks which list of boxes and which correction of the
// geometry apply, so the same geometry function can serve two tables.
struct Tabella {
    const char *file;
    GeometriaModulo (*geometria)();
    bool editabile;
    int records;
};

// The record count is a literal, so records that vanish from the table and the geometry together
// still fail. Modello 69 adds up its three pages: 264 + 461 + 252 = 977.
const Tabella kTabelle[] = {
    {"MODELLO69/POSIZIONI.CDS", GeometriaModello69, false, 264 + 461 + 252},
    {"MODELLOF23/POSIZIONI.CDS", GeometriaModelloF23, false, 225},
    {"MODELLOF24/POSIZIONI.CDS", GeometriaModelloF24, false, 458},
    {"MODELLOF24/POSIZIONIMOD.CDS", GeometriaModelloF24, true, 229},
};

// Paths relative to the root of the forms, valid both under the committed resources and under the
// directory the generator writes to.
const char *const kModelli[] = {"MODELLO69/MODELLO69_1.PDF", "MODELLO69/MODELLO69_2.PDF",
                                "MODELLO69/MODELLO69_3.PDF", "MODELLOF23/F23.PDF",
                                "MODELLOF24/MODELLOF24.PDF"};

// What a page shows: its drawing operators and its texts with their places.
std::vector<std::string> pagine(const QString &file)
{
    pdf::PdfDocument doc(file);
    std::vector<std::string> out;
    // TextRuns takes page numbers from 1, hence the increment before the call.
    int n = 0;
    for (auto &page : QPDFPageDocumentHelper(doc.qpdf()).getAllPages()) {
        Pl_Buffer buffer("contents");
        // The content streams are compared after decoding, so a different compression or object
        // numbering in the file makes no difference.
        page.pipeContents(&buffer);
        auto bytes = buffer.getBufferSharedPointer();
        // The length is passed explicitly because content bytes may include a zero, which would
        // otherwise end the string early.
        out.emplace_back(reinterpret_cast<const char *>(bytes->getBuffer()), bytes->getSize());
        for (const auto &r : doc.TextRuns(++n))
            out.push_back(pdf::textRunLine(r).toStdString());
    }
    return out;
}

// Flattens a table into one list of NAME=value per record, in record order. As the names are part
// of the text, a renamed or moved field fails the comparison just as a changed value does.
std::vector<std::vector<QString>> righe(const QString &file)
{
    TClientDataSet t;
    t.LoadFromFile(file);
    std::vector<std::vector<QString>> out;
    for (t.First(); !t.Eof(); t.Next()) {
        std::vector<QString> riga;
        for (int i = 0; i < t.FieldCount(); ++i)
            riga.push_back(t.Fields(i)->FieldName() + '=' + t.Fields(i)->AsString());
        out.push_back(riga);
    }
    return out;
}

bool dentro(const QRectF &interno, const QRectF &box)
{
    // Edges may touch. The tolerance absorbs rounding, since QRectF derives right and bottom by
    // adding the size to the origin.
    constexpr double e = 1e-6;
    return interno.left() >= box.left() - e && interno.right() <= box.right() + e &&
           interno.top() >= box.top() - e && interno.bottom() <= box.bottom() + e;
}

} // namespace

TEST(ModuliFiscaliTest, TheCommittedFormsAreWhatTheProgramWrites)
{
    QTemporaryDir dir;
    // One run writes both the templates and the tables, so it comes before the two loops that read
    // them.
    GeneraModuliFiscali(dir.path());
    for (const char *modello : kModelli) {
        SCOPED_TRACE(modello);
        const QString nuovo = QDir(dir.path()).filePath(QLatin1String(modello));
        EXPECT_EQ(pagine(committed(QLatin1String(modello))), pagine(nuovo));
    }
    // The comparison above would also pass if the generator and the committed file both lost a
    // page, so the page count is pinned separately.
    EXPECT_EQ(pdf::PdfDocument(committed(QStringLiteral("MODELLOF23/F23.PDF"))).PageCount(), 3);
    EXPECT_EQ(pdf::PdfDocument(committed(QStringLiteral("MODELLOF24/MODELLOF24.PDF"))).PageCount(),
              3);
    for (const Tabella &t : kTabelle) {
        SCOPED_TRACE(t.file);
        EXPECT_EQ(righe(committed(QLatin1String(t.file))),
                  righe(QDir(dir.path()).filePath(QLatin1String(t.file))));
    }
}

// Every record's text, drawn by the filler around RIGA from COLONNA over
// DIM, and its form field, moved by the filler's corrections and 5 mm high,
// fall inside the box its geometry gives; that box is drawn on its page and
// no other record of the table uses it.
TEST(ModuliFiscaliTest, EveryPositionStandsInABoxOfItsOwn)
{
    for (const Tabella &t : kTabelle) {
        SCOPED_TRACE(t.file);
        const GeometriaModulo g = t.geometria();
        // A reference into g, not a copy, so g has to live as long as the loop body uses the
        // boxes.
        const std::vector<Casella> &caselle = t.editabile ? g.posizioniEditabili : g.posizioni;
        TClientDataSet tabella;
        tabella.LoadFromFile(committed(QLatin1String(t.file)));
        // Both sizes are asserted before the loop because caselle is indexed in step with the
        // table cursor, and a shorter list would be read past its end.
        ASSERT_EQ(tabella.RecordCount(), t.records);
        ASSERT_EQ(caselle.size(), size_t(t.records));
        // The correction belongs to form fields, so for a printed table it stays at its default
        // and the check further down takes g.correzione directly.
        const Correzione correzione = t.editabile ? g.correzione : Correzione{};
        // The page and the four numbers of the box form the key, as QRectF has no ordering for a
        // set. Boxes count as the same here when all the numbers are exactly equal.
        std::set<std::pair<int, std::tuple<double, double, double, double>>> usati;
        size_t i = 0;
        // The cursor and the index advance together in the loop header, so the continue for hidden
        // records keeps the pairing intact.
        for (tabella.First(); !tabella.Eof(); tabella.Next(), ++i) {
            SCOPED_TRACE(i + 1);
            const Casella &c = caselle[i];
            const double riga = tabella.FieldByName(QStringLiteral("RIGA"))->AsFloat();
            const double colonna = tabella.FieldByName(QStringLiteral("COLONNA"))->AsFloat();
            const double dim = tabella.FieldByName(QStringLiteral("DIM"))->AsFloat();
            const int fontSize = tabella.FieldByName(QStringLiteral("FONTSIZE"))->AsInteger();
            // PAGINA is read just for geometries that declare it; the other tables are not asked
            // for that field.
            if (g.conPagina) {
                EXPECT_EQ(tabella.FieldByName(QStringLiteral("PAGINA"))->AsInteger(), c.pagina);
            }
            EXPECT_TRUE(tabella.FieldByName(QStringLiteral("STRINGA"))->AsString().isEmpty());
            // A hidden record still has to match its page and carry an empty STRINGA, but it takes
            // no box, so the position checks do not apply.
            if (c.nascosta)
                continue;
            // A FONTSIZE of -1 is measured at size 7 and any other value at size 10.
            const double h =
                pdf::textHeightMm(QStringLiteral("Courier New"), true, fontSize == -1 ? 7 : 10);
            // With riga 100 and a text height of 3 the band starts at 100 - 1.8 = 98.2 and is 4
            // high, ending at 102.2: slightly more room below the row than above it.
            const QRectF testo(colonna, riga - (h / 2 + 0.3), dim, h + 1);
            const QRectF campo(colonna + correzione.colonna, riga + correzione.riga, dim, 5);
            EXPECT_TRUE(dentro(t.editabile ? campo : testo, c.box));
            // A form without a table of its own for fields fills this one.
            if (!t.editabile && g.posizioniEditabili.empty()) {
                EXPECT_TRUE(
                    dentro(QRectF(colonna + g.correzione.colonna, riga + g.correzione.riga, dim, 5),
                           c.box))
                    << "the editable fill of the same table";
            }
            // Pages are numbered from 1 and the vector from 0, so c.pagina must be at least 1.
            const auto &riquadri = g.pagine[size_t(c.pagina - 1)].riquadri;
            EXPECT_NE(std::find(riquadri.begin(), riquadri.end(), c.box), riquadri.end());
            // insert reports false when the same box on the same page was already taken by an
            // earlier record.
            EXPECT_TRUE(
                usati.insert({c.pagina, {c.box.left(), c.box.top(), c.box.width(), c.box.height()}})
                    .second);
            const QString giustifica =
                tabella.FieldByName(QStringLiteral("GIUSTIFICA"))->AsString();
            const bool singolo = c.genere == Genere::Carattere || c.genere == Genere::Spunta;
            // DASCANDIRE must be true for the two single-mark kinds and false for the rest.
            // Justification is constrained for those two kinds alone.
            EXPECT_EQ(tabella.FieldByName(QStringLiteral("DASCANDIRE"))->AsBoolean(), singolo);
            if (singolo) {
                EXPECT_EQ(giustifica, QStringLiteral("CENTRO"));
            }
        }
    }
}

// Modello 69 keeps its pages in one table, in page order and in the
// routine's order within each page.
TEST(ModuliFiscaliTest, TheModello69TableIsOrderedByPageAndOrder)
{
    TClientDataSet tabella;
    tabella.LoadFromFile(committed(QStringLiteral("MODELLO69/POSIZIONI.CDS")));
    std::map<int, int> perPagina;
    // Starting from page 0 makes the first record count as a page change, so its ORDINE has to be
    // 1.
    std::pair<int, int> prima{0, 0};
    for (tabella.First(); !tabella.Eof(); tabella.Next()) {
        const std::pair<int, int> chiave{
            tabella.FieldByName(QStringLiteral("PAGINA"))->AsInteger(),
            tabella.FieldByName(QStringLiteral("ORDINE"))->AsInteger()};
        // After (1, 264) either (1, 265) or a new page with ORDINE 1 is accepted; a gap or a
        // repeat within a page fails.
        EXPECT_EQ(chiave.second, chiave.first == prima.first ? prima.second + 1 : 1);
        prima = chiave;
        ++perPagina[chiave.first];
    }
    EXPECT_EQ(perPagina, (std::map<int, int>{{1, 264}, {2, 461}, {3, 252}}));
}

// The editable F24 names the fields that compute: its first record the
// hidden "NEGATIVO", and in every section the addends before the totals,
// the sign box before its balance.
TEST(ModuliFiscaliTest, TheEditableF24NamesItsComputedFieldsInOrder)
{
    const GeometriaModulo g = GeometriaModelloF24();
    const auto &c = g.posizioniEditabili;
    // front() on an empty vector is undefined, so the test stops here in that case.
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front().variabile, QStringLiteral("NEGATIVO"));
    // Gives the first index with that name, or -1. A missing total then fails the assertion
    // against precedente, which is never below 0.
    const auto indice = [&c](const QString &nome) {
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i].variabile == nome)
                return int(i);
        return -1;
    };
    // Index 0 is the hidden first record, so the first section has to begin after it.
    int precedente = 0;
    for (const char *s : {"ERARIO", "INPS", "REGIONI", "ICI", "INAIL", "ALTRI"}) {
        SCOPED_TRACE(s);
        const QString sezione = QLatin1String(s);
        const int debiti = indice(sezione + "-TOTALE-DEBITI");
        ASSERT_GT(debiti, precedente);
        EXPECT_GT(indice(sezione + "-ADDENDO-DEBITO-1"), precedente);
        // Row 2 exists in each section, even in ALTRI, which has just two rows in the test below.
        EXPECT_LT(indice(sezione + "-ADDENDO-CREDITO-2"), debiti);
        // The five closing fields are consecutive: with the debit total at 20, the credit total is
        // 21, its hidden twin 22, the sign 23 and the balance 24, and the next section must start
        // after 24.
        EXPECT_EQ(indice(sezione + "-TOTALE-CREDITI"), debiti + 1);
        EXPECT_EQ(indice(sezione + "-TOTALE-CREDITI-HIDE"), debiti + 2);
        EXPECT_EQ(indice(sezione + "-SEGNOSALDO"), debiti + 3);
        EXPECT_EQ(indice(sezione + "-SALDO"), debiti + 4);
        precedente = debiti + 4;
    }
    EXPECT_GT(indice(QStringLiteral("SALDO-FINALE")), precedente);
}

// The committed editable F24 through the form filler: its names give every
// computed field its role, each total summing its own section's addends,
// and the three copies share their named fields.
TEST(ModuliFiscaliTest, TheEditableF24ComputesFromItsNames)
{
    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    // Declared after script, so it is destroyed first and the service it refers to is still alive.
    platform::ScopedDialogService guard{script};
    // TempPath is global and decides where the filled PDF lands, so it points to the temporary
    // directory during the fill and is put back afterwards.
    const QString savedTempPath = TempPath;
    TempPath = dir.path();
    TClientDataSet posizioni;
    ASSERT_TRUE(
        CaricaPosizioni(posizioni, committed(QStringLiteral("MODELLOF24/POSIZIONIMOD.CDS"))));
    SvuotaStringhe(posizioni);
    ImpostaStringa(posizioni, QStringLiteral("-1"));
    ASSERT_TRUE(CompilaModuloPDF(posizioni, committed(QStringLiteral("MODELLOF24/MODELLOF24.PDF")),
                                 QStringLiteral("MODELLOF24"), 1, true, 3, false));
    TempPath = savedTempPath;
    QPDF pdf;
    pdf.processFile(
        QFile::encodeName(QDir(dir.path()).filePath("TEMPPDF/MODELLOF24_1.PDF")).constData());
    std::map<std::string, QPDFObjectHandle> campi;
    auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    // Indexes the top-level fields by name. Copies that share a field show up as one entry with
    // several widgets beneath it.
    for (int i = 0; i < fields.getArrayNItems(); ++i)
        campi[fields.getArrayItem(i).getKey("/T").getUTF8Value()] = fields.getArrayItem(i);
    // Returns the script of the field's calculate action, or an empty string when the field or the
    // action is absent. The count test comes first because operator[] would insert an empty entry.
    const auto calcola = [&campi](const std::string &nome) {
        auto aa = campi.count(nome) ? campi[nome].getKey("/AA") : QPDFObjectHandle::newNull();
        return aa.isDictionary() && aa.getKey("/C").isDictionary()
                   ? QString::fromStdString(aa.getKey("/C").getKey("/JS").getUTF8Value())
                   : QString();
    };
    // Number of addend rows in each section, which decides how many names its totals must list.
    const std::map<std::string, int> righe{{"ERARIO", 6}, {"INPS", 4},  {"REGIONI", 4},
                                           {"ICI", 4},    {"INAIL", 3}, {"ALTRI", 2}};
    for (const auto &[sezione, n] : righe) {
        SCOPED_TRACE(sezione);
        QStringList debiti, crediti;
        for (int j = 1; j <= n; ++j) {
            debiti << QStringLiteral("\"%1-ADDENDO-DEBITO-%2\"").arg(sezione.c_str()).arg(j);
            crediti << QStringLiteral("\"%1-ADDENDO-CREDITO-%2\"").arg(sezione.c_str()).arg(j);
        }
        // The script is matched character by character, so order and separators count. For ALTRI
        // the list is "ALTRI-ADDENDO-DEBITO-1", "ALTRI-ADDENDO-DEBITO-2".
        EXPECT_EQ(calcola(sezione + "-TOTALE-DEBITI"),
                  QStringLiteral("AFSimple_Calculate(\"SUM\", new Array (%1));")
                      .arg(debiti.join(QStringLiteral(", "))));
        EXPECT_EQ(calcola(sezione + "-TOTALE-CREDITI"),
                  QStringLiteral("AFSimple_Calculate(\"SUM\", new Array (%1));")
                      .arg(crediti.join(QStringLiteral(", "))));
        EXPECT_TRUE(calcola(sezione + "-SALDO")
                        .contains(QString::fromStdString(sezione + "-TOTALE-DEBITI")));
        // Each named field has one widget on each copy.
        auto kids = campi[sezione + "-SALDO"].getKey("/Kids");
        // A field with a single widget may carry it directly, without a /Kids array; it then
        // counts as 1 and fails against the three copies.
        EXPECT_EQ(kids.isArray() ? kids.getArrayNItems() : 1, 3);
    }
    EXPECT_TRUE(calcola("SALDO-FINALE").contains(QStringLiteral("\"ALTRI-SALDO\"")));
}
