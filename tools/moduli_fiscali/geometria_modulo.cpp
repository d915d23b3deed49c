/*
 * Collects the boxes, rules and texts of a form in a GeometriaModulo, then turns the same data
 * into a drawing and into a table of positions. The builder calls of Foglio add drawing parts to a
 * page and boxes to two sequences: the printable one takes single cells, the editable one whole
 * fields. DisegnaPagina replays a page on a report, while ScriviPosizioni writes a record per box,
 * placed by posizioneDi. Records follow the order of the builder calls, so moving a call moves its
 * records, and building must be finished before either output is made.
 */
#include "geometria_modulo.h"

#include "platform/data/client_dataset.h"
#include "platform/report/base_report.h"

namespace
{

const QString kFont = QStringLiteral("Liberation Sans");
constexpr double kTratto = 0.2;  // line width of boxes and rules
constexpr double kCaption = 0.7; // between a caption's baseline and its box

// Room left between a box's border and its value.
double margine(Genere g)
{
    // The margin is taken off both sides, so it is kept small for single characters: a 4 mm cell
    // with 0.2 on each side still leaves 3.6 mm.
    switch (g) {
    case Genere::Carattere:
    case Genere::Spunta:
        return 0.2;
    case Genere::Numero:
        return 0.5;
    case Genere::Testo:
    case Genere::Importo:
        return 1.0;
    }
    return 1.0;
}

// These words go into the GIUSTIFICA column, which is 10 characters wide; a new one must fit.
QString giustifica(Genere g)
{
    switch (g) {
    case Genere::Carattere:
    case Genere::Spunta:
    case Genere::Numero:
        return QStringLiteral("CENTRO");
    case Genere::Testo:
        return QStringLiteral("SINISTRA");
    case Genere::Importo:
        return QStringLiteral("DESTRA");
    }
    return {};
}

} // namespace

PosizioneTabella posizioneDi(const Casella &c, const Correzione &correzione)
{
    const double m = margine(c.genere);
    // A field is moved left by the correction: the record starts that much
    // further right, so text and field keep the same margin.
    const double spostamento = std::max(0.0, -correzione.colonna);
    // For a Testo box from 20, 30 wide, and a column correction of -1.5, the column is 20 + 1 +
    // 1.5 = 22.5 and the span 30 - 2 = 28. A zero or positive correction shifts nothing.
    return {c.box.center().y(), c.box.left() + m + spostamento, c.box.width() - 2 * m,
            giustifica(c.genere), c.genere == Genere::Carattere || c.genere == Genere::Spunta};
}

void DisegnaPagina(report::TBaseReport &r, const PaginaModulo &pagina)
{
    r.SetPen(Qt::black, kTratto);
    r.SetBrush(std::nullopt);
    for (const QRectF &q : pagina.riquadri)
        r.Rectangle(q.left(), q.top(), q.right(), q.bottom());
    for (const QLineF &l : pagina.linee)
        r.Line(l.x1(), l.y1(), l.x2(), l.y2());
    // Size and weight are set for every text because they would otherwise carry over from the one
    // before, and the height is set first because the print calls take only x.
    for (const Scritta &s : pagina.scritte) {
        r.SetFont(kFont, s.size);
        r.SetBold(s.bold);
        r.SetYPos(s.punto.y());
        if (s.allinea == 1)
            r.PrintCenter(s.testo, s.punto.x());
        else if (s.allinea == 2)
            r.PrintRight(s.testo, s.punto.x());
        else
            r.PrintLeft(s.testo, s.punto.x());
    }
}

