/*
 * Turns the fixed-column lines of the file into rows of the import's datasets. Each line is
 * decoded, wrapped in a reader that cuts columns, and handed to the function for its record type,
 * which appends one row or, for some parties, none. Parties receive new numbers as they are read,
 * and holders are translated to those numbers, so a party's line has to precede the holders that
 * name it. The shares of the properties are put together only after the last line. A malformed
 * number or date throws and ends the reading.
 */
#include "imports/successions/ruvel_modello4.h"

#include "imports/cadastre/superficie_terreno.h"
#include "imports/successions/ruvel_immobili.h"
#include "imports/successions/ruvel_tabelle.h"

#include "base/codepages.h"

#include <QStringList>

namespace
{

// One line of the file, read by columns numbered from 1.
class Riga
{
public:
    // Both column bounds are inclusive and count from 1: columns 8 to 11 are four characters
    // starting at index 7.
    Riga(const QString &testo, int nNumero) : fTesto(testo), fNumero(nNumero) {}

    // The columns da..a as they are; what lies beyond the line's end is
    // missing.
    QString grezzo(int da, int a) const { return fTesto.mid(da - 1, a - da + 1); }
    QString testo(int da, int a) const { return grezzo(da, a).trimmed(); }
    QString colonna(int n) const { return grezzo(n, n); }

    // A whole number; none for blank columns.
    QVariant intero(int da, int a, const char *cosa) const
    {
        // Blank columns give a null value, distinct from a 0 written in the file. Text such as
        // "0012" gives 12, while "1 2" is an error.
        const QString valore = testo(da, a);
        if (valore.isEmpty())
            return {};
        bool ok = false;
        const int n = valore.toInt(&ok);
        if (!ok)
            errore(cosa, valore);
        return n;
    }
    QVariant data(int da, int a, const char *cosa) const
    {
        // The columns go in untrimmed, so a date must fill all eight of them.
        bool lValida = true;
        const std::optional<QDate> d = DataDaTesto(grezzo(da, a), &lValida);
        if (!lValida)
            errore(cosa, grezzo(da, a));
        return d ? QVariant(*d) : QVariant();
    }

private:
    [[noreturn]] void errore(const char *cosa, const QString &valore) const
    {
        throw ErroreLetturaRuvel(
            PrefissoLetturaImpossibile + QString::fromUtf8(cosa) + QStringLiteral(" \"") + valore +
            QStringLiteral("\" non valido alla riga ") + QString::number(fNumero));
    }

