/*
 * Prints the transfer taxes of a practice, deal by deal, each starting on a new page.
 * EseguiStampaCalcoli prepares heading and footer and passes the drawing to StampaCalcoli, whose
 * Stampa walks NEGOZI and computes the taxes before drawing each deal. The sections take no deal
 * as argument: they read the current record of NEGOZI, so nothing may move it while a deal is
 * being printed. They also share the SOGGETTI dataset and one cursor on the properties, whose
 * filter each section removes after use.
 */
#include "calc/stampa_calcoli.h"

#include "calc/calcola_imposte.h"
#include "calc/guardie_dataset.h"
#include "calc/stampa_imposte_comune.h"
#include "calc/tabelle_calcolo.h"
#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_immobili.h"
#include "practice/texts/descrizione_soggetti.h"
#include "practice/texts/testi_fiscali.h"

using namespace report;

namespace
{

constexpr int kDonazione = 3;
// Width in millimetres of every box; the columns of each table must add up to it, or the right
// edge would not line up with the bands.
constexpr double kArea = 180;

QString Testo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QLatin1String(nome))->AsString();
}
double Importo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QLatin1String(nome))->AsFloat();
}

// "- " and the party's name: a natural person's with the first name.
QString NomeSoggetto(TDataSet &soggetti)
{
    QString nome = Testo(soggetti, "COGNOME-RAGSOC");
    if (Testo(soggetti, "NATURA") == NaturaPersonaFisica)
        nome += QLatin1Char(' ') + Testo(soggetti, "NOME");
    return nome;
}

// A rate as a percentage in its shortest form ("3%", "0,5%"), or "-".
QString Aliquota(double nPerc)
{
    // A rate of zero or less prints as a dash, to tell a tax not due in proportion from a small
    // percentage.
    if (nPerc <= 0)
        return QStringLiteral("-");
    QString testo = formatFloatItalian(nPerc * 100, 4);
    // Four decimals are made and the useless ones cut: 0.005 gives "0,5000", then "0,5". For 0.1
    // the text "10,0000" shrinks to "10," and the comma stops the loop, so the zero of 10
    // survives; the comma is then cut on its own.
    while (testo.endsWith(QLatin1Char('0')))
        testo.chop(1);
    if (testo.endsWith(QLatin1Char(',')))
        testo.chop(1);
    return testo + QLatin1Char('%');
}

QString Cifra(double nImporto)
{
    return formatFloatItalian(nImporto, 2, true);
}

// The summary's amounts, in print order, with their captions.
struct VoceRiepilogo {
    // Name of the amount's field in NEGOZI.
    const char *campo;
    const char *descrizione;
};
constexpr VoceRiepilogo kVoci[] = {
    {"REGISTRO", "Imposta di Registro"}, {"IPOTECARIA", "Imposta Ipotecaria"},
    {"CATASTALE", "Imposta Catastale"},  {"IVA", "I.V.A"},
    {"BOLLO", "Imposta di Bollo"},       {"TRASCRIZIONE", "Tributi per Trascrizione"},
};

// Holds references to the practice and its datasets, so it must not outlive them. The contract
// type is read once at construction, which needs DATI open; the property cursor is ready only
// after Stampa has called CursoreImmobili.
class StampaCalcoli
{
public:
    StampaCalcoli(TPratica &pratica, bool lDettaglio)
        : p(pratica), negozi(pratica.ClientDataSetNEGOZI), soggetti(pratica.ClientDataSetSOGGETTI),
          lDettaglio(lDettaglio),
          nTipo(pratica.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger())
    {
    }

    bool Donazione() const { return nTipo == kDonazione; }

