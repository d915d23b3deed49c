#pragma once
// The selection from a list of texts ("Selezione", captioned by the caller):
// with check boxes it returns the checked texts joined by ";", without them
// the position of the chosen text (from 0); cancelled, an empty text.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;

// What the dialog decides, without a window.
class TStringListSelection
{
public:
    TStringListSelection(QStringList items, bool showChecks);

    const QStringList &Items() const { return fItems; }
    bool ShowChecks() const { return fShowChecks; }
    // The chosen item, -1 when there is none; the first one to begin with.
    int ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int index);
    bool Checked(int index) const { return fChecked[index]; }
    void SetChecked(int index, bool checked);

    // OK, or a double click on the list.
    void ButtonOKClick();
    // Annulla, or the Escape key.
    void ButtonANNULLAClick();

    QString cSelezione;

private:
    QStringList fItems;
    bool fShowChecks;
    int fItemIndex;
    QList<bool> fChecked;
};

class TStringListSelectionForm : public QDialog
{
    Q_OBJECT
public:
    TStringListSelectionForm(TStringListSelection &selection, const QString &caption,
                             QWidget *parent = nullptr);

    QListWidget *CheckListBox() const { return fList; }

private:
    void confirm();

    TStringListSelection &fSelection;
    QListWidget *fList;
};

// Shows the selection modally and leaves its answer in the selection; tests
// install one that answers without a window (an empty one restores the form).
using StringListSelectionRunner =
    std::function<void(TStringListSelection &selection, const QString &caption)>;
void setStringListSelectionRunner(StringListSelectionRunner runner);

void EseguiStringListSelection(const QStringList &items, bool showChecks, const QString &caption,
                               QString &result);
