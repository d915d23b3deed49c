/*
 * Keeps one rebuild function in a static local, created on first use, and forwards requests to it;
 * an empty one makes AggiungiMenu do nothing.
 */
#include "common/menu_cartelle.h"

namespace
{

AggiungiMenuCartella &registrato()
{
    static AggiungiMenuCartella aggiungi;
    return aggiungi;
}

} // namespace

void RegistraAggiungiMenu(AggiungiMenuCartella aggiungi)
{
    registrato() = std::move(aggiungi);
}

void AggiungiMenu(MenuCartella menu, const QString &cPath, const QString &cExt,
                  const QString &cExt2)
{
    if (const AggiungiMenuCartella &aggiungi = registrato())
        aggiungi(menu, cPath, cExt, cExt2);
}
