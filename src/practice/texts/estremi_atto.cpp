/*
 * Turns the current record of a deeds dataset into fragments that open with their own space or
 * comma, so a caller can append them straight after the deed's name. The notarial and the
 * registration part both ask AttoDichiarazione first, which decides whether the notary is left out
 * and which ending the participles take. Nothing here moves the cursor or keeps state, so the
 * parts can be asked for in either order.
 */
#include "practice/texts/estremi_atto.h"

#include "common/date_lettere.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

QString campo(const TDataSet &d, const char *nome)
{
    return fieldText(d, QLatin1String(nome));
}

// An empty or absent field reaches DataInLettere as a null date; the piece is left out only when
// the answer is empty text.
QString data(const TDataSet &d, const char *nome)
{
    return DataInLettere(fieldDate(d, QLatin1String(nome)));
}

// The office, date and number of a registration or a transcription, each
// piece only when set.
QString ufficioDataNumero(const QString &ufficio, const QString &parolaUfficio,
                          const QString &giorno, const QString &numero)
{
    // The result is empty exactly when all three values are, and EstremiRegistrazione uses that as
    // its test for writing the clause.
    QString t;
    appendIfSet(t, parolaUfficio, ufficio);
    appendIfSet(t, QStringLiteral(" in data "), giorno);
    appendIfSet(t, QStringLiteral(" al n. "), numero);
    return t;
}

} // namespace

bool AttoDichiarazione(const TDataSet &atti)
{
    // The match is exact, case included; any other text is treated as a notarial deed.
    const QString tipologia = campo(atti, "TIPOLOGIA");
    return tipologia == QLatin1String("Dichiarazione di successione") ||
           tipologia == QLatin1String("Riunione di usufrutto");
}

QString EstremiNotarili(const TDataSet &atti)
{
    QString t;
    if (AttoDichiarazione(atti))
        return t;
    appendIfSet(t, QStringLiteral(" a rogito Notaio "), campo(atti, "NOTAIONOME"));
    appendIfSet(t, QStringLiteral(" di "), campo(atti, "NOTAIOCOMUNE"));
    appendIfSet(t, QStringLiteral(" in data "), data(atti, "NOTAIODATA"));
    appendIfSet(t, QStringLiteral(", repertorio "), campo(atti, "NOTAIOREP"));
    appendIfSet(t, QStringLiteral(", raccolta "), campo(atti, "NOTAIORAC"));
    return t;
}

QString EstremiRegistrazione(const TDataSet &atti)
{
    const bool dichiarazione = AttoDichiarazione(atti);
    // Completes both "registrat" and "trascritt", so the two participles agree.
    const QChar desinenza = dichiarazione ? u'a' : u'o';
    QString t;
    const QString registrazione =
        ufficioDataNumero(campo(atti, "REGISTRATOPRESSO"), QStringLiteral(" a "),
                          data(atti, "REGISTRATODATA"), campo(atti, "REGISTRATONUM"));
    const QString volume = campo(atti, "REGISTRATOVOLUME");
    // A volume alone is enough to open the clause: volume 12 with no office, date or number gives
    // ", registrato, vol. 12".
    if (!registrazione.isEmpty() || !volume.isEmpty()) {
        t += (dichiarazione ? QStringLiteral(" registrat") : QStringLiteral(", registrat")) +
             desinenza + registrazione;
        appendIfSet(t, QStringLiteral(", vol. "), volume);
    }
    const QString trascrizione = ufficioDataNumero(
        campo(atti, "TRASCRITTOPRESSO"), QStringLiteral(" presso la Conservatoria dei RR.II. di "),
        data(atti, "TRASCRITTODATA"), campo(atti, "TRASCRITTONUM"));
    if (!trascrizione.isEmpty())
        t += QStringLiteral(" e trascritt") + desinenza + trascrizione;
    return t;
}
