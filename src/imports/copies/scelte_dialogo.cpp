/*
 * Supplies the item lists the dialogs share and finds a box by name. Longer lists extend the
 * shorter ones, so positions 0 and 1 keep their meaning and adding is 2.
 */
#include "imports/copies/scelte_dialogo.h"

#include <QtGlobal>

#include <algorithm>

QStringList VociDati()
{
    return {QStringLiteral("NON COPIARE I DATI"), QStringLiteral("SOVRASCRIVI I DATI")};
}

QStringList VociDatiAggiungi()
{
    return VociDati() << QStringLiteral("AGGIUNGI I DATI");
}

QStringList VociSezione()
{
    return VociSezioneDue() << QStringLiteral("AGGIUNGI DATI");
}

QStringList VociSezioneDue()
{
    return {QStringLiteral("NON COPIARE DATI"), QStringLiteral("SOVRASCRIVI DATI")};
}

QStringList VociLatoSoggetti()
{
    return {QStringLiteral("DANTI CAUSA"), QStringLiteral("AVENTI CAUSA")};
}

namespace
{

// One body for both overloads: the returned reference is const when the vector is.
template <typename V> auto &trova(V &caselle, const QString &cNome)
{
    const auto it = std::find_if(caselle.begin(), caselle.end(),
                                 [&](const CasellaScelta &c) { return c.cNome == cNome; });
    // The name must exist, as release builds normally drop this assertion.
    Q_ASSERT(it != caselle.end());
    return *it;
}

} // namespace

CasellaScelta &Casella(std::vector<CasellaScelta> &caselle, const QString &cNome)
{
    return trova(caselle, cNome);
}

const CasellaScelta &Casella(const std::vector<CasellaScelta> &caselle, const QString &cNome)
{
    return trova(caselle, cNome);
}
