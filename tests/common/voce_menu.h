#pragma once
// The item of a menu bar reached through the captions of the menus on the
// way; the access letters' marks are no part of what the user reads.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

inline QAction *voceMenu(const QMenuBar &bar, const QStringList &percorso)
{
    QList<QAction *> livello = bar.actions();
    QAction *trovata = nullptr;
    for (const QString &caption : percorso) {
        trovata = nullptr;
        for (QAction *a : livello)
            if (QString(a->text()).remove(u'&') == QString(caption).remove(u'&'))
                trovata = a;
        if (!trovata)
            return nullptr;
        livello = trovata->menu() ? trovata->menu()->actions() : QList<QAction *>();
    }
    return trovata;
}
