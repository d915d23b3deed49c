#pragma once
// The shares of a property. The coded shares text (IMMOBILI.QUOTE) has one
// line per share, "party<TAB>dividend<TAB>divisor<TAB>right", lines joined by
// CR LF; an empty text means equal parts in full ownership. Every part of the
// program reads it through LeggiQuote, so that they all skip the same lines.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class TDataSet;

inline const QString DirittoPienaProprieta = QStringLiteral("PIENA PROPRIETA'");
inline const QString DirittoNudaProprieta = QStringLiteral("NUDA PROPRIETA'");
inline const QString DirittoUsufrutto = QStringLiteral("USUFRUTTO");
inline const QString PartiUguali = QStringLiteral("Parti uguali");

// One readable line of a coded shares text.
struct RigaQuota {
    int nIDSoggetto = 0; // the party's IDUNICO
    int nDivendo = 0;
    int nDivore = 1;
    QString cDiritto;      // empty when the line has no right
    bool lDiritto = false; // the line has a fourth piece
};

// The lines of a coded shares text, in order. Empty lines and empty pieces
// are dropped; a line of fewer than three pieces, or whose party, dividend or
// divisor is not a whole number (party 1 or more, dividend 0 or more,
// divisor 1 or more), is skipped.
std::vector<RigaQuota> LeggiQuote(const QString &cQuote);

// One line of the coded text, without line break.
QString RigaQuotaInTesto(int nIDSoggetto, int nDivendo, int nDivore, const QString &cDiritto);

// Neither full ownership, bare ownership nor usufruct (the empty right is
// none of the free ones).
bool DirittoLibero(const QString &cDiritto);

// How the readable texts name a right after its fraction: " piena proprietà"
// (also for the empty right), " nuda proprietà", " usufrutto", or a blank and
// a free right in lower case.
QString FineDiritto(const QString &cDiritto);

// The party's name in the shares: COGNOME-RAGSOC, a blank and NOME, trimmed,
// of the dataset's current row.
QString NomeSoggettoQuote(const TDataSet &soggetti);

// A sum of shares as an exact reduced fraction. Until a share is added the
// sum is "not seen", which the whole-checks tell apart from zero. A sum whose
// exact value no longer fits 64 bits keeps its floating-point value and is
// then equal to no whole number.
class SommaQuote
{
public:
    void aggiungi(qint64 nDivendo, qint64 nDivore);
    void aggiungi(const SommaQuote &altra);
    bool vista() const { return fVista; }
    bool esatta() const { return fEsatta; }
    double valore() const;
    // Rounded to 4 decimals, halves away from zero.
    double arrotondata() const;
    // Exactly the whole number n.
    bool uguale(qint64 n) const { return fEsatta && fDen == 1 && fNum == n; }
    bool zero() const { return fEsatta ? fNum == 0 : fApprossimata == 0; }
    // "n/d" reduced ("1/1" for one, "0" for zero).
    QString testo() const;

private:
    bool fVista = false;
    bool fEsatta = true;
    qint64 fNum = 0;
    qint64 fDen = 1;
    long double fApprossimata = 0;
};

// Makes the fields DIVENDO and DIVORE of an open shares dataset refuse an
// empty value, a dividend below 0 and a divisor below 1, whatever editor
// writes them.
void LimitaFrazione(TDataSet &quote);

// The right a share takes when its editor is confirmed: the property's right,
// unless the property is in full ownership and the share names bare
// ownership, usufruct or full ownership.
QString DirittoQuota(const QString &cDirittoQuota, const QString &cDirittoImmobile);

// The whole-check of the shares editors over the shares of one property, each
// added with the right it was given by DirittoQuota.
class TotaliQuote
{
public:
    explicit TotaliQuote(const QString &cDirittoImmobile);
    void aggiungi(int nDivendo, int nDivore, const QString &cDiritto);
    // Every share in full ownership with one value (1/3 equals 2/6).
    bool partiUguali() const;
    // The shares make the whole property: full ownership plus half of bare
    // ownership and usufruct, the two being equal, is 1 to 4 decimals; or a
    // property in bare ownership, usufruct or a free right is given exactly
    // once in its own right and nothing else.
    bool accettate() const;
    // The refusal, listing the sums that are not zero.
    QString messaggio() const;

private:
    QString fDiritto;
    SommaQuote fPiena, fNuda, fUsufrutto, fLibero;
    bool fUguali = true;
    qint64 fPrecDivendo = -1, fPrecDivore = 1;
};

// What the shares editors give back on OK: the coded text (one line a
// share), the reading text ("ROSSI MARIO (1/2)", "; " between them) and the
// check that the shares make the whole property.
class TestiQuoteConfermate
{
public:
    explicit TestiQuoteConfermate(const QString &cDirittoImmobile) : fTotali(cDirittoImmobile) {}
    void aggiungi(int nIDSoggetto, const QString &cNome, int nDivendo, int nDivore,
                  const QString &cDiritto);
    // Fills both texts ("Parti uguali" and no coded text when every share is
    // the same); false, after the refusal message, when the shares do not
    // make the whole.
    bool chiudi(QString &cQuote, QString &cQuoteTesto) const;

private:
    QStringList fRighe, fVoci;
    TotaliQuote fTotali;
};

// The refusal of the shares dialogs: "Le quote inserite non corrispondono
// all'intero:", a blank line and the lines given.
QString TestoQuoteNonIntere(const QStringList &righe);
