/*
 * Rebuilds the rows of a cadastral survey from positioned text runs, telling columns apart by each
 * run's x position. LineeVisura first joins the pages and gives the coordinates two decimals;
 * LeggiRigheVisura then walks the lines once, in reading order. Headings set the current
 * municipality, section and cadastre, which later rows take over, and a number in the sheet column
 * opens a row. The row's other cells are gathered by looking ahead from there, with one column
 * layout for buildings and two for land.
 */
#include "imports/surveys/righe_visura.h"

#include "common/conversioni.h"
#include "common/formato_italiano.h"

#include <QRegularExpression>

#include <cmath>

// A text with a comma of its own loses what stands before it: "4,5 vani" gives "5 vani". Cells
// where that matters go through TestoCompleto or Importo.
QString UltimoCampo(const QString &cLinea)
{
    return cLinea.section(u',', -1).remove(u'"');
}

namespace
{

// A column of a print layout: the first n characters of a line (its x
// position) between lo and hi.
struct Finestra {
    int n;
    double lo, hi;
};

// Buildings, both kinds of survey.
constexpr Finestra kFoglioCF{6, 114, 122};
constexpr Finestra kProgressivoCF{5, 34, 42};
constexpr Finestra kSezioneUrbanaCF{2, 68, 76};
constexpr Finestra kMappaleCF{3, 162, 172};
constexpr Finestra kSubCF{3, 204, 211};
constexpr Finestra kZonaCF{3, 235, 244};
constexpr Finestra kCategoriaCF{3, 304, 312};
constexpr Finestra kClasseCF{3, 349, 351};
constexpr Finestra kConsistenzaCF{3, 379, 390};
constexpr Finestra kRenditaCF{3, 500, 517};
// The address column: x from 562.00 to 562.99, and a tenth of a point
// before, where writers that place a line's cells by offsets from the one
// before (cairo) land after rounding their widths.
constexpr Finestra kIndirizzoCF{6, 561.9, 562.99};

// Land in a survey by subject, and in a survey by property.
struct FinestreTerreni {
    Finestra foglio, fineRiga, mappale, sub, ettari, are, centiare, dominicale, agrario;
};
// The end-of-row window starts later than the sheet window: a run at 60.00 can open a row but does
// not end the one being gathered.
constexpr FinestreTerreni kTerreniSoggetto{{5, 59.5, 71.5},   {5, 60.5, 71.5},  {5, 96.3, 111},
                                           {6, 142, 149},     {6, 268, 273},    {6, 291, 294},
                                           {6, 315, 318},     {6, 384, 394},    {6, 456, 464}};
constexpr FinestreTerreni kTerreniImmobile{{5, 72, 78},   {5, 72, 78},   {5, 117, 126},
                                           {6, 160, 167}, {6, 310, 320}, {6, 330, 340},
                                           {6, 350, 360}, {6, 435, 444}, {6, 515, 524}};
constexpr Finestra kQualita{6, 188, 200};
constexpr Finestra kQualitaSegue{6, 189, 201};
constexpr Finestra kCodicePorzione{6, 163, 166};

bool Numero(const QString &cTesto)
{
    return VerificaNumero(cTesto, false);
}

// The parser's result is not checked here, so callers test the text with Numero first.
double Valore(const QString &cTesto)
{
    double valore = 0;
    textToFloatItalian(cTesto, valore);
    return valore;
}

// The text of the run, commas included: after the font's quoted name.
QString TestoCompleto(const QString &cLinea)
{
    // For a line ending in "F1","4,5 vani" the search finds the opening of the font name, then its
    // closing quote and comma, and returns 4,5 vani whole.
    const qsizetype apertura = cLinea.indexOf(QLatin1String(",\""));
    if (apertura < 0)
        return {};
    const qsizetype chiusura = cLinea.indexOf(QLatin1String("\","), apertura + 1);
    if (chiusura < 0)
        return {};
    return cLinea.mid(chiusura + 2).remove(u'"');
}

// The amount after the first "Euro" of the line; nothing when there is none
// or it does not read as a number.
std::optional<double> Importo(const QString &cLinea)
{
    const qsizetype euro = cLinea.indexOf(QLatin1String("Euro"));
    if (euro < 0)
        return std::nullopt;
    // Skips "Euro" and its blank. The dots are thousands separators and go: "Euro 1.234,56" is
    // read from "1234,56" as 1234.56. The whole line is searched, since its last field would hold
    // just "56".
    QString testo = cLinea.mid(euro + 5, 99);
    testo.remove(u'"').remove(u'.');
    double valore = 0;
    if (!textToFloatItalian(testo, valore))
        return std::nullopt;
    return valore;
}

// A parcel is a number, or "1234/5" (a number once the "/" goes).
bool Particella(const QString &cTesto)
{
    if (Numero(cTesto))
        return true;
    QString senza = cTesto;
    senza.remove(u'.').remove(u'/');
    // The limit of 8 characters counts the "/" and applies to this form alone; a plain number was
    // accepted above at whatever length.
    return Numero(senza) && cTesto.size() <= 8;
}

// "001.23.45": the area in centiares as hectares, ares and centiares.
QString Superficie(qint64 centiare)
{
    // 12345 is padded to "0012345" and cut into 001, 23 and 45. From 1000 hectares up the first
    // group simply grows: 12345678 gives "1234.56.78".
    const QString cifre = QString::number(centiare).rightJustified(7, u'0');
    const qsizetype ettari = cifre.size() - 4;
    return cifre.left(ettari) + u'.' + cifre.mid(ettari, 2) + u'.' + cifre.right(2);
}

QString SenzaAccentiGravi(QString testo)
{
    return testo.replace(u'`', u'\'');
}

// A number of the line's start rewritten as "114.50": the first "." read as
// the decimal comma, two decimals, no thousands separator.
bool NormalizzaNumero(QString &cLinea, qsizetype inizio, qsizetype fine)
{
    // "114.5" becomes "114,5", is formatted as "114,50" and written back as "114.50". The column
    // windows depend on the fixed decimals: the first 6 characters of "114.5,14.5" would include
    // the comma and not read as a number. Text that is no number leaves the line unchanged.
    const QString originale = cLinea.mid(inizio, fine - inizio);
    QString testo = originale;
    const qsizetype punto = testo.indexOf(u'.');
    if (punto >= 0)
        testo[punto] = SeparatoreDecimale;
    if (!Numero(testo))
        return false;
    QString forma = formatFloatItalian(Valore(testo), 2, true);
    forma.remove(SeparatoreMigliaia).replace(SeparatoreDecimale, u'.');
    // In its own place: y's text may also stand inside x ("114.5,14.5").
    cLinea.replace(inizio, originale.size(), forma);
    return true;
}

// Walks the lines once, carrying the headings' values from line to line. It refers to the caller's
// lines and options without copying them, so both must outlive it. Rows pile up in fRighe without
// being cleared, so one reader serves one reading.
class LettoreVisura
{
public:
    LettoreVisura(const QStringList &linee, const OpzioniVisura &opzioni)
        : fLinee(linee), fOpzioni(opzioni)
    {
    }

