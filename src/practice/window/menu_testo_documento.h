#pragma once
// The popup menu of the document text editor and the buttons beside it:
// undo and redo, the clipboard, select all, paste as plain text and the
// full-window editor.

class QTextEdit;
class TPratica;

enum class VoceMenuTesto {
    Annulla,
    Ripeti,
    Taglia,
    Copia,
    Incolla,
    SelezionaTutto,
    IncollaComeTesto, // "Incolla come testo"
    VisualizzaEditor, // "Visualizza editor ..."
};

// Pastes what the clipboard holds as plain text: formatting, pictures and
// tables stay out, and the clipboard keeps the plain text.
void IncollaComeTesto(QTextEdit &editor);

void PopupMenuRicheditAnnullaClick(TPratica &pratica, QTextEdit &editor, VoceMenuTesto voce);
