// Modello 69: page 1 the request and the parties (quadri A and B), page 2
// the legal transactions and the properties (quadri C and D), page 3 the
// annotations (quadro E). Positions in the order the form routine writes.

#include "moduli_fiscali.h"

namespace
{

constexpr double kAltezza = 6, kCella = 4.2;

void intestazione(Foglio &f, int pagina)
{
    f.scritta(10, 14, QStringLiteral("MODELLO 69"), 14, true);
    f.scritta(10, 19.5, QStringLiteral("RICHIESTA DI REGISTRAZIONE E ADEMPIMENTI SUCCESSIVI"), 7.5,
              true);
    f.scritta(200, 12, QStringLiteral("AGENZIA DELLE ENTRATE"), 8, true, 2);
    f.scritta(200, 16, QStringLiteral("Pagina %1").arg(pagina), 6.5, false, 2);
}

void piede(Foglio &f)
{
    f.scritta(10, 262, QStringLiteral("Data"), 6.5);
    f.linea(10, 270, 60, 270);
    f.scritta(120, 262, QStringLiteral("Firma del richiedente"), 6.5);
    f.linea(120, 270, 200, 270);
    f.scritta(105, 290,
              QStringLiteral("Riproduzione della struttura del modello pubblicato dall'Agenzia "
                             "delle Entrate"),
              5, false, 1);
}

// Page 1 calls this directly, pages 2 and 3 through testataSeguente, each at y = 28, so the sheet
// boxes stand in the same place throughout. The sheet number comes before the number of sheets in
// the sequence of positions.
void foglioDi(Foglio &f, double y)
{
    f.numero(172, y, 10, QStringLiteral("Foglio n."));
    f.numero(188, y, 10, QStringLiteral("di"));
}

// The header of pages 2 and 3, in the routine's order: the requesting
// party's code, the deed's date and the office left blank, the sheet, the
// number of sheets and the kind of deed.
void testataSeguente(Foglio &f)
{
    f.pettine(10, 28, 16, QStringLiteral("Codice fiscale del richiedente"));
    f.pettine(82, 28, 8, QStringLiteral("Data dell'atto"));
    f.testo(118, 28, 30, QStringLiteral("Codice ufficio"));
    foglioDi(f, 28);
    f.testo(10, 38, 110, QStringLiteral("Tipo di atto"));
}

// The calls below fix more than the look of the page: their order is the order of the positions,
// which the form routine fills one after another. Swapping two fields sends each one's value to
// the other's box, even if the drawing stays the same.
void pagina1(GeometriaModulo &g)
{
    Foglio f(g, 1, kAltezza, kCella, false);
    intestazione(f, 1);
    foglioDi(f, 28);
    f.quadro(40, QStringLiteral("A"), QStringLiteral("DATI DELLA RICHIESTA"));
    f.testo(10, 50, 140, QStringLiteral("Ufficio dell'Agenzia delle Entrate di"));
    f.testo(155, 50, 45, QStringLiteral("Codice ufficio"));
    f.pettine(10, 60, 16, QStringLiteral("Codice fiscale del richiedente"));
    f.pettine(90, 60, 16, QStringLiteral("Codice fiscale del rappresentante o delegato"));
    f.testo(10, 70, 110, QStringLiteral("Tipo di atto"));
    f.spunta(10, 78, QStringLiteral("Scrittura privata non autenticata"));
    f.spunta(55, 78, QStringLiteral("Scrittura privata autenticata"));
    f.spunta(98, 78, QStringLiteral("Atto pubblico"));
    f.spunta(130, 78, QStringLiteral("Atto formato all'estero"));
    f.spunta(172, 78, QStringLiteral("Altro"));

    f.quadro(88, QStringLiteral("B"), QStringLiteral("SOGGETTI"));
    // A party takes two rows 10 apart and the blocks repeat every 26: the first has y1 = 98 and y2
    // = 108, the sixth 228 and 238, which stays clear of the footer at 262. Captions are repeated
    // for every party, because the two rows hold different fields.
    for (int i = 0; i < 6; ++i) {
        const double y1 = 98 + i * 26, y2 = y1 + 10;
        f.numero(10, y1, 8, QStringLiteral("N."));
        f.pettine(20, y1, 16, QStringLiteral("Codice fiscale o partita IVA"));
        f.testo(89, y1, 60, QStringLiteral("Cognome o denominazione"));
        f.testo(151, y1, 49, QStringLiteral("Nome"));
        f.testo(10, y2, 38, QStringLiteral("Comune o Stato estero di nascita"));
        f.pettine(50, y2, 2, QStringLiteral("Prov."));
        f.pettine(60, y2, 8, QStringLiteral("Data di nascita"));
        f.pettine(95.5, y2, 1, QStringLiteral("Sesso"));
        f.testo(101.5, y2, 13, QStringLiteral("C.A.P."));
        f.testo(116, y2, 32, QStringLiteral("Comune di residenza o sede"));
        f.pettine(150, y2, 2, QStringLiteral("Prov."));
        f.testo(160, y2, 29, QStringLiteral("Indirizzo"));
        f.testo(190.5, y2, 9.5, QStringLiteral("N. civ."));
        // The rule separates one party from the next (114.5 after the first, whose successor
        // starts at 124), so the sixth has none.
        if (i < 5)
            f.linea(10, y2 + 6.5, 200, y2 + 6.5);
    }
    piede(f);
}

void pagina2(GeometriaModulo &g)
{
    Foglio f(g, 2, kAltezza, kCella, false);
    intestazione(f, 2);
    testataSeguente(f);

    f.quadro(50, QStringLiteral("C"), QStringLiteral("NEGOZI GIURIDICI"));
    for (int j = 0; j < 6; ++j) {
        const double y = 62 + j * 7.5;
        const bool prima = j == 0;
        // Gives the caption on the first row and a null string on the others, so the captions
        // serve as column headings while every row still gets its boxes.
        const auto c = [prima](const char *testo) {
            return prima ? QString::fromUtf8(testo) : QString();
        };
        f.numero(10, y, 8, c("N. ord."));
        f.numero(20, y, 14, c("Codice negozio"));
        // The three boxes are drawn on every row without a text of their own; their headings are
        // added apart, on the first row.
        for (const auto &[x, testo] :
             {std::pair{36.0, "IVA"}, std::pair{43.0, "Sosp."}, std::pair{50.0, "Agev."}}) {
            f.spunta(x, y);
            if (prima)
                f.caption(x, y, QString::fromUtf8(testo));
        }
        f.testo(57, y, 34, c("Valore"), Genere::Importo);
        // The four boxes of the first group all come before the second group in the sequence. They
        // start at 94, 102.5, 111 and 119.5 and end at 127, leaving a gap of 4 before the second
        // group at 131.
        for (int i = 0; i < 4; ++i)
            f.numero(94 + i * 8.5, y, 7.5, i == 0 ? c("Danti causa") : QString());
        for (int i = 0; i < 4; ++i)
            f.numero(131 + i * 8.5, y, 7.5, i == 0 ? c("Aventi causa") : QString());
    }
    // Same x and width as the value column, so the total lines up under the six amounts, the last
    // of which is at 62 + 5 * 7.5 = 99.5.
    f.testo(57, 110, 34, QStringLiteral("Totale"), Genere::Importo);

    f.quadro(122, QStringLiteral("D"), QStringLiteral("IMMOBILI"));
    // Twelve rows from 134 to 134 + 11 * 7.5 = 216.5, above the key to the abbreviations at 226.
    for (int j = 0; j < 12; ++j) {
        const double y = 134 + j * 7.5;
        const bool prima = j == 0;
        const auto c = [prima](const char *testo) {
            return prima ? QString::fromUtf8(testo) : QString();
        };
        f.spunta(10, y);
        if (prima)
            f.caption(10, y, QStringLiteral("N.C."));
        f.numero(16, y, 8, c("N. ord."));
        f.pettine(26, y, 5, c("Codice comune"));
        f.pettine(49, y, 1, c("U/T"));
        f.pettine(55, y, 1, c("I/P"));
        f.pettine(61, y, 3, c("Sezione"));
        f.pettine(75.6, y, 4, c("Foglio"));
        f.pettine(94.4, y, 5, c("Particella"));
        // A slash between the two parts of the parcel number: y grows down the page, so it rises
        // from left to right. The first comb ends at 94.4 + 5 * 4.2 = 115.4 and the second starts
        // at 119.4, without a caption because it continues the same entry.
        f.linea(116.2, y + 2.5, 118.6, y - 2.5);
        f.pettine(119.4, y, 4);
        f.pettine(138.2, y, 4, c("Subalterno"));
    }
    f.scritta(10, 226,
              QStringLiteral("N.C.: immobile non censito     U/T: catasto urbano (U) o terreni "
                             "(T)     I/P: intera proprietà (I) o porzione (P)"),
              5.5);
    piede(f);
}

void pagina3(GeometriaModulo &g)
{
    Foglio f(g, 3, kAltezza, kCella, false);
    intestazione(f, 3);
    testataSeguente(f);
    f.quadro(50, QStringLiteral("E"), QStringLiteral("ANNOTAZIONI E DATI AGGIUNTIVI"));
    // Eight rows 9 apart, from 62 to 125. The last comb sets the limit on the right: 132 + 16 *
    // 4.2 = 199.2, within the margin at 200.
    for (int j = 0; j < 8; ++j) {
        const double y = 62 + j * 9;
        const bool prima = j == 0;
        const auto c = [prima](const char *testo) {
            return prima ? QString::fromUtf8(testo) : QString();
        };
        f.pettine(10, y, 2, c("N. imm."));
        f.pettine(20.4, y, 4, c("Codice"));
        f.testo(39.2, y, 25, c("Importo"), Genere::Importo);
        f.pettine(66.2, y, 4, c("Anno"));
        f.testo(85, y, 45, c("Annotazioni"));
        f.pettine(132, y, 16, c("Codice fiscale"));
    }
    f.scritta(10, 144,
              QStringLiteral("Il richiedente dichiara che i dati indicati nel presente modello "
                             "sono conformi a quelli dell'atto presentato per la registrazione."),
              6.5);
    piede(f);
}

} // namespace

// One geometry goes through the three page functions in turn, so its positions run on from page 1
// to page 3 in a single sequence. GeneraModuliFiscali expects exactly three pages, in this order,
// and writes each to its own file.
GeometriaModulo GeometriaModello69()
{
    GeometriaModulo g;
    // Set for this form alone: its three pages differ but share one positions table, while the F23
    // and the F24 have one set of positions for all their copies.
    g.conPagina = true;
    pagina1(g);
    pagina2(g);
    pagina3(g);
    return g;
}