    // The order within a line matters: the municipality comes before the cadastre, whose section
    // letter depends on the section just read, and both come before the row. Looking ahead for a
    // row does not move i, so its lines are visited again here, where only a number in the sheet
    // column has an effect. Before the first cadastre heading no row is read.
    QList<RigaVisura> leggi()
    {
        for (qsizetype i = 0; i < fLinee.size(); ++i) {
            const QString maiuscola = fLinee[i].toUpper();
            if (i < 20 && (maiuscola.contains(QLatin1String("VISURA PER IMMOBILE")) ||
                           maiuscola.contains(QLatin1String("VISURA SINTETICA PER IMMOBILE"))))
                fPerImmobile = true;
            intestazioneComune(i, maiuscola);
            intestazioneCatasto(i, maiuscola);
            if (fCatasto == QLatin1String("CF"))
                rigaFabbricato(i);
            else if (fCatasto == QLatin1String("CT"))
                rigaTerreno(i, fPerImmobile ? kTerreniImmobile : kTerreniSoggetto);
        }
        // A survey by property prints its address once, for the first row.
        if (fPerImmobile)
            for (qsizetype r = 0; r < fRighe.size(); ++r)
                fRighe[r].UBICAZIONE = r == 0 ? fIndirizzoEtichetta : QString();
        return fRighe;
    }

private:
    const QString &linea(qsizetype i) const { return fLinee[i]; }
    bool esiste(qsizetype i) const { return i >= 0 && i < fLinee.size(); }
    // A line outside the list is in no column, so callers may ask about the neighbours of the
    // first and last lines without a check.
    bool dentro(qsizetype i, const Finestra &f) const
    {
        return esiste(i) && PosizioneNellIntervallo(linea(i).left(f.n), f.lo, f.hi);
    }
    bool inizia(qsizetype i, QLatin1String chiave) const
    {
        return esiste(i) && linea(i).startsWith(chiave);
    }

