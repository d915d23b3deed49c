/*
 * Produces the PDF and the spreadsheet of a normal value calculation, and the PDF of the
 * quotations of the property's zone. testiCalcolo turns the current records into finished text
 * once, and both the print and the export use it, so the two show the same steps. The reports are
 * drawn by callbacks set on a TRvSystem before ScriviEApriReport is called; they hold references
 * to locals of the click function, which must outlive that call. The output goes to TempPath under
 * a name obtained from VerificaRegistroDocumenti.
 */
#include "imports/omi/omi_stampe.h"

#include "base/database_error.h"
#include "calc/stampa_imposte_comune.h"
#include "common/clessidra.h"
#include "common/conversioni.h"
#include "common/file_output.h"
#include "common/formato_italiano.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "common/report_helpers.h"
#include "imports/omi/omi_calcolo.h"
#include "imports/omi/omi_pagine.h"

#include <QDir>
#include <QFileInfo>

using namespace report;

namespace
{

QString numero(double valore, int decimali)
{
    return formatFloatItalian(valore, decimali, true);
}

QString senzaZeri(double valore, int decimali)
{
    return TogliZeriFinali(formatFloatItalian(valore, decimali));
}

// What the calculation prints, on paper and in the spreadsheet.
struct TestiCalcolo {
    QString semestre, comune, zona;
    QStringList riga;  // the eight cells of the property
    QStringList passi; // the lines of the steps, in order
};

// Reads the records on which the property and municipality datasets stand, without moving them.
// The Locate on the zone table does move that table's cursor, which it shares with the rest of the
// calculation. When the table is closed or lacks the code, the zone stays empty and the output
// goes on without it.
TestiCalcolo testiCalcolo(TCalcoloValoreOMI &calcolo, const QString &cSemestre)
{
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    TDataSet &luogo = *calcolo.DataSourceCOMUNE;
    const auto testo = [](TDataSet &d, const char *campo) {
        return d.FieldByName(QLatin1String(campo))->AsString();
    };
    const auto importo = [&](const char *campo) {
        return numero(immobile.FieldByName(QLatin1String(campo))->AsFloat(), 2);
    };
    TestiCalcolo t;
    t.semestre = cSemestre;
    t.comune = testo(luogo, "COMUNE") + QStringLiteral(" (") + testo(luogo, "PROVINCIA") +
               QStringLiteral(")");
    TClientDataSet &zone = calcolo.omi.ClientDataSetZONE;
    if (zone.Active() && zone.Locate(QStringLiteral("CODICE"), testo(immobile, "OMICODICEZONA")))
        t.zona = testo(zone, "DESCRIZIONE");
    // The order is shared with kColonneCalcolo and with the titles and numeric columns of
    // cxButtonESPORTAClick: a cell added or moved here has to be moved there too.
    t.riga = {testo(immobile, "CATEGORIA"),
              testo(immobile, "OMITIPOLOGIA"),
              testo(immobile, "OMISTATO"),
              importo("OMIVALMIN"),
              importo("OMIVALMAX"),
              importo("OMISUPMQ"),
              DescrizionePianoOmi(testo(immobile, "OMIPIANO")),
              conValuta(importo("OMIVALORE"))};

    // The figures arrive already computed; the code below only writes them out as formulas. For
    // example, k1 = 1 and k2 = 0.5 give K = (1 + 3 x 0.5) / 4 = 0.625, and with a minimum of 1000
    // and a maximum of 1400 the residential unit value is 1000 + 400 x 0.625 = 1250. A property
    // that is not residential takes the mean, 1200, and has no K line.
    const PassiValoreOmi p = PassiValoreNormale(immobile);
    const QString min = numero(p.min, 2), max = numero(p.max, 2);
    const QString k = senzaZeri(p.k, 4);
    const QString unitario = numero(p.unitario, 2);
    // A coefficient of exactly 1 leaves out both the coefficient line and the corrected value
    // line. The final line uses p.corretto in either case, so the steps read correctly only if it
    // equals p.unitario when there is no correction.
    const bool corretto = p.coefficiente != 1;
    if (p.residenziale)
        t.passi << QStringLiteral("K = ( ") + numero(p.k1, 2) + QStringLiteral(" + 3 x ") +
                       numero(p.k2, 2) + QStringLiteral(" ) / 4 = ") + k;
    if (corretto)
        t.passi << QStringLiteral("CC globale = ") + senzaZeri(p.coefficiente, 6);
    if (p.residenziale)
        t.passi << QStringLiteral("Valore normale unitario = ") + min + QStringLiteral(" + ( ") +
                       max + QStringLiteral(" - ") + min + QStringLiteral(" ) x ") + k +
                       QStringLiteral(" = ") + unitario;
    else
        t.passi << QStringLiteral("Valore normale unitario = ( ") + min + QStringLiteral(" + ") +
                       max + QStringLiteral(" ) / 2 = ") + unitario;
    if (corretto)
        t.passi << QStringLiteral("Valore normale unitario corretto = ") + unitario +
                       QStringLiteral(" x ") + senzaZeri(p.coefficiente, 6) +
                       QStringLiteral(" = ") + numero(p.corretto, 2);
    QString valore = QStringLiteral("Valore normale = ") + numero(p.corretto, 2) +
                     QStringLiteral(" x ") + numero(p.superficie, 2);
    // The factor is only text here. The line ends without a result, which is shown as OMIVALORE in
    // the property's row.
    if (p.nuovaCostruzione)
        valore += QStringLiteral(" x 1,3 (nuova costruzione)");
    t.passi << valore;
    return t;
}

DocumentInfo informazioni(const QString &cTitolo)
{
    DocumentInfo info;
    info.title = cTitolo;
    info.creator = QStringLiteral("Lantica");
    info.author = QStringLiteral("Morvel");
    info.producer = QStringLiteral("Morvel");
    return info;
}

void impostaPagina(TRvSystem &rv)
{
    rv.setup.marginRight = 15;
    rv.setup.marginBottom = 15;
}

// Width left between the side margins, on which the tabs and centring below are based.
double areaStampa(const TBaseReport &r)
{
    return r.PageWidth() - r.LeftMargin() - r.RightMargin();
}

// "Pagina n di m" on the right half of the page's last line.
void piedePagina(TBaseReport &r, const QString &cSinistra)
{
    const double area = areaStampa(r);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Left, area / 2);
    r.SetTab(NA, Justify::Right, area / 2);
    // Puts the text on the last line above the bottom margin, wherever the page's content ended.
    r.SetLineTop(r.PageHeight() - r.BottomMargin() - r.LineHeight());
    r.PrintTab(cSinistra);
    r.PrintTab(QStringLiteral("Pagina %1 di ").arg(r.CurrentPage()) + TotalPagesMacro);
}

