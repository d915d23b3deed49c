/*
 * Draws the recurring parts of the report: front page, attachment dividers, page header and
 * footer, chapter headings and wrapped text. NuovaPaginaRelazione runs at each page start; the
 * first time it prints the front page if that is still due, then it lays out header, footer and
 * the tab sets that headings later restore. The steps share one CorniceRelazione:
 * StampaFrontespizio resolves the titles and measures the printable width in it, and headers and
 * headings read them afterwards, so the front page has to come first. Headings also append their
 * title, position and page to it for the outline.
 */
#include "compose/cornice_relazione.h"

#include "common/date_lettere.h"
#include "common/immagini.h"
#include "common/paragrafi_documento.h"
#include "common/report_helpers.h"
#include "compose/titoli_relazione.h"
#include "platform/data/dataset.h"
#include "platform/image/bitmap.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_soggetti.h"

#include <QRegularExpression>
#include <QStringList>

using report::Justify;
using report::TBaseReport;

namespace
{

// The logo is fitted into a square of this side, in millimetres.
constexpr double kLatoMassimoLogo = 40;
constexpr double kSpazioTitolo = 10;
const QColor kGrigio(0x80, 0x80, 0x80);
constexpr double kRigaSpessa = 0.9, kRigaSottile = 0.35, kRigaFine = 0.1;

QString campo(TDataSet *d, const char *cNome)
{
    return d->FieldByName(QLatin1String(cNome))->AsString();
}

// Without an options record every option reads as off, so callers need no null check of their own.
bool opzione(const CorniceRelazione &c, const char *cNome)
{
    return c.opzioni && c.opzioni->FieldByName(QLatin1String(cNome))->AsBoolean();
}

bool immagineFrontespizio(const CorniceRelazione &c)
{
    return !c.pratica->ClientDataSetOPZIONISTAMPA.FieldByName(QStringLiteral("IMMAGINEFSPZ"))
                ->IsNull();
}

// Expands the title texts of the print options into c. It runs for each front page or divider, so
// the titles follow the practice's current data; c.cIntestazione, which the page header prints, is
// also filled here and stays empty until then.
void risolviTitoli(CorniceRelazione &c)
{
    TDataSet &o = c.pratica->ClientDataSetOPZIONISTAMPA;
    const auto titolo = [&](const char *cNome, QString &cResult) {
        SostituisciTitoli(*c.pratica, o.FieldByName(QLatin1String(cNome))->AsString(), cResult);
    };
    titolo("TITOLO1", c.cTitolo1);
    titolo("SOTTOTITOLO1", c.cSottoTitolo1);
    titolo("TITOLO2", c.cTitolo2);
    titolo("TITOLO3", c.cTitolo3);
    titolo("INTESTAZIONE", c.cIntestazione);
}

// Prints in the tab the caller has set up and moves down one line, so ClearTabs and SetTab must
// come first.
void rigaIntestazione(TBaseReport &report, const QString &cTesto)
{
    report.PrintTab(cTesto);
    report.NewLine();
}

// Prints the name in bold 10 and the other lines in plain 9, and leaves the font that way: whoever
// prints next sets its own size and weight. The caller's tab limits the text to the left half of
// the page, away from the logo at the right margin.
void stampaCartaIntestata(TBaseReport &report, TDataSet *i)
{
    report.SetBold(true);
    report.SetFontSize(10);
    rigaIntestazione(report, campo(i, "RAGIONESOCIALE"));
    report.SetBold(false);
    report.SetFontSize(9);
    for (const QString &cRiga : RigheCartaIntestata(*i, QStringLiteral("- Fax: ")))
        rigaIntestazione(report, cRiga);
}

// A letterhead with no picture, or with one that cannot be decoded, simply prints no logo.
// Otherwise the picture is sized in millimetres, fitted, and hung from the top right corner of the
// margins: on a page 210 wide with a right margin of 15, a logo fitted to 40 by 20 runs from x 155
// to x 195.
void stampaLogo(TBaseReport &report, TDataSet *i)
{
    TField *figura = i->FieldByName(QStringLiteral("FIGURA"));
    if (figura->IsNull())
        return;
    image::TBitmap logo;
    if (!logo.LoadFromData(figura->AsBytes()))
        return;
    double nLarghezza = LarghezzaBitmapMM(logo), nAltezza = AltezzaBitmapMM(logo);
    AdattaProporzioni(nLarghezza, nAltezza, kLatoMassimoLogo, kLatoMassimoLogo);
    const double nDestra = report.PageWidth() - report.RightMargin();
    report.PrintBitmapRect(nDestra - nLarghezza, report.TopMargin(), nDestra,
                           report.TopMargin() + nAltezza, logo.picture);
}

// Works at a fixed height near the foot of the page, whatever was printed above, and needs
// nAreaStampa already measured. With 180 the half is 90: place and date take a column of 90 from x
// 15, and the name is centred in the next column, 70 wide.
void stampaFirma(TBaseReport &report, CorniceRelazione &c)
{
    const double nMeta = c.nAreaStampa / 2;
    report.SetYPos(270);
    report.ClearTabs();
    report.SetTab(15, Justify::Left, nMeta, 5);
    report.SetTab(report::NA, Justify::Center, nMeta - 20, 5, report::BOXLINETOP);
    TDataSet *i = c.intestazione;
    report.PrintTab(LuogoEData(*i, c.dDataStampa));
    report.NewLine();
    // Skips the left column, so that the name falls in the right one, whose top border is the line
    // to sign on.
    report.Tab();
    report.PrintTab((campo(i, "TITOLOPROFESSIONALE") + u' ' + campo(i, "NOME")).trimmed());
    report.NewLine();
}

// The titles of the front page or of a divider, from the first title to the
// third; the report's own are in upper case, a divider's as written.
void stampaTitoli(TBaseReport &report, CorniceRelazione &c, bool lDivisorio)
{
    report.SetFontSize(25);
    report.NewLine();
    report.SetBold(true);
    if (lDivisorio)
        rigaIntestazione(report, QStringLiteral("ALLEGATI ALLA ") + c.cTitolo1);
    else
        rigaIntestazione(report, c.cTitolo1.toUpper());
    // An empty subtitle takes no line, so the titles below it move up.
    if (!c.cSottoTitolo1.isEmpty()) {
        report.SetFontSize(lDivisorio ? 15 : 18);
        rigaIntestazione(report, lDivisorio ? c.cSottoTitolo1 : c.cSottoTitolo1.toUpper());
    }
    report.SetFontSize(20);
    report.NewLine();
    StampaTitoloACapo(report, c.cTitolo2, c.nAreaStampa);
    // After the second title the position is already on the next line; going back 7 puts the thin
    // rule close under the text, and the 8 added afterwards clears it for the third title.
    report.SetYPos(report.YPos() - 7);
    report.SetPen(Qt::black, kRigaFine);
    report.Line(report.LeftMargin() + 15, report.YPos(),
                report.PageWidth() - report.RightMargin() - 15, report.YPos());
    report.SetYPos(report.YPos() + 8);
    StampaTitoloACapo(report, c.cTitolo3, c.nAreaStampa);
    // Leaves the grey pen set, because the rules StampaFrontespizio draws next take whatever pen
    // is current.
    report.SetPen(kGrigio, kRigaSottile);
}

// Draws from margin to margin with the current pen; the grey comes from the caller's SetPen.
void lineaGrigia(TBaseReport &report, double nY)
{
    report.Line(report.LeftMargin(), nY, report.PageWidth() - report.RightMargin(), nY);
}

// The divider's list: the lines that fit with 8 to spare; returns the rest.
QString stampaElencoDivisorio(TBaseReport &report, const QString &cElenco)
{
    // The lines held back leave room under the list for the closing rule and the signature. With
    // 20 lines left the list gets 12; with 8 or fewer nothing is printed here and the text is left
    // to stampaSegue.
    report::TMemoBuf memo;
    memo.SetText(cElenco);
    memo.PrintStart = report.LeftMargin() + 15;
    memo.PrintEnd = report.PageWidth() - report.RightMargin() - 15;
    const int nRighe = report.LinesLeft() - 8;
    if (nRighe > 0)
        report.PrintMemo(memo, nRighe, false);
    return memo.Text.mid(memo.Position);
}

// Prints what the divider page could not hold, one page per pass, repeating the chapter title on
// each. An empty rest adds no page.
void stampaSegue(TBaseReport &report, const QString &cTitolo, QString cResto)
{
    while (!cResto.isEmpty()) {
        report.NewPage();
        report.ClearTabs();
        report.SetTab(15, Justify::Center, report.PageWidth() - 30, 5, report::BOXLINEBOTTOM);
        report.SetItalic(false);
        report.SetBold(true);
        report.SetFontSize(14);
        report.SetLineTop(report.TopMargin());
        rigaIntestazione(report, cTitolo + QStringLiteral(" (segue)"));
        report.NewLine();
        report.SetBold(false);
        report.SetItalic(true);
        report.SetFontSize(11);
        report::TMemoBuf memo;
        memo.SetText(cResto);
        memo.PrintStart = report.LeftMargin() + 15;
        memo.PrintEnd = report.PageWidth() - report.RightMargin() - 15;
        // At least one line is requested even on a page that reports no room, so that each pass
        // consumes some text and the loop can end.
        const int nRighe = std::max(1, report.LinesLeft() - 1);
        report.PrintMemo(memo, nRighe, false);
        cResto = memo.Text.mid(memo.Position);
    }
    report.SetItalic(false);
}

} // namespace