    QString fTesto;
    int fNumero;
};

void scrivi(TDataSet &d, const char *campo, const QVariant &valore)
{
    d.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
}

// The bounds are inclusive: 112 to 113 is two characters. No range in the two tables below is
// wider than the size its field is given in ruvel_tabelle.cpp.
struct Colonne {
    const char *campo;
    int da, a;
};

const Colonne kTestiSoggetto[] = {
    {"COGNOME-RAGSOC", 13, 40}, {"NOME", 41, 71},       {"LDINAS", 72, 111},  {"PDINAS", 112, 113},
    {"CODFIS", 124, 139},       {"LDIRES", 140, 179},   {"PDIRES", 180, 181}, {"IDIRES", 182, 227},
    {"NCIVICODIRES", 228, 233}, {"CAPDIRES", 234, 238},
};

const Colonne kTestiImmobile[] = {
    {"COMUNE", 13, 52},      {"PROVINCIA", 53, 54}, {"CATASTO", 55, 56},     {"SEZIONE", 57, 60},
    {"ZONA", 61, 67},        {"FOGLIO", 77, 80},    {"MAPPALE", 81, 88},     {"SUB", 89, 93},
    {"UBICAZIONE", 94, 143}, {"CLASSE", 144, 147},  {"CATEGORIA", 148, 152}, {"DIRITTO", 231, 250},
};

void soggetto(const Riga &r, TabelleRuvel &t)
{
    // "2" in this column leaves the party out altogether, before a new number is used up for it.
    const QString cStato = r.colonna(285);
    if (cStato == QLatin1String("2"))
        return;
    const QString cTipo = r.colonna(7);
    const QVariant nNumero = r.intero(8, 11, "numero del soggetto");
    TClientDataSet &s = t.ClientDataSetSOGGETTI;
    // Type "2" is kept only when column 285 holds "1"; otherwise it becomes empty, and the party
    // starts ticked like an heir. The number was parsed beforehand, so a bad one throws before a
    // row is opened.
    t.AggiungiSoggetto(nNumero.toInt(), cTipo != QLatin1String("2")    ? cTipo
                                        : cStato == QLatin1String("1") ? QStringLiteral("2")
                                                                       : QString());
    // AggiungiSoggetto() leaves its row open; an error in any later column has to cancel it before
    // travelling on, or the dataset would stay in insert state.
    try {
        for (const Colonne &c : kTestiSoggetto)
            scrivi(s, c.campo, r.testo(c.da, c.a));
        scrivi(s, "DDINAS", r.data(114, 121, "data di nascita"));
        scrivi(s, "SESSO", SessoDaCodice(r.colonna(122)));
        scrivi(s, "CALCCODICE", r.intero(123, 123, "calcolo del codice fiscale"));
        s.Post();
    } catch (...) {
        s.Cancel();
        throw;
    }
}

// A land's surface is kept in square metres, as the practice shows it: the
// file's hectares "1.2345" (or "1,2345") are 12345 m², its "1.23.45"
// (hectares, ares, centiares) too. A text that is neither stays in hectares.
QString superficieDaEttari(const QString &cEttari)
{
    bool lConvertita = false;
    if (const QString mq = SuperficieInMetriQuadri(cEttari, &lConvertita); lConvertita)
        return mq;
    bool ok = false;
    const double ettari = QString(cEttari).replace(u',', u'.').toDouble(&ok);
    if (!ok || ettari < 0)
        return cEttari + QStringLiteral(" ha");
    // Rounded rather than cut, because the product may land just below the whole number it stands
    // for.
    return QString::number(qRound64(ettari * 10000));
}

QString consistenza(const Riga &r)
{
    // The first filled group wins: rooms, then square metres, cubic metres and last hectares.
    // "vani " plus four columns makes nine characters, exactly the size of CONSISTENZA.
    if (const QString vani = r.testo(172, 175); !vani.isEmpty())
        return QStringLiteral("vani ") + vani;
    if (const QString mq = r.testo(162, 166); !mq.isEmpty())
        return mq + QStringLiteral(" m²");
    if (const QString mc = r.testo(167, 171); !mc.isEmpty())
        return mc + QStringLiteral(" m³");
    if (const QString ha = r.testo(153, 161); !ha.isEmpty())
        return superficieDaEttari(ha);
    return {};
}

void immobile(const Riga &r, TabelleRuvel &t)
{
    TClientDataSet &i = t.ClientDataSetIMMOBILI;
    i.Append();
    try {
        // The texts, income and share go in first, because the typology and the computed value
        // below read them back from the row.
        for (const Colonne &c : kTestiImmobile)
            scrivi(i, c.campo, r.testo(c.da, c.a));
        scrivi(i, "CONSISTENZA", consistenza(r));
        // Passed untrimmed: the cents are found by position, so the eleven columns must stay in
        // place.
        scrivi(i, "RENDITA", ImportoDaTesto(r.grezzo(193, 203)));
        scrivi(i, "DIVENDO", r.intero(215, 222, "numeratore della quota"));
        scrivi(i, "DIVORE", r.intero(223, 230, "denominatore della quota"));
        scrivi(i, "ETA", r.intero(251, 253, "età"));
        // This one flag has two uses: it asks for the value to be computed and, for land, it also
        // selects "TERRENO AGRICOLO".
        const bool lCalcolato = r.colonna(254) == QLatin1String("1");
        const QString cCatasto = r.testo(55, 56);
        // In a division project the relief stays unset as well, so the computed value never takes
        // the first-home case.
        if (!t.lImportaQuote) {
            if (cCatasto == QLatin1String("CT"))
                TipologiaTerreno(i, lCalcolato);
            else if (cCatasto == QLatin1String("CF"))
                TipologiaFabbricato(i, r.colonna(268) == QLatin1String("1"),
                                    r.colonna(269) == QLatin1String("1"),
                                    r.colonna(266) == QLatin1String("3"));
        }
        scrivi(i, "CALVALORECATASTALE", lCalcolato);
        if (lCalcolato)
            ValoreCatastaleCalcolato(i);
        else
            scrivi(i, "VALORECATASTALE", ImportoDaTesto(r.grezzo(255, 265)));
        scrivi(i, "IDNOTA", r.intero(287, 289, "numero della nota"));
        // Three stretches of 105 columns are trimmed one by one and joined with a space; the last
        // trim removes the spaces left by empty ones at either end.
        if (t.lImportaQuote)
            scrivi(i, "NOTE",
                   QStringList{r.testo(291, 395), r.testo(396, 500), r.testo(501, 605)}
                       .join(u' ')
                       .trimmed());
        scrivi(i, "IMPORT", true);
        i.Post();
    } catch (...) {
        i.Cancel();
        throw;
    }
}

void nota(const Riga &r, TabelleRuvel &t)
{
    TClientDataSet &n = t.ClientDataSetNOTE;
    n.Append();
    // CostruisciQuote() only asks whether such a row exists; holders and properties meet through
    // their own IDNOTA.
    scrivi(n, "IDUNICO", r.intero(9, 12, "numero della nota"));
    n.Post();
}

void titolare(const Riga &r, TabelleRuvel &t)
{
    TClientDataSet &n = t.ClientDataSetINTESTANOTE;
    const QVariant nSoggetto = r.intero(11, 14, "numero del soggetto");
    n.Append();
    try {
        scrivi(n, "IDNOTA", r.intero(3, 6, "numero della nota"));
        // The file's number is replaced by the one given to the party on reading. A blank number
        // stays null instead of becoming party 0.
        scrivi(n, "IDSOGGETTO",
               nSoggetto.isNull() ? QVariant() : QVariant(t.NumeroNuovo(nSoggetto.toInt())));
        scrivi(n, "DIVENDO", r.intero(15, 22, "numeratore della quota"));
        scrivi(n, "DIVORE", r.intero(23, 30, "denominatore della quota"));
        scrivi(n, "DIRITTO", r.testo(31, 33));
        n.Post();
    } catch (...) {
        n.Cancel();
        throw;
    }
}

QString decodifica(const QByteArray &riga)
{
    QString testo(riga.size(), Qt::Uninitialized);
    // One byte becomes one character, which keeps the column numbers valid for accented letters
    // too. The cast matters where char is signed, as bytes from 0x80 up would turn negative.
    for (qsizetype i = 0; i < riga.size(); ++i)
        testo[i] = QChar(base::cp1252ToUnicode(uint8_t(riga[i])));
    return testo;
}

} // namespace

