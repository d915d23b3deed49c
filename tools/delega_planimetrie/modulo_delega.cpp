/*
 * Draws the delegation form and, in the same pass, collects where its boxes are, so the PDF and
 * the positions table cannot drift apart. DisegnaDelega places the rows through Pagina, whose
 * campo, codice and riga draw a box and append its position in one step. GeneraDelega runs the
 * report, which fills the list, and then ScriviPosizioniDelega turns the list into records. The
 * order of the drawing calls is therefore the order of the records, and moving a call changes
 * which text lands in which box.
 */
#include "modulo_delega.h"

#include "platform/data/client_dataset.h"
#include "platform/report/report_system.h"

#include <QDir>

namespace
{

using report::TBaseReport;

// Left and right edges of the form in millimetres: 180 usable, centred on 105.
constexpr double kSinistra = 15, kDestra = 195;
constexpr double kAltezza = 5.5;    // of a drawn box
constexpr double kMargineTesto = 1; // between a box's border and its text
constexpr double kCasellina = 5.5;  // width of one box of a code
constexpr double kSpazioEtichetta = 1.5;

// Draws the page row by row; every box it draws becomes a position.
class Pagina
{
public:
    explicit Pagina(TBaseReport &r) : fR(r) {}

    // Grows in drawing order: 22 single fields, two codes of 16 boxes and five rows of 5 cells
    // make 79 positions.
    std::vector<CasellaDelega> caselle;

    // Sets bold on each call, so a bold heading does not leak into the text printed after it.
    void font(double size, bool bold = false)
    {
        fR.SetFont(QStringLiteral("Arial"), size);
        fR.SetBold(bold);
    }

    void centrato(double y, const QString &testo, double size, bool bold = false)
    {
        font(size, bold);
        fR.SetYPos(y);
        fR.PrintCenter(testo, (kSinistra + kDestra) / 2);
    }

    void testo(double y, double x, const QString &testo, double size, bool bold = false)
    {
        font(size, bold);
        fR.PrintXY(x, y, testo);
    }

    // A label and its box on the row centred on y, from x; the box ends at
    // `fine`. Returns where the box ends.
    double campo(double y, double x, const QString &etichetta, double fine)
    {
        // The box starts where the printed label ends, so a longer label leaves a narrower box. A
        // box from 40 to 195 gives a position at 41 with a width of 153, one millimetre being kept
        // free on each side.
        const double inizio = etichettaDi(y, x, etichetta);
        riquadro(y, inizio, fine);
        caselle.push_back(
            {etichetta, y, inizio + kMargineTesto, fine - inizio - 2 * kMargineTesto});
        return fine;
    }

    // A label and n boxes of one character each.
    void codice(double y, double x, const QString &etichetta, int n)
    {
        double inizio = etichettaDi(y, x, etichetta);
        // Sixteen boxes of 5.5 take 88 mm. Each one becomes a position of its own, all with the
        // same label, and is marked singola so that it takes one character.
        for (int i = 0; i < n; ++i, inizio += kCasellina) {
            riquadro(y, inizio, inizio + kCasellina);
            // A full text margin would leave little of so narrow a box, so the inset is 0.25 on
            // each side and the usable width 5.
            caselle.push_back({etichetta, y, inizio + 0.25, kCasellina - 0.5, true});
        }
    }

    // A row of cells under column headings; each cell is a position.
    void riga(double y, const std::vector<std::pair<QString, double>> &colonne)
    {
        // With the property columns the cells start at 15, 90, 110, 135 and 170, and the last one
        // ends at 195, the right edge.
        double x = kSinistra;
        for (const auto &[intestazione, larghezza] : colonne) {
            riquadro(y, x, x + larghezza);
            caselle.push_back({intestazione, y, x + kMargineTesto, larghezza - 2 * kMargineTesto});
            x += larghezza;
        }
    }

    void intestazioni(double y, const std::vector<std::pair<QString, double>> &colonne)
    {
        // Headings add no positions. They walk the same widths as riga, so each one stands over
        // the middle of its cells: the first at 15 + 75 / 2 = 52.5.
        font(9, true);
        fR.SetYPos(y);
        double x = kSinistra;
        for (const auto &[intestazione, larghezza] : colonne) {
            fR.PrintCenter(intestazione, x + larghezza / 2);
            x += larghezza;
        }
    }

