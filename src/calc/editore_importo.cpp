#include "calc/editore_importo.h"

#include <QDoubleSpinBox>
#include <QLocale>

QDoubleSpinBox *EditoreImporto(QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    spin->setGroupSeparatorShown(true);
    spin->setDecimals(2);
    spin->setRange(0, 999999999999.99);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}
