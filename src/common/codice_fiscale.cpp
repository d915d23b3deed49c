/*
 * Builds the 16 characters of the code piece by piece and checks the last character of a stored
 * one. Calcola joins surname, name, birth date with sex, place code and check character, and puts
 * blanks of the same width where a piece is missing, so that later pieces keep their positions. It
 * reads the properties as they stand, so they must be set before the call. Verifica works on the
 * stored code, whether computed or assigned, and leaves its answer in m_valido.
 */
#include "common/codice_fiscale.h"

#include "common/formato_italiano.h"
#include "common/messaggi.h"
#include "common/ricerca_comune.h"
#include "platform/ui/dialog_service.h"

#include <QDate>
#include <array>

namespace
{

// Upper case of the letters a to z only, leading blanks removed.
QString preparaNome(const QString &cTesto)
{
    QString testo = cTesto;
    // Accented letters pass unchanged and are dropped later by lettere: "Nicolò" becomes "NICOLò"
    // and then counts as NICOL.
    for (QChar &c : testo)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    qsizetype i = 0;
    while (i < testo.size() && testo[i] == u' ')
        ++i;
    return testo.mid(i);
}

// The capitals of a name split in two groups, each in the order of the text; the three-letter
// rules need consonants before vowels.
struct Lettere {
    QString consonanti;
    QString vocali;
};

// Accented letters, apostrophes, blanks and digits do not count.
Lettere lettere(const QString &cTesto)
{
    Lettere l;
    for (QChar c : cTesto) {
        if (c < u'A' || c > u'Z')
            continue;
        if (QStringView(u"AEIOU").contains(c))
            l.vocali += c;
        else
            l.consonanti += c;
    }
    return l;
}

// Three letters of a surname, or of a name with fewer than four consonants;
// empty when there are fewer than two letters.
QString treLettere(const Lettere &l)
{
    const QString &c = l.consonanti;
    const QString &v = l.vocali;
    if (c.size() >= 3)
        return c.left(3);
    if (c.size() + v.size() < 2)
        return {};
    // Vowels follow the consonants and X fills the rest: FO gives "FOXX", cut to FOX.
    return (c + v + QStringLiteral("XX")).left(3);
}

QString parteCognome(const QString &cCognome)
{
    const QString parte = treLettere(lettere(cCognome));
    return parte.isEmpty() ? QStringLiteral("   ") : parte;
}

QString parteNome(const QString &cNome)
{
    const Lettere l = lettere(cNome);
    // With four or more consonants the second is skipped: GIANFRANCO has G, N, F, R, N, C and
    // gives GFR. MARCO has three and takes the common path to MRC.
    if (l.consonanti.size() >= 4)
        return QString(l.consonanti[0]) + l.consonanti[2] + l.consonanti[3];
    const QString parte = treLettere(l);
    return parte.isEmpty() ? QStringLiteral("   ") : parte;
}

// The value of a digit or capital letter: its place among 0-9 or A-Z.
int posizione(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A';
    // Tells CarattereDiControlloAlterno to leave the character out of the sum.
    return -1;
}

} // namespace

TCodiceFiscale::TCodiceFiscale(QObject *owner) : QObject(owner) {}

void TCodiceFiscale::SetDatadiNascita(const QString &cValore)
{
    if (cValore == m_dataDiNascita)
        return;
    if (cValore.isEmpty()) {
        m_dataDiNascita.clear();
        return;
    }
    QDate data;
    if (textToDateItalian(cValore, data)) {
        // The date is stored rewritten in the program's format, so Calcola parses a normalised
        // text.
        m_dataDiNascita = dateToTextItalian(data);
        return;
    }
    // Cleared before the message is shown, so the property is already empty while the dialog is
    // open.
    m_dataDiNascita.clear();
    platform::MessageRequest errore;
    errore.kind = platform::MessageKind::Error;
    errore.text = QStringLiteral("Data non valida");
    platform::dialogs().message(errore);
}