    void firma(double y, double x, const QString &etichetta, double fine)
    {
        // The signature line runs 10 mm below its label and adds no position, so the table has no
        // record for it.
        testo(y, x, etichetta, 9);
        fR.SetPen(Qt::black, 0.2);
        fR.Line(x, y + 10, fine, y + 10);
    }

private:
    double etichettaDi(double y, double x, const QString &etichetta)
    {
        // The font has to be set before TextWidth below, which would otherwise measure the label
        // in whatever font was used last.
        font(9);
        // Capitals and digits stand centred on the row.
        fR.PrintXY(x, y + 1.15, etichetta);
        return x + fR.TextWidth(etichetta) + kSpazioEtichetta;
    }

    void riquadro(double y, double x1, double x2)
    {
        fR.SetPen(Qt::black, 0.2);
        // No fill, only the border. The box reaches 2.75 mm above and below y, so rows 7 mm apart
        // keep a gap of 1.5 mm.
        fR.SetBrush(std::nullopt);
        fR.Rectangle(x1, y - kAltezza / 2, x2, y + kAltezza / 2);
    }

    // Borrowed from the caller, so a Pagina must not outlive the report it draws on.
    TBaseReport &fR;
};

// Shared by headings and cells to keep them aligned. The widths add up to 180, the full width of
// the form; widening one column means narrowing another.
const std::vector<std::pair<QString, double>> kColonneImmobili = {
    {QStringLiteral("Comune"), 75},     {QStringLiteral("Sezione"), 20},
    {QStringLiteral("Foglio"), 25},     {QStringLiteral("Particella"), 35},
    {QStringLiteral("Subalterno"), 25},
};

} // namespace

std::vector<CasellaDelega> DisegnaDelega(TBaseReport &report)
{
    Pagina p(report);
    const double a = 105; // where the second field of a row may begin

    p.centrato(20, QStringLiteral("Delega per l'accesso alle planimetrie catastali"), 15, true);
    p.centrato(
        27, QStringLiteral("Consultazione e copia delle planimetrie di unità immobiliari urbane"),
        10);
    p.testo(36, 115, QStringLiteral("All'Agenzia delle Entrate"), 10, true);
    p.testo(42, 115, QStringLiteral("Ufficio Provinciale - Territorio"), 10, true);

    p.testo(51, kSinistra, QStringLiteral("Il/La sottoscritto/a"), 10, true);
    p.campo(57, kSinistra, QStringLiteral("Cognome e nome"), kDestra);
    // The first box ends at 120 and the next label starts at 122; the other split rows keep the
    // same 2 mm between their halves.
    p.campo(65, kSinistra, QStringLiteral("Nato/a a"), a + 15);
    p.campo(65, a + 17, QStringLiteral("il"), kDestra);
    p.campo(73, kSinistra, QStringLiteral("Residente a"), a + 30);
    p.campo(73, a + 32, QStringLiteral("Prov."), kDestra);
    p.campo(81, kSinistra, QStringLiteral("Via/Piazza e n. civico"), kDestra);
    p.codice(89, kSinistra, QStringLiteral("Codice fiscale"), 16);
    p.campo(97, kSinistra, QStringLiteral("Telefono"), 80);
    p.campo(97, 82, QStringLiteral("E-mail"), kDestra);
    p.campo(105, kSinistra, QStringLiteral("Documento di identità"), a);
    p.campo(105, a + 2, QStringLiteral("n."), kDestra);
    p.campo(113, kSinistra, QStringLiteral("rilasciato da"), a + 30);
    p.campo(113, a + 32, QStringLiteral("il"), kDestra);

    p.testo(124, kSinistra, QStringLiteral("oppure, per conto di una società o di un ente,"), 10,
            true);
    p.campo(130, kSinistra, QStringLiteral("in qualità di"), 80);
    p.campo(130, 82, QStringLiteral("della società"), kDestra);
    p.campo(138, kSinistra, QStringLiteral("con sede in"), 80);
    p.campo(138, 82, QStringLiteral("Via/Piazza e n. civico"), kDestra);
    // Sixteen boxes suit a personal tax code; a VAT number has 11 digits and leaves five of them
    // empty.
    p.codice(146, kSinistra, QStringLiteral("Partita IVA o codice fiscale"), 16);

    p.centrato(158, QStringLiteral("DELEGA"), 12, true);
    p.campo(165, kSinistra, QStringLiteral("il/la sig./sig.ra"), kDestra);
    p.campo(173, kSinistra, QStringLiteral("Documento di identità"), a);
    p.campo(173, a + 2, QStringLiteral("n."), kDestra);
    p.campo(181, kSinistra, QStringLiteral("rilasciato il"), 70);
    p.campo(181, 72, QStringLiteral("da"), kDestra);

    p.testo(191, kSinistra,
            QStringLiteral("a consultare e a richiedere copia delle planimetrie catastali delle "
                           "seguenti unità immobiliari urbane:"),
            9);
    p.intestazioni(198, kColonneImmobili);
    // Rows are centred on 203, 210, 217, 224 and 231, so the last box ends at 233.75, clear of the
    // text at 243. Adding a row moves the positions of the field that follows as well.
    for (int i = 0; i < 5; ++i)
        p.riga(203 + 7 * i, kColonneImmobili);

    p.testo(243, kSinistra,
            QStringLiteral("Si allegano le copie dei documenti di identità del delegante e del "
                           "delegato."),
            9);
    p.campo(250, kSinistra, QStringLiteral("Luogo e data"), 100);
    p.firma(260, kSinistra, QStringLiteral("Firma del delegante"), 95);
    p.firma(260, 115, QStringLiteral("Firma del delegato"), kDestra);
    p.testo(283, kSinistra,
            QStringLiteral("I dati personali indicati sono trattati ai sensi del Reg. (UE) "
                           "2016/679 al solo fine di dare corso alla presente delega."),
            7.5);
    return p.caselle;
}

