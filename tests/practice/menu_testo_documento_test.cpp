/*
 * Drives PopupMenuRicheditAnnullaClick with a practice, an editor and a menu entry, then checks
 * the editor, the clipboard or the registered dialog. The clipboard and the dialog hooks outlive a
 * single call, so the tests fill the clipboard before pasting and clear the hooks at the end.
 */
#include "practice/window/menu_testo_documento.h"

#include "practice/document/pratica.h"
#include "practice/hooks/dialoghi_pratica.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace
{

// False for a word that is missing as well as for one that is not bold, so a negative result needs
// a separate check of the text.
bool grassetto(QTextEdit &editor, const QString &parola)
{
    QTextCursor c = editor.document()->find(parola);
    return !c.isNull() && c.charFormat().fontWeight() == QFont::Bold;
}

TEST(MenuTestoDocumentoTest, PasteAsTextLeavesTheFormattingBehind)
{
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>grassetto</b> e <i>corsivo</i>"));
    mime->setText(QStringLiteral("grassetto e corsivo"));
    QApplication::clipboard()->setMimeData(mime);

    TPratica pratica;
    QTextEdit normale, testo;
    PopupMenuRicheditAnnullaClick(pratica, normale, VoceMenuTesto::Incolla);
    // Proves that the clipboard offers bold text, which gives the later negative check its
    // meaning.
    ASSERT_TRUE(grassetto(normale, "grassetto"));

    QApplication::clipboard()->setMimeData([] {
        auto *m = new QMimeData;
        m->setHtml(QStringLiteral("<b>grassetto</b> e <i>corsivo</i>"));
        m->setText(QStringLiteral("grassetto e corsivo"));
        return m;
    }());
    testo.setPlainText(QStringLiteral("Prima: "));
    testo.moveCursor(QTextCursor::End);
    PopupMenuRicheditAnnullaClick(pratica, testo, VoceMenuTesto::IncollaComeTesto);
    EXPECT_EQ(testo.toPlainText(), "Prima: grassetto e corsivo");
    EXPECT_FALSE(grassetto(testo, "grassetto"));
    // Pasting as text also strips the HTML from the clipboard itself.
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());

    // Undo takes the paste back.
    PopupMenuRicheditAnnullaClick(pratica, testo, VoceMenuTesto::Annulla);
    EXPECT_EQ(testo.toPlainText(), "Prima: ");
    PopupMenuRicheditAnnullaClick(pratica, testo, VoceMenuTesto::Ripeti);
    EXPECT_EQ(testo.toPlainText(), "Prima: grassetto e corsivo");
}

TEST(MenuTestoDocumentoTest, TheFullEditorOpensOnThePracticeWhenItIsThere)
{
    TPratica pratica;
    QTextEdit editor;
    PopupMenuRicheditAnnullaClick(pratica, editor, VoceMenuTesto::VisualizzaEditor);
    TPratica *aperta = nullptr;
    DialoghiPratica d;
    // The hook captures a local by reference, so it must be cleared before the test returns.
    d.EseguiEditor = [&](TPratica &p) { aperta = &p; };
    RegistraDialoghiPratica(d);
    PopupMenuRicheditAnnullaClick(pratica, editor, VoceMenuTesto::VisualizzaEditor);
    EXPECT_EQ(aperta, &pratica);
    AzzeraDialoghiPratica();
}

} // namespace