QStringList RigheCartaIntestata(TDataSet &i, const QString &cFax)
{
    QStringList righe;
    // Adds a line only when its value is not empty, so a label such as "Partita IVA: " is not
    // printed alone.
    const auto seNonVuoto = [&](const QString &cEtichetta, const QString &cValore) {
        if (!cValore.isEmpty())
            righe << cEtichetta + cValore;
    };
    // Only the parts of the address that the letterhead has, so that a
    // missing one leaves no comma, dash or brackets behind.
    seNonVuoto({}, QStringList{campo(&i, "ISEDELEG"), campo(&i, "NCIVICOSEDELEG")}
                       .filter(QRegularExpression(QStringLiteral("\\S")))
                       .join(QStringLiteral(", ")));
    // A postcode 00100, town Roma and province RM give "00100 - Roma (RM)"; without the postcode
    // the line is "Roma (RM)".
    QString cLocalita = QStringList{campo(&i, "CAPSEDELEG"), campo(&i, "LSEDELEG")}
                            .filter(QRegularExpression(QStringLiteral("\\S")))
                            .join(QStringLiteral(" - "));
    if (!campo(&i, "PSEDELEG").isEmpty())
        cLocalita += QStringLiteral(" (") + campo(&i, "PSEDELEG") + u')';
    // With only the province present the text starts with a space, which the trim removes.
    seNonVuoto({}, cLocalita.trimmed());
    seNonVuoto(QStringLiteral("Partita IVA: "), campo(&i, "PIVA"));
    seNonVuoto(QStringLiteral("Codice fiscale: "), campo(&i, "CODFIS"));
    QString cContatti;
    if (!campo(&i, "NUMTEL").isEmpty())
        cContatti = QStringLiteral("Telefono: ") + campo(&i, "NUMTEL");
    // cFax serves only as the joint after a telephone number; a fax on its own gets the plain
    // "Fax: " label.
    if (!campo(&i, "FAX").isEmpty())
        cContatti += (cContatti.isEmpty() ? QStringLiteral("Fax: ") : cFax) + campo(&i, "FAX");
    seNonVuoto({}, cContatti);
    seNonVuoto(QStringLiteral("e-mail: "), campo(&i, "EMAIL").toLower());
    seNonVuoto({}, campo(&i, "SITOWEB").toLower());
    return righe;
}

