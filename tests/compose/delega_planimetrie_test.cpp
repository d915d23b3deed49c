// The floor-plan delegation form of the base-text folder and its positions
// table, as committed: what the program that draws them writes, and filled
// with known values, each value inside the box its label names.

#include "modulo_fixture.h"

#include "modulo_delega.h"

#include "compose/compila_modulo_pdf.h"
#include "compose/posizioni_modulo.h"

#include <qpdf/QPDF.hh>

#include <QDir>
#include <QFile>

#include <set>

namespace
{

// A PDF point is 1/72 inch and an inch is 25.4 mm, so this turns the points of the text runs into
// the millimetres of RIGA, COLONNA and DIM.
constexpr double kMmPerPoint = 25.4 / 72;

QString committed(const QString &name)
{
    return QDir(QStringLiteral(LANTICA_SOURCE_DIR "/resources/testi")).filePath(name);
}

// Draws the form on a report that is then thrown away, just to get its list of boxes. Element i of
// the list stands for record i + 1, and the tests rest on that pairing.
std::vector<CasellaDelega> descrizione()
{
    report::TBaseReport report;
    report.Start();
    return DisegnaDelega(report);
}

// The value of record n (1-based): one letter for a box of a code, else a
// text that names the record.
QString valore(int n, const CasellaDelega &c)
{
    // n = 7 gives H and n = 33 gives H again, because the letters repeat every 26 records. A
    // letter alone therefore doesn't identify a box, and the position has to be compared too.
    if (c.singola)
        return QString(QChar(u'A' + n % 26));
    return n == 2 ? QStringLiteral("CITTÀ") : QStringLiteral("V%1").arg(n);
}

class DelegaTest : public ModuloTest
{
protected:
    // ImpostaStringa is given a value but no record number, so values and records pair up only
    // through the order of the calls and the RIGA;COLONNA index set before them. A failed load is
    // reported with EXPECT_TRUE, because an ASSERT can't be used in a function that returns a
    // value.
    std::unique_ptr<TClientDataSet> riempita()
    {
        auto tabella = std::make_unique<TClientDataSet>();
        EXPECT_TRUE(CaricaPosizioni(*tabella, committed(kNomePosizioniDelega)));
        tabella->SetIndexFieldNames(QStringLiteral("RIGA;COLONNA"));
        SvuotaStringhe(*tabella);
        const auto caselle = descrizione();
        for (size_t i = 0; i < caselle.size(); ++i)
            ImpostaStringa(*tabella, valore(int(i) + 1, caselle[i]));
        return tabella;
    }
};

} // namespace

TEST_F(DelegaTest, TheTableHoldsTheProgramsPositionsInFillingOrder)
{
    TClientDataSet tabella;
    ASSERT_TRUE(CaricaPosizioni(tabella, committed(kNomePosizioniDelega)));
    const auto caselle = descrizione();
    // Both counts must hold before going on: the loop indexes the boxes by record number, and the
    // groups further down reach up to box 79.
    ASSERT_EQ(caselle.size(), 79u);
    ASSERT_EQ(tabella.RecordCount(), 79);
    std::set<std::pair<double, double>> keys;
    // Sorts before any position with coordinates from zero up, so the first record passes the
    // order check.
    std::pair<double, double> previous{-1, -1};
    int n = 0;
    for (tabella.First(); !tabella.Eof(); tabella.Next(), ++n) {
        SCOPED_TRACE(n + 1);
        const double riga = tabella.FieldByName(QStringLiteral("RIGA"))->AsFloat();
        const double colonna = tabella.FieldByName(QStringLiteral("COLONNA"))->AsFloat();
        EXPECT_NEAR(riga, caselle[size_t(n)].riga, 1e-9);
        EXPECT_NEAR(colonna, caselle[size_t(n)].colonna, 1e-9);
        EXPECT_NEAR(tabella.FieldByName(QStringLiteral("DIM"))->AsFloat(), caselle[size_t(n)].dim,
                    1e-9);
        EXPECT_TRUE(keys.insert({riga, colonna}).second) << "unique on RIGA;COLONNA";
        // Pairs compare by RIGA first and by COLONNA only on a tie: {50, 20} comes before {50,
        // 30}, and that before {60, 10}. The test sets no index itself.
        EXPECT_LT(previous, std::make_pair(riga, colonna)) << "stored in RIGA;COLONNA order";
        previous = {riga, colonna};
        EXPECT_TRUE(tabella.FieldByName(QStringLiteral("STRINGA"))->AsString().isEmpty());
    }
    // The groups the composition writes, by their labels.
    const struct {
        // Record numbers from 1, both ends included, hence the i - 1 below. 7 to 22 and 33 to 48
        // are 16 boxes each, one for each character of a code.
        int first, last;
        const char *label;
    } groups[] = {{1, 1, "Cognome e nome"},
                  {7, 22, "Codice fiscale"},
                  {27, 27, "rilasciato da"},
                  {28, 28, "il"},
                  {29, 29, "in qualità di"},
                  {33, 48, "Partita IVA o codice fiscale"},
                  {49, 49, "il/la sig./sig.ra"},
                  {52, 52, "rilasciato il"},
                  {53, 53, "da"},
                  {54, 54, "Comune"},
                  {78, 78, "Subalterno"},
                  {79, 79, "Luogo e data"}};
    for (const auto &g : groups)
        for (int i = g.first; i <= g.last; ++i)
            EXPECT_EQ(caselle[size_t(i - 1)].etichetta, QString::fromUtf8(g.label)) << i;
}

