#include "common/controllo_ortografico.h"

#include "common/impostazioni_globali.h"
#include "platform/spell/spell_checker.h"
#include "platform/spell/spell_highlighter.h"

#include <QDir>

#include <map>
#include <memory>

spell::SpellChecker *CorrettoreOrtografico()
{
    if (!spell::SpellChecker::dictionaryInstalled())
        return nullptr;
    // One checker per common folder: the folder is read at start-up, but
    // tests and a changed setting may point elsewhere. Without the folder
    // there is no personal word list.
    static std::map<QString, std::unique_ptr<spell::SpellChecker>> checkers;
    std::unique_ptr<spell::SpellChecker> &checker = checkers[CommonPath];
    if (!checker) {
        const QString list = CommonPath.isEmpty()
                                 ? QString()
                                 : QDir(CommonPath).filePath(QStringLiteral("PERSONALE.DIC"));
        checker = std::make_unique<spell::SpellChecker>(list);
    }
    return checker.get();
}

namespace
{

template <class Editor> bool attiva(Editor *editor)
{
    spell::SpellChecker *checker = CorrettoreOrtografico();
    if (!checker || !editor)
        return false;
    spell::EditorSpellChecking::attach(editor, checker);
    return true;
}

} // namespace

bool AttivaControlloOrtografico(QTextEdit *editor)
{
    return attiva(editor);
}

bool AttivaControlloOrtografico(QPlainTextEdit *editor)
{
    return attiva(editor);
}

void DisattivaControlloOrtografico(QAbstractScrollArea *editor)
{
    spell::EditorSpellChecking::detach(editor);
}
