// The F23: one copy of the form per page, three copies; the positions of
// the first copy are those of every copy.

#include "moduli_fiscali.h"

namespace
{

// The columns are spaced for this cell width: the 15 cells of the document number run from 100 to
// 163, and the 16 of the tax code from 104 to 171.2.
constexpr double kAltezza = 6, kCella = 4.2;

// Draws one person's block, used for both the taxpayer and the co-obligor. It takes 30 in height:
// with y = 50 the rows fall at 60 and 70, and the next block can start at 80. The title comes
// before the number here, the reverse of quadro; both are strings, so the compiler does not notice
// a swap.
void contribuente(Foglio &f, double y, const QString &titolo, const QString &numero)
{
    f.quadro(y, numero, titolo);
    const double y1 = y + 10, y2 = y + 20;
    f.testo(10, y1, 80, QStringLiteral("Cognome, denominazione o ragione sociale"));
    f.testo(92, y1, 58, QStringLiteral("Nome"));
    f.pettine(152, y1, 8, QStringLiteral("Data di nascita"));
    f.pettine(188, y1, 1, QStringLiteral("Sesso"));
    f.testo(10, y2, 80, QStringLiteral("Comune (o Stato estero) di nascita o sede"));
    f.pettine(92, y2, 2, QStringLiteral("Prov."));
    f.pettine(104, y2, 16, QStringLiteral("Codice fiscale"));
}

} // namespace

// The form is drawn once on page 1 and then duplicated. Whatever belongs on every copy has to be
// drawn before the pages are resized, and what differs between copies after it.
GeometriaModulo GeometriaModelloF23()
{
    GeometriaModulo g;
    Foglio f(g, 1, kAltezza, kCella, false);
    f.scritta(10, 14, QStringLiteral("MODELLO F23"), 14, true);
    f.scritta(10, 19.5, QStringLiteral("PAGAMENTO TASSE, IMPOSTE, SANZIONI E ALTRE ENTRATE"), 7.5,
              true);
    f.scritta(200, 12, QStringLiteral("AGENZIA DELLE ENTRATE"), 8, true, 2);

    f.testo(10, 30, 45, QStringLiteral("Concessionario"));
    f.testo(57, 30, 60, QStringLiteral("Delega irrevocabile a"));
    f.testo(119, 30, 60, QStringLiteral("Agenzia"));
    f.testo(181, 30, 19, QStringLiteral("Prov."));
    f.pettine(10, 40, 16, QStringLiteral("Codice identificativo"));
    f.spunta(80, 40, QStringLiteral("Contribuente diverso da persona fisica"));

    contribuente(f, 50, QStringLiteral("DATI ANAGRAFICI DEL CONTRIBUENTE"), QStringLiteral("4"));
    contribuente(f, 80, QStringLiteral("DATI ANAGRAFICI DEL COOBBLIGATO"), QStringLiteral("5"));

    f.quadro(110, QStringLiteral("6"), QStringLiteral("DATI DEL VERSAMENTO"));
    f.pettine(10, 120, 3, QStringLiteral("6 Ufficio o ente"));
    f.pettine(28, 120, 3, QStringLiteral("7 Cod. territoriale"));
    f.pettine(46, 120, 4, QStringLiteral("8 Contenzioso"));
    f.pettine(66, 120, 2, QStringLiteral("9 Causale"));
    f.pettine(80, 120, 4, QStringLiteral("10 Anno"));
    f.pettine(100, 120, 15, QStringLiteral("Numero dell'atto o del documento"));
    // Eight rows 8 apart, from 134 to 190. The amounts start at x = 127, as does the total at 202,
    // so that the figures line up.
    for (int j = 0; j < 8; ++j) {
        const double y = 134 + j * 8;
        const bool prima = j == 0;
        f.pettine(10, y, 4, prima ? QStringLiteral("11 Codice tributo") : QString());
        f.testo(29, y, 95, prima ? QStringLiteral("12 Descrizione") : QString());
        f.importo(127, y, 30, prima ? QStringLiteral("13 Importo") : QString());
        f.pettine(170, y, 4, prima ? QStringLiteral("Anno di riferimento") : QString());
    }
    f.importo(127, 202, 30, QStringLiteral("EURO"));
    f.testo(10, 212, 190, QStringLiteral("Importo in lettere"));
    f.pettine(10, 226, 8, QStringLiteral("Data di versamento"));
    f.testo(10, 238, 60, QStringLiteral("Azienda"));
    f.testo(72, 238, 55, QStringLiteral("Dipendenza"));
    f.scritta(129, 231.6, QStringLiteral("ADDEBITO IN CONTO"), 5.5, true);
    f.testo(129, 238, 30, QStringLiteral("C/C"));
    f.testo(161, 238, 18, QStringLiteral("ABI"));
    f.testo(181, 238, 19, QStringLiteral("CAB"));
    f.scritta(10, 256, QStringLiteral("Firma"), 6.5);
    f.linea(10, 266, 90, 266);
    f.scritta(120, 256, QStringLiteral("Timbro e firma della banca o della posta"), 6.5);
    f.linea(120, 266, 200, 266);

    // Pages 2 and 3 become copies of the finished page 1. Only the drawing is duplicated: the
    // positions are left alone, so the table keeps one set for the three copies.
    g.pagine.resize(3, g.pagine[0]);
    const QString copie[] = {QStringLiteral("COPIA PER LA BANCA O LA POSTA"),
                             QStringLiteral("COPIA PER L'UFFICIO"),
                             QStringLiteral("COPIA PER IL CONTRIBUENTE")};
    // The copy's name is the one text that differs, so it is added straight to each page after the
    // duplication; drawn earlier it would appear on all three.
    for (int p = 0; p < 3; ++p)
        g.pagine[size_t(p)].scritte.push_back({QPointF(200, 16.5), copie[p], 6.5, true, 2});
    return g;
}
