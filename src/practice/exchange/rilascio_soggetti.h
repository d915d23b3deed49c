#pragma once
// The parties list as a drop target of the technical-office program's
// party table ("MorvelDrag" texts only; a move is taken as a copy).

#include <QObject>

class QAbstractItemView;
class TPratica;

class DropSoggettiZepra : public QObject
{
    Q_OBJECT

public:
    DropSoggettiZepra(QAbstractItemView *elenco, TPratica &pratica);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *fElenco;
    TPratica &fPratica;
};
