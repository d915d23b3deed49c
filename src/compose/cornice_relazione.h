#pragma once
// The frame of the technical report drawn as PDF: what every page starts
// with, the front page and the attachment chapters' divider page, the
// chapter heading with its outline record, and the printing primitives the
// chapters use.

#include "platform/report/base_report.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class TDataSet;
class TPratica;

// What the report's pages draw from: the practice, the letterhead, the
// program-wide options and the dialog's choices, and what the run records.
struct CorniceRelazione {
    TPratica *pratica = nullptr;
    TDataSet *intestazione = nullptr; // INTESTAZIONE, current record
    TDataSet *opzioni = nullptr;      // OPZIONI, current record
    QDate dDataStampa;
    QString cFontName = QStringLiteral("Times New Roman");

    bool lStampaFspz = true; // the next page started is the front page
    double nAreaStampa = 180, nAreaStampaV = 267;
    QString cTitolo1, cSottoTitolo1, cTitolo2, cTitolo3, cIntestazione;
    // Chapter titles and the headings' positions (Y less the page height).
    QString cCapitoliOutline;
    std::vector<double> aCapitoliOutlinePos;
    std::vector<int> aCapitoliOutlinePagina; // the page each heading is on
};

// The letterhead's lines under its name: the address, then the lines whose
// fields are not empty, each with only the parts that have a value; cFax
// joins the fax to the telephone.
QStringList RigheCartaIntestata(TDataSet &intestazione, const QString &cFax);

// The letterhead's fields the report's front page, headers and signature
// read, in the PDF and in the word-processor document alike.
QStringList CampiIntestazioneRelazione();

// The letterhead's place, a comma and the date in words; the date alone
// when the letterhead has no place.
QString LuogoEData(const TDataSet &intestazione, const QDate &dData);

// Tab sets the page start saves: the whole width, and the rows of amounts.
inline constexpr int kTabLarghezzaIntera = 1;
inline constexpr int kTabImporti = 4;

// The start of a report page: the front page when one is due, else header
// and footer, then the two tab sets and the first line.
void NuovaPaginaRelazione(report::TBaseReport &report, CorniceRelazione &c);
// The top of a report page's first line, below the header.
double InizioCorpoPagina(const report::TBaseReport &report);
// The report's front page when both texts are empty, else the divider page
// of an attachment chapter with its list (continued on "(segue)" pages).
void StampaFrontespizio(report::TBaseReport &report, CorniceRelazione &c,
                        const QString &cDescrizioneAllegati, const QString &cTitoloAllegati);
// A chapter heading: its title shaded over the width, recorded for the
// outline. lControllaPagina keeps it off the last lines of a page.
void StampaTitoloCapitolo(report::TBaseReport &report, CorniceRelazione &c, const QString &cTitolo,
                          bool lPrimo, bool lControllaPagina);

// As many lines of the text as are left on the page, the rest dropped.
void StampaMemo(report::TBaseReport &report, const QString &cTesto);
// The text on as many lines of the current tab as needed, broken between
// words to leave 10 mm of the width free; a word wider than that gets a
// line of its own. A line broken after "-" loses it.
void StampaTitoloACapo(report::TBaseReport &report, const QString &cTesto, double nLarghezza);