QChar CarattereDiControlloAlterno(const QString &cTesto)
{
    // Odd positions (1st, 3rd, ...) by the standard's table, for 0-9 and A-J
    // alike, then K to Z; even positions by their place in 0-9 or A-Z.
    static constexpr std::array<int, 26> dispari = {1,  0,  5,  7,  9,  13, 15, 17, 19,
                                                    21, 2,  4,  18, 20, 11, 3,  6,  8,
                                                    12, 14, 16, 10, 22, 25, 24, 23};
    int somma = 0;
    for (qsizetype i = 0; i < cTesto.size(); ++i) {
        const int p = posizione(cTesto[i]);
        // A skipped character adds nothing but still takes up its place, so the odd and even
        // places after it do not change.
        if (p < 0)
            continue;
        // The index starts at 0, so an even index is an odd place. For "A1" the A adds dispari[0]
        // = 1 and the digit adds 1; the sum 2 gives C.
        somma += (i % 2 == 0) ? dispari[size_t(p)] : p;
    }
    return QChar(u'A' + somma % 26);
}

QChar TCodiceFiscale::carattereDiControllo(const QString &cCodice)
{
    qsizetype inizio = 0;
    while (inizio < cCodice.size() && cCodice[inizio] == u' ')
        ++inizio;
    // Places are counted from the first character that is not blank, and at most 15 are taken, so
    // a check character already at the end of a full code is left out.
    return CarattereDiControlloAlterno(cCodice.mid(inizio, 15));
}

QString TCodiceFiscale::Calcola()
{
    bool completo = true;
    // Passes a piece through unchanged and notes when it is blank; one blank piece is enough to
    // leave the check character blank at the end.
    const auto parte = [&completo](const QString &testo) {
        if (testo.trimmed().isEmpty())
            completo = false;
        return testo;
    };

    QString codice = parte(parteCognome(preparaNome(m_cognome)));
    codice += parte(parteNome(preparaNome(m_nome)));

    QDate nascita;
    // Five blanks stand for two digits of year, one letter of month and two digits of day.
    if (m_dataDiNascita.isEmpty() || !textToDateItalian(m_dataDiNascita, nascita)) {
        codice += parte(QStringLiteral("     "));
    } else {
        static constexpr char16_t mesi[] = u"ABCDEHLMPRST";
        const QString sesso = m_sesso.toUpper();
        codice += QStringLiteral("%1").arg(nascita.year() % 100, 2, 10, QLatin1Char('0'));
        // The month picks its letter by place: March is index 2 and gives C, August is index 7 and
        // gives M.
        codice += QChar(mesi[nascita.month() - 1]);
        if (sesso == u"MASCHILE" || sesso == u"FEMMINILE") {
            // Women have 40 added to the day: the 5th is "05" for a man and "45" for a woman.
            const int giorno = nascita.day() + (sesso == u"FEMMINILE" ? 40 : 0);
            codice += QStringLiteral("%1").arg(giorno, 2, 10, QLatin1Char('0'));
        } else {
            // Without a known sex just the day is blank; year and month are already in the code.
            codice += parte(QStringLiteral("  "));
        }
    }

    // Reset first, so that a place code from an earlier calculation does not survive a birthplace
    // that is now empty or not found.
    m_codiceComune = QStringLiteral("    ");
    const QString luogo = m_luogoDiNascita.trimmed();
    if (!luogo.isEmpty() && m_comuni) {
        const MunicipalityMatch comune = findMunicipality(*m_comuni, luogo, m_provinciaDiNascita);
        if (comune.outcome == MunicipalityMatch::Found)
            m_codiceComune = comune.code;
        else if (comune.outcome == MunicipalityMatch::Ambiguous)
            Messaggio(QStringLiteral("Il luogo di nascita %1 corrisponde a più comuni o stati "
                                     "(%2): indicare la provincia di nascita per "
                                     "calcolare il codice fiscale")
                          .arg(luogo, comune.provinces.join(QStringLiteral(", "))));
    }
    // Exactly four characters are added: a shorter code is padded with blanks and a longer one is
    // cut.
    codice += parte(m_codiceComune.leftJustified(4, u' ', true));

    codice += completo ? carattereDiControllo(codice) : QChar(u' ');
    m_codiceFiscale = codice;
    return codice;
}

void TCodiceFiscale::Verifica()
{
    // The length is tested before position 15 is read, so a shorter code is simply not valid. The
    // letters are not compared with the stored surname, name or date.
    m_valido = !m_codiceFiscale.isEmpty() && m_codiceFiscale.size() >= 16 &&
               m_codiceFiscale[15] == carattereDiControllo(m_codiceFiscale.left(15));
}
