/*
 * Checks how CaricaVariabili fills a QMenu with the variables meant for an editor code and how a
 * triggered item puts its text into the editor. The fixture writes a small system table under
 * SystemPath and builds a form whose button and editor share a panel; the tests call
 * CaricaVariabili with a code and read the actions back from the menu. A second table, written in
 * a practice folder, adds the free variables. The last test swaps the fixture's table for the
 * shipped one.
 */
#include "practice/fields/carica_variabili.h"

#include "base/database_error.h"
#include "practice_fixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{

struct Riga {
    const char *tipo;
    int ordine;
    const char *nome;
    const char *descrizione;
    bool separatore;
};

// Rows are appended in the order given, so a test can store them out of ORDINE order. The system
// table is binary, has TIPO as text and carries SEPARATOR; the practice's table is XML, has TIPO
// as a number and no SEPARATOR, so separatore is ignored there.
void scriviVariabili(const QString &file, const QList<Riga> &righe, bool sistema)
{
    TClientDataSet d;
    if (sistema)
        d.FieldDefs.Add("TIPO", ftString, 2);
    else
        d.FieldDefs.Add("TIPO", ftInteger);
    d.FieldDefs.Add("ORDINE", ftInteger);
    d.FieldDefs.Add("IDUNICO", ftInteger);
    d.FieldDefs.Add("NOME", ftString, 60);
    d.FieldDefs.Add("DESCRIZIONE", ftMemo);
    if (sistema)
        d.FieldDefs.Add("SEPARATOR", ftBoolean);
    d.CreateDataSet();
    int id = 0;
    for (const Riga &r : righe) {
        d.Append();
        d.FieldByName("TIPO")->SetAsString(r.tipo);
        d.FieldByName("ORDINE")->SetAsInteger(r.ordine);
        // IDUNICO counts the rows as stored, not by ORDINE: [PREZZO] gets 1 and Contratto 2, so a
        // menu sorted by IDUNICO would fail the order checks.
        d.FieldByName("IDUNICO")->SetAsInteger(++id);
        d.FieldByName("NOME")->SetAsString(r.nome);
        d.FieldByName("DESCRIZIONE")->SetAsString(r.descrizione);
        if (sistema)
            d.FieldByName("SEPARATOR")->SetAsBoolean(r.separatore);
        d.Post();
    }
    d.SaveToFile(file, sistema ? dfBinary : dfXML);
}

// Captions of the menu, separators in brackets.
QStringList voci(const QMenu &menu)
{
    QStringList out;
    for (const QAction *a : menu.actions())
        out << (a->isSeparator() ? "[" + a->text() + "]" : a->text());
    return out;
}

class CaricaVariabiliTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        // Stored out of order: the menu follows ORDINE.
        scriviVariabili(SystemPath + "/VARIABILI.CDS",
                        {{"01", 3, "[PREZZO]", "", false},
                         {"01", 1, "Contratto", "", true},
                         {"11", 2, "[DATA]", "{\\rtf1 Data di {\\b oggi}\\par}", false},
                         {"10", 4, "[TESTO]", "solo testi", false},
                         {"02", 5, "[ALTRO]", "", false}},
                        true);
        // The button sits one level below the panel that holds the editor. CaricaVariabili is
        // given the button but no editor, so the insertion test depends on this nesting.
        auto *layout = new QVBoxLayout(&form);
        auto *pannello = new QWidget(&form);
        layout->addWidget(pannello);
        auto *pl = new QVBoxLayout(pannello);
        editor = new QTextEdit(pannello);
        editor->setObjectName("cxDBRichEditTESTO");
        pl->addWidget(editor);
        auto *barra = new QWidget(pannello);
        pl->addWidget(barra);
        pulsante = new QPushButton("Elenco variabili", barra);
    }

    QWidget form;
    QTextEdit *editor = nullptr;
    QPushButton *pulsante = nullptr;
    QMenu menu;
};

TEST_F(CaricaVariabiliTest, VariablesOfTheCodeAndThoseOfferedEverywhere)
{
    CaricaVariabili("01", pulsante, &menu);
    // ORDINE 1, 2, 3 gives this sequence. [DATA] has TIPO 11 and comes up for both 01 and 10,
    // while [ALTRO], with TIPO 02, comes up for neither.
    EXPECT_EQ(voci(menu), (QStringList{"[Contratto]", "[DATA]", "[PREZZO]"}));
    // The first call left three actions under the button. The count of two further down therefore
    // shows that they were deleted, not just taken out of the menu.
    CaricaVariabili("10", pulsante, &menu);
    EXPECT_EQ(voci(menu), (QStringList{"[DATA]", "[TESTO]"}));
    // Every run replaces the items it made before.
    EXPECT_EQ(pulsante->findChildren<QAction *>().size(), 2);

    // An item inserts its name at the caret of the panel's editor.
    editor->setPlainText("Il giorno ");
    // setPlainText leaves the caret at the start, so without this move the name would land before
    // the sentence.
    editor->moveCursor(QTextCursor::End);
    menu.actions().front()->trigger();
    EXPECT_EQ(editor->toPlainText(), "Il giorno [DATA]");
}