void ScriviPosizioni(const GeometriaModulo &g, const std::vector<Casella> &caselle, bool editabile,
                     TClientDataSet &tabella)
{
    if (g.conPagina) {
        tabella.FieldDefs.Add("PAGINA", ftInteger);
        tabella.FieldDefs.Add("ORDINE", ftInteger);
    }
    tabella.FieldDefs.Add("STRINGA", ftWideString, 250);
    tabella.FieldDefs.Add("RIGA", ftFloat);
    tabella.FieldDefs.Add("COLONNA", ftFloat);
    tabella.FieldDefs.Add("DIM", ftFloat);
    tabella.FieldDefs.Add("GIUSTIFICA", ftWideString, 10);
    tabella.FieldDefs.Add("FONTSIZE", ftInteger);
    tabella.FieldDefs.Add("DASCANDIRE", ftBoolean);
    if (editabile) {
        tabella.FieldDefs.Add("VARIABILE", ftWideString, 40);
        tabella.FieldDefs.Add("TIPO", ftInteger);
        tabella.FieldDefs.Add("QUANTI", ftInteger);
        tabella.FieldDefs.Add("NOMECAMPO", ftWideString, 40);
    }
    // The columns must all be defined before this call creates the table. The optional ones depend
    // on conPagina and editabile, and the same two tests guard their values in the loop below.
    tabella.CreateDataSet();
    int pagina = 0, ordine = 0;
    for (const Casella &c : caselle) {
        // ORDINE counts from 1 and restarts whenever the page changes: pages 1, 1, 2, 2 give 1, 2,
        // 1, 2. Boxes of one page must therefore stand together, or their numbers repeat.
        ordine = c.pagina == pagina ? ordine + 1 : 1;
        pagina = c.pagina;
        // The printable table passes an empty correction, whose column is 0, so its records are
        // not shifted.
        const PosizioneTabella p = posizioneDi(c, editabile ? g.correzione : Correzione{});
        tabella.Append();
        if (g.conPagina) {
            tabella.FieldByName(QStringLiteral("PAGINA"))->SetAsInteger(pagina);
            tabella.FieldByName(QStringLiteral("ORDINE"))->SetAsInteger(ordine);
        }
        tabella.FieldByName(QStringLiteral("STRINGA"))->SetAsString(QString());
        tabella.FieldByName(QStringLiteral("RIGA"))->SetAsFloat(p.riga);
        tabella.FieldByName(QStringLiteral("COLONNA"))->SetAsFloat(p.colonna);
        tabella.FieldByName(QStringLiteral("DIM"))->SetAsFloat(p.dim);
        tabella.FieldByName(QStringLiteral("GIUSTIFICA"))->SetAsString(p.giustifica);
        tabella.FieldByName(QStringLiteral("FONTSIZE"))->SetAsInteger(g.fontSize);
        tabella.FieldByName(QStringLiteral("DASCANDIRE"))->SetAsBoolean(p.daScandire);
        if (editabile) {
            tabella.FieldByName(QStringLiteral("VARIABILE"))->SetAsString(c.variabile);
            tabella.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(c.tipo);
            tabella.FieldByName(QStringLiteral("QUANTI"))->SetAsInteger(c.quanti);
            tabella.FieldByName(QStringLiteral("NOMECAMPO"))->SetAsString(c.nomeCampo);
        }
        tabella.Post();
    }
    tabella.First();
}

Foglio::Foglio(GeometriaModulo &g, int pagina, double altezza, double cella, bool editabile)
    : fG(g), fPagina(pagina), fAltezza(altezza), fCella(cella), fEditabile(editabile)
{
    // Pages count from 1 and the list only grows, so returning to an earlier page keeps its
    // content. Growth can move the pages in memory, so a reference got from pagina() must not be
    // kept across the making of another Foglio.
    if (fG.pagine.size() < size_t(pagina))
        fG.pagine.resize(size_t(pagina));
}

void Foglio::scritta(double x, double y, const QString &testo, double size, bool bold, int allinea)
{
    pagina().scritte.push_back({QPointF(x, y), testo, size, bold, allinea});
}

void Foglio::linea(double x1, double y1, double x2, double y2)
{
    pagina().linee.emplace_back(x1, y1, x2, y2);
}

void Foglio::riquadro(const QRectF &r)
{
    pagina().riquadri.push_back(r);
}

void Foglio::quadro(double y, const QString &lettera, const QString &titolo, double sinistra,
                    double destra)
{
    double x = sinistra;
    if (!lettera.isEmpty()) {
        // With sinistra at 10 the letter's box spans 10 to 15, the title starts at 17 and the rule
        // at 15, where the box ends. The box's bottom, y - 3.5 + 4.5, falls on the rule at y + 1.
        riquadro(QRectF(sinistra, y - 3.5, 5, 4.5));
        scritta(sinistra + 2.5, y, lettera, 9, true, 1);
        x += 7;
    }
    linea(x - 2, y + 1, destra, y + 1);
    scritta(x, y, titolo, 8, true);
}

