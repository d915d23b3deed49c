#pragma once
// The amount editors of the calculation dialogs.

class QDoubleSpinBox;
class QWidget;

// Amounts with the thousands point and two decimals, whatever the system's
// locale, right-aligned and without spin buttons.
QDoubleSpinBox *EditoreImporto(QWidget *parent);