    // "SITI NEL COMUNE DI ALFA Sezione di BETA (Codice A123)" gives the code A123, the
    // municipality ALFA and the section BETA. The name ends at the bracket; a heading without one
    // leaves both name and code empty instead of keeping the previous ones.
    void intestazioneComune(qsizetype i, const QString &maiuscola)
    {
        QString comune;
        bool trovato = false;
        for (const QLatin1String marca : {QLatin1String("SITI NEL COMUNE DI"),
                                          QLatin1String("SITE NEL COMUNE DI")}) {
            if (const qsizetype at = maiuscola.indexOf(marca); at >= 0) {
                // The phrase has 18 characters, and one more skips the blank.
                comune = linea(i).mid(at + 19);
                trovato = true;
                break;
            }
        }
        if (!trovato) {
            // The bare phrase also occurs in running text, so it counts as a heading only without
            // the words for a transfer and with x from 0 to 500.
            const qsizetype at = maiuscola.indexOf(QLatin1String("COMUNE DI"));
            if (at < 0 || maiuscola.contains(QLatin1String("PROVENIENTE")) ||
                maiuscola.contains(QLatin1String("TRASFERITO")) ||
                !PosizioneNellIntervallo(linea(i).left(6), 0, 500))
                return;
            comune = linea(i).mid(at + 10);
        }
        const qsizetype parentesi = comune.indexOf(u'(');
        // The code after the name tells apart municipalities of one name.
        static const QRegularExpression codice(QStringLiteral("^\\(CODICE ([A-Z][0-9]{3})\\b"));
        const QRegularExpressionMatch m =
            codice.match(parentesi < 0 ? QString() : comune.mid(parentesi).toUpper());
        fCodiceComune = m.hasMatch() ? m.captured(1) : QString();
        comune = parentesi < 0 ? QString() : comune.left(parentesi).trimmed();
        // A section belongs to its municipality, so the previous heading's must not carry over.
        fSezione.clear();
        const QLatin1String sezione("SEZIONE DI");
        if (const qsizetype at = comune.toUpper().indexOf(sezione); at >= 0) {
            const qsizetype dopo = at + sezione.size();
            fSezione = dopo < comune.size() && comune[dopo] == u' ' ? comune.mid(dopo + 1)
                                                                     : QString();
            comune = comune.left(at).trimmed();
        }
        fComune = SenzaAccentiGravi(comune);
        fSezione = SenzaAccentiGravi(fSezione);
    }

