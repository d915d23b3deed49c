/*
 * Drives the editor of a single article, TEditor with its TEditorForm, over a contract model and
 * over a practice's document. For the model, the editor works on the dataset of a
 * TModificaPreliminare, so a text typed in the form lands in that dataset's current record and
 * reaches the file only when the model is saved. The tests zoom, type or step in the form, then
 * look at the stored TESTO, the dataset's state or the model editor's own window. Shown and stored
 * texts are compared as lists of runs with their sizes, which tells a zoomed view from a changed
 * text.
 */
#include "contracts/editor_articolo.h"
#include "contracts/editor_articolo_form.h"
#include "contracts/modifica_preliminare.h"
#include "contracts/modifica_preliminare_form.h"
#include "contracts/registra_contratti.h"

#include "common/comandi_principali.h"
#include "compose/pannello_testo.h"
#include "contracts/modelli_contratto.h"
#include "platform/richtext/rtf_reader.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/window/editori_pagina.h"

#include "contratti_fixture.h"
#include "modelli_editor_fixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gmock/gmock.h>

namespace
{

// Every run of the text with its size in points.
using Misure = std::vector<std::pair<QString, int>>;

// Walks the paragraphs and, inside each, the fragments, which are stretches of one character
// format. Paragraph ends leave no mark in the list and an empty paragraph adds nothing; sizes are
// rounded because Qt keeps them as real numbers.
Misure misure(const QTextDocument &doc)
{
    Misure m;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            m.emplace_back(it.fragment().text(),
                           qRound(it.fragment().charFormat().fontPointSize()));
    return m;
}

// Parses the stored RTF into a document of its own, so the sizes are those in the field, whatever
// zoom a form is showing. RTF counts in half points: \fs22 gives 11 and \fs32 gives 16.
Misure misureRtf(const QString &rtf)
{
    QTextDocument doc;
    richtext::readRtf(&doc, rtf.toUtf8());
    return misure(doc);
}

class EditorArticoloTest : public ModelliEditorTest
{
protected:
    void SetUp() override
    {
        ModelliEditorTest::SetUp();
        // The model's path is known only after the base set-up has written the file, hence
        // modifica is built with an empty name and gets the real one just before FormShow loads
        // it.
        modifica.cFileName = preliminare;
        ASSERT_TRUE(modifica.FormShow());
        vaiA(albero(), QStringLiteral("ART 2"));
    }
    TClientDataSet &albero() { return modifica.ClientDataSetPRELIMINARE; }
    QString testoArticolo() { return albero().FieldByName(QStringLiteral("TESTO"))->AsString(); }
    QTextEdit &testo(TEditorForm &form) { return *form.PannelloTESTO->cxDBRichEditTESTO; }

