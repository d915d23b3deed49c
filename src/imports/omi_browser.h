#pragma once
// The browser dialog through which the calculator fetches an OMI result
// page: the site may ask the user for a security code first. After each
// load the page's HTML is kept; a result page, or the site's complaint about
// a wrong code, closes the dialog by itself.

#include <QDialog>
#include <QString>

class QWebEngineView;

class TWebBrowserMorvelForm : public QDialog
{
public:
    explicit TWebBrowserMorvelForm(QWidget *parent = nullptr);

    QString cLink;
    QString cPagina;
    int nResult = 0;

    QWebEngineView *WebBrowserMORVEL = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void WebBrowserMORVELDocumentComplete(bool ok);
};

// Shows the dialog on `cLink`; `cPagina` gets the HTML of the last page
// loaded. 0 when the user closed it, 1 for a result page, 2 for a wrong
// security code.
int EseguiWebBrowserMorvel(QString &cPagina, const QString &cLink);