    // The cadastre that an upper-cased line heads, or none.
    static QString catastoIntestato(const QString &maiuscola)
    {
        if (maiuscola.contains(QLatin1String("CATASTO DEI FABBRICATI")) ||
            maiuscola.contains(QLatin1String("CATASTO FABBRICATI")))
            return QStringLiteral("CF");
        // "COL CATASTO TERRENI" mentions the land register within a sentence about something else;
        // taken as a heading it would switch the rows to the land columns.
        if ((maiuscola.contains(QLatin1String("CATASTO DEI TERRENI")) ||
             maiuscola.contains(QLatin1String("CATASTO TERRENI"))) &&
            !maiuscola.contains(QLatin1String("COL CATASTO TERRENI")))
            return QStringLiteral("CT");
        return {};
    }

    void intestazioneCatasto(qsizetype i, const QString &maiuscola)
    {
        const QString catasto = catastoIntestato(maiuscola);
        if (catasto == QLatin1String("CF")) {
            fCatasto = catasto;
            fLetteraSezione.clear();
            const qsizetype codice = maiuscola.indexOf(QLatin1String("(CODICE"));
            // In "(Codice A123B)" the bracket, the word and the blank take 8 characters and the
            // code 4, so the letter is at offset 12. Without a section that place holds the
            // closing bracket, which is why fSezione is tested first.
            if (!fSezione.isEmpty() && codice >= 0)
                fLetteraSezione = linea(i).mid(codice + 12, 1);
        }
        if (catasto == QLatin1String("CT"))
            fCatasto = catasto;
    }

    // The reference holds until the next append, which may move the rows. Loops that can add rows
    // therefore take fRighe.last() anew at each step.
    RigaVisura &nuovaRiga()
    {
        RigaVisura riga;
        riga.CATASTO = fCatasto;
        riga.COMUNE = fComune;
        riga.CODICECOMUNE = fCodiceComune;
        fRighe.append(riga);
        return fRighe.last();
    }

    // A unit printed with a further parcel or subaltern: that one is a row
    // of its own, joined to this.
    void rigaGraffata(QString &indirizzo, const QString &mappale, const QString &sub)
    {
        // This must come first: the address gathered so far belongs to the row that is still last,
        // and after nuovaRiga it would land on the joined one.
        chiudiIndirizzo(indirizzo);
        const RigaVisura precedente = fRighe.last();
        RigaVisura &riga = nuovaRiga();
        riga.SEZIONE = precedente.SEZIONE;
        riga.FOGLIO = precedente.FOGLIO;
        riga.MAPPALE = mappale;
        riga.SUB = sub;
        riga.GRAFFATO = 1;
        riga.OSSERVAZIONI = TestoGraffato;
    }

    void chiudiIndirizzo(QString &indirizzo)
    {
        QString testo = indirizzo;
        testo.remove(u';');
        testo = testo.trimmed();
        // A text with "DATA:" is not an address, and the row is left without one.
        if (testo.toUpper().contains(QLatin1String("DATA:")))
            testo.clear();
        fRighe.last().UBICAZIONE = testo;
        // Emptied so that a joined row gathers its own address.
        indirizzo.clear();
    }