    void Stampa(TBaseReport &r)
    {
        // Lives until the method ends, because First, Next and Last below all move NEGOZI.
        AfterScrollStaccato staccato(negozi);
        CursoreImmobili(p, immobili);
        const bool piuNegozi = negozi.RecordCount() > 1;
        // The passes over every deal give the same totals for each deal
        // printed, so they run once; each deal then gets its final pass.
        negozi.First();
        // Starts from the first deal and leaves that one computed. With three deals, this runs
        // once and CalcolaImposteNegozioFinale twice, for the second and the third.
        CalcolaImposte(p, false);
        while (!negozi.Eof()) {
            if (negozi.RecNo() > 1)
                CalcolaImposteNegozioFinale(p);
            // A practice with a single deal gets no deal number.
            if (piuNegozi) {
                StampaTitoloRiquadro(r, QStringLiteral("NEGOZIO N. ") + Testo(negozi, "TIPO"), 13,
                                     0);
                r.NewLine();
                r.NewLine();
            }
            StampaTitoloRiquadro(r, QStringLiteral("DANTI CAUSA"), 10, 10);
            DantiCausa(r);
            r.NewLine();
            StampaTitoloRiquadro(r, QStringLiteral("AVENTI CAUSA"), 10, 10);
            AventiCausa(r);
            r.NewLine();
            StampaTitoloRiquadro(r, QStringLiteral("IMMOBILI"), 10, 10);
            Immobili(r);
            r.NewLine();
            if (lDettaglio) {
                StampaTitoloRiquadro(r, QStringLiteral("DETTAGLIO CALCOLO IMPOSTE"), 10, 10);
                Dettaglio(r);
                r.NewLine();
            }
            int voci = 0;
            // Counts the taxes Riepilogo will print, by the same test of being above zero. The 6
            // stands for the lines present in any case, so with four taxes ten lines are kept
            // together. A row added to the summary must be counted here too, or the box could
            // break across two pages.
            for (const VoceRiepilogo &v : kVoci)
                voci += Importo(negozi, v.campo) > 0;
            r.KeepTogether(6 + voci);
            StampaTitoloRiquadro(r, QStringLiteral("RIEPILOGO IMPOSTE"), 10, 10);
            Riepilogo(r);
            // Moves on before asking for a page, so that the last deal isn't followed by an empty
            // one.
            negozi.Next();
            if (negozi.Eof())
                break;
            r.NewPage();
        }
        // Leaves NEGOZI on its last deal.
        negozi.Last();
    }

private:
    // One 180 mm cell at size 9 between a top and a bottom band.
    void Riquadro(TBaseReport &r, const QStringList &righe)
    {
        // The text is printed in normal weight whatever the title before it used, and the size
        // goes back to 10 at the end, as after the other boxes.
        r.SetBold(false);
        StampaBandaRiquadro(r, BOXLINETOP);
        r.SetFontSize(9);
        TabellaRiquadrata riquadro(r, {{kArea, Justify::Left}});
        for (const QString &riga : righe)
            riquadro.Riga({riga});
        StampaBandaRiquadro(r, BOXLINEBOTTOM);
        r.SetFontSize(10);
    }

    // Lists the parties of one side, 1 for the sellers or donors and 2 for those who acquire, each
    // followed by cCoda. It moves SOGGETTI to its end.
    QStringList NomiLato(int nTipoSoggetto, const QString &cCoda = {})
    {
        // A range left on the dataset would hide some of the parties; all are scanned and the side
        // is tested on each.
        soggetti.CancelRange();
        QStringList nomi;
        for (soggetti.First(); !soggetti.Eof(); soggetti.Next())
            if (soggetti.FieldByName(QStringLiteral("TIPO"))->AsInteger() == nTipoSoggetto)
                nomi << QStringLiteral("- ") + NomeSoggetto(soggetti) + cCoda;
        return nomi;
    }

    // Limits the property cursor to the current deal and goes to its first property. The filter is
    // switched off while its expression changes. The caller must switch it off again, because
    // Dettaglio looks properties up by id on the same cursor.
    void FiltraImmobili()
    {
        immobili.SetFiltered(false);
        immobili.SetFilter(Testo(negozi, "FILTROIMMOBILI"));
        immobili.SetFiltered(true);
        immobili.First();
    }

    void DantiCausa(TBaseReport &r) { Riquadro(r, NomiLato(1)); }

    void AventiCausa(TBaseReport &r)
    {
        // Shares and right are taken from the deal's first property alone and printed for the
        // whole deal.
        FiltraImmobili();
        const QString quote = Testo(immobili, "QUOTETESTO");
        const QString diritto = Testo(immobili, "DIRITTO");
        immobili.SetFiltered(false);
        QStringList righe;
        // Shares written out by hand become one line per piece: "A 1/4; B 3/4" gives "- A 1/4" and
        // "- B 3/4". Missing or equal shares are worked out from the number of parties instead.
        if (!quote.isEmpty() && quote != QLatin1String("Parti uguali")) {
            for (const QString &pezzo : quote.split(QStringLiteral("; ")))
                righe << QStringLiteral("- ") + pezzo;
        } else {
            // The names are listed twice, since the count must be known before the suffix is
            // built: with three parties each line ends in "(1/3", the right and a bracket. With no
            // party the list is empty and no "1/0" can appear.
            const int n = int(NomiLato(2).size());
            righe = NomiLato(2, QStringLiteral(" (1/%1 %2)").arg(n).arg(diritto));
        }
        Riquadro(r, righe);
    }

