/*
 * Editors that a binder can read and write as a single value, each translating between the stored
 * value and what is shown. The two combo boxes turn a list position into a number or a string and
 * relay index changes as their own signal. The label formats amounts, and the memo only fixes its
 * size and Tab behaviour.
 */
#include "practice/window/editori_pagina.h"

#include "platform/data/field_editors.h"

// The order of the items is the data: "Donazione" at position 2 is tipo 3, and no selection (-1)
// is tipo 0. Moving an item would change the meaning of stored values.
TipoContrattoBox::TipoContrattoBox(QWidget *parent) : QComboBox(parent)
{
    addItems({QStringLiteral("Compravendita non soggetta ad I.V.A."),
              QStringLiteral("Compravendita soggetta ad I.V.A."), QStringLiteral("Donazione"),
              QStringLiteral("Progetto di divisione")});
    connect(this, &QComboBox::currentIndexChanged, this, &TipoContrattoBox::tipoChanged);
}

ElencoLimitato::ElencoLimitato(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &ElencoLimitato::valoreChanged);
}

// Only the first "=" splits: "0=Coniuge" gives value "0" and caption "Coniuge", while "a=b=c"
// gives "a" and "b=c".
QList<ElencoLimitato::Voce> ElencoLimitato::leggiVoci(const QStringList &voci)
{
    QList<Voce> result;
    for (const QString &v : voci) {
        const qsizetype uguale = v.indexOf(u'=');
        result.append(uguale < 0 ? Voce{v, v} : Voce{v.left(uguale), v.mid(uguale + 1)});
    }
    return result;
}

// Replaces the items but keeps the current value, silently. fEstranea is reset because clear()
// also removes its item. The final setValore() is needed since a combo box selects the first item
// added to it when empty.
void ElencoLimitato::setVoci(const QList<Voce> &voci)
{
    const QSignalBlocker blocker(this);
    const QString attuale = valore();
    clear();
    fEstranea = -1;
    for (const Voce &v : voci)
        addItem(v.caption, v.valore);
    setValore(attuale);
}

QString ElencoLimitato::valore() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

// With items "0" and "1", the value "7" is appended at position 2 and remembered in fEstranea; a
// later "1" removes it and selects position 1. An empty value that matches no item clears the
// selection.
void ElencoLimitato::setValore(const QString &valore)
{
    if (fEstranea >= 0 && itemData(fEstranea).toString() != valore) {
        const QSignalBlocker blocker(this);
        removeItem(fEstranea);
        fEstranea = -1;
    }
    int at = findData(valore);
    if (at < 0 && !valore.isEmpty()) {
        const QSignalBlocker blocker(this);
        addItem(valore, valore);
        at = fEstranea = count() - 1;
    }
    setCurrentIndex(at);
}

FieldLabel::FieldLabel(QWidget *parent) : QLabel(parent)
{
    // It looks like the other editors, read-only.
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setMargin(2);
}

QSize FieldLabel::sizeHint() const
{
    // A long text is cut by the frame rather than widening the page.
    return {120, fontMetrics().height() + 2 * (margin() + frameWidth()) + 4};
}

// Text already shown is not formatted again, so the decimals have to be set before setValue().
void FieldLabel::setDecimals(int decimals)
{
    fDecimals = decimals;
    setAlignment(decimals >= 0 ? Qt::AlignRight | Qt::AlignVCenter
                               : Qt::AlignLeft | Qt::AlignVCenter);
}

void FieldLabel::setValue(const QString &value)
{
    setText(fDecimals >= 0 ? AmountEdit::formatted(value, fDecimals) : value);
}

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    // Three lines plus 12 pixels: a line spacing of 16 gives 60. sizeHint() returns this same
    // fixed height.
    setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
}

QSize MemoEdit::sizeHint() const
{
    return {160, height()};
}
