/*
 * Drives the date, amount and RTF editors as a user or a program would, most of the time bound to
 * a field of a small table in memory. Key and focus events are sent straight to the widgets, and
 * the tests then compare the field, the dataset's state and the text on show. While typing, a date
 * or amount reaches its field only once the text can be read as one, and leaving the editor tidies
 * what is shown. Where a binder is used, the dataset and the editor are declared before it, so
 * that it is destroyed first.
 */
#include "platform/data/field_binder.h"
#include "platform/data/field_editors.h"
#include "platform/data/rtf_field_binder.h"

#include "dataset_fixtures.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace
{

// One posted row with TESTO left null. The dataset is back in browse state, so a later dsEdit
// proves that the editor itself started the edit.
std::unique_ptr<TClientDataSet> makeTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("DATA", ftDate);
    ds->FieldDefs.Add("IMPORTO", ftBCD, 2);
    ds->FieldDefs.Add("TESTO", ftWideMemo);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("DATA")->SetAsDate(QDate(2026, 3, 2));
    ds->FieldByName("IMPORTO")->SetAsFloat(1234.5);
    ds->Post();
    return ds;
}

// Sends one key press for each character, so the editor and its binder go through every half-typed
// state. The event carries only the text, with key code 0, and goes directly to the widget, which
// needs neither focus nor a visible window.
void type(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

// Deletes through a key press, which QLineEdit treats as an edit by the user, unlike a call that
// sets the text.
void clear(QLineEdit *editor)
{
    editor->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(editor, &del);
}

TEST(NullableDateEditTest, ReadsTheItalianShapesOfADate)
{
    // A date without a year, such as "2/3", takes the current one, so the expected value can't be
    // a constant.
    const int year = QDate::currentDate().year();
    const struct {
        const char *text;
        QDate date; // null: refused
    } cases[] = {
        {"02/03/2026", QDate(2026, 3, 2)}, {"2/3/2026", QDate(2026, 3, 2)},
        {"2/3", QDate(year, 3, 2)},        {"31/02/2026", QDate()},
        {"2/3/26", QDate(2026, 3, 2)},     {"12", QDate()},
        {"29/2/2024", QDate(2024, 2, 29)}, {"1/13/2026", QDate()},
        // The digits alone, as a date is often typed.
        {"15031960", QDate(1960, 3, 15)},  {"150326", QDate(2026, 3, 15)},
        {"31022026", QDate()},             {"1503196", QDate()},
    };
    // The day comes first, so "1/13/2026" asks for month 13 and is refused, as are 31 February and
    // a lone "12". Bare digits are read as two for the day, two for the month and a year of two or
    // four: six or eight are accepted, the seven of "1503196" are not.
    for (const auto &c : cases) {
        QDate date;
        EXPECT_EQ(NullableDateEdit::parse(c.text, date), c.date.isValid()) << c.text;
        if (c.date.isValid()) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

TEST(NullableDateEditTest, EmptyingTheEditorEmptiesTheFieldAndAHalfDateChangesNothing)
{
    auto ds = makeTable();
    NullableDateEdit edit;
    FieldBinder binder(&edit, ds->FieldByName("DATA"));
    EXPECT_EQ(edit.text(), "02/03/2026");

    // Emptying the editor is a value in its own right: the field becomes null and the dataset
    // enters edit state without a call to Edit().
    clear(&edit);
    EXPECT_TRUE(ds->FieldByName("DATA")->IsNull());
    EXPECT_EQ(ds->State(), dsEdit);
    type(&edit, "15/0");
    EXPECT_TRUE(ds->FieldByName("DATA")->IsNull()); // not yet a date
    type(&edit, "4/2027");
    EXPECT_EQ(ds->FieldByName("DATA")->AsDate(), QDate(2027, 4, 15));
    ds->Post();

    // A null field shows an empty editor, not some date.
    ds->Edit();
    ds->FieldByName("DATA")->Clear();
    ds->Post();
    EXPECT_EQ(edit.text(), "");
    EXPECT_FALSE(edit.date().isValid());
}

TEST(NullableDateEditTest, EightDigitsTypedReachTheFieldAndShowTheirSlashes)
{
    auto ds = makeTable();
    NullableDateEdit edit;
    FieldBinder binder(&edit, ds->FieldByName("DATA"));
    clear(&edit);
    // parse() accepts six digits, as in "150326", but during typing the binder holds them back.
    // Otherwise the field would briefly take a date with the wrong year.
    type(&edit, "150319");
    EXPECT_TRUE(ds->FieldByName("DATA")->IsNull()); // six digits may go on to eight
    type(&edit, "60");
    EXPECT_EQ(edit.text(), "15031960");
    EXPECT_EQ(ds->FieldByName("DATA")->AsDate(), QDate(1960, 3, 15));
    // The slashes appear only on commit; until then the text stays as typed.
    edit.commit();
    EXPECT_EQ(edit.text(), "15/03/1960");
}

TEST(NullableDateEditTest, LeavingTheEditorTakesADateOrNothingAndKeepsTheDateForNoDate)
{
    const struct {
        const char *testo;
        bool accettabile;
        QDate data; // after the editor is left
    } casi[] = {
        {"1/2/2021", true, QDate(2021, 2, 1)},
        {"", true, {}},
        {"//", true, {}},
        {"31/02/2021", false, QDate(2026, 3, 2)},
        {"12/13", false, QDate(2026, 3, 2)},
    };
    for (const auto &caso : casi) {
        auto ds = makeTable();
        NullableDateEdit edit;
        FieldBinder binder(&edit, ds->FieldByName("DATA"));
        // Text set without typing, as a paste or a program sets it.
        edit.setText(QString::fromLatin1(caso.testo));
        // Asked before commit(), which replaces the text. An empty text and bare slashes both
        // count as "no date" and are acceptable.
        EXPECT_EQ(edit.acceptable(), caso.accettabile) << caso.testo;
        // For a text that is no date, such as "12/13" with its month 13, the field keeps 2 March
        // 2026 and the editor goes back to showing it. An accepted empty text clears both.
        edit.commit();
        TField *field = ds->FieldByName("DATA");
        EXPECT_EQ(field->IsNull() ? QDate() : field->AsDate(), caso.data) << caso.testo;
        EXPECT_EQ(edit.text(), caso.data.isValid() ? caso.data.toString("dd/MM/yyyy") : QString())
            << caso.testo;
    }
}

TEST(NullableDateEditTest, AShortYearIsCompletedWhenTheEditorIsLeft)
{
    auto ds = makeTable();
    NullableDateEdit edit;
    FieldBinder binder(&edit, ds->FieldByName("DATA"));
    clear(&edit);
    type(&edit, "5/6/27");
    // Sent by hand, the event stands for the user moving to another control. It completes "5/6/27"
    // to 05/06/2027, with no explicit commit().
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &leave);
    EXPECT_EQ(ds->FieldByName("DATA")->AsDate(), QDate(2027, 6, 5));
    EXPECT_EQ(edit.text(), "05/06/2027");
}

TEST(FieldBinderTest, ATextOfSeveralLinesKeepsToItsFieldsSizeAndSaysSo)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("DESCRIZIONE", ftWideString, 10);
    ds.FieldDefs.Add("NOTE", ftWideMemo);
    ds.CreateDataSet();
    ds.Append();
    ds.Post();
    QPlainTextEdit descrizione, note;
    FieldBinder limitato(&descrizione, ds.FieldByName("DESCRIZIONE"));
    FieldBinder libero(&note, ds.FieldByName("NOTE"));
    // Collects the refusals; the first argument of the signal is the message for the user.
    QSignalSpy rifiuti(&limitato, &FieldBinder::editRefused);

    // Eighteen characters for a field of ten: the first ten, "Villetta a", stay in both the editor
    // and the field, and the rest are refused with a message that names the limit.
    type(&descrizione, "Villetta a schiera");
    EXPECT_EQ(ds.FieldByName("DESCRIZIONE")->AsString(), "Villetta a");
    EXPECT_EQ(descrizione.toPlainText(), "Villetta a");
    ASSERT_FALSE(rifiuti.isEmpty());
    EXPECT_TRUE(rifiuti.first().first().toString().contains("10 caratteri"));
    // A memo has no size to keep to.
    const QString lungo(300, u'x');
    type(&note, lungo);
    EXPECT_EQ(ds.FieldByName("NOTE")->AsString(), lungo);
}

TEST(AmountEditTest, ShowsThousandsAndReadsTheDecimalComma)
{
    const struct {
        const char *amount;
        int decimals;
        const char *shown;
    } cases[] = {
        {"1234,5", 2, "1.234,50"},
        {"-1234567,891", 2, "-1.234.567,89"},
        {"0", 2, "0,00"},
        {"999", 0, "999"},
        {"", 2, ""},
        {"12,34567", 4, "12,3457"},
        {"100000", 2, "100.000,00"},
    };
    // Amounts come in with a decimal comma and no thousands points. Extra digits are rounded, so
    // "12,34567" at four places gives "12,3457", missing ones are filled with zeros, and an empty
    // amount stays empty instead of turning into "0,00".
    for (const auto &c : cases)
        EXPECT_EQ(AmountEdit::formatted(c.amount, c.decimals), c.shown) << c.amount;
}

TEST(AmountEditTest, TypedAmountsReachTheFieldAndEmptyClearsIt)
{
    auto ds = makeTable();
    AmountEdit edit;
    FieldBinder binder(&edit, ds->FieldByName("IMPORTO"));
    EXPECT_EQ(edit.text(), "1.234,50");
    EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    edit.setFocus();
    // The editor is never shown, so setFocus() alone delivers no focus event and the test sends
    // it.
    QFocusEvent enter(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &enter);
    EXPECT_EQ(edit.text(), "1234,5"); // the plain amount while typing
    clear(&edit);
    EXPECT_TRUE(ds->FieldByName("IMPORTO")->IsNull());
    type(&edit, "-"); // not yet an amount
    EXPECT_TRUE(ds->FieldByName("IMPORTO")->IsNull());
    // These keys follow the "-" already in the editor, hence -20,5. The thousands points are gone
    // while the editor has the focus, so a typed point can only mean the decimals.
    type(&edit, "20.5"); // the keypad point is the decimal comma
    EXPECT_EQ(edit.text(), "-20,5");
    EXPECT_DOUBLE_EQ(ds->FieldByName("IMPORTO")->AsFloat(), -20.5);
    type(&edit, "x"); // refused by the editor
    EXPECT_EQ(edit.text(), "-20,5");
}

TEST(RtfFieldBinderTest, TypingKeepsTheFormattingAndPlainTextIsShownAsIs)
{
    auto ds = makeTable();
    ds->Edit();
    ds->FieldByName("TESTO")->SetAsString("{\\rtf1\\ansi Uno {\\i corsivo} tre}");
    ds->Post();
    QTextEdit edit;
    RtfFieldBinder binder(&edit, ds->FieldByName("TESTO"));
    EXPECT_EQ(edit.toPlainText(), "Uno corsivo tre");
    // Inserts straight into the document, without key events. The binder must notice the change,
    // open the edit and write the whole text back as RTF, with the italic word still marked.
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" e quattro");
    const QString rtf = ds->FieldByName("TESTO")->AsString();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\i")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("quattro"));
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Post();

    // An old text without RTF is shown as written; another row is shown too.
    ds->Append();
    // The braces are ordinary characters here, since the text doesn't begin with an RTF header.
    ds->FieldByName("TESTO")->SetAsString("solo testo {non rtf}");
    ds->Post();
    EXPECT_EQ(edit.toPlainText(), "solo testo {non rtf}");
    // Moving between rows reloads the editor, and the first row shows the text edited and posted
    // above.
    ds->First();
    EXPECT_TRUE(edit.toPlainText().endsWith("e quattro"));
}

