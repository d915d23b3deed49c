#pragma once
// The browser dialog of the OMI plugin. The dialog's result is the outcome:
// 0 when the user closed it (Chiudi, Escape), otherwise what the outcome
// function gave for the page that ended it.

#include "imports/omi/plugin_browser_omi.h"

#include <QDialog>

class QWebEngineView;

class TWebBrowserMorvelForm : public QDialog
{
    Q_OBJECT
    // The HTML of the last page loaded.
    Q_PROPERTY(QString pagina MEMBER cPagina)

public:
    explicit TWebBrowserMorvelForm(const QList<QSslCertificate> &attendibili,
                                   std::function<std::optional<int>(const QString &)> esito,
                                   QWidget *parent = nullptr);

    QString cLink;
    QString cPagina;

    QWebEngineView *WebBrowserMORVEL = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void WebBrowserMORVELDocumentComplete(bool ok);

    std::function<std::optional<int>(const QString &)> fEsito;
};

class TOmiBrowserPlugin : public QObject, public OmiBrowserPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OmiBrowserPlugin_iid)
    Q_INTERFACES(OmiBrowserPlugin)

public:
    int Esegui(QString &cPagina, const QString &cLink, const QList<QSslCertificate> &attendibili,
               const std::function<std::optional<int>(const QString &)> &esito) override;
};