struct Colonna {
    const char *sopra, *sotto;
    double larghezza;
    Justify allineamento;
};

// The widths add up to 180, which has to fit in areaStampa. The two texts are the upper and lower
// line of a column's title.
const Colonna kColonneCalcolo[] = {
    {"Cat.", "", 14, Justify::Center},
    {"Tipologia OMI", "", 42, Justify::Left},
    {"Stato", "conservativo", 22, Justify::Left},
    {"Valore", "minimo", 20, Justify::Right},
    {"Valore", "massimo", 20, Justify::Right},
    {"Sup.", "", 16, Justify::Right},
    {"Piano", "", 20, Justify::Left},
    {"Valore", "", 26, Justify::Right},
};

// Prints one line of the table; testi needs one text per column, in table order, because each
// PrintTab moves on to the next tab. The side borders are fixed and the caller adds the horizontal
// ones through bordi. Titles are centred whatever the column's own alignment.
void rigaTabella(TBaseReport &r, const QStringList &testi, int bordi, bool lTitolo)
{
    r.ClearTabs();
    // Only the first tab gets a position; the others pass NA and follow on from the one before.
    bool prima = true;
    for (const Colonna &c : kColonneCalcolo) {
        r.SetTab(prima ? r.LeftMargin() : NA, lTitolo ? Justify::Center : c.allineamento,
                 c.larghezza, 1, BOXLINELEFT | BOXLINERIGHT | bordi);
        prima = false;
    }
    for (const QString &testo : testi)
        r.PrintTab(testo);
    r.NewLine();
}

