#include "common/menu_cartelle.h"

namespace
{

AggiornaMenu &registrato()
{
    static AggiornaMenu aggiorna;
    return aggiorna;
}

} // namespace

void RegistraAggiornaMenuCartella(AggiornaMenu aggiorna)
{
    registrato() = std::move(aggiorna);
}

void AggiornaMenuCartella(const QString &cCartella)
{
    if (registrato())
        registrato()(cCartella);
}
