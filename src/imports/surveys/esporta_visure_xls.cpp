/*
 * Writes the survey's work table into a workbook of two sheets, buildings and then land. An index
 * and a range on CATASTO give each sheet its own rows, already ordered by municipality, and
 * scriviFoglio depends on that order to start a new group whenever the name changes. The column
 * tables decide headers, widths, alignment and content, so both sheets share the same writing
 * code. The caller's index is put back before the workbook is saved and opened.
 */
#include "imports/surveys/esporta_visure_xls.h"

#include "common/clessidra.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "common/report_helpers.h"
#include "platform/data/dataset.h"
#include "platform/sheet/spreadsheet.h"
#include "tables/components/arca_table.h"

#include <QDir>

namespace
{

using sheet::HAlign;

// Also means "no fill": ScriviCellaVisura leaves the background unset for this colour.
constexpr QRgb kBianco = 0xFFFFFF;
constexpr QRgb kArgento = 0xC0C0C0;

// A column of a sheet: its header, width, content and alignment.
struct ColonnaVisura {
    const char *titolo;
    int larghezza;
    const char *campo; // null: the joined text
    HAlign allineamento;
    // True writes the field as a number in euro format instead of text; such a column needs a
    // field name, since scriviFoglio reads it without testing for null.
    bool importo = false;
};

const ColonnaVisura kFabbricati[] = {
    {"Prog.", 30, "PROG", HAlign::Center},
    {"Sez.", 30, "SEZIONE", HAlign::Right},
    {"Fg.", 30, "FOGLIO", HAlign::Right},
    {"Num.", 30, "MAPPALE", HAlign::Right},
    {"Sub", 30, "SUB", HAlign::Right},
    {"Zona", 30, "ZONA", HAlign::Right},
    {"Cat.", 30, "CATEGORIA", HAlign::Left},
    {"Cl.", 30, "CLASSE", HAlign::Right},
    // A building's survey gives its consistenza (vani, m², m³ as printed),
    // not a surface; a parcel's is its area, so the land sheet keeps
    // "Superficie".
    {"Consistenza", 80, "CONSISTENZA", HAlign::Right},
    {"Rendita", 60, "RENDITA", HAlign::Right, true},
    {"Ubicazione", 380, "UBICAZIONE", HAlign::Left},
    {"Graffati", 150, nullptr, HAlign::Left},
};
// The number of entries also sets how far the municipality heading is merged: ten columns here, so
// 0 to 9, and 0 to 11 on the buildings sheet.
const ColonnaVisura kTerreni[] = {
    {"Prog.", 30, "PROG", HAlign::Center},
    {"Sez.", 30, "SEZIONE", HAlign::Right},
    {"Fg.", 30, "FOGLIO", HAlign::Right},
    {"Num.", 30, "MAPPALE", HAlign::Right},
    {"Sub", 30, "SUB", HAlign::Right},
    {"Cl.", 30, "CLASSE", HAlign::Right},
    {"Superficie", 80, "CONSISTENZA", HAlign::Right},
    {"Rendita", 60, "RENDITA", HAlign::Right, true},
    {"Ral", 60, "RAL", HAlign::Right, true},
    {"Graffati", 150, nullptr, HAlign::Left},
};

// One cell at (nRiga, nColonna), merged over nExtra further columns when
// asked; bold cells get the colour as background unless it is white; a
// thin border round the cells it covers. The column moves past them.
void ScriviCellaVisura(sheet::TSheet &foglio, const QString &cTesto, int nExtra, bool lUnisci,
                       QRgb nColore, HAlign nAllineamento, bool lGrassetto, int &nColonna,
                       int nRiga)
{
    if (lUnisci)
        foglio.AddMergedCells({nRiga, nColonna, nRiga, nColonna + nExtra});
    // Style and borders are set on every cell of the merged area, while the text goes only into
    // the first. With nColonna 0 and nExtra 11, cells 0 to 11 are styled and nColonna ends at 12.
    for (int c = nColonna; c <= nColonna + nExtra; ++c) {
        sheet::Cell &cella = foglio.CreateCell(nRiga, c);
        cella.style.bold = lGrassetto;
        if (lGrassetto && nColore != kBianco)
            cella.style.background = nColore;
        cella.style.hAlign = nAllineamento;
        cella.style.borderTop = cella.style.borderBottom = cella.style.borderLeft =
            cella.style.borderRight = 1;
    }
    foglio.SetText(nRiga, nColonna, cTesto);
    nColonna += nExtra + 1;
}

// The text of a cell. For the column without a field it names the main parcel, but only on rows
// whose GRAFFATO is 1; a null or any other value gives an empty text.
QString testoCella(TDataSet &visure, const ColonnaVisura &c, const QString &cPrincipale)
{
    if (!c.campo) {
        const QString graffato = visure.FieldByName(QStringLiteral("GRAFFATO"))->AsString();
        return graffato == QLatin1String("1")
                   ? QStringLiteral("Graffato al mappale num. ") + cPrincipale
                   : QString();
    }
    return visure.FieldByName(QLatin1String(c.campo))->AsString();
}

// The rows of the table's range, grouped by municipality.
template <size_t N>
void scriviFoglio(sheet::TSheet &foglio, const QString &cTitolo, TDataSet &visure,
                  const ColonnaVisura (&colonne)[N])
{
    foglio.Caption = cTitolo;
    int nRiga = 0;
    QString comune, principale;
    // Needed besides the comparison: if the first row's COMUNE is empty it equals the initial
    // `comune`, and the group would get no heading.
    bool primo = true;
    // With no rows in the range the sheet keeps only its caption.
    for (visure.First(); !visure.Eof(); visure.Next()) {
        const QString questo = visure.FieldByName(QStringLiteral("COMUNE"))->AsString();
        if (primo || questo != comune) {
            if (!primo)
                ++nRiga;
            int c = 0;
            ScriviCellaVisura(foglio, QStringLiteral("Comune di ") + questo.toUpper(), int(N) - 1,
                              true, kArgento, HAlign::Center, true, c, nRiga);
            // Leaves an empty row between heading and column headers. The first group has its
            // heading on row 0, headers on 2 and data from 3; after two data rows nRiga is 5, and
            // the next heading goes on row 6.
            nRiga += 2;
            c = 0;
            for (const ColonnaVisura &col : colonne) {
                // Kept because ScriviCellaVisura moves `c` on, while the width belongs to the
                // column just written.
                const int colonna = c;
                ScriviCellaVisura(foglio, QString::fromUtf8(col.titolo), 0, false, kBianco,
                                  HAlign::Center, true, c, nRiga);
                foglio.SetColumnWidthPixels(colonna, col.larghezza);
            }
            ++nRiga;
            comune = questo;
            primo = false;
        }
        const QString graffato = visure.FieldByName(QStringLiteral("GRAFFATO"))->AsString();
        // Remembers the parcel number of the latest main row for the joined rows after it. This
        // works because PROG, last in the index, keeps the rows of a municipality in reading
        // order.
        if (graffato == QLatin1String("0"))
            principale = visure.FieldByName(QStringLiteral("MAPPALE"))->AsString();
        int c = 0;
        for (const ColonnaVisura &col : colonne) {
            const int colonna = c;
            // Amount columns are first written empty to get borders and alignment, then receive
            // their number below.
            ScriviCellaVisura(foglio, col.importo ? QString() : testoCella(visure, col, principale),
                              0, false, kBianco, col.allineamento, false, c, nRiga);
            if (col.importo) {
                // A number the professional can sum, shown with its currency.
                foglio.SetNumber(nRiga, colonna,
                                 visure.FieldByName(QLatin1String(col.campo))->AsFloat());
                foglio.CreateCell(nRiga, colonna).style.numberFormat = sheet::kEuroFormat;
            }
        }
        ++nRiga;
    }
}

} // namespace

