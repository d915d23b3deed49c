// The selection from a list: its answers, its form and its entry routine.

#include "practice/window/selezione_elenco.h"

#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Shared by the tests below; their expected answers depend on this order.
const QStringList kItems = {"Venditore", "Acquirente", "Intermediario"};

// One run of the selection without its form: choose does what the user would do, result is the
// text left in cSelezione.
struct SelectionCase {
    const char *what;
    QStringList items;
    bool showChecks;
    std::function<void(TStringListSelection &)> choose;
    QString result;
};

class StringListSelectionAnswers : public testing::TestWithParam<SelectionCase>
{
};

TEST_P(StringListSelectionAnswers, AreTheCheckedTextsOrThePosition)
{
    const SelectionCase &c = GetParam();
    TStringListSelection selection(c.items, c.showChecks);
    // Nothing is answered until a button is pressed; the starting position alone does not count.
    EXPECT_TRUE(selection.cSelezione.isEmpty());
    c.choose(selection);
    EXPECT_EQ(selection.cSelezione.toStdString(), c.result.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    TStringListSelection, StringListSelectionAnswers,
    testing::Values(
        SelectionCase{"the third item", kItems, false,
                      [](TStringListSelection &s) {
                          // Without check boxes the answer is the position as text, counted from
                          // 0, so the third item gives "2".
                          s.SetItemIndex(2);
                          s.ButtonOKClick();
                      },
                      "2"},
        SelectionCase{"the first item as it starts", kItems, false,
                      [](TStringListSelection &s) { s.ButtonOKClick(); }, "0"},
        SelectionCase{"no check", kItems, true, [](TStringListSelection &s) { s.ButtonOKClick(); },
                      ""},
        SelectionCase{"two checks in list order", kItems, true,
                      [](TStringListSelection &s) {
                          // Checked from the bottom up, yet the answer follows the list. The
                          // current row set afterwards plays no part when check boxes are shown.
                          s.SetChecked(2, true);
                          s.SetChecked(0, true);
                          s.SetItemIndex(1);
                          s.ButtonOKClick();
                      },
                      "Venditore;Intermediario"},
        SelectionCase{"a cancel after choosing", kItems, true,
                      [](TStringListSelection &s) {
                          s.SetChecked(1, true);
                          // OK has already filled cSelezione with "Acquirente"; the cancel must
                          // empty it again.
                          s.ButtonOKClick();
                          s.ButtonANNULLAClick();
                      },
                      ""},
        SelectionCase{
            "an empty list", {}, false, [](TStringListSelection &s) { s.ButtonOKClick(); }, ""}),
    [](const testing::TestParamInfo<SelectionCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "the third
        // item" becomes "thethirditem". Descriptions must still differ once their spaces are gone.
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST(EseguiStringListSelection, ReturnsWhatTheSelectionAnswered)
{
    QString asked;
    // The runner takes the place of showing the form, so the entry routine can be tested without a
    // window. It gets the selection as prepared, with the first item current, and acts on it.
    setStringListSelectionRunner([&](TStringListSelection &s, const QString &caption) {
        asked = caption;
        EXPECT_EQ(s.Items(), kItems);
        EXPECT_FALSE(s.ShowChecks());
        EXPECT_EQ(s.ItemIndex(), 0);
        s.SetItemIndex(1);
        s.ButtonOKClick();
    });
    // An old value, to show that the routine replaces it.
    QString result = QStringLiteral("prima");
    EseguiStringListSelection(kItems, false, QStringLiteral("Selezione valore"), result);
    EXPECT_EQ(asked, QStringLiteral("Selezione valore"));
    EXPECT_EQ(result, QStringLiteral("1"));

    setStringListSelectionRunner(
        [](TStringListSelection &s, const QString &) { s.ButtonANNULLAClick(); });
    // A cancel comes back as an empty text; the "1" of the first call does not survive.
    EseguiStringListSelection(kItems, true, QString(), result);
    EXPECT_TRUE(result.isEmpty());
    // The runner is global and the first one held references to this test's locals, so none is
    // left behind.
    setStringListSelectionRunner({});
}

TEST(TStringListSelectionForm, ShowsTheItemsAndConfirmsOnADoubleClick)
{
    TStringListSelection selection(kItems, true);
    TStringListSelectionForm form(selection, QStringLiteral("Selezione soggetti"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Selezione soggetti"));
    QListWidget *list = form.CheckListBox();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    form.show();
    QApplication::processEvents();
    // With this variable set the form is also saved as a picture in the file it names; no check
    // depends on it.
    const QString shot = qEnvironmentVariable("LANTICA_SELECTION_SHOT");
    if (!shot.isEmpty())
        form.grab().save(shot);
    int accepted = 0;
    QObject::connect(&form, &QDialog::accepted, [&accepted] { ++accepted; });
    // The signal is sent directly, without mouse events. The form must then write the checks back
    // to the selection and accept once.
    emit list->itemDoubleClicked(list->item(2));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(selection.cSelezione, QStringLiteral("Acquirente;Intermediario"));

    // Without check boxes the items carry none.
    TStringListSelection plain(kItems, false);
    TStringListSelectionForm plainForm(plain, QString());
    // An empty caption falls back to the form's own title.
    EXPECT_EQ(plainForm.windowTitle(), QStringLiteral("Selezione"));
    // Qt draws a check box only for an item that has a value for this role; an unchecked state
    // would still show one.
    EXPECT_FALSE(plainForm.CheckListBox()->item(0)->data(Qt::CheckStateRole).isValid());
    plainForm.reject();
    EXPECT_TRUE(plain.cSelezione.isEmpty());
}

} // namespace
