#pragma once
// The browser dialog through which the calculator fetches an OMI result
// page: the site may ask the user for a security code first. After each
// load the page's HTML is kept; a result page, or the site's complaint about
// a wrong code, closes the dialog by itself. The dialog itself is in a plugin
// (plugin_browser_omi.h), loaded the first time it is needed.

#include <QString>

// Shows the dialog on `cLink`; `cPagina` gets the HTML of the last page
// loaded. 0 when the user closed it, 1 for a result page, 2 for a wrong
// security code. When the plugin cannot be loaded the user is told why and
// the result is 0.
int EseguiWebBrowserMorvel(QString &cPagina, const QString &cLink);