    void Immobili(TBaseReport &r)
    {
        TDataSet &dati = p.ClientDataSetDATI;
        QString luogo = QStringLiteral("- Comune di ") + MaiuscolaIniziale(Testo(dati, "COMUNE")) +
                        QStringLiteral(" (") + Testo(dati, "PROVINCIA") + QLatin1Char(')');
        if (!Testo(dati, "INDIRIZZO").isEmpty()) {
            // The street number is printed only after an address, never alone.
            luogo += QStringLiteral(", ") + Testo(dati, "INDIRIZZO");
            if (!Testo(dati, "NCIVICO").isEmpty())
                luogo += QStringLiteral(" n. ") + Testo(dati, "NCIVICO");
        }
        QStringList righe{luogo + QStringLiteral(", cosi censito:"), QString()};
        FiltraImmobili();
        // The loop itself moves the cursor, so 0 is passed in place of a property's id; Dettaglio
        // passes the id.
        for (; !immobili.Eof(); immobili.Next())
            righe << QStringLiteral("- ") + DescrizioneCatastale(immobili, 0, true, true);
        immobili.SetFiltered(false);
        Riquadro(r, righe);
    }

    // The detail columns between the two edges: with VAT ten, else eight.
    std::vector<ColonnaImposte> ColonneDettaglio() const
    {
        // Contract type 2 adds the VAT rate and amount. Their 22 mm come out of the name column,
        // 97 down to 75, so both layouts add up to 180.
        const bool iva = nTipo == 2;
        std::vector<ColonnaImposte> c{
            {3, Justify::Left}, {iva ? 75.0 : 97.0, Justify::Left}, {15, Justify::Right}};
        if (iva)
            c.insert(c.end(), {{8, Justify::Center}, {14, Justify::Right}});
        c.insert(c.end(), {{8, Justify::Center},
                           {14, Justify::Right},
                           {8, Justify::Center},
                           {12, Justify::Right},
                           {8, Justify::Center},
                           {12, Justify::Right},
                           {3, Justify::Left}});
        return c;
    }

    // Prints the titles over the columns of ColonneDettaglio. Each tax title spans its rate and
    // amount: 8 + 14 = 22 for VAT and registration, 8 + 12 = 20 for the other two. A width changed
    // there must be changed here too.
    void Intestazione(TBaseReport &r)
    {
        const bool iva = nTipo == 2;
        r.ClearTabs();
        r.SetTab(r.LeftMargin(), Justify::Center, 3, 1, BOXLINELEFT, 10);
        const int tutte = BOXLINEALL;
        r.SetTab(NA, Justify::Center, iva ? 75 : 97, 1, tutte, 10);
        r.SetTab(NA, Justify::Center, 15, 1, tutte, 10);
        if (iva)
            r.SetTab(NA, Justify::Center, 22, 1, tutte, 10);
        r.SetTab(NA, Justify::Center, 22, 1, tutte, 10);
        r.SetTab(NA, Justify::Center, 20, 1, tutte, 10);
        r.SetTab(NA, Justify::Center, 20, 1, tutte, 10);
        r.SetTab(NA, Justify::Center, 3, 1, BOXLINERIGHT, 10);
        // Steps over the narrow left edge, which has a border but no text; the same is done for
        // the right edge at the end.
        r.Tab();
        r.PrintTab(QStringLiteral("Soggetto avente causa"));
        r.PrintTab(QStringLiteral("Imponibile"));
        if (iva)
            r.PrintTab(QStringLiteral("I.V.A."));
        for (const char *t : {"Registro", "Ipotecaria", "Catastale"})
            r.PrintTab(QLatin1String(t));
        r.Tab();
        r.NewLine();
    }

    // A full-width row with only the side borders. With an empty text it makes a blank line that
    // doesn't interrupt the box.
    void RigaPiena(TBaseReport &r, const QString &cTesto)
    {
        r.ClearTabs();
        r.SetTab(r.LeftMargin(), Justify::Left, kArea, 1, BOXLINELEFT | BOXLINERIGHT);
        r.PrintTab(cTesto);
        r.NewLine();
    }

