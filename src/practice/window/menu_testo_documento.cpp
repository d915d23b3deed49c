/*
 * Carries out the text editor's menu commands. Most go straight to the QTextEdit; pasting as text
 * goes through the clipboard, and the full editor through a registered dialog that receives the
 * practice instead of the editor.
 */
#include "practice/window/menu_testo_documento.h"

#include "practice/hooks/dialoghi_pratica.h"

#include <QApplication>
#include <QClipboard>
#include <QTextEdit>

void IncollaComeTesto(QTextEdit &editor)
{
    QClipboard *appunti = QApplication::clipboard();
    const QString testo = appunti->text();
    if (testo.isEmpty())
        return;
    // The text was copied out first because this replaces the whole clipboard content. A clipboard
    // without text, such as a lone picture, has already returned above and is left untouched.
    appunti->setText(testo);
    editor.insertPlainText(testo);
}

void PopupMenuRicheditAnnullaClick(TPratica &pratica, QTextEdit &editor, VoceMenuTesto voce)
{
    switch (voce) {
    case VoceMenuTesto::Annulla:
        editor.undo();
        break;
    case VoceMenuTesto::Ripeti:
        editor.redo();
        break;
    case VoceMenuTesto::Taglia:
        editor.cut();
        break;
    case VoceMenuTesto::Copia:
        editor.copy();
        break;
    case VoceMenuTesto::Incolla:
        editor.paste();
        break;
    case VoceMenuTesto::SelezionaTutto:
        editor.selectAll();
        break;
    case VoceMenuTesto::IncollaComeTesto:
        IncollaComeTesto(editor);
        break;
    case VoceMenuTesto::VisualizzaEditor:
        // Without a registered dialog the command does nothing.
        if (const auto &editorCompleto = DialoghiPraticaRegistrati().EseguiEditor)
            editorCompleto(pratica);
        break;
    }
}