void Foglio::caption(double x, double y, const QString &testo)
{
    if (!testo.isEmpty())
        scritta(x, y - fAltezza / 2 - kCaption, testo);
}

void Foglio::posizione(const QRectF &r, Genere genere)
{
    riquadro(r);
    Casella c;
    c.pagina = fPagina;
    c.box = r;
    c.genere = genere;
    fG.posizioni.push_back(c);
}

void Foglio::campo(const QRectF &r, Genere genere, const QString &variabile, int tipo, int quanti)
{
    if (!fEditabile)
        return;
    Casella c;
    c.pagina = fPagina;
    c.box = r;
    c.genere = genere;
    c.variabile = variabile;
    c.nomeCampo = variabile;
    c.tipo = tipo;
    c.quanti = quanti;
    fG.posizioniEditabili.push_back(c);
}

double Foglio::pettine(double x, double y, int n, const QString &testo, const QString &variabile)
{
    caption(x, y, testo);
    // Each cell is a printable position of its own, while the editable sequence gets one field
    // over the comb. With n = 8, 5 mm cells and x = 20, the cells start at 20, 25 and so on to 55,
    // and the returned end is 60.
    for (int i = 0; i < n; ++i)
        posizione(box(x + i * fCella, y, fCella), Genere::Carattere);
    const QRectF tutto = box(x, y, n * fCella);
    if (fEditabile && n > 1)
        riquadro(tutto);
    // A single cell is entered as a character with comb length 0; a longer comb is a text field
    // carrying its length n.
    campo(tutto, n == 1 ? Genere::Carattere : Genere::Testo, variabile, 1, n > 1 ? n : 0);
    return tutto.right();
}

double Foglio::testo(double x, double y, double w, const QString &testo, Genere genere,
                     const QString &variabile)
{
    caption(x, y, testo);
    posizione(box(x, y, w), genere);
    campo(box(x, y, w), genere, variabile);
    return x + w;
}

double Foglio::importo(double x, double y, double w, const QString &testo, const QString &variabile)
{
    caption(x, y, testo);
    posizione(box(x, y, w), Genere::Importo);
    scritta(x + w + 0.6, y + fAltezza / 2 - 0.6, QStringLiteral(","), 8, true, 1);
    // With x = 100, w = 20 and 4 mm cells, the comma is centred on 120.6, the decimals start at
    // 121.2 and 125.2, and the end is 129.2. That makes three printable positions, to be filled in
    // this order.
    const double decimali = x + w + 1.2;
    posizione(box(decimali, y, fCella), Genere::Carattere);
    posizione(box(decimali + fCella, y, fCella), Genere::Carattere);
    // The editable amount is one field over the whole amount.
    const QRectF tutto(x, y - fAltezza / 2, decimali + 2 * fCella - x, fAltezza);
    if (fEditabile)
        riquadro(tutto);
    campo(tutto, Genere::Importo, variabile);
    return tutto.right();
}

double Foglio::spunta(double x, double y, const QString &testo)
{
    posizione(box(x, y, fCella), Genere::Spunta);
    campo(box(x, y, fCella), Genere::Spunta, {}, 3);
    if (!testo.isEmpty())
        scritta(x + fCella + 1, y + 1, testo);
    // The returned end is that of the tick box, without its caption, so the caller must leave room
    // for the text.
    return x + fCella;
}

void Foglio::nascosto(const QString &variabile)
{
    Casella c;
    c.pagina = fPagina;
    // ScriviPosizioni writes a hidden field like any other, so it needs a box with some width: 10
    // less two margins of 1 gives a span of 8.
    c.box = QRectF(0, 0, 10, fAltezza);
    c.genere = Genere::Importo;
    c.variabile = variabile;
    c.nomeCampo = variabile;
    c.nascosta = true;
    fG.posizioniEditabili.push_back(c);
}