    void Dettaglio(TBaseReport &r)
    {
        TClientDataSet &quote = p.ClientDataSetQUOTE;
        // Every party must be visible to the Locate below.
        soggetti.CancelRange();
        const bool iva = nTipo == 2;
        StampaBandaRiquadro(r, BOXLINETOP);
        int immobilePrecedente = -1;
        std::vector<ColonnaImposte> colonne = ColonneDettaglio();
        // Prints a heading whenever the property changes, so the rows of one property must be
        // adjacent in QUOTE; otherwise its heading would be repeated. The step to the next row is
        // inside the body, because the page check needs to know whether another row follows.
        for (quote.First(); !quote.Eof();) {
            const int nImmobile = quote.FieldByName(QStringLiteral("IDIMMOBILE"))->AsInteger();
            if (nImmobile != immobilePrecedente) {
                r.SetFontSize(9);
                if (immobilePrecedente != -1) {
                    // A new property needs room for description, blank line, titles and some rows.
                    // With seven lines left it follows after a blank row; with six it starts on a
                    // new page. The first property skips this test.
                    if (r.LinesLeft() > 6) {
                        RigaPiena(r, QString());
                    } else {
                        NuovaPaginaRiquadro(r);
                        r.SetFontSize(9);
                    }
                }
                const QString descrizione = DescrizioneCatastale(immobili, nImmobile, true, true);
                RigaPiena(r, descrizione + QStringLiteral(" (") + Testo(quote, "TIPOLOGIA") +
                                 QLatin1Char(')'));
                RigaPiena(r, QString());
                r.SetFontSize(7);
                Intestazione(r);
                immobilePrecedente = nImmobile;
            }
            r.SetFontSize(7);
            QString soggetto;
            // When the party isn't found the name stays blank, but its row and amounts are still
            // printed.
            if (soggetti.Locate(QStringLiteral("IDUNICO"),
                                quote.FieldByName("IDSOGGETTO")->AsInteger(), {})) {
                soggetto = (Testo(soggetti, "COGNOME-RAGSOC").trimmed() + QLatin1Char(' ') +
                            Testo(soggetti, "NOME"))
                               .trimmed();
                if (!Testo(quote, "AGEVOLAZIONI").isEmpty())
                    soggetto +=
                        QStringLiteral(" (") + Testo(quote, "AGEVOLAZIONI") + QLatin1Char(')');
            }
            // The taxable amount is the party's share: 90000 with 1 over 3 prints 30.000,00. The
            // multiplication by a double comes first, so the fraction isn't truncated to an
            // integer. A denominator of zero leaves the cell blank instead of dividing.
            const int divore = quote.FieldByName(QStringLiteral("DIVORE"))->AsInteger();
            const QString imponibile =
                divore > 0
                    ? Cifra(Importo(quote, "IMPONIBILE") *
                            quote.FieldByName(QStringLiteral("DIVENDO"))->AsInteger() / divore)
                    : QString();
            // The texts follow the order of ColonneDettaglio, starting with the empty left edge.
            // The right edge is left out, and RigaDettaglio fills it with a blank.
            std::vector<QString> testi{QString(), soggetto, imponibile};
            if (iva)
                testi.insert(testi.end(),
                             {Aliquota(Importo(quote, "IVAPERC")), Cifra(Importo(quote, "IVA"))});
            for (const auto &[perc, importo] :
                 {std::pair{"REGISTROPERC", "REGISTRO"}, std::pair{"IPOTECARIAPERC", "IPOTECARIA"},
                  std::pair{"CATASTALEPERC", "CATASTALE"}})
                testi.insert(testi.end(),
                             {Aliquota(Importo(quote, perc)), Cifra(Importo(quote, importo))});
            RigaDettaglio(r, colonne, testi);
            quote.Next();
            // The page is changed only if another row follows, so the box never continues on a
            // page with nothing in it.
            if (!quote.Eof() && r.LinesLeft() <= 3)
                NuovaPaginaRiquadro(r);
        }
        r.SetFontSize(7);
        StampaBandaRiquadro(r, BOXLINEBOTTOM);
        r.SetFontSize(10);
    }

    // A work row: the edges carry only the box's outer lines.
    static void RigaDettaglio(TBaseReport &r, const std::vector<ColonnaImposte> &colonne,
                              const std::vector<QString> &testi)
    {
        r.ClearTabs();
        for (size_t i = 0; i < colonne.size(); ++i) {
            const int linee = i == 0                    ? BOXLINELEFT
                              : i + 1 == colonne.size() ? BOXLINERIGHT
                                                        : BOXLINEALL;
            r.SetTab(i == 0 ? r.LeftMargin() : NA, colonne[i].allineamento, colonne[i].larghezza, 1,
                     linee);
        }
        for (size_t i = 0; i < colonne.size(); ++i)
            r.PrintTab(i < testi.size() ? testi[i] : QString());
        r.NewLine();
    }