    // Opens a row at a number in the sheet column and fills it from the lines that follow. Values
    // go to the newest row, so once a joined row has been added, later cells belong to that one.
    void rigaFabbricato(qsizetype i)
    {
        if (!dentro(i, kFoglioCF) || !Numero(UltimoCampo(linea(i))))
            return;
        // The progressive number stands one line before the sheet, or two when the urban section
        // comes between. With neither, the sheet continues the unit above and the row is marked as
        // joined.
        const bool graffato = !dentro(i - 1, kProgressivoCF) && !dentro(i - 2, kProgressivoCF);
        QString sezione;
        if (dentro(i - 1, kSezioneUrbanaCF)) {
            sezione = UltimoCampo(linea(i - 1));
            if (sezione.toUpper() == QLatin1String("ANNOTAZIONE"))
                sezione.clear();
        }
        // The section printed in the row wins over the letter of the heading.
        if (sezione.isEmpty())
            sezione = fLetteraSezione;
        RigaVisura &riga = nuovaRiga();
        riga.FOGLIO = UltimoCampo(linea(i));
        riga.SEZIONE = sezione;
        if (graffato) {
            riga.GRAFFATO = 1;
            riga.OSSERVAZIONI = TestoGraffato;
        }
        QString indirizzo;
        bool variazione = false;
        // The row ends at the next one, or at the heading of another table:
        // the land rows' columns would otherwise fill this unit's.
        for (qsizetype j = i + 1;
             esiste(j) && !dentro(j, kFoglioCF) && catastoIntestato(linea(j).toUpper()).isEmpty();
             ++j) {
            const QString campo = UltimoCampo(linea(j));
            RigaVisura &r = fRighe.last();
            if (dentro(j, kMappaleCF)) {
                // The first parcel may have the form "1234/5"; a further one opens a joined row
                // only when it is a plain number.
                if (linea(j).toUpper().contains(QLatin1String("COMPRENDE")) || !Particella(campo))
                    continue;
                if (r.MAPPALE.isEmpty())
                    r.MAPPALE = campo;
                else if (Numero(campo))
                    rigaGraffata(indirizzo, campo, QString());
            } else if (dentro(j, kSubCF)) {
                if (!Numero(campo))
                    continue;
                // A unit printed with subalterns 1 and 2 becomes two rows: the first number fills
                // SUB, the second opens a joined row.
                if (r.SUB.isEmpty())
                    r.SUB = campo;
                else
                    rigaGraffata(indirizzo, r.MAPPALE, campo);
            } else if (dentro(j, kZonaCF)) {
                if (Numero(campo))
                    r.ZONA = campo;
            } else if (dentro(j, kCategoriaCF)) {
                r.CATEGORIA = campo;
            } else if (dentro(j, kClasseCF)) {
                if (Numero(campo) || campo == QLatin1String("U"))
                    r.CLASSE = campo;
            } else if (dentro(j, kConsistenzaCF)) {
                // The first size printed is kept, whereas for the income below the last readable
                // amount wins.
                if (r.CONSISTENZA.isEmpty())
                    r.CONSISTENZA = TestoCompleto(linea(j));
            } else if (dentro(j, kRenditaCF)) {
                if (const auto importo = Importo(linea(j)))
                    r.RENDITA = importo;
            } else if (dentro(j, kIndirizzoCF)) {
                indirizzoFabbricato(j, indirizzo, variazione);
            } else if (inizia(j, QLatin1String("32.00"))) {
                // The label stands at x 32.00 and its address is the next line. The text match
                // relies on the two decimals set by LineeVisura. The address is also kept apart
                // for leggi, which gives it to the first row of a survey by property.
                if (campo.toUpper() == QLatin1String("INDIRIZZO") && esiste(j + 1)) {
                    indirizzo = UltimoCampo(linea(j + 1));
                    fIndirizzoEtichetta = indirizzo;
                }
            }
        }
        chiudiIndirizzo(indirizzo);
    }

    void indirizzoFabbricato(qsizetype j, QString &indirizzo, bool &variazione) const
    {
        const QStringList campi = linea(j).split(u',');
        // The text starts at the sixth field, so more than six fields mean it held a comma, and
        // its two halves are joined again.
        QString testo = campi.size() > 6 ? campi[5].trimmed() + QLatin1String(", ") +
                                               campi[6].trimmed()
                                         : UltimoCampo(linea(j));
        testo.remove(u'"');
        const bool puntoEVirgola = testo.contains(u';');
        // An address may span several runs, but once it has begun only a run with a semicolon adds
        // to it: "VIA ROMA" followed by "n. 5; Piano T" gives "VIA ROMA n. 5".
        if (!puntoEVirgola && !indirizzo.isEmpty())
            return;
        if (!variazione && testo.left(10) == QLatin1String("VARIAZIONE"))
            variazione = true;
        // From a run starting with "VARIAZIONE" on, the column holds the reason of a change, and
        // the unit's later runs in it are ignored.
        if (variazione)
            return;
        if (puntoEVirgola)
            indirizzo = indirizzo.trimmed() + u' ' + testo.section(u';', 0, 0);
        else
            indirizzo = testo;
    }