void stampaCalcolo(TBaseReport &r, const TestiCalcolo &t, const QString &cIntestazione)
{
    const double area = areaStampa(r);
    r.SetFont(QStringLiteral("Arial"), 7);
    r.ClearTabs();
    r.SetTab(r.LeftMargin(), Justify::Left, area / 2);
    r.SetTab(NA, Justify::Right, area / 2);
    r.PrintTab(QStringLiteral("CALCOLO VALORE NORMALE"));
    r.PrintTab(cIntestazione);
    r.NewLine();
    r.NewLine();
    r.NewLine();
    r.SetFontSize(9);
    for (const auto &[etichetta, valore] : {std::pair{QStringLiteral("Semestre OMI:"), t.semestre},
                                            {QStringLiteral("Comune:"), t.comune},
                                            {QStringLiteral("Zona:"), t.zona}}) {
        r.SetBold(true);
        r.PrintLeft(etichetta, r.LeftMargin());
        r.SetBold(false);
        r.PrintLeft(valore, r.LeftMargin() + 25);
        r.NewLine();
    }
    r.NewLine();
    // A column with a one-line title still contributes an empty lower text, so that both title
    // lines have eight cells and their side borders join up.
    QStringList sopra, sotto;
    for (const Colonna &c : kColonneCalcolo) {
        sopra << QLatin1String(c.sopra);
        sotto << QLatin1String(c.sotto);
    }
    r.SetBold(true);
    // The upper line draws only the top border and the lower one only the bottom border, so the
    // two read as a single box.
    rigaTabella(r, sopra, BOXLINETOP, true);
    rigaTabella(r, sotto, BOXLINEBOTTOM, true);
    r.SetBold(false);
    rigaTabella(r, t.riga, BOXLINEBOTTOM, false);
    r.NewLine();
    // There are at most five steps: K, coefficient, unit value, corrected value and final value.
    // Nothing here asks for a new page, so a longer list would need a check like the one in
    // QuotazioniOMI1Click.
    for (const QString &passo : t.passi) {
        r.PrintLeft(passo, r.LeftMargin());
        r.NewLine();
    }
}

// The description of the zone, read afresh from the semester's zone file.
QString descrizioneZona(const QString &cSemestre, const QString &cCodice)
{
    const QString file = FileZoneOmi(cSemestre);
    // With an empty semester FileZoneOmi yields just the OMI folder, which may well exist, so the
    // existence test alone would not be enough.
    if (cSemestre.isEmpty() || !QFileInfo::exists(file))
        return {};
    // A dataset of its own leaves the tables and cursors of the calculation as they are. Database
    // errors are not handled here but by the caller.
    TClientDataSet zone;
    zone.LoadFromFile(file);
    zone.IndexDefs.Clear();
    // The key joins CODICE with IDUNICO, so the same code may occur more than once; the search
    // below goes by code alone.
    zone.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("CODICE;IDUNICO"),
                       ixPrimary | ixUnique);
    zone.SetIndexName(QStringLiteral("PrimaryIndex"));
    zone.Open();
    return zone.Locate(QStringLiteral("CODICE"), cCodice)
               ? zone.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString()
               : QString();
}

