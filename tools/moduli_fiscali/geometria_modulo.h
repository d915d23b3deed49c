#pragma once
// The geometry of an official form: every box, comb cell, caption, quadro
// heading and rule of its pages, in millimetres from the page's top left,
// and the boxes' positions in the order the form routine fills them. One
// description draws the template and writes its positions table, so the
// two cannot drift apart.

#include <QLineF>
#include <QRectF>
#include <QString>

#include <vector>

class TClientDataSet;

namespace report
{
class TBaseReport;
}

// What a box holds, which decides how its value is placed.
enum class Genere {
    Carattere, // one character of a comb: centred, never shrunk
    Spunta,    // a tick box: one character, centred
    Numero,    // a short number (sheet, order): centred, shrunk to fit
    Testo,     // a free text: left-aligned, shrunk to fit
    Importo,   // the integer part of an amount, or a whole amount: right-aligned
};

// One position: the box its value stands in, and for the editable F24 the
// form field's name, kind and comb length.
struct Casella {
    int pagina = 1;
    QRectF box;
    Genere genere = Genere::Testo;
    QString variabile;
    int tipo = 1;
    int quanti = 0;
    QString nomeCampo;
    bool nascosta = false; // a hidden field: not drawn, not printed
};

struct Scritta {
    QPointF punto; // baseline; x is the left, centre or right end by `allinea`
    QString testo;
    double size = 5.5;
    bool bold = false;
    int allinea = 0; // 0 left, 1 centred, 2 right
};

struct PaginaModulo {
    std::vector<Scritta> scritte;
    std::vector<QLineF> linee;
    std::vector<QRectF> riquadri;
};

// How the form filler moves a form field from its record (Part of the
// filler's contract): added to COLONNA and RIGA.
struct Correzione {
    double colonna = 0, riga = -2.0;
};

struct GeometriaModulo {
    std::vector<PaginaModulo> pagine;
    std::vector<Casella> posizioni;          // the printable table, in filling order
    std::vector<Casella> posizioniEditabili; // the editable table, when the form has one
    Correzione correzione;
    bool conPagina = false; // the table keeps several template pages: PAGINA and ORDINE
    int fontSize = 0;       // FONTSIZE of every record: -1 for the small boxes of the F24
};

// Where a value of the box goes: RIGA the box's vertical centre, COLONNA
// and DIM the span inside it that the filler's text and field may use.
struct PosizioneTabella {
    double riga, colonna, dim;
    QString giustifica;
    bool daScandire;
};
PosizioneTabella posizioneDi(const Casella &c, const Correzione &correzione);

// Draws one template page.
void DisegnaPagina(report::TBaseReport &r, const PaginaModulo &pagina);

// The positions table of a sequence, STRINGA empty, one record per position.
void ScriviPosizioni(const GeometriaModulo &g, const std::vector<Casella> &caselle, bool editabile,
                     TClientDataSet &tabella);

// Builds one page of a form: every value box it makes becomes the next
// position of the form's sequence (and of its editable sequence, when the
// form has one), in the order of the calls.
class Foglio
{
public:
    Foglio(GeometriaModulo &g, int pagina, double altezza, double cella, bool editabile);

    PaginaModulo &pagina() { return fG.pagine[size_t(fPagina - 1)]; }
    double altezza() const { return fAltezza; }
    double cella() const { return fCella; }

    // A caption, heading or title.
    void scritta(double x, double y, const QString &testo, double size = 5.5, bool bold = false,
                 int allinea = 0);
    void linea(double x1, double y1, double x2, double y2);
    void riquadro(const QRectF &r);
    // A quadro's heading: its letter in a box and its title, with a rule
    // across the page.
    void quadro(double y, const QString &lettera, const QString &titolo, double sinistra = 10,
                double destra = 200);

    // Value boxes centred on y from x; each returns where it ends. A
    // caption, when given, stands above the box.
    double pettine(double x, double y, int n, const QString &caption = {},
                   const QString &variabile = {});
    double testo(double x, double y, double w, const QString &caption = {},
                 Genere genere = Genere::Testo, const QString &variabile = {});
    double numero(double x, double y, double w, const QString &caption = {})
    {
        return testo(x, y, w, caption, Genere::Numero);
    }
    // An integer part, a comma and two cells of decimals; one form field
    // over all three in the editable sequence.
    double importo(double x, double y, double w, const QString &caption = {},
                   const QString &variabile = {});
    // A tick box with its caption at its right.
    double spunta(double x, double y, const QString &caption = {});
    // A caption above the box centred on y from x.
    void caption(double x, double y, const QString &testo);
    // A field of the editable sequence only: hidden, drawn nowhere.
    void nascosto(const QString &variabile);

private:
    QRectF box(double x, double y, double w) const
    {
        return QRectF(x, y - fAltezza / 2, w, fAltezza);
    }
    void posizione(const QRectF &r, Genere genere);
    void campo(const QRectF &r, Genere genere, const QString &variabile, int tipo = 1,
               int quanti = 0);

    GeometriaModulo &fG;
    int fPagina;
    double fAltezza, fCella;
    bool fEditabile;
};