    // One portion of a land parcel: its quality, area and incomes.
    struct Porzione {
        qint64 ettari = 0, are = 0, centiare = 0;
        double dominicale = 0, agrario = 0;
    };

    // Reads one parcel with up to two portions. The survey by property has no quality column here,
    // so its figures all go to the first portion.
    void rigaTerreno(qsizetype i, const FinestreTerreni &f)
    {
        if (!dentro(i, f.foglio) || !Numero(UltimoCampo(linea(i))))
            return;
        RigaVisura &riga = nuovaRiga();
        riga.FOGLIO = UltimoCampo(linea(i));
        // The lookup is optional and takes the municipality in capitals, a blank and the section
        // name; without it SEZIONE stays empty.
        if (!fSezione.trimmed().isEmpty() && fOpzioni.SiglaSezione)
            riga.SEZIONE = fOpzioni.SiglaSezione(fComune.trimmed().toUpper() + u' ' +
                                                 fSezione.trimmed());
        // The layout is recognised by its address, so callers must pass the constant itself and
        // not a copy.
        const bool lSoggetto = &f == &kTerreniSoggetto;
        Porzione prima, seconda;
        // Unlike the start of a row, its end needs no number: whatever text stands in that column
        // stops the gathering.
        for (qsizetype j = i + 1; esiste(j) && !dentro(j, f.fineRiga); ++j) {
            const QString campo = UltimoCampo(linea(j));
            RigaVisura &r = fRighe.last();
            // Areas go to the second portion once its quality has been read, which relies on the
            // quality coming before the area in reading order. With the division off they add up
            // in the first.
            const bool lSeconda = lSoggetto && !r.UBICAZIONE2.isEmpty() && fOpzioni.lDividiPorzioni;
            Porzione &area = lSeconda ? seconda : prima;
            if (dentro(j, f.mappale)) {
                if (lSoggetto ? Particella(campo) : Numero(campo))
                    r.MAPPALE = campo;
            } else if (dentro(j, f.sub)) {
                if (Numero(campo))
                    r.SUB = campo;
            } else if (lSoggetto && dentro(j, kQualita)) {
                qualita(j, r);
            } else if (dentro(j, f.ettari)) {
                if (Numero(campo))
                    area.ettari += static_cast<qint64>(Valore(campo));
            } else if (dentro(j, f.are)) {
                if (Numero(campo))
                    area.are += static_cast<qint64>(Valore(campo));
            } else if (dentro(j, f.centiare)) {
                if (Numero(campo))
                    area.centiare += static_cast<qint64>(Valore(campo));
            } else if (dentro(j, f.dominicale) || dentro(j, f.agrario)) {
                const auto importo = Importo(linea(j));
                if (!importo)
                    continue;
                const bool lDominicale = dentro(j, f.dominicale);
                double &primo = lDominicale ? prima.dominicale : prima.agrario;
                double &secondo = lDominicale ? seconda.dominicale : seconda.agrario;
                // Incomes are told apart by their order, not by the quality: with 10,50 and then
                // 3,20 the first portion gets 10.50 and the second 3.20, or 13.70 together when
                // not divided. A first amount of 0 leaves the first place open for the next.
                if (primo <= 0 || !lSoggetto || !fOpzioni.lDividiPorzioni)
                    primo += *importo;
                else
                    secondo = *importo;
            }
        }
        RigaVisura &r = fRighe.last();
        scriviPorzione(prima, r.CONSISTENZA, r.RENDITA, r.RAL);
        scriviPorzione(seconda, r.CONSISTENZA2, r.RENDITA2, r.RAL2);
    }

