/*
 * Builds the front page from top to bottom: letterhead, titles, picture or blank lines, then the
 * signature block when the option asks for it. FrontespizioWP calls one helper per block, and the
 * helpers write at s.nPosizione, the position they share through s, so the order of the calls is
 * the order on the page. The helpers that insert a table end it with AllaFineDocumento(s) before
 * the next block is written. Texts and pictures come from c.intestazione and the practice's print
 * options.
 */
#include "compose/frontespizio_documento.h"

#include "common/date_lettere.h"
#include "common/paragrafi_documento.h"
#include "common/penlow_routine.h"
#include "compose/titoli_relazione.h"
#include "platform/data/dataset.h"
#include "practice/document/pratica.h"
#include "practice/texts/descrizione_soggetti.h"

namespace
{

constexpr int kSizeRigheVuote = 10;
constexpr int kRigheSenzaImmagine = 28;

QString campo(TDataSet *d, const char *cNome)
{
    return d->FieldByName(QLatin1String(cNome))->AsString();
}

void righeVuote(ScritturaDocumento &s, int nRighe)
{
    InserisciRigheVuote(s.doc, s.nPosizione, nRighe, kSizeRigheVuote);
}

void cartaIntestata(ScritturaDocumento &s, TDataSet *i)
{
    // One row with two cells, 7364 wide for the text and 3025 for the logo.
    const int t = s.doc.TableInsert(1, 2, s.nPosizione);
    ImpostaColonneTabella(s.doc, t, 1, 7364, 0, 0);
    ImpostaColonneTabella(s.doc, t, 2, 3025, 0, 0);
    QString cTesto = campo(i, "RAGIONESOCIALE") + QStringLiteral("\r\n");
    for (const QString &cRiga : RigheCartaIntestata(*i, QStringLiteral(" - Fax: ")))
        cTesto += cRiga + QStringLiteral("\r\n");
    ScriviCellaTabella(s.doc, t, 1, 1, richtext::WpJustify, 0, 0, cTesto);
    FormatoCellaWP(s.doc, t, 1, 1, 9, false);
    // With FIGURA null the right cell stays empty, but the table keeps both columns, so the text
    // does not widen.
    TField *figura = i->FieldByName(QStringLiteral("FIGURA"));
    if (!figura->IsNull()) {
        // The picture goes in at s.nPosizione, so the shared position moves into the second cell
        // first, and the alignment is set there before the insertion.
        s.nPosizione = s.doc.TableCellStart(t, 1, 2) - 1;
        s.doc.setSelStart(s.nPosizione);
        s.doc.setAlignment(richtext::WpRight);
        InserisciImmagineWP(s, figura, 170);
    }
    AllaFineDocumento(s);
}

void titoli(ScritturaDocumento &s, CorniceRelazione &c)
{
    TDataSet &o = c.pratica->ClientDataSetOPZIONISTAMPA;
    const auto titolo = [&](const char *cNome) {
        QString cResult;
        SostituisciTitoli(*c.pratica, o.FieldByName(QLatin1String(cNome))->AsString(), cResult);
        return cResult;
    };
    // Capitals are applied after the substitution, so substituted text is capitalised too. The
    // line break before TITOLO2 sets the second pair of titles apart from the first.
    const struct {
        QString cTesto;
        int nSize;
    } righe[] = {{titolo("TITOLO1").toUpper(), 25},
                 {titolo("SOTTOTITOLO1").toUpper(), 15},
                 {QStringLiteral("\r\n") + titolo("TITOLO2"), 18},
                 {titolo("TITOLO3"), 18}};
    const int t = s.doc.TableInsert(4, 1, s.nPosizione);
    ImpostaColonneTabella(s.doc, t, 1, 10489, 0, 0);
    for (int r = 0; r < 4; ++r) {
        // Only the fourth row passes 1 instead of 0 for these two arguments. Table rows count from
        // 1, hence r + 1 below.
        const bool lUltima = r == 3;
        ScriviCellaTabella(s.doc, t, r + 1, 1, richtext::WpCenter, lUltima ? 1 : 0, lUltima ? 1 : 0,
                           righe[r].cTesto);
        FormatoCellaWP(s.doc, t, r + 1, 1, righe[r].nSize, true);
        s.doc.setForeColor(0);
    }
    AllaFineDocumento(s);
}

void firma(ScritturaDocumento &s, CorniceRelazione &c)
{
    TDataSet *i = c.intestazione;
    const int t = s.doc.TableInsert(2, 2, s.nPosizione);
    ImpostaColonneTabella(s.doc, t, 1, 6000, 0, 0);
    ImpostaColonneTabella(s.doc, t, 2, 3500, 0, 0);
    // Place and date go in the top left cell and the signatory in the bottom right, so the name
    // stands lower and to the right. trimmed() drops the joining space when the title or the name
    // is empty.
    ScriviCellaTabella(s.doc, t, 1, 1, richtext::WpJustify, 0, 0, LuogoEData(*i, c.dDataStampa));
    ScriviCellaTabella(s.doc, t, 2, 2, richtext::WpCenter, 1, 1,
                       (campo(i, "TITOLOPROFESSIONALE") + u' ' + campo(i, "NOME")).trimmed());
    FormatoCellaWP(s.doc, t, 1, 1, 10, false);
    FormatoCellaWP(s.doc, t, 2, 2, 10, false);
    AllaFineDocumento(s);
    righeVuote(s, 1);
}

} // namespace

void FrontespizioWP(ScritturaDocumento &s, CorniceRelazione &c)
{
    s.doc.setSelStart(s.nPosizione);
    s.doc.setFontName(c.cFontName);
    s.doc.setFontSize(9);
    s.doc.setFontBold(false);
    cartaIntestata(s, c.intestazione);
    righeVuote(s, 2);
    titoli(s, c);
    righeVuote(s, 2);
    // The title rows are bold at 15 to 25 points, so weight, size and colour are set again for
    // what follows.
    s.doc.setSelStart(s.nPosizione);
    s.doc.setFontBold(false);
    s.doc.setFontSize(10);
    s.doc.setForeColor(0);
    TField *immagine =
        c.pratica->ClientDataSetOPZIONISTAMPA.FieldByName(QStringLiteral("IMMAGINEFSPZ"));
    // Without a picture 28 blank lines hold its place; with one, 4 lines separate it from the
    // signature.
    if (immagine->IsNull()) {
        righeVuote(s, kRigheSenzaImmagine);
    } else {
        s.doc.setAlignment(richtext::WpCenter);
        InserisciImmagineWP(s, immagine, 560);
        righeVuote(s, 4);
    }
    // c.opzioni may be null, and then no signature is printed.
    if (c.opzioni && c.opzioni->FieldByName(QStringLiteral("STAMPAFIRMAFSPZ"))->AsBoolean())
        firma(s, c);
}
