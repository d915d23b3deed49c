/*
 * Keeps the names of the tables whose file is behind and writes them through the callback given to
 * the constructor. Segna adds a name and writes at once unless that table was written less than a
 * second ago; when it must wait, or the write fails, the timer brings it back through
 * ScriviInSospeso. A name leaves the set only after a successful write or a call of Scritta, so a
 * failure loses nothing.
 */
#include "practice/document/tabelle_modificate.h"

#include <algorithm>

namespace
{

constexpr int kIntervalloMs = 1000;

} // namespace

TabelleModificate::TabelleModificate(Scrittura scrivi) : fScrivi(std::move(scrivi))
{
    fAttesa.setSingleShot(true);
    fAttesa.setInterval(kIntervalloMs);
    // The timer is single-shot: it has to be started again here as long as a table is still
    // behind, or a failed write would wait for the next post.
    QObject::connect(&fAttesa, &QTimer::timeout, [this] {
        if (!ScriviInSospeso())
            fAttesa.start();
    });
}

void TabelleModificate::Segna(const QString &cTabella)
{
    fDaScrivere.insert(cTabella);
    const auto last = fUltimaScrittura.constFind(cTabella);
    if (last == fUltimaScrittura.constEnd() || last->elapsed() >= kIntervalloMs) {
        if (scrivi(cTabella))
            return;
    }
    // A running timer is left alone, since restarting it would let steady posts push the write
    // back without end. Written at 0 ms and posted again at 300 and 900, a table is written at
    // about 1300.
    if (!fAttesa.isActive())
        fAttesa.start();
}

QStringList TabelleModificate::DaScrivere() const
{
    QStringList tables(fDaScrivere.begin(), fDaScrivere.end());
    std::sort(tables.begin(), tables.end());
    return tables;
}

bool TabelleModificate::ScriviInSospeso()
{
    // The loop runs over a sorted copy, so scrivi can take names out of the set meanwhile.
    for (const QString &table : DaScrivere())
        scrivi(table);
    if (fDaScrivere.isEmpty())
        fAttesa.stop();
    return fDaScrivere.isEmpty();
}

void TabelleModificate::Scritta(const QString &cTabella)
{
    fDaScrivere.remove(cTabella);
    fUltimaScrittura[cTabella].start();
    if (fDaScrivere.isEmpty())
        fAttesa.stop();
}

bool TabelleModificate::scrivi(const QString &cTabella)
{
    if (!fScrivi(cTabella))
        return false;
    fDaScrivere.remove(cTabella);
    fUltimaScrittura[cTabella].start();
    return true;
}
