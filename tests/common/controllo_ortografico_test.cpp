/*
 * Turns the spelling check on and off for text editors and follows the personal word list, whose
 * place depends on the global CommonPath. That path is moved to a temporary folder and put back at
 * the end.
 */
#include "common/controllo_ortografico.h"

#include "common/impostazioni_globali.h"
#include "platform/spell/spell_checker.h"
#include "platform/spell/spell_highlighter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

namespace
{

TEST(ControlloOrtografico, OnWithTheDictionaryAndThePersonalListInTheCommonFolder)
{
    // Skipping comes before CommonPath is touched, so there is nothing to restore.
    if (!spell::SpellChecker::dictionaryInstalled())
        GTEST_SKIP() << "the Italian dictionary is not installed";
    const QString saved = CommonPath;
    QTemporaryDir dir;
    CommonPath = dir.path();
    QTextEdit editor;
    EXPECT_TRUE(AttivaControlloOrtografico(&editor));
    // The check lives as a child object of the editor, so counting children shows whether it is
    // attached.
    EXPECT_EQ(editor.findChildren<spell::EditorSpellChecking *>().size(), 1);
    ASSERT_NE(CorrettoreOrtografico(), nullptr);
    CorrettoreOrtografico()->addToPersonal(QStringLiteral("Lantica"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("PERSONALE.DIC"))));
    DisattivaControlloOrtografico(&editor);
    EXPECT_TRUE(editor.findChildren<spell::EditorSpellChecking *>().isEmpty());

    // Long-text editors without formatting, such as the practice's notes.
    QPlainTextEdit note;
    EXPECT_TRUE(AttivaControlloOrtografico(&note));
    EXPECT_EQ(note.findChildren<spell::EditorSpellChecking *>().size(), 1);

    // Without the common folder the checker still works, with no list.
    CommonPath.clear();
    // The corrector is asked for again after the path changes: the word saved in the folder is no
    // longer known, yet adding it still succeeds.
    ASSERT_NE(CorrettoreOrtografico(), nullptr);
    EXPECT_FALSE(CorrettoreOrtografico()->isCorrect(QStringLiteral("Lantica")));
    EXPECT_TRUE(CorrettoreOrtografico()->addToPersonal(QStringLiteral("Lantica")));
    CommonPath = saved;
}

} // namespace
