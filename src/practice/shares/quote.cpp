/*
 * Turns the coded shares text into rows and back, and decides whether the shares of a property
 * make the whole. Reading goes through LeggiQuote, which yields RigaQuota rows. Confirming goes
 * through TestiQuoteConfermate: each share adds a coded line and, when above zero, a reading
 * entry, and passes into TotaliQuote, which keeps one SommaQuote per right. Every share must be
 * added before chiudi, which joins the texts and asks the totals for their verdict.
 */
#include "practice/shares/quote.h"

#include "base/database_error.h"
#include "common/messaggi.h"
#include "common/numeri_lettere.h"
#include "platform/data/dataset.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>
#include <optional>

namespace
{

// A whole number as the coded text writes it: decimal digits with an
// optional sign, within the range of an integer field.
std::optional<int> intero(const QString &testo)
{
    // The pattern admits only plain digits, and toInt then catches the range: 3000000000 matches
    // but does not fit an int, so it gives no value.
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!whole.match(testo).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = testo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

using Wide = __int128;

// Euclid's algorithm. Both callers pass a positive b, so the result is positive and can be divided
// by; gcd(0, b) is b, which reduces a zero sum to 0/1.
Wide gcd(Wide a, Wide b)
{
    if (a < 0)
        a = -a;
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r < 0 ? -r : r;
    }
    return a;
}

bool fits(Wide v)
{
    return v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

} // namespace

// CR and LF each split, and the empty part between them is dropped. A line written with an empty
// right, "7<TAB>1<TAB>2<TAB>", comes back as three pieces: party 7, 1/2, lDiritto false.
std::vector<RigaQuota> LeggiQuote(const QString &cQuote)
{
    std::vector<RigaQuota> righe;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    for (const QString &line : cQuote.split(lineBreak, Qt::SkipEmptyParts)) {
        const QStringList pieces = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (pieces.size() < 3)
            continue;
        const auto party = intero(pieces[0]);
        const auto dividend = intero(pieces[1]);
        const auto divisor = intero(pieces[2]);
        if (!party || !dividend || !divisor || *party < 1 || *dividend < 0 || *divisor < 1)
            continue;
        RigaQuota riga{*party, *dividend, *divisor, {}, pieces.size() > 3};
        if (riga.lDiritto)
            riga.cDiritto = pieces[3];
        righe.push_back(riga);
    }
    return righe;
}

QString RigaQuotaInTesto(int nIDSoggetto, int nDivendo, int nDivore, const QString &cDiritto)
{
    return QStringLiteral("%1\t%2\t%3\t").arg(nIDSoggetto).arg(nDivendo).arg(nDivore) + cDiritto;
}

bool DirittoLibero(const QString &cDiritto)
{
    return !cDiritto.isEmpty() && cDiritto != DirittoPienaProprieta &&
           cDiritto != DirittoNudaProprieta && cDiritto != DirittoUsufrutto;
}

QString FineDiritto(const QString &cDiritto)
{
    if (cDiritto.isEmpty() || cDiritto == DirittoPienaProprieta)
        return QStringLiteral(" piena proprietà");
    if (cDiritto == DirittoNudaProprieta)
        return QStringLiteral(" nuda proprietà");
    if (cDiritto == DirittoUsufrutto)
        return QStringLiteral(" usufrutto");
    return QLatin1Char(' ') + cDiritto.toLower();
}

QString NomeSoggettoQuote(const TDataSet &soggetti)
{
    return (soggetti.FieldByName(QStringLiteral("COGNOME-RAGSOC"))->AsString() + QLatin1Char(' ') +
            soggetti.FieldByName(QStringLiteral("NOME"))->AsString())
        .trimmed();
}

void SommaQuote::aggiungi(qint64 nDivendo, qint64 nDivore)
{
    Q_ASSERT(nDivore > 0);
    if (nDivore <= 0)
        return;
    // The floating-point sum is kept up from the first share, because it must already be complete
    // if the exact one is given up later.
    fVista = true;
    fApprossimata += static_cast<long double>(nDivendo) / static_cast<long double>(nDivore);
    if (!fEsatta)
        return;
    // Adds over the least common denominator, then reduces: 1/4 + 1/6 has g = 2, den = 4/2*6 = 12,
    // num = 1*3 + 1*2 = 5, hence 5/12. The products of two 64-bit values need the 128-bit type.
    const Wide g = gcd(fDen, nDivore);
    Wide den = Wide(fDen) / g * nDivore;
    Wide num = Wide(fNum) * (nDivore / g) + Wide(nDivendo) * (fDen / g);
    const Wide r = gcd(num, den);
    if (r > 1) {
        num /= r;
        den /= r;
    }
    // Once exactness is lost it does not return. fNum and fDen keep their old values, so every
    // reader has to test fEsatta first.
    if (!fits(num) || !fits(den)) {
        fEsatta = false;
        return;
    }
    fNum = qint64(num);
    fDen = qint64(den);
}

void SommaQuote::aggiungi(const SommaQuote &altra)
{
    // An unseen sum must not mark this one as seen.
    if (!altra.fVista)
        return;
    // The call below also adds its own rounded quotient to fApprossimata; the saved value lets the
    // last line replace that with the sum of the two running approximations.
    const long double mine = fApprossimata;
    if (altra.fEsatta) {
        aggiungi(altra.fNum, altra.fDen);
    } else {
        fVista = true;
        fEsatta = false;
    }
    fApprossimata = mine + altra.fApprossimata;
}

double SommaQuote::valore() const
{
    if (fEsatta)
        return double(static_cast<long double>(fNum) / static_cast<long double>(fDen));
    return double(fApprossimata);
}

double SommaQuote::arrotondata() const
{
    return Arrotonda(4, valore());
}

QString SommaQuote::testo() const
{
    if (!fEsatta)
        return FrazioneInTesto(valore());
    if (fNum <= 0)
        return QStringLiteral("0");
    return QStringLiteral("%1/%2").arg(fNum).arg(fDen);
}

void TestiQuoteConfermate::aggiungi(int nIDSoggetto, const QString &cNome, int nDivendo,
                                    int nDivore, const QString &cDiritto)
{
    fRighe << RigaQuotaInTesto(nIDSoggetto, nDivendo, nDivore, cDiritto);
    // A share of zero keeps its coded line and counts in the totals, but is not named in the
    // reading text.
    if (nDivendo > 0)
        fVoci << cNome + QStringLiteral(" (%1/%2").arg(nDivendo).arg(nDivore) +
                     FineDiritto(cDiritto) + QLatin1Char(')');
    fTotali.aggiungi(nDivendo, nDivore, cDiritto);
}

bool TestiQuoteConfermate::chiudi(QString &cQuote, QString &cQuoteTesto) const
{
    // Both texts are filled before the check, so they hold the entered shares even when the result
    // is false.
    cQuote = fRighe.join(QStringLiteral("\r\n"));
    cQuoteTesto = fVoci.join(QStringLiteral("; "));
    if (!fTotali.accettate()) {
        Messaggio(fTotali.messaggio());
        return false;
    }
    // Equal parts are stored as an empty coded text. This comes after the whole-check: three
    // shares of 1/3 reach it, three of 1/2 are refused above.
    if (fTotali.partiUguali()) {
        cQuote.clear();
        cQuoteTesto = PartiUguali;
    }
    return true;
}

QString TestoQuoteNonIntere(const QStringList &righe)
{
    QString text = QStringLiteral("Le quote inserite non corrispondono all'intero:");
    if (!righe.isEmpty())
        text += QStringLiteral("\r\n\r\n") + righe.join(QStringLiteral("\r\n"));
    return text;
}

QString DirittoQuota(const QString &cDirittoQuota, const QString &cDirittoImmobile)
{
    if (cDirittoImmobile != DirittoPienaProprieta || cDirittoQuota.isEmpty() ||
        DirittoLibero(cDirittoQuota))
        return cDirittoImmobile;
    return cDirittoQuota;
}

TotaliQuote::TotaliQuote(const QString &cDirittoImmobile) : fDiritto(cDirittoImmobile) {}

void TotaliQuote::aggiungi(int nDivendo, int nDivore, const QString &cDiritto)
{
    // A property with a free right collects every share in fLibero, whatever right the share
    // names. Otherwise a free right on a share enters no sum, which is why shares must first pass
    // through DirittoQuota.
    if (DirittoLibero(fDiritto)) {
        fLibero.aggiungi(nDivendo, nDivore);
    } else if (cDiritto.isEmpty() || cDiritto == DirittoPienaProprieta) {
        // Comparing with the previous share alone is enough, since equality carries along the
        // chain: 2/6 after 1/3 gives 2*3 = 1*6. The initial fPrecDivendo of -1 means there is no
        // previous share.
        fPiena.aggiungi(nDivendo, nDivore);
        // Equal in value: cross products of two integer fractions fit 64 bits.
        if (fPrecDivendo >= 0 && qint64(nDivendo) * fPrecDivore != fPrecDivendo * nDivore)
            fUguali = false;
        fPrecDivendo = nDivendo;
        fPrecDivore = nDivore;
    } else if (cDiritto == DirittoNudaProprieta) {
        fNuda.aggiungi(nDivendo, nDivore);
    } else if (cDiritto == DirittoUsufrutto) {
        fUsufrutto.aggiungi(nDivendo, nDivore);
    }
}

bool TotaliQuote::partiUguali() const
{
    return fUguali && !fNuda.vista() && !fUsufrutto.vista() && !fLibero.vista();
}

bool TotaliQuote::accettate() const
{
    // Bare ownership and usufruct each count for half: full 1/2, bare 1/2 and usufruct 1/2 give
    // 1/2 + (1/2 + 1/2)/2 = 1. Rounding lets three shares of 33333/100000 pass as 1.
    SommaQuote meta = fNuda;
    meta.aggiungi(fUsufrutto);
    if (fNuda.arrotondata() == fUsufrutto.arrotondata() &&
        Arrotonda(4, fPiena.valore() + meta.valore() / 2) == 1)
        return true;
    // Here the sum must be exactly 1, without rounding, and the other sums must be zero, though
    // they may have been seen.
    const auto soloQuesta = [this](const SommaQuote &sola) {
        for (const SommaQuote *s : {&fPiena, &fNuda, &fUsufrutto, &fLibero}) {
            if (s != &sola && !s->zero())
                return false;
        }
        return sola.uguale(1);
    };
    if (fDiritto == DirittoNudaProprieta)
        return soloQuesta(fNuda);
    if (fDiritto == DirittoUsufrutto)
        return soloQuesta(fUsufrutto);
    // A property in full ownership has only the first test to pass, so it ends here with false.
    return DirittoLibero(fDiritto) && soloQuesta(fLibero);
}

QString TotaliQuote::messaggio() const
{
    QStringList righe;
    const std::pair<QString, const SommaQuote *> voci[] = {
        {QStringLiteral("Piena proprietà"), &fPiena},
        {QStringLiteral("Nuda proprietà"), &fNuda},
        {QStringLiteral("Usufrutto"), &fUsufrutto},
        {fDiritto.left(1).toUpper() + fDiritto.mid(1).toLower(), &fLibero},
    };
    for (const auto &[label, somma] : voci) {
        if (!somma->zero())
            righe << label + QStringLiteral(" = ") + somma->testo();
    }
    return TestoQuoteNonIntere(righe);
}

void LimitaFrazione(TDataSet &quote)
{
    // The returned handler keeps copies of the minimum and the message, as it runs long after this
    // function has ended. Throwing from OnValidate is what refuses the value; null is tested
    // before the number is read.
    const auto minimo = [](int nMinimo, const QString &cMessaggio) {
        return [nMinimo, cMessaggio](TField &campo) {
            if (campo.IsNull() || campo.AsInteger() < nMinimo)
                throw EDatabaseError(cMessaggio.toStdString());
        };
    };
    quote.FieldByName(QStringLiteral("DIVENDO"))->OnValidate =
        minimo(0, QStringLiteral("Il dividendo non può essere negativo"));
    quote.FieldByName(QStringLiteral("DIVORE"))->OnValidate =
        minimo(1, QStringLiteral("Il divisore deve essere maggiore di zero"));
}