// Underlines every "ciao" as a spell checker marks a word: a change of
// display formats only.
class EvidenziaParola : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Qt calls this for each paragraph. The formats set here live in the paragraph's layout and
    // not in the document's own text formats, but Qt still announces a changed document, which a
    // binder could mistake for typing.
    void highlightBlock(const QString &text) override
    {
        QTextCharFormat sottolineato;
        sottolineato.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        for (qsizetype at = text.indexOf("ciao"); at >= 0; at = text.indexOf("ciao", at + 1))
            setFormat(int(at), 4, sottolineato);
    }
};

TEST(RtfFieldBinderTest, ShowingARecordUnderADisplayMarkerOrAZoomLeavesItUnchanged)
{
    auto ds = makeTable();
    ds->Edit();
    ds->FieldByName("TESTO")->SetAsString("{\\rtf1\\ansi ciao a tutti}");
    ds->Post();
    const QString stored = ds->FieldByName("TESTO")->AsString();
    QTextEdit edit;
    EvidenziaParola marker(edit.document());
    RtfFieldBinder binder(&edit, ds->FieldByName("TESTO"));
    // The highlighter's first pass waits for the event loop; without this call it would not have
    // run before the checks.
    QApplication::processEvents();
    // A zoom alters the sizes on screen, which must not find their way into the stored RTF.
    binder.setViewZoom(14);
    marker.rehighlight();
    QApplication::processEvents();
    // Still browsing: neither loading the record, nor the marker, nor the zoom was taken for an
    // edit.
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("TESTO")->AsString(), stored);

    // A real edit is still written, at the stored sizes.
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" e ciao");
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_TRUE(ds->FieldByName("TESTO")->AsString().contains("e ciao"));
    // Undoing it writes the text back as it was.
    edit.undo();
    EXPECT_FALSE(ds->FieldByName("TESTO")->AsString().contains("e ciao"));
    EXPECT_TRUE(ds->FieldByName("TESTO")->AsString().contains("ciao a tutti"));
}

} // namespace
