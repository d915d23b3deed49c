/*
 * Fetches an OMI page in a web view inside a modal dialog. Showing the form starts the load of
 * cLink; after each successful load the page's HTML is taken by script, kept in cPagina and given
 * to RisultatoPaginaOmi, whose answer, if there is one, closes the dialog and becomes the result.
 * The link must therefore be set before exec().
 */
#include "imports/omi_browser.h"

#include "imports/omi_pagine.h"
#include "platform/net/https_client.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

TWebBrowserMorvelForm::TWebBrowserMorvelForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WebBrowserMorvelForm"));
    auto *group = new QGroupBox(QStringLiteral("E' necessario inserire il codice captcha per "
                                               "permettere di prelevare i valori della banca "
                                               "dati OMI"),
                                this);
    WebBrowserMORVEL = new QWebEngineView(group);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(WebBrowserMORVEL);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(chiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(900, 700);
    // Escape rejects the dialog, as "Chiudi" does: the result stays 0.
    connect(chiudi, &QPushButton::clicked, this, [this] {
        nResult = 0;
        reject();
    });
    // The browser verifies certificates against the system's store; a chain
    // ending in a certificate the HTTPS layer was told to trust as well
    // (none outside the tests) is accepted too.
    connect(WebBrowserMORVEL->page(), &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) {
                const QList<QSslCertificate> chain = error.certificateChain();
                const QList<QSslCertificate> trusted =
                    platform::net::HttpsClient::trustedCertificates();
                // One match at any place in the chain is enough; with no trusted certificates,
                // each error reported here ends in a refusal.
                if (std::any_of(chain.begin(), chain.end(),
                                [&](const QSslCertificate &c) { return trusted.contains(c); }))
                    error.acceptCertificate();
                else
                    error.rejectCertificate();
            });
    connect(WebBrowserMORVEL, &QWebEngineView::loadFinished, this,
            [this](bool ok) { WebBrowserMORVELDocumentComplete(ok); });
}

void TWebBrowserMorvelForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored;
    // loading again then would throw away the page the user is working on.
    if (event->spontaneous())
        return;
    nResult = 0;
    const QUrl url(cLink);
    setWindowTitle(url.host());
    WebBrowserMORVEL->load(url);
}

void TWebBrowserMorvelForm::WebBrowserMORVELDocumentComplete(bool ok)
{
    // A failed load keeps the HTML of the last good page and leaves the dialog open.
    if (!ok)
        return;
    // The script climbs from the body to the root element, so the whole document is returned. The
    // call is asynchronous: cPagina changes in the callback, after this method has returned.
    WebBrowserMORVEL->page()->runJavaScript(
        QStringLiteral("(function(){var e=document.body;if(!e)return null;"
                       "while(e.parentElement)e=e.parentElement;"
                       "window.scrollTo(0,150);return e.outerHTML;})()"),
        [this](const QVariant &html) {
            // Null means the page had no body; the earlier HTML stays.
            if (!html.isValid() || html.isNull())
                return;
            cPagina = html.toString();
            // Without a result, as on a page still asking for the code, the dialog waits for the
            // next load.
            if (const std::optional<int> result = RisultatoPaginaOmi(cPagina)) {
                nResult = *result;
                accept();
            }
        });
}

int EseguiWebBrowserMorvel(QString &cPagina, const QString &cLink)
{
    TWebBrowserMorvelForm form;
    form.cLink = cLink;
    // Copied in so that closing before any page has loaded gives the caller's text back unchanged.
    form.cPagina = cPagina;
    form.exec();
    cPagina = form.cPagina;
    return form.nResult;
}
