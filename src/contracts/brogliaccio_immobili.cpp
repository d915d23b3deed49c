/*
 * Lists the properties of the practice as a landscape PDF table or as a workbook grouped by
 * municipality. One table, kColonne, sets the columns of both outputs, and valori gives the texts
 * of the current record in the same order. Stampa hands pagina and righe to the report as
 * callbacks, one for the frame and headings and one for the rows; Esporta has compila fill a
 * workbook, then saves and opens it. The contract type, read once on construction, decides where
 * the municipality comes from and which value the last column shows.
 */
#include "contracts/brogliaccio_immobili.h"

#include "base/database_error.h"
#include "calc/stampa_imposte_comune.h"
#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "common/report_helpers.h"
#include "contracts/report_pratica.h"
#include "practice/document/pratica.h"
#include "practice/texts/scrittura_testi.h"

#include <QDir>

using namespace report;

namespace
{

// The fifteen columns: the PDF heading and width (mm), the workbook's
// heading (none for the municipality, which heads each group instead) and
// width (pixels). The amounts are numbers in the workbook.
struct Colonna {
    const char *cPdf;
    double nLarghezza;
    Justify allineamento;
    const char *cXls;
    int nPixel;
    bool lImporto;
};

// Positions in kColonne, counted from 0; they must follow any column that is added, removed or
// moved there.
constexpr int kColonnaComune = 1;
constexpr int kColonnaUbicazione = 6;
constexpr int kColonnaValore = 14;

// The order must match the list returned by valori. The widths add up to 267 mm, while pagina
// takes the outer frame from AreaStampa, so the last column meets the frame only when that is 267
// too.
const Colonna kColonne[] = {
    {"#", 8, Justify::Right, "#", 40, false},
    {"Comune", 32, Justify::Left, nullptr, 0, false},
    {"Sez", 10, Justify::Left, "Sez", 40, false},
    {"FGL", 10, Justify::Right, "FGL", 40, false},
    {"Num", 10, Justify::Right, "Num.", 40, false},
    {"Sub", 10, Justify::Right, "Sub", 40, false},
    {"Ubicazione", 62, Justify::Left, "Ubicazione", 300, false},
    {"ZC", 10, Justify::Right, "ZC", 40, false},
    {"CAT", 10, Justify::Right, "CAT", 40, false},
    {"CL", 10, Justify::Right, "CL", 40, false},
    {"Consistenza", 20, Justify::Right, "Consistenza", 100, false},
    {"Rendita", 20, Justify::Right, "Rendita", 100, true},
    {"Quota", 15, Justify::Right, "Quota", 100, false},
    {"Catastale", 20, Justify::Right, "Valore catastale", 150, true},
    {nullptr, 20, Justify::Right, nullptr, 150, true}, // stimato or dichiarato
};
constexpr int kNumeroColonne = int(std::size(kColonne));

class Brogliaccio
{
public:
    // Contract type "4" sets the division case: each property then gives its own municipality and
    // its estimated value. Otherwise the municipality comes from the practice's general data and
    // the declared value is shown.
    explicit Brogliaccio(TPratica &pratica)
        : fPratica(pratica),
          fDivisione(fieldText(pratica.ClientDataSetDATI, QStringLiteral("TIPOCONTRATTO")) ==
                     QLatin1String("4"))
    {
    }

    void Stampa()
    {
        // Must be set before the report runs, since pagina reads it for the header and footer.
        fRagioneSociale = RagioneSocialeIntestazione();
        const QString file = VerificaRegistroDocumenti(
            QDir(TempPath).filePath(QStringLiteral("BROGLIACCIO IMMOBILI")), QStringLiteral("PDF"),
            true);
        TRvSystem rv;
        rv.setup.orientation = Orientation::Landscape;
        rv.BeforePrint = [](TBaseReport &r) { r.SetFont(QStringLiteral("Arial"), 8); };
        rv.OnNewPage = [this](TBaseReport &r) { pagina(r); };
        rv.OnPrint = [this](TBaseReport &r) { righe(r); };
        ScriviEApriReport(rv, file);
    }

    void Esporta()
    {
        fRagioneSociale = RagioneSocialeIntestazione();
        sheet::TSpreadSheet foglio;
        compila(foglio);
        const QString file = VerificaRegistroDocumenti(
            QDir(TempPath).filePath(QStringLiteral("Brogliaccio Immobili")), QStringLiteral("XLSX"),
            true);
        // When the save fails the message ends the export and no file is opened.
        try {
            foglio.SaveToFile(file);
        } catch (const sheet::ESheetError &e) {
            MessaggioErrore(e.message());
            return;
        }
        ApriFile(file);
    }

private:
    QString comune() const
    {
        const TDataSet &d = fDivisione
                                ? static_cast<const TDataSet &>(fPratica.ClientDataSetIMMOBILI)
                                : fPratica.ClientDataSetDATI;
        return fieldText(d, QStringLiteral("COMUNE"));
    }