// Must name each letterhead field read by name in the functions here; when a new one is read, add
// it to this list too.
QStringList CampiIntestazioneRelazione()
{
    return {QStringLiteral("RAGIONESOCIALE"), QStringLiteral("TITOLOPROFESSIONALE"),
            QStringLiteral("NOME"),           QStringLiteral("FIGURA"),
            QStringLiteral("ISEDELEG"),       QStringLiteral("NCIVICOSEDELEG"),
            QStringLiteral("CAPSEDELEG"),     QStringLiteral("LSEDELEG"),
            QStringLiteral("PSEDELEG"),       QStringLiteral("PIVA"),
            QStringLiteral("CODFIS"),         QStringLiteral("NUMTEL"),
            QStringLiteral("FAX"),            QStringLiteral("EMAIL"),
            QStringLiteral("SITOWEB")};
}

QString LuogoEData(const TDataSet &intestazione, const QDate &dData)
{
    const QString cLuogo = LuogoSoggetto(intestazione);
    return (cLuogo.isEmpty() ? QString() : cLuogo + QStringLiteral(", ")) + DataInLettere(dData);
}

void NuovaPaginaRelazione(TBaseReport &report, CorniceRelazione &c)
{
    // The flag is cleared before the front page is drawn, so that the call to this same function
    // further down takes the ordinary path and draws the header of the page after it.
    if (c.lStampaFspz) {
        c.lStampaFspz = false;
        StampaFrontespizio(report, c, {}, {});
        // A page started inside the page hook does not run it again.
        report.NewPage();
        NuovaPaginaRelazione(report, c);
        return;
    }
    // Header and footer are printed 3 points smaller than the body, 8 for a body of 11; the size
    // is put back before the first body line.
    const double nDimensione = report.FontSize();
    report.SetFontSize(nDimensione - 3);
    report.ClearTabs();
    report.SetTab(report.LeftMargin(), Justify::Left, c.nAreaStampa, 5, report::BOXLINEBOTTOM);
    report.SetLineTop(report.TopMargin());
    rigaIntestazione(report, c.cIntestazione);

    const double nMeta = c.nAreaStampa / 2;
    // The footer sits one line above the bottom margin. The line height is read while the smaller
    // size is in force, so this must stay after the change of font size.
    const double nPiede = report.PageHeight() - report.BottomMargin() - report.LineHeight();
    report.SetLineTop(nPiede);
    report.SetSectionBottom(nPiede);
    report.ClearTabs();
    report.SetTab(report.LeftMargin(), Justify::Left, nMeta, 5, report::BOXLINETOP);
    report.SetTab(report::NA, Justify::Right, nMeta, 5, report::BOXLINETOP);
    report.PrintTab(campo(c.intestazione, "RAGIONESOCIALE"));
    // The total goes in as a macro, because the number of pages is not yet known while they are
    // being drawn.
    report.PrintTab(QStringLiteral("Pagina ") + QString::number(report.CurrentPage()) +
                    QStringLiteral(" di ") + report::TotalPagesMacro);

    // The amounts set spans the full width: with 180, a text column of 143 starts 7 inside the
    // margin and a right-aligned one of 30 follows, 7 + 143 + 30. Both sets are saved on each page
    // start, and StampaTitoloCapitolo relies on the full-width one.
    report.ClearTabs();
    report.SetTab(report.LeftMargin() + 7, Justify::Left, c.nAreaStampa - 37, 0);
    report.SetTab(report::NA, Justify::Right, 30, 5);
    report.SaveTabs(kTabImporti);
    report.ClearTabs();
    report.SetTab(report.LeftMargin(), Justify::Left, c.nAreaStampa, 0);
    report.SaveTabs(kTabLarghezzaIntera);
    report.SetFontSize(nDimensione);
    report.SetLineTop(InizioCorpoPagina(report));
}

