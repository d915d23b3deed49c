#pragma once
// The tables of an open practice whose file in the working folder is behind
// what was posted. Each post writes its table into the working folder at
// once, so that a program that dies leaves a folder with everything posted
// in it, and the recovery at the next start brings the work back. A table
// posted again within a second waits until the second is over: a loop that
// posts row after row writes its table once, not once per row. The save asks
// here which tables still have to be written.

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class TabelleModificate
{
public:
    // Writes one table into the working folder; false when it cannot be
    // written now (a record being edited, a full disk): it stays behind and
    // is tried again.
    using Scrittura = std::function<bool(const QString &cTabella)>;

    explicit TabelleModificate(Scrittura scrivi);

    // A post or a delete changed the table.
    void Segna(const QString &cTabella);
    // The tables whose file is behind, sorted by name.
    QStringList DaScrivere() const;
    bool InSospeso() const { return !fDaScrivere.isEmpty(); }
    // Writes every table that is behind; true when none is left.
    bool ScriviInSospeso();
    // The table's file was written by someone else (the save): it is up to
    // date.
    void Scritta(const QString &cTabella);

private:
    bool scrivi(const QString &cTabella);

    Scrittura fScrivi;
    QSet<QString> fDaScrivere;
    QHash<QString, QElapsedTimer> fUltimaScrittura;
    QTimer fAttesa;
};