// Column edges of the quotations: typology from 30 mm, then state, minimum
// and maximum.
void colonneQuotazioni(TBaseReport &r, int bordi, bool lTitolo)
{
    r.ClearTabs();
    // The other three columns take 30 + 17 + 17 = 64, so the whole table is 30 narrower than the
    // area: an area of 180 gives a typology column of 86 and a total of 150.
    const double tipologia = areaStampa(r) - 94;
    r.SetTab(30, lTitolo ? Justify::Center : Justify::Left, tipologia, 1, bordi);
    r.SetTab(NA, lTitolo ? Justify::Center : Justify::Left, 30, 1, bordi);
    r.SetTab(NA, lTitolo ? Justify::Center : Justify::Right, 17, 1, bordi);
    r.SetTab(NA, lTitolo ? Justify::Center : Justify::Right, 17, 1, bordi);
}

void testataQuotazioni(TBaseReport &r, const QString &cComune, const QString &cZona,
                       const QString &cSemestre)
{
    const double area = areaStampa(r);
    const double centro = r.LeftMargin() + area / 2;
    // Keeps two lines free above the bottom margin, the last of which piedePagina prints on. The
    // line height depends on the font in use, so this has to come before the larger title sizes
    // are set.
    r.SetSectionBottom(r.PageHeight() - r.BottomMargin() - 2 * r.LineHeight());
    r.SetBold(true);
    r.SetFontSize(20);
    r.PrintCenter(QStringLiteral("COMUNE DI ") + cComune.toUpper(), centro);
    r.NewLine();
    r.SetFontSize(18);
    // The description can be long, so it is printed as a memo held between the margins instead of
    // with PrintCenter.
    TMemoBuf zona;
    zona.SetText(QStringLiteral("ZONA ") + cZona);
    zona.PrintStart = r.LeftMargin();
    zona.PrintEnd = r.LeftMargin() + area;
    zona.justify = Justify::Center;
    r.PrintMemo(zona, 0, false);
    // "ZONE2024.02.CDS" becomes "2024.02.CDS": the character at index 6 is the semester, "2", and
    // the first four are the year, which gives "2° SEMESTRE 2024".
    const QString chiave = QString(cSemestre).remove(QStringLiteral("ZONE"));
    r.PrintCenter(QStringLiteral("QUOTAZIONI OMI - ") + chiave.mid(6, 1) +
                      QStringLiteral("° SEMESTRE ") + chiave.left(4),
                  centro);
    r.NewLine();
    r.NewLine();
    r.NewLine();
    r.SetFontSize(10);
    colonneQuotazioni(r, BOXLINEALL, true);
    for (const char *titolo : {"TIPOLOGIA", "STATO", "MIN", "MAX"})
        r.PrintTab(QLatin1String(titolo));
    r.NewLine();
    // The rows set no font themselves and rely on the header leaving size 10 without bold.
    r.SetBold(false);
}

void piedeQuotazioni(TBaseReport &r)
{
    // A page break calls the footer while the rows are still being printed, so the text attributes
    // are saved here and put back at the end.
    const double size = r.FontSize();
    const bool grassetto = r.Bold(), corsivo = r.Italic(), sottolineato = r.Underline();
    r.SetFontSize(9);
    r.SetBold(false);
    r.SetItalic(false);
    r.SetUnderline(false);
    piedePagina(r,
                QStringLiteral("«Agenzia delle Entrate - Osservatorio del Mercato Immobiliare»"));
    r.SetFontSize(size);
    r.SetBold(grassetto);
    r.SetItalic(corsivo);
    r.SetUnderline(sottolineato);
}

} // namespace

