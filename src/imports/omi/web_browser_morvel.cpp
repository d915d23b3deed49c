/*
 * Opens the OMI browser dialog through a plugin that is loaded on first use and reused afterwards.
 * The plugin receives the trusted certificates and the function that judges each page, so it needs
 * no code of the program for either.
 */
#include "imports/omi/web_browser_morvel.h"

#include "common/messaggi.h"
#include "imports/omi/omi_pagine.h"
#include "imports/omi/plugin_browser_omi.h"
#include "platform/net/https_client.h"

#include <QCoreApplication>
#include <QPluginLoader>

namespace
{

// Looked for in the program's plugins folder, then along Qt's library paths.
// Loaded once and kept: the browser engine cannot be unloaded safely.
OmiBrowserPlugin *CaricaBrowserOmi(QString &cErrore)
{
    // Stays null after a failed attempt, so the next call looks for the plugin again.
    static OmiBrowserPlugin *plugin = nullptr;
    if (plugin)
        return plugin;
    const QString nome = QString::fromLatin1(kNomePluginBrowserOmi);
    for (const QString &file :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/") + nome, nome}) {
        // Destroying this local loader does not unload the library, so the kept pointer outlives
        // it.
        QPluginLoader loader(file);
        if (QObject *istanza = loader.instance()) {
            plugin = qobject_cast<OmiBrowserPlugin *>(istanza);
            if (plugin)
                return plugin;
        }
        // Each failed attempt overwrites the text: the user sees the reason of the last one.
        cErrore = loader.errorString();
    }
    return nullptr;
}

} // namespace

int EseguiWebBrowserMorvel(QString &cPagina, const QString &cLink)
{
    QString cErrore;
    OmiBrowserPlugin *browser = CaricaBrowserOmi(cErrore);
    if (!browser) {
        MessaggioErrore(QStringLiteral("Il navigatore per la banca dati OMI non si può avviare "
                                       "(%1): verificare l'installazione del programma")
                            .arg(cErrore));
        return 0;
    }
    return browser->Esegui(cPagina, cLink, platform::net::HttpsClient::trustedCertificates(),
                           [](const QString &pagina) { return RisultatoPaginaOmi(pagina); });
}