    // Declared before editor, which keeps a pointer to it: members are destroyed in reverse order,
    // so the editor goes first.
    TModificaPreliminare modifica{QString()};
    TEditor editor{nullptr, &modifica};
};

TEST_F(EditorArticoloTest, TheZoomShowsTheTextLargerAndStoresItAsItIs)
{
    const QString prima = testoArticolo();
    const Misure proprie{{"Articolo ", 11}, {"grande", 16}, {" numero 2", 11}};
    ASSERT_EQ(misureRtf(prima), proprie);
    {
        TEditorForm form(editor);
        // One step of zoom is one point on every run, not a percentage: after three, 11 becomes 14
        // and 16 becomes 19.
        for (int n = 0; n < 3; ++n)
            form.Zoom(1);
        EXPECT_EQ(editor.nZoom, 3);
        EXPECT_EQ(misure(*testo(form).document()),
                  (Misure{{"Articolo ", 14}, {"grande", 19}, {" numero 2", 14}}));
        form.cxButtonCHIUDIClick();
    }
    // Closing after a mere zoom must leave the field identical to the character and no edit
    // pending on the record.
    EXPECT_EQ(testoArticolo(), prima);
    EXPECT_EQ(albero().State(), dsBrowse);

    // Typed at a zoom and closed by the window's button: the new text takes
    // the size of its run, the rest keeps its own.
    {
        TEditorForm form(editor);
        form.Zoom(2);
        QTextCursor c(testo(form).document());
        // The cursor lands just before "grande", on the border of two runs. Text typed there takes
        // the format of the character before it, so "nuovo " joins the 11 point run and not the 16
        // point one.
        c.movePosition(QTextCursor::NextWord);
        testo(form).setTextCursor(c);
        testo(form).insertPlainText(QStringLiteral("nuovo "));
        // Leaving through reject must store the text as the close button does, with the two points
        // of zoom taken off again.
        form.reject();
    }
    EXPECT_EQ(misureRtf(testoArticolo()),
              (Misure{{"Articolo nuovo ", 11}, {"grande", 16}, {" numero 2", 11}}));
}

TEST_F(EditorArticoloTest, StepsBetweenArticlesKeepTheZoom)
{
    TEditorForm form(editor);
    EXPECT_EQ(form.cxDBLabelTITOLO->text(), "ART 2");
    EXPECT_TRUE(form.cxDBLabelTITOLO->font().bold());
    form.Zoom(1);
    // From "ART 2" the first step back reaches "ART 1", the second the heading.
    form.Sposta(false);
    form.Sposta(false);
    // The heading is reached too, and the first record is not left.
    form.Sposta(false);
    EXPECT_EQ(albero().RecNo(), 1);
    EXPECT_EQ(form.cxDBLabelTITOLO->text(), "CONTRATTO DI PROVA");
    EXPECT_EQ(misure(*testo(form).document()).front(), (std::pair<QString, int>{"Articolo ", 12}));
    form.Sposta(true);
    EXPECT_EQ(form.cxDBLabelTITOLO->text(), "ART 1");
    EXPECT_THAT(testo(form).toPlainText().toStdString(), testing::HasSubstr("numero 1"));
    EXPECT_EQ(misure(*testo(form).document()).front(), (std::pair<QString, int>{"Articolo ", 12}));
    // A step puts the cursor at the start of the new text with nothing selected.
    EXPECT_EQ(testo(form).textCursor().position(), 0);
    EXPECT_FALSE(testo(form).textCursor().hasSelection());
    // Moves the dataset directly, behind the form's back; the step forward from the last record
    // must then leave the title on "ART 5".
    vaiA(albero(), QStringLiteral("ART 5"));
    form.Sposta(true);
    EXPECT_EQ(form.cxDBLabelTITOLO->text(), "ART 5");
}

TEST_F(EditorArticoloTest, AnEditIsSeenAtOnceInTheModelEditorAndSavedOnlyByIt)
{
    // The file's bytes before the edit, to show that closing the article editor does not write
    // them.
    const QByteArray file = contenuto(preliminare);
    TModificaPreliminareForm finestra(modifica);
    {
        TEditorForm form(editor);
        form.Zoom(1);
        testo(form).moveCursor(QTextCursor::Start);
        testo(form).insertPlainText(QStringLiteral("Inoltre "));
        // Checked while the article editor is still open: the other window follows the typing
        // without waiting for the close.
        EXPECT_THAT(finestra.PannelloTESTO->cxDBRichEditTESTO->toPlainText().toStdString(),
                    testing::StartsWith("Inoltre Articolo"));
        // The model editor shows the article at its own size.
        EXPECT_EQ(misure(*finestra.PannelloTESTO->cxDBRichEditTESTO->document()).front().second,
                  11);
        form.cxButtonCHIUDIClick();
    }
    EXPECT_EQ(albero().State(), dsBrowse);
    EXPECT_EQ(contenuto(preliminare), file);
    ASSERT_TRUE(modifica.SalvaClick());
    // A second instance loads the model from disk, so what it shows can only come from the saved
    // file.
    TModificaPreliminare riletto(preliminare);
    ASSERT_TRUE(riletto.FormShow());
    vaiA(riletto.ClientDataSetPRELIMINARE, QStringLiteral("ART 2"));
    EXPECT_THAT(misureRtf(riletto.ClientDataSetPRELIMINARE.FieldByName("TESTO")->AsString())
                    .front()
                    .first.toStdString(),
                testing::StartsWith("Inoltre Articolo"));
}

using EditorPraticaTest = ContrattiSandbox;

// From the practice: the practice's current document, its edit posted by
// "Chiudi" and the practice marked modified; the document's file is the
// practice's to save.
TEST_F(EditorPraticaTest, EditsThePracticesCurrentDocument)
{
    // No document shown: nothing opens.
    EseguiEditor(&pratica, nullptr);

    CaricaAlberoContratto(pratica, 2);
    TClientDataSet &albero = AlberoContratto(pratica, 2);
    // The editor takes its document from DataSourceDOCUMENTO, so the tree has to be loaded and
    // assigned here before the form is built.
    pratica.DataSourceDOCUMENTO = &albero;
    albero.First();
    albero.Next();
    const QString titolo = albero.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString();
    // Cleared so that the true found at the end can only come from the edit.
    pratica.lPraticaModificata = false;
    TEditor editor(&pratica, nullptr);
    TEditorForm form(editor);
    EXPECT_EQ(form.cxDBLabelTITOLO->text(), titolo);
    form.PannelloTESTO->cxDBRichEditTESTO->moveCursor(QTextCursor::Start);
    form.PannelloTESTO->cxDBRichEditTESTO->insertPlainText(QStringLiteral("Premesso che "));
    form.cxButtonCHIUDIClick();
    EXPECT_EQ(albero.State(), dsBrowse);
    EXPECT_TRUE(pratica.lPraticaModificata);
    EXPECT_THAT(misureRtf(albero.FieldByName(QStringLiteral("TESTO"))->AsString())
                    .front()
                    .first.toStdString(),
                testing::StartsWith("Premesso che "));
}

TEST(RegistraContratti, FillsTheModelEditorAndTheArticleEditor)
{
    // The registrations are global to the process. They are emptied before, so that what is found
    // was put there by this call, and after, so that later tests don't inherit it.
    const auto azzera = [] {
        AzzeraDialoghiPrincipali();
        AzzeraDialoghiPratica();
        AzzeraServiziComandi();
    };
    azzera();
    RegistraContratti();
    EXPECT_TRUE(DialoghiPrincipaliRegistrati().EseguiModificaPreliminare);
    EXPECT_TRUE(DialoghiPraticaRegistrati().EseguiEditor);
    azzera();
}

} // namespace