double InizioCorpoPagina(const TBaseReport &report)
{
    return report.TopMargin() + 10;
}

void StampaFrontespizio(TBaseReport &report, CorniceRelazione &c,
                        const QString &cDescrizioneAllegati, const QString &cTitoloAllegati)
{
    // The attachment title alone decides between divider and front page; the description only
    // affects the spacing. An image or a description brings the first rule up from 80 to 70 and
    // the titles from 95 to 75, to make room below.
    const bool lDivisorio = !cTitoloAllegati.isEmpty();
    const bool lSpazioAlto = immagineFrontespizio(c) || !cDescrizioneAllegati.isEmpty();
    const bool lImmagine = immagineFrontespizio(c);
    risolviTitoli(c);
    // Dividers are printed between chapters, so the font in use is kept here and put back at the
    // end.
    const QFont fontPrima = report.Font();
    const double nDimensionePrima = report.FontSize();
    // Measured here for the whole report: a page 210 wide with margins of 15 gives 180.
    c.nAreaStampa = report.PageWidth() - report.LeftMargin() - report.RightMargin();

    report.SetLineTop(report.TopMargin());
    report.ClearTabs();
    report.SetTab(report.LeftMargin(), Justify::Left, c.nAreaStampa / 2, 5);
    stampaCartaIntestata(report, c.intestazione);

    report.SetPen(kGrigio, kRigaSpessa);
    lineaGrigia(report, lSpazioAlto ? 70 : 80);
    report.SetPen(Qt::black, kRigaFine);

    report.ClearTabs();
    report.SetTab(report.LeftMargin(), Justify::Center, c.nAreaStampa, 5);
    report.SetLineTop(lSpazioAlto ? 75 : 95);
    stampaTitoli(report, c, lDivisorio);

    QString cResto;
    if (!lDivisorio) {
        // The image starts at 140 and is allowed 85 in height, ending by 225, above the rule at
        // 240. Without an image the rule moves up to 165.
        if (lImmagine) {
            lineaGrigia(report, 240);
            StampaImmagineCampo(
                report,
                c.pratica->ClientDataSetOPZIONISTAMPA.FieldByName(QStringLiteral("IMMAGINEFSPZ")),
                int(report.LeftMargin()), 140, int(c.nAreaStampa), 85, 0, 0);
        } else {
            lineaGrigia(report, 165);
        }
    } else {
        report.SetYPos(report.YPos() + 8);
        StampaTitoloACapo(report, cTitoloAllegati, c.nAreaStampa);
        report.SetBold(false);
        report.SetItalic(true);
        report.SetFontSize(10);
        report.SetYPos(report.YPos() + 8);
        // The rest is held until logo and signature are drawn, since they belong on this page and
        // the continuation starts new ones.
        cResto = stampaElencoDivisorio(report, cDescrizioneAllegati);
        report.SetItalic(false);
        report.SetBold(true);
        report.SetFontSize(20);
        lineaGrigia(report, report.YPos() + 20);
    }
    report.SetPen(Qt::black, kRigaFine);
    report.SetBold(false);
    report.SetFontSize(10);

    if (!lDivisorio) {
        // The notes begin 10 below the rule drawn above, at 240 or 165; lines that do not fit on
        // the page are left out.
        report.SetYPos(lImmagine ? 250 : 175);
        StampaMemo(report,
                   c.pratica->ClientDataSetDATI.FieldByName(QStringLiteral("NOTE"))->AsString());
    }
    stampaLogo(report, c.intestazione);
    if (lDivisorio ? opzione(c, "STAMPAFIRMAFSPZALLEGATI") : opzione(c, "STAMPAFIRMAFSPZ"))
        stampaFirma(report, c);
    if (lDivisorio)
        stampaSegue(report, cTitoloAllegati, cResto);
    // Family and size are set first, then weight and slant, each from the saved font.
    report.SetFont(fontPrima.family(), nDimensionePrima);
    report.SetBold(fontPrima.bold());
    report.SetItalic(fontPrima.italic());
}