void cxButtonSTAMPAClick(TCalcoloValoreOMI &calcolo, const QString &cSemestre)
{
    const Clessidra clessidra;
    // Asked for before anything is prepared: without a value the function returns and no document
    // is produced.
    const std::optional<QString> letta = RagioneSocialePerStampa();
    if (!letta)
        return;
    const QString intestazione = *letta;
    const TestiCalcolo testi = testiCalcolo(calcolo, cSemestre);
    TRvSystem rv;
    impostaPagina(rv);
    rv.info = informazioni(QStringLiteral("Calcolo valore normale"));
    // The texts are ready before printing starts, so the callback reads no dataset. It refers to
    // testi and intestazione, which live until the function returns.
    rv.OnPrint = [&](TBaseReport &r) { stampaCalcolo(r, testi, intestazione); };
    rv.OnPrintFooter = [](TBaseReport &r) {
        // stampaCalcolo leaves the font at size 9, so the footer sets its own.
        r.SetFont(QStringLiteral("Arial"), 7);
        // The empty left text still uses up the first tab, which is what puts the page number in
        // the right half.
        piedePagina(r, QString());
    };
    ScriviEApriReport(rv, VerificaRegistroDocumenti(
                              QDir(TempPath).filePath(QStringLiteral("CALCOLO VALORE NORMALE")),
                              QStringLiteral("PDF"), true));
}

void cxButtonESPORTAClick(TCalcoloValoreOMI &calcolo, const QString &cSemestre)
{
    const Clessidra clessidra;
    const TestiCalcolo t = testiCalcolo(calcolo, cSemestre);
    sheet::TSpreadSheet s;
    sheet::TSheet &foglio = s.Sheet(0);
    foglio.Caption = QStringLiteral("Calcolo del valore normale");
    foglio.DefaultStyle.fontName = QStringLiteral("Arial");
    foglio.DefaultStyle.fontSize = 10;
    foglio.DefaultStyle.hAlign = sheet::HAlign::Left;
    foglio.DefaultStyle.vAlign = sheet::VAlign::Center;
    const auto cella = [&](int riga, int colonna, const QString &testo, bool grassetto) {
        foglio.SetText(riga, colonna, testo);
        foglio.CreateCell(riga, colonna).style.bold = grassetto;
    };
    // Running row, counted from 0: the three labels take 0 to 2, the titles 3, the property 4, and
    // the steps start at 5.
    int riga = 0;
    for (const auto &[etichetta, valore] : {std::pair{QStringLiteral("Semestre OMI:"), t.semestre},
                                            {QStringLiteral("Comune:"), t.comune},
                                            {QStringLiteral("Zona:"), t.zona}}) {
        cella(riga, 0, etichetta, true);
        cella(riga++, 1, valore, false);
    }
    const QStringList titoli{QStringLiteral("Cat."),
                             QStringLiteral("Tipologia OMI"),
                             QStringLiteral("Stato conservativo"),
                             QStringLiteral("Valore minimo"),
                             QStringLiteral("Valore massimo"),
                             QStringLiteral("Superficie"),
                             QStringLiteral("Piano"),
                             QStringLiteral("Valore stima")};
    for (int c = 0; c < titoli.size(); ++c)
        cella(riga, c, titoli[c], true);
    ++riga;
    // The eight cells are first written as text; columns 3, 4, 5 and 7 are then overwritten with
    // numbers, while 0, 1, 2 and 6 stay text.
    for (int c = 0; c < t.riga.size(); ++c)
        cella(riga, c, t.riga[c], false);
    // Values and surface are numbers the professional can sum; the values
    // show their currency.
    const struct {
        // Position of the field in t.riga, so it must follow that order.
        int colonna;
        const char *campo;
        bool euro;
    } numeri[] = {{3, "OMIVALMIN", true},
                  {4, "OMIVALMAX", true},
                  {5, "OMISUPMQ", false},
                  {7, "OMIVALORE", true}};
    for (const auto &n : numeri) {
        // Takes the value from the dataset because the text in t.riga is already formatted. The
        // property must still be on the record that testiCalcolo read, or the numbers and the
        // steps would disagree.
        foglio.SetNumber(riga, n.colonna,
                         calcolo.DataSourceIMMOBILE->FieldByName(QLatin1String(n.campo))->AsFloat());
        sheet::CellStyle &stile = foglio.CreateCell(riga, n.colonna).style;
        stile.hAlign = sheet::HAlign::Right;
        if (n.euro)
            stile.numberFormat = sheet::kEuroFormat;
        else
            stile.builtinFormat = 4; // #,##0.00
    }
    ++riga;
    for (const QString &passo : t.passi)
        cella(riga++, 0, passo, false);
    for (const auto &[colonna, pixel] : {std::pair{0, 104}, {2, 128}, {3, 114}, {4, 96}})
        foglio.SetColumnWidthPixels(colonna, pixel);

    const QString cFile = VerificaRegistroDocumenti(
        QDir(TempPath).filePath(QStringLiteral("CalcoloOmi")), QStringLiteral("XLSX"), true);
    ScriviEApriFoglio(s, cFile);
}

