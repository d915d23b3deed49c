/*
 * Lets the user pick from a list of texts and hands the answer back as one string.
 * EseguiStringListSelection builds the selection object, passes it to the installed runner or,
 * when there is none, to a modal form, and then copies cSelezione out. The form writes its current
 * row and check marks into the selection just before ButtonOKClick composes the answer, so the
 * rules of the result lie in the object and hold with or without a window.
 */
#include "practice/window/selezione_elenco.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TStringListSelection::TStringListSelection(QStringList items, bool showChecks)
    : fItems(std::move(items)), fShowChecks(showChecks), fItemIndex(fItems.isEmpty() ? -1 : 0),
      fChecked(fItems.size(), false)
{
}

void TStringListSelection::SetItemIndex(int index)
{
    // A position outside the list becomes -1, which ButtonOKClick answers with an empty text: with
    // 3 items, 2 is kept and 3 turns into -1.
    fItemIndex = index >= 0 && index < fItems.size() ? index : -1;
}

void TStringListSelection::SetChecked(int index, bool checked)
{
    if (index >= 0 && index < fItems.size())
        fChecked[index] = checked;
}

void TStringListSelection::ButtonOKClick()
{
    // With A and C checked among A, B, C the answer is "A;C". Nothing checked gives an empty text,
    // the same as a cancelled dialog.
    if (fShowChecks) {
        QStringList checked;
        for (int k = 0; k < fItems.size(); ++k)
            if (fChecked[k])
                checked << fItems[k];
        cSelezione = checked.join(QLatin1Char(';'));
    } else {
        // With nothing chosen (an empty list) there is no position to give.
        cSelezione = fItemIndex >= 0 ? QString::number(fItemIndex) : QString();
    }
}

void TStringListSelection::ButtonANNULLAClick()
{
    cSelezione.clear();
}

TStringListSelectionForm::TStringListSelectionForm(TStringListSelection &selection,
                                                   const QString &caption, QWidget *parent)
    : QDialog(parent), fSelection(selection), fList(new QListWidget(this))
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Selezione") : caption);
    for (int k = 0; k < selection.Items().size(); ++k) {
        auto *item = new QListWidgetItem(selection.Items()[k], fList);
        // Qt draws a check box once an item has a check state, so a plain list must not receive
        // one.
        if (selection.ShowChecks())
            item->setCheckState(selection.Checked(k) ? Qt::Checked : Qt::Unchecked);
    }
    fList->setCurrentRow(selection.ItemIndex());
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TStringListSelectionForm::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fList, &QListWidget::itemDoubleClicked, this, &TStringListSelectionForm::confirm);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fList);
    layout->addWidget(buttons);
    resize(320, 300);
}

void TStringListSelectionForm::confirm()
{
    fSelection.SetItemIndex(fList->currentRow());
    // Items without a check state report Qt::Unchecked, so a plain list just stores false here.
    for (int k = 0; k < fList->count(); ++k)
        fSelection.SetChecked(k, fList->item(k)->checkState() == Qt::Checked);
    fSelection.ButtonOKClick();
    accept();
}

namespace
{

StringListSelectionRunner &runner()
{
    static StringListSelectionRunner current;
    return current;
}

} // namespace

void setStringListSelectionRunner(StringListSelectionRunner newRunner)
{
    runner() = std::move(newRunner);
}

void EseguiStringListSelection(const QStringList &items, bool showChecks, const QString &caption,
                               QString &result)
{
    TStringListSelection selection(items, showChecks);
    if (runner()) {
        runner()(selection, caption);
    } else {
        TStringListSelectionForm form(selection, caption);
        // Whatever closes the form without accepting it ends here. A runner has to leave the
        // answer by itself; cSelezione is empty until it does.
        if (form.exec() != QDialog::Accepted)
            selection.ButtonANNULLAClick();
    }
    result = selection.cSelezione;
}