    // The texts of the current property's fifteen cells, amounts with two
    // decimals (0,00 for none).
    QStringList valori() const
    {
        const TDataSet &i = fPratica.ClientDataSetIMMOBILI;
        auto campo = [&i](const char *nome) { return fieldText(i, QLatin1String(nome)); };
        auto importo = [&i](const char *nome) {
            return amountText(fieldUnits(i, QLatin1String(nome)));
        };
        // An empty, zero or non-numeric denominator is shown as 1: DIVENDO 1 with no DIVORE gives
        // "1/1".
        const QString divore = campo("DIVORE").toInt() == 0 ? QStringLiteral("1") : campo("DIVORE");
        return {QString::number(i.RecNo()),
                comune(),
                campo("SEZIONE"),
                campo("FOGLIO"),
                campo("MAPPALE"),
                campo("SUB"),
                campo("UBICAZIONE"),
                campo("ZONA"),
                campo("CATEGORIA"),
                campo("CLASSE"),
                campo("CONSISTENZA"),
                importo("RENDITA"),
                campo("DIVENDO") + u'/' + divore,
                importo("VALORECATASTALE"),
                importo(fDivisione ? "VALORESTIMATO" : "VALOREDICHIARATO")};
    }

    // The left edge of each column and the right edge of the last.
    std::vector<double> bordi(const TBaseReport &r) const
    {
        // Sixteen edges for fifteen columns: column c runs from x[c] to x[c + 1]. The second
        // column starts 8 mm from the left margin and the third 40 mm.
        std::vector<double> x{r.LeftMargin()};
        for (const Colonna &c : kColonne)
            x.push_back(x.back() + c.nLarghezza);
        return x;
    }

    void pagina(TBaseReport &r)
    {
        StampaTestataPiede(r, r.FontSize(), QStringLiteral("BROGLIACCIO IMMOBILI"), fRagioneSociale,
                           AreaStampa(r) / 2, QString(), Qt::gray);
        // The header and footer were given grey, so black is set again for the headings and rows.
        r.SetFontColor(Qt::black);

        const double alto = r.TopMargin() + 5;
        const double basso = r.PageHeight() - r.BottomMargin() - 5;
        r.SetPen(Qt::black, 0.15);
        r.Rectangle(r.LeftMargin(), alto, r.LeftMargin() + AreaStampa(r), basso);
        const std::vector<double> x = bordi(r);
        // Only the fourteen inner edges are drawn here, as the rectangle already gives the two
        // outer sides.
        for (size_t c = 1; c + 1 < x.size(); ++c)
            r.Line(x[c], alto, x[c], basso);
        r.Line(r.LeftMargin(), r.TopMargin() + 15, r.LeftMargin() + AreaStampa(r),
               r.TopMargin() + 15);

        r.SetBold(true);
        const double nRiga = r.TopMargin() + 11, nSopra = r.TopMargin() + 9,
                     nSotto = r.TopMargin() + 13;
        for (int c = 0; c < kNumeroColonne; ++c) {
            const double sinistra = x[size_t(c)], destra = x[size_t(c) + 1];
            // The two value columns have a heading in two lines, "Valore" above and its kind
            // below, 2 mm either side of the line the other headings use. The last one has no
            // fixed text in kColonne, since it depends on the contract.
            if (c >= kColonnaValore - 1) {
                const QString sotto =
                    c == kColonnaValore
                        ? (fDivisione ? QStringLiteral("Stimato") : QStringLiteral("Dichiarato"))
                        : QString::fromLatin1(kColonne[c].cPdf);
                StampaTestoColonna(r, QStringLiteral("Valore"), 2, sinistra, destra, nSopra, false,
                                   true);
                StampaTestoColonna(r, sotto, 2, sinistra, destra, nSotto, false, true);
            } else {
                StampaTestoColonna(r, QString::fromLatin1(kColonne[c].cPdf), 2, sinistra, destra,
                                   nRiga, false, true);
            }
        }
        // The rows follow in the same font, so bold goes off here; they start 4 mm below the rule
        // under the headings.
        r.SetBold(false);
        r.SetYPos(r.TopMargin() + 19);
    }

    void righe(TBaseReport &r)
    {
        TClientDataSet &immobili = fPratica.ClientDataSetIMMOBILI;
        if (!immobili.Active())
            return;
        const ScorrimentoReport scorrimento(immobili);
        // valori takes no row argument: it reads the record this loop stands on.
        for (immobili.First(); !immobili.Eof(); immobili.Next()) {
            r.KeepTogether(3);
            const std::vector<double> x = bordi(r);
            const QStringList testi = valori();
            // Half a millimetre off the grid's lines: the column routine keeps
            // another millimetre on each side before it shortens a text.
            constexpr double kMargine = 0.5;
            // The first column is 8 mm wide: half a millimetre off each side leaves 7, and the
            // routine's own millimetre on each side leaves 5 for the number.
            for (int c = 0; c < kNumeroColonne; ++c) {
                const bool destra = kColonne[c].allineamento == Justify::Right;
                StampaTestoColonna(r, testi[c], destra ? 3 : 1, x[size_t(c)] + kMargine,
                                   x[size_t(c) + 1] - kMargine, r.YPos(), false, true);
            }
            r.NewLine();
        }
    }