TEST_F(CaricaVariabiliTest, ScreenTipShowsTheRichDescriptionUnderTheName)
{
    CaricaVariabili("01", pulsante, &menu);
    EXPECT_TRUE(menu.toolTipsVisible());
    // Index 0 is the separator Contratto, so index 1 is [DATA], the row with an RTF description.
    const QString tip = menu.actions()[1]->toolTip();
    EXPECT_TRUE(tip.contains("width=\"300\"")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("<b>[DATA]</b>"));
    EXPECT_TRUE(tip.contains("Data di ")) << tip.toStdString();
    EXPECT_FALSE(tip.contains("rtf1"));
    QTextDocument shown;
    // Reading the tip back through a document checks what the user sees instead of the markup.
    // simplified() turns the break between name and description into one space.
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText().simplified(), "[DATA] Data di oggi");
    QTextCursor oggi = shown.find("oggi");
    EXPECT_EQ(oggi.charFormat().fontWeight(), QFont::Bold);

    // Letters beyond ASCII written straight into the RTF.
    shown.setHtml(SuggerimentoVariabile("[EURO]", "{\\rtf1\\ansi Prezzo in € è}"));
    EXPECT_EQ(shown.toPlainText().simplified(), "[EURO] Prezzo in € è");

    EXPECT_EQ(SuggerimentoVariabile("<A&B>", "riga uno\nriga <due>"),
              "<table width=\"300\"><tr><td><b>&lt;A&amp;B&gt;</b></td></tr><tr><td>riga "
              "uno<br>riga &lt;due&gt;</td></tr></table>");
}

TEST_F(CaricaVariabiliTest, FreeVariablesOfThePracticeComeInTheirDocumentSections)
{
    const QString cartella = folder("w");
    scriviVariabili(cartella + "/VARIABILI.XML",
                    {{"2", 2, "[DUE]", "", false}, {"2", 1, "[UNO]", "", false}}, false);
    // The practice's rows follow the system ones under a heading chosen by TIPO, and ORDINE sorts
    // them: [UNO] has 1 and precedes [DUE], although it was stored after it.
    CaricaVariabili("01", pulsante, &menu, cartella);
    EXPECT_EQ(voci(menu),
              (QStringList{"[Contratto]", "[DATA]", "[PREZZO]",
                           "[Variabili libere Preliminare compravendita]", "[UNO]", "[DUE]"}));

    scriviVariabili(cartella + "/VARIABILI.XML",
                    {{"2", 1, "[B]", "", false}, {"1", 1, "[A]", "", false}}, false);
    // The file was rewritten with TIPO 2 stored first, yet group 1 must come first. mid(3) skips
    // the three system entries already checked above.
    CaricaVariabili("01", pulsante, &menu, cartella);
    EXPECT_EQ(voci(menu).mid(3),
              (QStringList{"[Variabili libere Proposta di acquisto]", "[A]",
                           "[Variabili libere Preliminare compravendita]", "[B]"}));
    // Other editors never show the practice's variables.
    CaricaVariabili("10", pulsante, &menu, cartella);
    EXPECT_EQ(voci(menu).size(), 2);
}

TEST_F(CaricaVariabiliTest, AMissingTableLeavesTheMenuEmpty)
{
    // Fills the menu first, so that finding it empty after the exception shows that the old items
    // were removed.
    CaricaVariabili("01", pulsante, &menu);
    QFile::remove(SystemPath + "/VARIABILI.CDS");
    EXPECT_THROW(CaricaVariabili("01", pulsante, &menu), EDatabaseError);
    EXPECT_TRUE(menu.actions().isEmpty());
}

} // namespace

namespace
{

TEST_F(CaricaVariabiliTest, TheShippedTableOffersCaptionsAndVariables)
{
    // QFile::copy does not overwrite, so the fixture's own table has to go first.
    QFile::remove(SystemPath + "/VARIABILI.CDS");
    ASSERT_TRUE(QFile::copy(LANTICA_SOURCE_DIR "/resources/system/VARIABILI.CDS",
                            SystemPath + "/VARIABILI.CDS"));
    for (const char *codice : {"01", "10"}) {
        SCOPED_TRACE(codice);
        CaricaVariabili(codice, pulsante, &menu);
        int separatori = 0, variabili = 0;
        for (const QAction *a : menu.actions())
            ++(a->isSeparator() ? separatori : variabili);
        EXPECT_GT(separatori, 0);
        EXPECT_GT(variabili, 0);
    }
}

} // namespace
