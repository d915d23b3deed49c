#pragma once
// What the OMI browser plugin offers the program. The browser engine is big
// and only this dialog needs it, so it lives in a plugin loaded the first
// time the dialog opens: the program starts without it. The plugin links
// nothing of ours; what it needs of the program (the certificates the HTTPS
// layer trusts, how a page ends the dialog) comes through the call.

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <optional>

class OmiBrowserPlugin
{
public:
    virtual ~OmiBrowserPlugin() = default;

    // Shows the browser dialog on `cLink` and returns its outcome: 0 when the
    // user closed it, otherwise what `esito` gave for the page that ended it.
    // `cPagina` gets the HTML of the last page loaded. A certificate chain
    // that the system's store refuses is accepted when it holds one of
    // `attendibili`.
    virtual int Esegui(QString &cPagina, const QString &cLink,
                       const QList<QSslCertificate> &attendibili,
                       const std::function<std::optional<int>(const QString &)> &esito) = 0;
};

#define OmiBrowserPlugin_iid "it.morvel.lantica.OmiBrowserPlugin/1"
Q_DECLARE_INTERFACE(OmiBrowserPlugin, OmiBrowserPlugin_iid)

// The plugin's file name without prefix and suffix.
inline constexpr const char *kNomePluginBrowserOmi = "lantica_omi_browser";