void QuotazioniOMI1Click(TCalcoloValoreOMI &calcolo)
{
    const Clessidra clessidra;
    TDataSet &immobile = *calcolo.DataSourceIMMOBILE;
    // The semester is the one stored with the property, not one passed in by the caller as in the
    // other two functions.
    const QString semestre = immobile.FieldByName(QStringLiteral("OMISEMESTRE"))->AsString();
    const QString codiceZona = immobile.FieldByName(QStringLiteral("OMICODICEZONA"))->AsString();
    const QString comune =
        calcolo.DataSourceCOMUNE->FieldByName(QStringLiteral("COMUNE"))->AsString();
    QString zona;
    // Done before the report is set up, so that a database error ends in a message and no
    // document. A missing zone file is not an error: the description is empty and the heading
    // shows just "ZONA".
    try {
        zona = descrizioneZona(semestre, codiceZona);
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        return;
    }
    // The rows come from the table already loaded in the calculation and are filtered by zone
    // only, so it has to hold the semester named in the heading. Printing leaves its cursor at the
    // end.
    TClientDataSet &valori = calcolo.omi.ClientDataSetVALORI;
    TRvSystem rv;
    impostaPagina(rv);
    rv.info = informazioni(QStringLiteral("Quotazioni OMI"));
    rv.BeforePrint = [](TBaseReport &r) { r.SetFont(QStringLiteral("Arial"), 10); };
    rv.OnPrintHeader = [&](TBaseReport &r) { testataQuotazioni(r, comune, zona, semestre); };
    rv.OnPrint = [&](TBaseReport &r) {
        // With the table closed the document has its heading and footer but no rows.
        if (!valori.Active())
            return;
        for (valori.First(); !valori.Eof(); valori.Next()) {
            if (valori.FieldByName(QStringLiteral("IDZONA"))->AsString() != codiceZona)
                continue;
            // Breaks the page before the rows come too close to the footer; the new page gets the
            // heading again from OnPrintHeader.
            if (r.LinesLeft() < 3)
                r.NewPage();
            // Set again for every row, and after the possible page break, because the footer
            // clears the tabs and the heading leaves centred ones.
            colonneQuotazioni(r, BOXLINEALL, false);
            r.PrintTab(DescrizioneTipologiaOmi(
                           valori.FieldByName(QStringLiteral("IDTIPOLOGIA"))->AsString())
                           .toUpper());
            r.PrintTab(valori.FieldByName(QStringLiteral("STATO"))->AsString());
            r.PrintTab(numero(valori.FieldByName(QStringLiteral("MIN"))->AsFloat(), 0));
            r.PrintTab(numero(valori.FieldByName(QStringLiteral("MAX"))->AsFloat(), 0));
            r.NewLine();
        }
    };
    rv.OnPrintFooter = piedeQuotazioni;
    ScriviEApriReport(
        rv, VerificaRegistroDocumenti(QDir(TempPath).filePath(QStringLiteral("QUOTAZIONI OMI")),
                                      QStringLiteral("PDF"), true));
}