QString EsportaVisureXLS(TArcaTable &visure, const RimuoviFile &rimuovi)
{
    const Clessidra clessidra;
    sheet::TSpreadSheet libro;
    for (int f = 0; f < 2; ++f) {
        libro.Sheet(f).DefaultStyle.fontName = QStringLiteral("Arial");
        libro.Sheet(f).DefaultStyle.fontSize = 8;
    }
    // The caller may be using another index; it is restored on both ways out.
    const QString indice = visure.IndexName();
    visure.SetIndexName(QStringLiteral("CatastoIndex"));
    // scriviFoglio is a different instance for each column count, so lambdas without captures
    // bring both under one function pointer type.
    const struct {
        const char *catasto;
        void (*scrivi)(sheet::TSheet &, TDataSet &);
    } fogli[] = {
        {"CF", [](sheet::TSheet &f,
                  TDataSet &v) { scriviFoglio(f, "Catasto Fabbricati", v, kFabbricati); }},
        {"CT",
         [](sheet::TSheet &f, TDataSet &v) { scriviFoglio(f, "Catasto Terreni", v, kTerreni); }},
    };
    try {
        for (int f = 0; f < 2; ++f) {
            // Equal lower and upper bounds on the index's first field keep only the rows of one
            // cadastre.
            visure.SetRange({QString::fromLatin1(fogli[f].catasto)},
                            {QString::fromLatin1(fogli[f].catasto)});
            fogli[f].scrivi(libro.Sheet(f), visure);
        }
    } catch (...) {
        // Without this the caller would be left with a table that shows one cadastre only, in
        // another order.
        visure.CancelRange();
        visure.SetIndexName(indice);
        throw;
    }
    // Undone before saving, so the table is back in its former state whether or not the workbook
    // can be written.
    visure.CancelRange();
    visure.SetIndexName(indice);
    const QString cFile =
        VerificaRegistroDocumenti(QDir(TempPath).filePath(QStringLiteral("Visure")),
                                  QStringLiteral("XLSX"), true, false, rimuovi);
    return ScriviEApriFoglio(libro, cFile) ? cFile : QString();
}
