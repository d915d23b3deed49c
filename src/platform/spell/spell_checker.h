#pragma once
// Italian spell checking with hunspell and the installed Italian dictionary,
// plus a personal word list kept in a file of the user's choosing (the
// program keeps it in the common folder). A word with an apostrophe, the
// straight one or the typographic ’, is also accepted when the part up to
// and including the first apostrophe and the part after it are both
// correct, as elided Italian words are written.

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace spell
{

class SpellChecker
{
public:
    // Opens the Italian dictionary; without it every word is accepted.
    explicit SpellChecker(const QString &personalWordList = QString());
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // Where the Italian dictionary is installed, or empty when it is not.
    static QString dictionaryPath();
    static bool dictionaryInstalled() { return !dictionaryPath().isEmpty(); }

    bool isActive() const { return m_hunspell != nullptr; }

    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word, int maximum = 8) const;

    // Accepted from now on and written to the personal word list.
    bool addToPersonal(const QString &word);
    // Accepted until the program ends.
    void ignore(const QString &word);

private:
    bool known(const QString &word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_personalPath;
    QSet<QString> m_personal;
    QSet<QString> m_ignored;
};

} // namespace spell
