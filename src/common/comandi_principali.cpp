#include "common/comandi_principali.h"

#include <QHash>

namespace
{

QHash<QString, ComandoPrincipale> &registrati()
{
    static QHash<QString, ComandoPrincipale> comandi;
    return comandi;
}

} // namespace

void RegistraComandoPrincipale(const QString &cNome, ComandoPrincipale comando)
{
    if (comando)
        registrati().insert(cNome, std::move(comando));
    else
        registrati().remove(cNome);
}

ComandoPrincipale ComandoPrincipaleRegistrato(const QString &cNome)
{
    return registrati().value(cNome);
}
