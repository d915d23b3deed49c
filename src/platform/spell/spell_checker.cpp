/*
 * Looks a word up in two sets in memory and then in hunspell, and tries a refused word again with
 * straight apostrophes or in pieces. The personal set is loaded from its file at construction and
 * written back at each addition, while ignored words stay in memory. Without a dictionary there is
 * no hunspell object, and then every word passes and no suggestions are given.
 */
#include "platform/spell/spell_checker.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <hunspell/hunspell.hxx>

namespace spell
{

namespace
{

const QChar Typographic(u'\u2019');

QString plainApostrophes(QString word)
{
    return word.replace(Typographic, QLatin1Char('\''));
}

} // namespace

// Both files must be in the same folder. The path returned has no extension; the constructor adds
// each one.
QString SpellChecker::dictionaryPath()
{
    for (const char *folder :
         {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"}) {
        const QString base = QString::fromLatin1(folder) + QStringLiteral("/it_IT");
        if (QFileInfo::exists(base + QStringLiteral(".aff")) &&
            QFileInfo::exists(base + QStringLiteral(".dic")))
            return base;
    }
    return {};
}

SpellChecker::SpellChecker(const QString &personalWordList) : m_personalPath(personalWordList)
{
    const QString base = dictionaryPath();
    if (!base.isEmpty()) {
        m_hunspell = std::make_unique<Hunspell>(
            QFile::encodeName(base + QStringLiteral(".aff")).constData(),
            QFile::encodeName(base + QStringLiteral(".dic")).constData());
    }
    QFile file(m_personalPath);
    if (!m_personalPath.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString word = in.readLine().trimmed();
            if (!word.isEmpty())
                m_personal.insert(word);
        }
    }
}

// Defined here because unique_ptr needs the complete Hunspell type to delete it, and the header
// only declares the class.
SpellChecker::~SpellChecker() = default;

// Uses m_hunspell without a test, so callers must check it first, as isCorrect does.
bool SpellChecker::known(const QString &word) const
{
    if (m_personal.contains(word) || m_ignored.contains(word))
        return true;
    // The dictionary is UTF-8.
    return m_hunspell->spell(word.toStdString());
}

bool SpellChecker::isCorrect(const QString &word) const
{
    if (!m_hunspell || word.isEmpty() || known(word))
        return true;
    if (!word.contains(QLatin1Char('\'')) && !word.contains(Typographic))
        return false;
    const QString plain = plainApostrophes(word);
    if (known(plain))
        return true;
    // A final apostrophe may be a closing quote: "casa'" passes when "casa" does.
    if (plain.endsWith(QLatin1Char('\'')))
        return known(plain.chopped(1));
    // The head keeps its apostrophe: "l'albero" is cut at 2 into "l'" and "albero".
    const qsizetype cut = plain.indexOf(QLatin1Char('\'')) + 1;
    const QString head = plain.left(cut);
    const QString tail = plain.mid(cut);
    return !tail.isEmpty() && known(head) && known(tail);
}

QStringList SpellChecker::suggestions(const QString &word, int maximum) const
{
    QStringList out;
    if (!m_hunspell)
        return out;
    for (const std::string &s : m_hunspell->suggest(plainApostrophes(word).toStdString())) {
        if (out.size() >= maximum)
            break;
        out.append(QString::fromStdString(s));
    }
    return out;
}

bool SpellChecker::addToPersonal(const QString &word)
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return false;
    // Added before the file is written, so the word is accepted in this run even when saving fails
    // and the result is false.
    m_personal.insert(w);
    if (m_personalPath.isEmpty())
        return true;
    // The whole list is written anew, sorted because a QSet has no fixed order. QSaveFile leaves
    // the old file in place until commit succeeds.
    QStringList words(m_personal.begin(), m_personal.end());
    words.sort(Qt::CaseInsensitive);
    QSaveFile file(m_personalPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(words.join(QLatin1Char('\n')).toUtf8() + '\n');
    return file.commit();
}

void SpellChecker::ignore(const QString &word)
{
    m_ignored.insert(word);
}

} // namespace spell
