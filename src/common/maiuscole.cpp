#include "common/maiuscole.h"

namespace
{

constexpr char16_t vocaliMinuscole[] = u"àèéìòù";
constexpr char16_t vocaliMaiuscole[] = u"ÀÈÉÌÒÙ";

// The 26 letters from `primaLettera` become those from `altraPrima`, the
// accented vowels of `vocaliDa` those of `vocaliA`; nothing else changes.
QChar converti(QChar c, char16_t primaLettera, char16_t altraPrima, const char16_t *vocaliDa,
               const char16_t *vocaliA)
{
    if (c.unicode() >= primaLettera && c.unicode() < primaLettera + 26)
        return QChar(c.unicode() - primaLettera + altraPrima);
    for (int i = 0; vocaliDa[i]; ++i)
        if (c == vocaliDa[i])
            return vocaliA[i];
    return c;
}

QChar inMaiuscolo(QChar c)
{
    return converti(c, u'a', u'A', vocaliMinuscole, vocaliMaiuscole);
}

QChar inMinuscolo(QChar c)
{
    return converti(c, u'A', u'a', vocaliMaiuscole, vocaliMinuscole);
}

QString inizialiMaiuscole(const QString &cTesto, QStringView separatori)
{
    QString testo = cTesto;
    for (QChar &c : testo)
        c = inMinuscolo(c);
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const bool inizioParola = i == 0 || separatori.contains(testo[i - 1]);
        if (inizioParola && !separatori.contains(testo[i]))
            testo[i] = testo[i].toUpper();
    }
    return testo;
}

} // namespace

QString Maiuscolo(const QString &cTesto)
{
    QString testo = cTesto;
    for (QChar &c : testo)
        c = inMaiuscolo(c);
    return testo;
}

QString MaiuscolaIniziale(const QString &cTesto)
{
    // Texts written by the program never hold a capital "À", not even at the
    // start of a word.
    return inizialiMaiuscole(cTesto, u" '").replace(u'À', u'à');
}

QString Minuscolo(const QString &cTesto)
{
    return inizialiMaiuscole(cTesto, u" '-");
}