    // The municipality has no workbook heading in kColonne, so callers skip that column before
    // asking.
    static QString intestazioneXls(int c, bool lDivisione)
    {
        if (c == kColonnaValore)
            return lDivisione ? QStringLiteral("Valore stimato")
                              : QStringLiteral("Valore dichiarato");
        return QString::fromLatin1(kColonne[c].cXls);
    }

public:
    // Starts a new group whenever the municipality differs from that of the record before, without
    // sorting, so one that comes back later gets a second heading. Outside the division case
    // comune gives the same text for every property, which makes a single group.
    void compila(sheet::TSpreadSheet &foglio)
    {
        // Fifteen columns less the municipality make fourteen, 0 to 13; a change in kColonne has
        // to be carried here by hand.
        constexpr int kUltima = 13; // the workbook's last column
        constexpr QRgb kSfondoIntestazioni = qRgb(217, 225, 242);
        sheet::TSheet &s = foglio.Sheet(0);
        s.Caption = QStringLiteral("Brogliaccio immobili");
        TClientDataSet &immobili = fPratica.ClientDataSetIMMOBILI;
        if (immobili.Active()) {
            const ScorrimentoReport scorrimento(immobili);
            int nRiga = 0;
            QString precedente;
            // Needed for a first property with an empty municipality, which would equal the empty
            // precedente and get no heading.
            bool primo = true;
            for (immobili.First(); !immobili.Eof(); immobili.Next(), ++nRiga) {
                const QString comuneImmobile = comune();
                // From nRiga 0 the title goes to row 1, the headings to row 3 and the property to
                // row 4. After two properties of that group nRiga is 6, so the next title goes to
                // row 7, its headings to 9 and its first property to 10, which leaves a blank row
                // before each title.
                if (primo || comuneImmobile != precedente) {
                    int col = 0;
                    ScriviCellaXLS(foglio, 0, QStringLiteral("COMUNE DI ") + comuneImmobile,
                                   nRiga + 1, col, sheet::HAlign::Left, 0, 10, csGrassetto,
                                   0xFFFFFF, 0, 1, 1, 1, 1, true, kUltima, 0, 1, true, false);
                    col = 0;
                    for (int c = 0; c < kNumeroColonne; ++c)
                        if (c != kColonnaComune)
                            ScriviCellaXLS(foglio, 0, intestazioneXls(c, fDivisione), nRiga + 3,
                                           col, sheet::HAlign::Center, 0, 10, csGrassetto,
                                           kSfondoIntestazioni, 0, 1, 1, 1, 1, false, 0, 0, 0,
                                           false, false);
                    nRiga += 4;
                    precedente = comuneImmobile;
                    primo = false;
                }
                const QStringList testi = valori();
                // The cell loops do not step col themselves; it is handed to ScriviCellaXLS and
                // has to start from 0 for each row.
                int col = 0;
                for (int c = 0; c < kNumeroColonne; ++c) {
                    if (c == kColonnaComune)
                        continue;
                    const bool importo = kColonne[c].lImporto;
                    // A zero amount becomes an empty cell that is not marked as a number, while
                    // the PDF shows 0,00. The test compares texts, so it depends on amountText
                    // writing zero in exactly this form.
                    const bool zero = importo && testi[c] == QLatin1String("0,00");
                    ScriviCellaXLS(foglio, 0, zero ? QString() : testi[c], nRiga, col,
                                   c == kColonnaUbicazione ? sheet::HAlign::Left
                                                           : sheet::HAlign::Right,
                                   0, 10, 0, 0xFFFFFF, importo ? 4 : 0, 1, 1, 1, 1, false, 0, 0, 0,
                                   false, importo && !zero);
                }
            }
        }
        // Outside the test for an open dataset, so a workbook without properties gets its widths
        // too. col moves only for columns that are written: Sez, entry 2 of kColonne, sets sheet
        // column 1.
        int col = 0;
        for (int c = 0; c < kNumeroColonne; ++c)
            if (c != kColonnaComune)
                s.SetColumnWidthPixels(col++, kColonne[c].nPixel);
    }

private:
    TPratica &fPratica;
    bool fDivisione;
    QString fRagioneSociale;
};

} // namespace

// Fills the caller's workbook and leaves saving and opening to the caller.
void CompilaBrogliaccioXLS(TPratica &pratica, sheet::TSpreadSheet &foglio)
{
    Brogliaccio(pratica).compila(foglio);
}

void EseguiStampaBrogliaccioImmobili(TPratica &pratica, int nFormato)
{
    Clessidra clessidra;
    Brogliaccio brogliaccio(pratica);
    try {
        // Format 1 gives the PDF, any other value the workbook.
        if (nFormato == 1)
            brogliaccio.Stampa();
        else
            brogliaccio.Esporta();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