double ImportoDaTesto(const QString &cTesto)
{
    QString testo = cTesto.left(11);
    // The "0" is written before the sign: with the minus already in front, the reverse order would
    // erase it. Five blanks and "-12345" become "-", four blanks and "012345", which ends as
    // -123.45.
    if (const qsizetype meno = testo.indexOf(u'-'); meno >= 0) {
        testo[meno] = u'0';
        testo[0] = u'-';
    }
    const bool lNegativo = testo.startsWith(u'-');
    QString cifre = testo.mid(lNegativo ? 1 : 0);
    // Only the leading blanks become zeros; a blank after a digit fails the check below and gives
    // 0.
    for (QChar &c : cifre) {
        if (c != u' ')
            break;
        c = u'0';
    }
    if (cifre.isEmpty())
        return 0;
    for (const QChar c : cifre)
        if (c < u'0' || c > u'9')
            return 0;
    // The sign takes one of the nine whole places, leaving eight. "00000012345" is 123.45, and a
    // short "123" is 123 with no cents.
    const int nIntero = lNegativo ? 8 : 9;
    const double valore = cifre.left(nIntero).toDouble() + cifre.mid(nIntero, 2).toDouble() / 100;
    return lNegativo ? -valore : valore;
}

std::optional<QDate> DataDaTesto(const QString &cTesto, bool *lValida)
{
    if (lValida)
        *lValida = true;
    if (cTesto.trimmed().isEmpty())
        return std::nullopt;
    // fromString() also checks the calendar, so "31021980" is rejected although it is all digits.
    const QDate data = QDate::fromString(cTesto, QStringLiteral("ddMMyyyy"));
    if (data.isValid())
        return data;
    if (lValida)
        *lValida = false;
    return std::nullopt;
}

void LeggiRigheModello4(const QByteArray &contenuto, TabelleRuvel &tabelle)
{
    int nRiga = 0;
    for (QByteArray linea : contenuto.split('\n')) {
        // Skipped lines count too, so the number in an error message matches the line in the file.
        ++nRiga;
        // Splitting at the line feed leaves the carriage return of Windows line ends, which would
        // otherwise count as a column.
        if (linea.endsWith('\r'))
            linea.chop(1);
        const Riga r(decodifica(linea), nRiga);
        const QString tipo = r.grezzo(1, 2);
        if (tipo == QLatin1String("04"))
            soggetto(r, tabelle);
        else if (tipo == QLatin1String("05"))
            immobile(r, tabelle);
        else if (tipo == QLatin1String("12"))
            nota(r, tabelle);
        else if (tipo == QLatin1String("13"))
            titolare(r, tabelle);
    }
    // Left to the end because a property needs all holders of its note, wherever their lines
    // stand.
    tabelle.CostruisciQuote();
}
