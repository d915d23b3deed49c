#pragma once
// The values of a form's positions, written in the order of its positions
// table: one value per position, a text one character per position, blank
// positions; and the two parts of an amount that a form writes in boxes.

#include <QString>
#include <QStringList>

class ValoriModulo
{
public:
    explicit ValoriModulo(QStringList &l) : fL(l) {}
    void uno(const QString &v) { fL << v; }
    // One character per position over n positions.
    void caratteri(const QString &v, int n)
    {
        for (int i = 0; i < n; ++i)
            fL << v.mid(i, 1);
    }
    void vuoti(int n)
    {
        for (int i = 0; i < n; ++i)
            fL << QString();
    }

private:
    QStringList &fL;
};

// An amount with two decimals and the thousands point, as the printed forms
// show it: the integer part ("1.250") and the two decimal digits ("0", "0").
struct ImportoInCaselle {
    QString intero, decimali;
};
ImportoInCaselle DividiImporto(double nImporto);