void StampaTitoloCapitolo(TBaseReport &report, CorniceRelazione &c, const QString &cTitolo,
                          bool lPrimo, bool lControllaPagina)
{
    if (!lPrimo) {
        report.NewLine();
        report.NewLine();
        // With five or more lines left the heading stays on this page; with four or fewer it moves
        // to a new one, so that it is not parted from its text. The first heading skips both the
        // blank lines and this test.
        if (lControllaPagina) {
            if (report.LinesLeft() > 4)
                report.RestoreTabs(kTabLarghezzaIntera);
            else
                report.NewPage();
        }
    }
    report.SetBold(true);
    report.ClearTabs();
    report.SetTab(report.LeftMargin(), Justify::Left, c.nAreaStampa, 0, report::BOXLINENONE, 10);
    report.PrintTab(cTitolo);
    // The three outline records go by the same index: the nth title between semicolons belongs to
    // the nth position and the nth page, so they must be extended together. The position is taken
    // before the line advances and is negative: a heading at 50 on a page 297 high is stored as
    // -247.
    c.cCapitoliOutline +=
        (c.cCapitoliOutline.isEmpty() ? QString() : QStringLiteral(";")) + cTitolo;
    c.aCapitoliOutlinePos.push_back(report.LineTop() - report.PageHeight());
    c.aCapitoliOutlinePagina.push_back(report.CurrentPage());
    report.NewLine();
    report.NewLine();
    report.SetBold(false);
    // Restores the set saved at page start, because the heading replaced the tabs with its shaded
    // one.
    report.RestoreTabs(kTabLarghezzaIntera);
}

// Trailing line breaks are removed first, so a text made only of them prints nothing.
void StampaMemo(TBaseReport &report, const QString &cTesto)
{
    report::TMemoBuf memo;
    memo.SetText(TogliACapoFinali(cTesto));
    memo.PrintStart = report.LeftMargin();
    memo.PrintEnd = report.PageWidth() - report.RightMargin();
    const int nRighe = report.LinesLeft();
    if (!memo.Empty() && nRighe > 0)
        report.PrintMemo(memo, nRighe, false);
}

// Fills each line greedily: it starts from all the remaining words and drops them from the end
// until the rest fits. Widths are measured in the current font, so size and weight must be set
// before the call. With a width of 180 a line may measure up to 170.
void StampaTitoloACapo(TBaseReport &report, const QString &cTesto, double nLarghezza)
{
    if (nLarghezza <= 0)
        return;
    QStringList parole = cTesto.split(u' ', Qt::SkipEmptyParts);
    while (!parole.isEmpty()) {
        qsizetype nParole = parole.size();
        // Stopping at one word makes each pass use up at least that word, so one too wide cannot
        // hold the loop forever.
        while (nParole > 1 &&
               report.TextWidth(parole.mid(0, nParole).join(u' ')) + kSpazioTitolo > nLarghezza)
            --nParole;
        QString cRiga = parole.mid(0, nParole).join(u' ').trimmed();
        if (cRiga.endsWith(u'-'))
            cRiga.chop(1);
        rigaIntestazione(report, cRiga);
        parole = parole.mid(nParole);
    }
}
