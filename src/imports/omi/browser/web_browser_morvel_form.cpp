#include "imports/omi/browser/web_browser_morvel_form.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QOpenGLContext>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

// Qt's context that every OpenGL context of the process shares with, which
// the browser engine draws through. Qt makes it at start-up only for a
// program that asks for it before its application object exists, and this
// program starts without OpenGL: the first browser makes it instead.
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace
{

void PreparaContestoCondiviso()
{
    if (qt_gl_global_share_context())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

TWebBrowserMorvelForm::TWebBrowserMorvelForm(
    const QList<QSslCertificate> &attendibili,
    std::function<std::optional<int>(const QString &)> esito, QWidget *parent)
    : QDialog(parent), fEsito(std::move(esito))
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
    // Escape rejects the dialog, as "Chiudi" does: the result is 0.
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // The browser verifies certificates against the system's store; a chain
    // ending in a certificate the HTTPS layer was told to trust as well
    // (none outside the tests) is accepted too.
    connect(WebBrowserMORVEL->page(), &QWebEnginePage::certificateError, this,
            [attendibili](QWebEngineCertificateError error) {
                const QList<QSslCertificate> chain = error.certificateChain();
                if (std::any_of(chain.begin(), chain.end(),
                                [&](const QSslCertificate &c) { return attendibili.contains(c); }))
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
    if (event->spontaneous())
        return;
    const QUrl url(cLink);
    setWindowTitle(url.host());
    WebBrowserMORVEL->load(url);
}

void TWebBrowserMorvelForm::WebBrowserMORVELDocumentComplete(bool ok)
{
    if (!ok)
        return;
    WebBrowserMORVEL->page()->runJavaScript(
        QStringLiteral("(function(){var e=document.body;if(!e)return null;"
                       "while(e.parentElement)e=e.parentElement;"
                       "window.scrollTo(0,150);return e.outerHTML;})()"),
        [this](const QVariant &html) {
            if (!html.isValid() || html.isNull())
                return;
            cPagina = html.toString();
            if (const std::optional<int> result = fEsito(cPagina))
                done(*result);
        });
}

int TOmiBrowserPlugin::Esegui(QString &cPagina, const QString &cLink,
                              const QList<QSslCertificate> &attendibili,
                              const std::function<std::optional<int>(const QString &)> &esito)
{
    PreparaContestoCondiviso();
    TWebBrowserMorvelForm form(attendibili, esito);
    form.cLink = cLink;
    form.cPagina = cPagina;
    const int result = form.exec();
    cPagina = form.cPagina;
    return result;
}