TEST_F(DelegaTest, TheTemplateIsWhatTheProgramDraws)
{
    GeneraDelega(path("nuova"));
    // Compares the text runs of page 1 and not the bytes of the files. Adjacent runs are joined
    // first, so text split into different pieces still gives the same lines.
    const auto runs = [](const QString &file) {
        QStringList lines;
        for (const auto &r : pdf::joinAdjacentRuns(pdf::PdfDocument(file).TextRuns(1)))
            lines << pdf::textRunLine(r);
        return lines;
    };
    pdf::PdfDocument modello(committed(kNomeModuloDelega));
    EXPECT_EQ(modello.PageCount(), 1);
    EXPECT_EQ(runs(committed(kNomeModuloDelega)), runs(path("nuova/" + kNomeModuloDelega)));
}

TEST_F(DelegaTest, KnownValuesLandInTheirLabelledBoxes)
{
    auto tabella = riempita();
    ASSERT_TRUE(CompilaModuloPDF(*tabella, committed(kNomeModuloDelega),
                                 QStringLiteral("DELEGA PLANIMETRIE"), 0, false, 1, false));
    const QString out = uscita(QStringLiteral("DELEGA PLANIMETRIE_0.PDF"));
    const auto valori = caselle(out, 1);
    // Labels are read from the empty template, so a filled-in value can't pass for a label.
    const auto etichette =
        pdf::joinAdjacentRuns(pdf::PdfDocument(committed(kNomeModuloDelega)).TextRuns(1));
    const auto caselleDelega = descrizione();
    for (size_t i = 0; i < caselleDelega.size(); ++i) {
        const CasellaDelega &c = caselleDelega[i];
        const QString atteso = valore(int(i) + 1, c);
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(i + 1).arg(c.etichetta).toStdString());
        const pdf::TextRun *run = nullptr;
        // The text must match and the run must start in the box: within 3 mm of RIGA, and between
        // COLONNA, less 0.2 mm, and the right edge.
        for (const auto &r : valori)
            if (r.text == atteso && std::abs(r.y * kMmPerPoint - c.riga) < 3 &&
                r.x * kMmPerPoint >= c.colonna - 0.2 && r.x * kMmPerPoint <= c.colonna + c.dim)
                run = &r;
        ASSERT_NE(run, nullptr);
        // Inside the drawn box, which is 5.5 mm high around RIGA.
        EXPECT_GT(run->y * kMmPerPoint, c.riga - 2.75);
        EXPECT_LT(run->y * kMmPerPoint, c.riga + 2.75);
        // The match above looked only at where the run starts; this checks where it ends. A box at
        // 50 mm that is 20 mm wide lets its text reach 70.2 mm.
        EXPECT_LE(run->x * kMmPerPoint + run->advance * kMmPerPoint, c.colonna + c.dim + 0.2);
        // The label: on the row, left of the box, or a column heading above.
        bool labelled = false;
        for (const auto &l : etichette) {
            const double lx = l.x * kMmPerPoint, ly = l.y * kMmPerPoint;
            const bool left = std::abs(ly - c.riga) < 2 && lx < c.colonna;
            // A heading may stand up to 40 mm above, so several rows can share it, but its centre
            // must be within 2 mm of the centre of the box. For a box at 50 mm, 20 mm wide, the
            // centre is 60; a heading from 52 mm, 14 mm wide, has its centre at 59 and passes.
            const bool above =
                ly < c.riga && c.riga - ly < 40 && lx >= 14 &&
                std::abs(lx + l.advance * kMmPerPoint / 2 - (c.colonna + c.dim / 2)) < 2;
            // Keeps a match once found, since the same label text can occur at several places and
            // one in the right place is enough.
            labelled = labelled || (l.text == c.etichetta && (left || above));
        }
        EXPECT_TRUE(labelled);
    }
}

TEST_F(DelegaTest, TheEditableFillNamesItsFieldsInOrder)
{
    auto tabella = riempita();
    ASSERT_TRUE(CompilaModuloPDF(*tabella, committed(kNomeModuloDelega),
                                 QStringLiteral("DELEGA PLANIMETRIE"), 0, true, 1, true));
    const QString out = uscita(QStringLiteral("DELEGA PLANIMETRIE_0.PDF"));
    EXPECT_EQ(opener.files, QStringList{out});
    QPDF pdf;
    pdf.processFile(QFile::encodeName(out).constData());
    auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    ASSERT_EQ(fields.getArrayNItems(), 79);
    const auto caselleDelega = descrizione();
    for (int i = 0; i < 79; ++i) {
        SCOPED_TRACE(i + 1);
        auto f = fields.getArrayItem(i);
        // The array order must follow the record order, from CAMPO1_0 to CAMPO79_0.
        EXPECT_EQ(f.getKey("/T").getUTF8Value(), "CAMPO" + std::to_string(i + 1) + "_0");
        // Read as UTF-8 so that an accented value such as that of record 2 compares correctly.
        EXPECT_EQ(QString::fromStdString(f.getKey("/V").getUTF8Value()),
                  valore(i + 1, caselleDelega[size_t(i)]));
    }
}