void ScriviPosizioniDelega(const std::vector<CasellaDelega> &caselle, TClientDataSet &tabella)
{
    // The columns have to be defined before CreateDataSet builds the table from them. The label of
    // a position is not stored, so a record is recognised by its place in the order.
    tabella.FieldDefs.Add("STRINGA", ftWideString, 100);
    tabella.FieldDefs.Add("RIGA", ftFloat);
    tabella.FieldDefs.Add("COLONNA", ftFloat);
    tabella.FieldDefs.Add("DIM", ftFloat);
    tabella.FieldDefs.Add("GIUSTIFICA", ftWideString, 10);
    tabella.FieldDefs.Add("FONTSIZE", ftInteger);
    tabella.FieldDefs.Add("DASCANDIRE", ftBoolean);
    tabella.CreateDataSet();
    for (const CasellaDelega &c : caselle) {
        tabella.Append();
        tabella.FieldByName(QStringLiteral("STRINGA"))->SetAsString(QString());
        tabella.FieldByName(QStringLiteral("RIGA"))->SetAsFloat(c.riga);
        tabella.FieldByName(QStringLiteral("COLONNA"))->SetAsFloat(c.colonna);
        tabella.FieldByName(QStringLiteral("DIM"))->SetAsFloat(c.dim);
        // Single characters and the short cells of the property rows are
        // centred; texts shrink to fit their box.
        const bool centro = c.singola || c.dim < 40;
        // The width test covers more than the property rows: a labelled box under 40 mm is centred
        // too. In those rows Comune, 73 wide, stays left while the other four cells, 18 to 33
        // wide, are centred.
        tabella.FieldByName(QStringLiteral("GIUSTIFICA"))
            ->SetAsString(centro ? QStringLiteral("CENTRO") : QStringLiteral("SINISTRA"));
        tabella.FieldByName(QStringLiteral("FONTSIZE"))->SetAsInteger(0);
        tabella.FieldByName(QStringLiteral("DASCANDIRE"))->SetAsBoolean(c.singola);
        tabella.Post();
    }
}

void GeneraDelega(const QString &cCartella)
{
    std::vector<CasellaDelega> caselle;
    report::TRvSystem rv;
    rv.info.title = QStringLiteral("Delega per l'accesso alle planimetrie catastali");
    rv.info.author = QStringLiteral("Morvel Srl");
    rv.info.creator = QStringLiteral("Lantica");
    // The list is assigned, not appended to, so a repeated call would replace the positions and
    // not double them.
    rv.OnPrint = [&caselle](TBaseReport &r) { caselle = DisegnaDelega(r); };
    QDir().mkpath(cCartella);
    // OnPrint runs inside this call, so the positions exist only after it; writing the table
    // earlier would give an empty one.
    rv.Execute(QDir(cCartella).filePath(kNomeModuloDelega));
    TClientDataSet tabella;
    ScriviPosizioniDelega(caselle, tabella);
    tabella.SaveToFile(QDir(cCartella).filePath(kNomePosizioniDelega));
}