    void qualita(qsizetype j, RigaVisura &r) const
    {
        QString testo = UltimoCampo(linea(j));
        // A long quality runs on to the next line, just right of the column, and is joined with a
        // blank.
        if (!testo.isEmpty() && dentro(j + 1, kQualitaSegue))
            testo += u' ' + UltimoCampo(linea(j + 1));
        // A two-letter code on the line before names the portion.
        const bool codice = dentro(j - 1, kCodicePorzione) && UltimoCampo(linea(j - 1)).size() == 2;
        if (r.UBICAZIONE.isEmpty()) {
            r.UBICAZIONE = testo;
            if (codice)
                r.PORZIONE = UltimoCampo(linea(j - 1));
        } else if (r.UBICAZIONE2.isEmpty() && codice) {
            // The code is required here because the loop also visits a continuation line, whose x
            // can fall in the quality column. The line before it is the quality itself and not a
            // code, so it is not taken for a second portion.
            r.UBICAZIONE2 = testo;
            r.PORZIONE2 = UltimoCampo(linea(j - 1));
        }
    }

    static void scriviPorzione(const Porzione &p, QString &consistenza,
                               std::optional<double> &dominicale, std::optional<double> &agrario)
    {
        // Summed parts can pass 99, and going through centiares carries them over: 80 and 50 ares
        // make 13000 centiares, written "001.30.00".
        const qint64 centiare = p.ettari * 10000 + p.are * 100 + p.centiare;
        if (centiare > 0)
            consistenza = Superficie(centiare);
        // Incomes are set even at 0, while an area of 0 leaves its text empty. A parcel with one
        // portion thus has a second income of 0 and no second area.
        dominicale = p.dominicale;
        agrario = p.agrario;
    }

    const QStringList &fLinee;
    const OpzioniVisura &fOpzioni;
    QList<RigaVisura> fRighe;
    QString fComune;
    QString fCodiceComune;
    QString fSezione;        // section name of the municipality's heading
    QString fLetteraSezione; // section letter of the buildings' heading
    // Empty until the first cadastre heading; a new municipality does not reset it.
    QString fCatasto;
    QString fIndirizzoEtichetta; // the address under the label "INDIRIZZO"
    bool fPerImmobile = false;
};

} // namespace

// Both bounds belong to the interval. The coordinates use a point, which is turned into the
// decimal comma the number routines expect; text that is no number lies in no interval.
bool PosizioneNellIntervallo(const QString &cTesto, double lo, double hi)
{
    QString testo = cTesto;
    testo.replace(u'.', SeparatoreDecimale);
    if (!Numero(testo))
        return false;
    const double valore = Valore(testo);
    return valore >= lo && valore <= hi;
}

QStringList LineeVisura(const QStringList &testiPagine)
{
    QString tutto;
    // The line break before each page keeps its first run apart from the last run of the page
    // before. Blank lines are dropped below, so a line's neighbours are always runs, even across
    // pages.
    for (const QString &pagina : testiPagine)
        tutto += QLatin1String("\r\n") + pagina;
    QStringList linee;
    for (const QString &testo : tutto.split(QLatin1String("\r\n"), Qt::SkipEmptyParts)) {
        QString linea = testo;
        const qsizetype virgola = linea.indexOf(u',');
        if (virgola > 0 && NormalizzaNumero(linea, 0, virgola)) {
            // Looked up again because rewriting x may have changed its length: "114.5,14.5" has
            // become "114.50,14.5".
            const qsizetype inizioY = linea.indexOf(u',') + 1;
            const qsizetype fineY = linea.indexOf(u',', inizioY);
            if (fineY > inizioY)
                NormalizzaNumero(linea, inizioY, fineY);
        }
        linee << linea;
    }
    return linee;
}

// The lines must come from LineeVisura, since the column windows count on its two decimals.
QList<RigaVisura> LeggiRigheVisura(const QStringList &linee, const OpzioniVisura &opzioni)
{
    return LettoreVisura(linee, opzioni).leggi();
}
