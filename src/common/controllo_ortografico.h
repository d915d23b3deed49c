#pragma once
// Spell checking of the program's rich-text and long-text editors: one
// checker for the whole program, with the Italian dictionary and the
// personal word list PERSONALE.DIC in the common folder. Spell checking is
// on when the Italian dictionary is installed.

class QAbstractScrollArea;
class QPlainTextEdit;
class QTextEdit;

namespace spell
{
class SpellChecker;
}

// The program's checker, or null when spell checking is off.
spell::SpellChecker *CorrettoreOrtografico();

// Underline as you type and suggestions in the context menu; false when
// spell checking is off.
bool AttivaControlloOrtografico(QTextEdit *editor);
bool AttivaControlloOrtografico(QPlainTextEdit *editor);
void DisattivaControlloOrtografico(QAbstractScrollArea *editor);