    // Closes the box at the foot of the page and reopens it on the next. The bands are drawn at
    // size 7, and the caller's size is put back afterwards.
    void NuovaPaginaRiquadro(TBaseReport &r)
    {
        const double size = r.FontSize();
        r.SetFontSize(7);
        StampaBandaRiquadro(r, BOXLINEBOTTOM);
        r.NewPage();
        StampaBandaRiquadro(r, BOXLINETOP);
        r.SetFontSize(size);
    }

    void Riepilogo(TBaseReport &r)
    {
        StampaBandaRiquadro(r, BOXLINETOP);
        r.SetFontSize(9);
        // The three widths, 40, 25 and 115, fill the 180 mm. The amount's cell has no border
        // unless one is passed, as for the total, where the line above it closes the sum.
        const auto riga = [&](const QString &voce, const QString &importo, int lineaImporto = 0) {
            r.ClearTabs();
            r.SetTab(r.LeftMargin(), Justify::Left, 40, 1, BOXLINELEFT);
            r.SetTab(NA, Justify::Right, 25, 1, lineaImporto);
            r.SetTab(NA, Justify::Left, 115, 1, BOXLINERIGHT);
            r.PrintTab(voce);
            r.PrintTab(importo);
            r.Tab();
            r.NewLine();
        };
        riga(QStringLiteral("Imponibile"), EuroImporto(Importo(negozi, "IMPONIBILE")));
        riga({}, {});
        for (const VoceRiepilogo &v : kVoci) {
            const double importo = Importo(negozi, v.campo);
            if (importo <= 0)
                continue;
            // In a donation the amount held in REGISTRO is printed under the name of the gift tax.
            const bool donazione =
                Donazione() && QLatin1String(v.campo) == QLatin1String("REGISTRO");
            riga(donazione ? QStringLiteral("Imposta sulle Donazioni")
                           : QLatin1String(v.descrizione),
                 EuroImporto(importo));
        }
        riga({}, {});
        // The total is the one stored in the deal, not a sum of the rows printed above.
        riga(QStringLiteral("TOTALE"), EuroImporto(Importo(negozi, "TOTALE")), BOXLINETOP);
        StampaBandaRiquadro(r, BOXLINEBOTTOM);
        r.SetFontSize(10);
    }

    TPratica &p;
    TClientDataSet &negozi, &soggetti;
    // The properties, filtered by deal on a cursor of their own.
    TClientDataSet immobili;
    const bool lDettaglio;
    const int nTipo;
};

} // namespace

void EseguiStampaCalcoli(TPratica &pratica, bool lDettaglioCalcoli)
{
    const std::optional<QString> letta = RagioneSocialePerStampa();
    // Without a name for the heading the print is given up before any tax is computed.
    if (!letta)
        return;
    const QString intestazione = *letta;
    StampaCalcoli stampa(pratica, lDettaglioCalcoli);
    // The footer names both sides; read once, so that no page break moves
    // the parties under the report.
    QString piede =
        stampa.Donazione() ? QStringLiteral("DONAZIONE") : QStringLiteral("COMPRAVENDITA");
    piede += QStringLiteral(" [") + NomiSoggetti(pratica, false, false) + QStringLiteral("] - [") +
             NomiSoggetti(pratica, true, false) + QLatin1Char(']');
    // Removes any range still on SOGGETTI before the report reads it.
    pratica.ClientDataSetSOGGETTI.CancelRange();
    TRvSystem rv;
    rv.info = InformazioniReportImposte();
    rv.BeforePrint = [](TBaseReport &r) { r.SetFont(QStringLiteral("Arial"), 9); };
    // The callbacks hold references to locals of this function, which stay alive because the
    // report runs before it returns. The margins are read at each page; of a 180 mm area, 120 go
    // to the width passed here.
    rv.OnNewPage = [&](TBaseReport &r) {
        const double area = r.PageWidth() - r.LeftMargin() - r.RightMargin();
        StampaTestataPiede(r, 9, QStringLiteral("CALCOLO IMPOSTE TRASFERIMENTO"), intestazione,
                           area * 2 / 3, piede);
    };
    rv.OnPrint = [&](TBaseReport &r) { stampa.Stampa(r); };
    EseguiReportImposte(rv);
}
