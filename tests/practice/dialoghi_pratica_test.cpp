// The small dialogs of the practice: joined parcels, identity document,
// long text, picture viewer, typology and reliefs.

#include "practice/attachments/visualizzatore_immagini.h"
#include "practice/properties/modifica_tipo_age.h"
#include "practice/properties/particelle_graffate.h"
#include "practice/window/dettaglio_doc.h"
#include "practice/window/morvel_editor.h"

#include "platform/data/data_grid.h"
#include "platform/data/field_editors.h"
#include "platform/spell/spell_checker.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"

#include "modal_fixture.h"
#include "practice_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTest>

// GoogleTest finds PrintTo through the namespace of the argument's type. QString is in the global
// one, so this must stay outside the anonymous namespace for failures to show readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

using platform::Button;

class DialoghiTest : public ::testing::Test
{
protected:
    // The order of the two members matters: members are destroyed in reverse, so the scope ends
    // while the service it refers to is still alive.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
};

// --- Particella graffate ---------------------------------------------------

QStringList righeGraffati(TClientDataSet &d)
{
    // Walking the rows moves the cursor and leaves it at the end, so a test that needs a certain
    // current row must position it again. A parcel without SUB gives "12|34|".
    QStringList rows;
    for (d.First(); !d.Eof(); d.Next())
        rows << d.FieldByName("FOGLIO")->AsString() + "|" + d.FieldByName("MAPPALE")->AsString() +
                    "|" + d.FieldByName("SUB")->AsString();
    return rows;
}

TEST_F(DialoghiTest, JoinedParcelsLoadAsRowsAndComeBackAsLines)
{
    // Each case gives the text before, the rows loaded from it and the text after OK. In the first
    // one the second line holds only tabs, so one row is loaded and the text comes back without
    // the trailing line break.
    const struct {
        const char *testo;
        QStringList righe;
        const char *confermato;
    } cases[] = {
        {"12\t34\t\r\n\t\t", {"12|34|"}, "12\t34\t"},
        {"", {}, ""},
        // Empty lines are dropped, a bare line feed ends a line too, a
        // missing piece is empty and a fourth piece is not read.
        {"1\t2\t3\n\n4\t5\r\n\r\n6\t7\t8\t9",
         {"1|2|3", "4|5|", "6|7|8"},
         "1\t2\t3\r\n4\t5\t\r\n6\t7\t8"},
        // A line is kept when any of its first three pieces is filled.
        {"\t\t5\r\n\t\t\t9", {"||5"}, "\t\t5"},
        // Longer pieces than a parcel typed here may have are kept whole.
        {"12345678\t123456789\t123456",
         {"12345678|123456789|123456"},
         "12345678\t123456789\t123456"},
    };
    for (const auto &c : cases) {
        TParticelleGraffate logica;
        logica.cGraffati = QString::fromLatin1(c.testo);
        logica.FormShow();
        EXPECT_EQ(righeGraffati(logica.ClientDataSetGRAFFATI), c.righe) << c.testo;
        logica.ButtonOKClick();
        EXPECT_TRUE(logica.lResult);
        // Rows are always written with all three pieces and joined by "\r\n", whatever ended the
        // lines before: "4\t5" returns as "4\t5\t". Nothing follows the last row.
        EXPECT_EQ(logica.cGraffati, QString::fromLatin1(c.confermato)) << c.testo;
    }
}

TEST_F(DialoghiTest, JoinedParcelsAreAppendedAndDeletedAfterTheQuestion)
{
    TParticelleGraffate logica;
    logica.cGraffati = "1\t10\t\r\n2\t20\t";
    logica.FormShow();
    TClientDataSet &d = logica.ClientDataSetGRAFFATI;

    // Cancel (the default) keeps the row, OK deletes it.
    dialogs.press(Button::Cancel);
    // Answers are used in the order they are scripted: the first click gets Cancel and leaves two
    // rows, the second gets OK.
    dialogs.press(Button::OK);
    // The deletion acts on the current row, so the cursor is put on 1|10| and 2|20| is the one
    // left.
    d.First();
    logica.Eliminaparticella1Click();
    EXPECT_EQ(d.RecordCount(), 2);
    logica.Eliminaparticella1Click();
    EXPECT_EQ(righeGraffati(d), QStringList{"2|20|"});
    const auto messaggi = dialogs.messages();
    ASSERT_EQ(messaggi.size(), 2);
    const auto &domanda = messaggi[0].message;
    EXPECT_EQ(domanda.text, QStringLiteral("Eliminare la particella selezionata?"));
    EXPECT_EQ(domanda.buttons, (QList<Button>{Button::OK, Button::Cancel}));
    EXPECT_EQ(domanda.effectiveDefault(), Button::Cancel);

    // A row appended and left empty is no parcel; one filled in is.
    logica.Appendinuovaparticella1Click();
    logica.ButtonOKClick();
    EXPECT_EQ(logica.cGraffati, QStringLiteral("2\t20\t"));
    // OK rebuilds the text from the rows each time, so the same object can be confirmed again. The
    // row left empty before adds no blank line between parcels 2 and 3.
    logica.Appendinuovaparticella1Click();
    d.FieldByName("FOGLIO")->SetAsString("3");
    logica.ButtonOKClick();
    EXPECT_EQ(logica.cGraffati, QStringLiteral("2\t20\t\r\n3\t\t"));

    // Without rows nothing is asked.
    dialogs.press(Button::OK);
    dialogs.press(Button::OK);
    // Three clicks meet two rows. The first two ask and delete, the third finds nothing and stays
    // silent, so the total goes from 2 messages to 4. It also shows that the row left empty
    // earlier is no longer in the table.
    logica.Eliminaparticella1Click();
    logica.Eliminaparticella1Click();
    logica.Eliminaparticella1Click();
    EXPECT_EQ(d.RecordCount(), 0);
    EXPECT_EQ(dialogs.messages().size(), 4);
}

TEST_F(DialoghiTest, TheJoinedParcelsDialogEditsInItsGridAndACancelChangesNothing)
{
    QString testo = "12\t34\t";
    // The steps are handed over before the dialog is opened, because the call that opens it
    // returns only once it is closed.
    quandoAperto<TParticelleGraffateForm>([](TParticelleGraffateForm &form) {
        mostra(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Particella graffate"));
        DataGrid *grid = form.cxGridGRAFFATI;
        EXPECT_TRUE(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Insert); // appends a row
        EXPECT_EQ(grid->dataModel()->rowCount(), 2);
        EXPECT_EQ(grid->currentIndex().row(), 1);
        // Columns follow the order of the pieces in the text: 0 is FOGLIO, 1 MAPPALE and 2 SUB.
        grid->dataModel()->setData(grid->dataModel()->index(1, 1), QStringLiteral("56"));
        // Tab leaves the grid for the OK button instead of moving to the next cell.
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_TRUE(form.ButtonOK->hasFocus());
        form.ButtonANNULLA->click();
    });
    // The row with 56 lived only in the dialog's own table, so the caller's string is as it was.
    EXPECT_FALSE(EseguiParticelleGraffate(testo));
    EXPECT_EQ(testo, QStringLiteral("12\t34\t"));

    quandoAperto<TParticelleGraffateForm>([](TParticelleGraffateForm &form) {
        DataGrid *grid = form.cxGridGRAFFATI;
        // The menu action appends a row just as the Insert key does. Only its first and last cells
        // are filled, which gives "7\t\t3" with an empty piece in the middle.
        form.Appendinuovaparticella1->trigger();
        grid->dataModel()->setData(grid->dataModel()->index(1, 0), QStringLiteral("7"));
        grid->dataModel()->setData(grid->dataModel()->index(1, 2), QStringLiteral("3"));
        form.ButtonOK->click();
    });
    EXPECT_TRUE(EseguiParticelleGraffate(testo));
    EXPECT_EQ(testo, QStringLiteral("12\t34\t\r\n7\t\t3"));
}

// --- Estremi documento identificativo -------------------------------------

class DettaglioDocTest : public DialoghiTest
{
protected:
    void SetUp() override
    {
        // One posted party, in browse state, is what every test here starts from. NOME is left
        // empty on purpose for the test of the refused post, and 12 March 2020 is the date that
        // refused input must leave in place.
        DefinisciCampiSoggetti(soggetti.FieldDefs);
        soggetti.CreateDataSet();
        soggetti.Append();
        soggetti.FieldByName("COGNOME-RAGSOC")->SetAsString("ROSSI");
        soggetti.FieldByName("TIPODOCCCF")->SetAsString("Patente auto");
        soggetti.FieldByName("DATADOCCCF")->SetAsDate(QDate(2020, 3, 12));
        soggetti.Post();
    }
    TClientDataSet soggetti;
};

TEST_F(DettaglioDocTest, TypedDatesAreWrittenClearedOrRefused)
{
    // Dates are read day first, so "12/13/2021" fails on month 13 and "31/02/2021" on a day that
    // February lacks. An empty mask, with or without its blanks, counts as no date and clears the
    // field.
    const struct {
        const char *testo;
        bool accettata;
        QDate data; // null: the field is empty afterwards
    } cases[] = {
        {"01/02/2021", true, QDate(2021, 2, 1)},
        {"1/2/2021", true, QDate(2021, 2, 1)},
        {"", true, {}},
        {"  /  /    ", true, {}},
        {"//", true, {}},
        {"31/02/2021", false, QDate(2020, 3, 12)},
        {"12/13/2021", false, QDate(2020, 3, 12)},
    };
    for (const auto &c : cases) {
        // Closing the form writes the field but does not post, so Cancel brings back 12 March 2020
        // for the next case. Without it the refused cases would find the date of an earlier one.
        soggetti.Cancel();
        soggetti.First();
        // The service keeps the messages of all the cases, so each case compares the count with
        // the one at its own start.
        const auto messaggi = dialogs.messages().size();
        TDettaglioDocForm form(soggetti);
        mostra(form);
        form.cxDBDateEditDATADOCCCF->setText(QString::fromLatin1(c.testo));
        // The focus never leaves the editor and no Enter is pressed, so closing has to take over
        // the pending text by itself. If the text is no date, closing is refused and the form
        // stays visible.
        form.reject();
        EXPECT_EQ(dialogs.messages().size() == messaggi, c.accettata) << c.testo;
        EXPECT_EQ(form.isVisible(), !c.accettata) << c.testo;
        TField *field = soggetti.FieldByName("DATADOCCCF");
        EXPECT_EQ(field->IsNull() ? QDate() : field->AsDate(), c.data) << c.testo;
        if (c.accettata) {
            // An accepted date is shown again in full form: "1/2/2021" becomes "01/02/2021", and
            // "//" becomes an empty text.
            EXPECT_EQ(form.cxDBDateEditDATADOCCCF->text(),
                      c.data.isValid() ? c.data.toString("dd/MM/yyyy") : QString())
                << c.testo;
        }
    }
    // The same date writes nothing.
    soggetti.Cancel();
    TDettaglioDocForm form(soggetti);
    mostra(form);
    form.cxDBDateEditDATADOCCCF->setText("12/03/2020");
    form.reject();
    // Browse state proves that the record was not even put into edit, so merely looking at a
    // document leaves no pending change.
    EXPECT_EQ(soggetti.State(), dsBrowse);
}

TEST_F(DettaglioDocTest, TheDialogEditsTheCurrentPartyAndPostsItAfterwards)
{
    // The display text of the type, the whole document, is not what the
    // type editor edits.
    TField *tipo = soggetti.FieldByName("TIPODOCCCF");
    // The handler changes DisplayText only, while AsString still gives the stored "Patente auto".
    // The combo box must show the stored value, and the handler must be working again after the
    // dialog closes.
    tipo->OnGetText = [](TField &, QString &text, bool) { text = "Patente auto n. 1"; };
    quandoAperto<TDettaglioDocForm>([](TDettaglioDocForm &form) {
        mostra(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Estremi documento identificativo"));
        EXPECT_EQ(form.cxDBComboBoxTIPODOCCCF->currentText(), QStringLiteral("Patente auto"));
        QStringList items;
        for (int k = 0; k < form.cxDBComboBoxTIPODOCCCF->count(); ++k)
            items << form.cxDBComboBoxTIPODOCCCF->itemText(k);
        EXPECT_EQ(items, (QStringList{"Carta d'identità", "Passaporto", "Patente auto"}));
        EXPECT_EQ(form.cxDBDateEditDATADOCCCF->text(), QStringLiteral("12/03/2020"));
        // Index 1 of the list checked above is "Passaporto".
        form.cxDBComboBoxTIPODOCCCF->setCurrentIndex(1);
        // Enter moves from editor to editor; the number goes in capitals.
        QTest::keyClick(form.cxDBComboBoxTIPODOCCCF, Qt::Key_Return);
        EXPECT_TRUE(form.cxDBTextEditNUMDOCCCF->hasFocus());
        QTest::keyClicks(form.cxDBTextEditNUMDOCCCF, "ya123");
        QTest::keyClick(form.cxDBTextEditNUMDOCCCF, Qt::Key_Return);
        QTest::keyClicks(form.cxDBTextEditAUTDOCCCF, "Questura di Roma");
        QTest::keyClick(form.cxDBTextEditAUTDOCCCF, Qt::Key_Return);
        EXPECT_TRUE(form.cxDBDateEditDATADOCCCF->hasFocus());
        form.cxDBDateEditDATADOCCCF->clear();
        QTest::keyClick(form.cxDBDateEditDATADOCCCF, Qt::Key_Return);
        form.cxDBDateEditDATASCADENZACCF->setFocus();
        form.cxDBDateEditDATASCADENZACCF->setText("31/12/2030");
        // Escape closes this dialog and keeps the changes; there is no Annulla here. The expiry
        // date has just been set and its editor not left, yet it must reach the record too.
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    // The post takes place after the form has closed, which is why the state and the fields are
    // checked only from here on.
    EseguiDettaglioDoc(soggetti);
    EXPECT_EQ(soggetti.State(), dsBrowse);
    EXPECT_EQ(tipo->AsString(), QStringLiteral("Passaporto"));
    EXPECT_EQ(soggetti.FieldByName("NUMDOCCCF")->AsString(), QStringLiteral("YA123"));
    EXPECT_EQ(soggetti.FieldByName("AUTDOCCCF")->AsString(), QStringLiteral("Questura di Roma"));
    EXPECT_TRUE(soggetti.FieldByName("DATADOCCCF")->IsNull());
    EXPECT_EQ(soggetti.FieldByName("DATASCADENZACCF")->AsDate(), QDate(2030, 12, 31));
    EXPECT_EQ(tipo->DisplayText(), QStringLiteral("Patente auto n. 1")) << "put back";
}

TEST_F(DettaglioDocTest, ADateThatIsNoDateIsRefusedAndTheDialogStaysOpen)
{
    quandoAperto<TDettaglioDocForm>([this](TDettaglioDocForm &form) {
        mostra(form);
        form.cxDBDateEditDATADOCCCF->setFocus();
        form.cxDBDateEditDATADOCCCF->setText("31/02/2021");
        // The first click reports the date and leaves the form open. The second, after the text is
        // corrected, closes it, so the steps must end with a valid date or the call below would
        // not return.
        form.cxButtonCHIUDI->click();
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0].message.text, QStringLiteral("Data non valida."));
        form.cxDBDateEditDATADOCCCF->setText("28/02/2021");
        form.cxButtonCHIUDI->click();
    });
    EseguiDettaglioDoc(soggetti);
    EXPECT_EQ(soggetti.FieldByName("DATADOCCCF")->AsDate(), QDate(2021, 2, 28));
}

TEST_F(DettaglioDocTest, APostThePartiesRefuseIsShownAndTheTypedValuesStay)
{
    // SetUp leaves NOME empty, so making it required now is enough for the post to be refused.
    soggetti.FieldByName("NOME")->Required = true;
    quandoAperto<TDettaglioDocForm>([](TDettaglioDocForm &form) {
        form.cxDBTextEditAUTDOCCCF->setText("Prefettura");
        form.cxButtonCHIUDI->click();
    });
    EseguiDettaglioDoc(soggetti);
    // The record stays in edit with the typed value still pending, so the user loses nothing and
    // can complete the missing field.
    EXPECT_EQ(soggetti.State(), dsEdit);
    EXPECT_EQ(soggetti.FieldByName("AUTDOCCCF")->AsString(), QStringLiteral("Prefettura"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.kind, platform::MessageKind::Error);
}

// --- Long text -------------------------------------------------------------

TEST_F(DialoghiTest, TheLongTextComesBackEditedOnlyAfterOK)
{
    // Only the row that is both editable and confirmed returns the new text. The other two go
    // through the same typing and must still give back the text they were opened with.
    const struct {
        const char *what;
        bool editabile;
        bool conferma;
        const char *risultato;
    } cases[] = {
        {"read-only", false, false, "Testo dato"},
        {"edited, OK", true, true, "Testo dato e corretto"},
        {"edited, Annulla", true, false, "Testo dato"},
    };
    for (const auto &c : cases) {
        quandoAperto<TMorvelEditorForm>([&c](TMorvelEditorForm &form) {
            mostra(form);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Descrizione parti comuni"));
            EXPECT_EQ(form.cxRichEditTESTO->toPlainText(), QStringLiteral("Testo dato"));
            EXPECT_EQ(form.cxRichEditTESTO->isReadOnly(), !c.editabile) << c.what;
            EXPECT_EQ(form.cxButtonOK->isVisible(), c.editabile) << c.what;
            EXPECT_EQ(form.cxButtonCHIUDI->text(), QStringLiteral("Annulla"));
            EXPECT_TRUE(form.cxRichEditTESTO->hasFocus());
            // Spell checked wherever the Italian dictionary is installed.
            EXPECT_EQ(form.cxRichEditTESTO->document()->findChild<QSyntaxHighlighter *>() !=
                          nullptr,
                      spell::SpellChecker::dictionaryInstalled());
            // Ctrl+End puts the caret after "Testo dato", so the typed words land at the end. In
            // the read-only case the same keys have no effect.
            QTest::keyClick(form.cxRichEditTESTO, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(form.cxRichEditTESTO, " e corretto");
            // Enter breaks the line and does not close.
            QTest::keyClick(form.cxRichEditTESTO, Qt::Key_Return);
            EXPECT_TRUE(form.isVisible());
            if (c.conferma) {
                // Takes away the line break that Enter has just added, so the confirmed text ends
                // with "corretto".
                QTest::keyClick(form.cxRichEditTESTO, Qt::Key_Backspace);
                form.cxButtonOK->click();
            } else {
                QTest::keyClick(&form, Qt::Key_Escape);
            }
        });
        // A value found nowhere in the cases: it shows that the result is written even after
        // Annulla or in read-only mode, where it receives the original text.
        QString risultato = "prima";
        EseguiMorvelEditor("Descrizione parti comuni", "Testo dato", c.editabile, risultato);
        EXPECT_EQ(risultato, QString::fromLatin1(c.risultato)) << c.what;
    }
}

TEST_F(DialoghiTest, AdvancedEditingWritesAndPostsAChangedTextOnly)
{
    TClientDataSet dati;
    // NOTE is the text under test. OBBLIGO stays empty throughout and serves only to make a later
    // post fail.
    dati.FieldDefs.Add("NOTE", ftWideMemo);
    dati.FieldDefs.Add("OBBLIGO", ftWideString, 10);
    dati.CreateDataSet();
    dati.Append();
    dati.FieldByName("NOTE")->SetAsString("Prima riga\r\nseconda riga");
    dati.Post();
    int posted = 0;
    // Attached after the record's own post, so the counter sees only those made by
    // ModificaAvanzata.
    dati.AfterPost = [&posted](TDataSet &) { ++posted; };
    TField *note = dati.FieldByName("NOTE");

    // Prepares the next opening of the editor: it checks the title and the text shown, replaces
    // the text and confirms. The literal is captured by value because scrivi has returned by the
    // time the dialog opens, while note belongs to the test and outlives it.
    const auto scrivi = [&note](const char *testo) {
        quandoAperto<TMorvelEditorForm>([testo, &note](TMorvelEditorForm &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Note"));
            EXPECT_EQ(form.cxRichEditTESTO->toPlainText(),
                      note->AsString().replace(QLatin1String("\r\n"), QLatin1String("\n")));
            form.cxRichEditTESTO->setPlainText(QString::fromUtf8(testo));
            form.cxButtonOK->click();
        });
    };
    // The same text: nothing written.
    scrivi("Prima riga\nseconda riga");
    ModificaAvanzata(*note, "Note");
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(dati.State(), dsBrowse);
    EXPECT_EQ(note->AsString(), QStringLiteral("Prima riga\r\nseconda riga"));

    scrivi("Una sola riga");
    ModificaAvanzata(*note, "Note");
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(dati.State(), dsBrowse);
    EXPECT_EQ(note->AsString(), QStringLiteral("Una sola riga"));

    // A refused post is shown and the new text stays in the record.
    dati.FieldByName("OBBLIGO")->Required = true;
    scrivi("Prima riga\nseconda riga");
    ModificaAvanzata(*note, "Note");
    EXPECT_EQ(dati.State(), dsEdit);
    // A changed text is stored with the editor's bare line feeds; they are not turned back into
    // "\r\n".
    EXPECT_EQ(note->AsString(), QStringLiteral("Prima riga\nseconda riga"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.kind, platform::MessageKind::Error);
    // Drops the refused text and returns to browse state, so the last check can tell that a
    // read-only field starts no edit.
    dati.Cancel();

    // A read-only field is only shown.
    note->ReadOnly = true;
    quandoAperto<TMorvelEditorForm>([](TMorvelEditorForm &form) {
        EXPECT_TRUE(form.cxRichEditTESTO->isReadOnly());
        EXPECT_FALSE(form.cxButtonOK->isVisible());
        form.cxButtonCHIUDI->click();
    });
    ModificaAvanzata(*note, "Note");
    EXPECT_EQ(dati.State(), dsBrowse);
}

// --- Visualizzatore immagini -----------------------------------------------

TEST_F(DialoghiTest, APictureGetsAFittedWindowOrScrolls)
{
    // A picture scrolls in an 800 by 600 window as soon as one side reaches that limit, hence 800
    // by 10 does and 799 by 599 does not. Below it the window is the picture plus 10 in width and
    // 26 in height, so 300 by 250 gives 310 by 276. It never goes under 250 by 200, which is what
    // 100 by 80 gets.
    const struct {
        QSize picture;
        bool scorrevole;
        QSize finestra;
    } cases[] = {
        {{1024, 768}, true, {800, 600}}, {{800, 10}, true, {800, 600}},
        {{10, 600}, true, {800, 600}},   {{799, 599}, false, {809, 625}},
        {{300, 250}, false, {310, 276}}, {{100, 80}, false, {250, 200}},
    };
    for (const auto &c : cases) {
        // The size rules need only the picture's dimensions, so they are tested without opening a
        // window.
        const TViewImg logica(c.picture);
        EXPECT_EQ(logica.Scorrevole(), c.scorrevole) << c.picture.width();
        EXPECT_EQ(logica.Dimensione(), c.finestra) << c.picture.width();
    }
    QImage grande(1024, 768, QImage::Format_RGB32);
    grande.fill(Qt::darkGreen);
    TViewImgForm form(grande);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Visualizzatore immagini"));
    mostra(form);
    EXPECT_EQ(form.size(), QSize(800, 600));
    // A maximum above 0 means there is something to scroll; 1024 by 768 exceeds the window both
    // ways.
    EXPECT_GT(form.ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(form.ScrollBox1->verticalScrollBar()->maximum(), 0);
    // Escape ("Chiudi") closes.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// --- Modifica tipologia e agevolazioni ------------------------------------

TEST_F(DialoghiTest, TheReliefsFollowTheTypology)
{
    // lista is what the relief box offers. An empty list means no typology is chosen, while a list
    // with just "" means that the typology allows no relief. The two differ in the result: without
    // a typology the relief is kept, with one that does not list it the relief is cleared.
    const struct {
        const char *what;
        const char *tipologia;
        const char *agevolazione;
        const char *nuova; // nullptr: no change after the show
        QStringList lista;
        const char *risultato;
    } cases[] = {
        {"a house loses its first-home relief as farm land",
         "IMMOBILE ABITATIVO",
         "PRIMA CASA",
         "TERRENO AGRICOLO",
         {""},
         ""},
        {"an appurtenance keeps it",
         "IMMOBILE ABITATIVO",
         "PRIMA CASA",
         "PERTINENZA DI IMMOBILE ABITATIVO",
         {"", "PRIMA CASA", "IMMOBILE CULTURALE VINCOLATO"},
         "PRIMA CASA"},
        {"building land",
         "ALTRI TERRENI",
         "VINCOLO PAESAGGISTICO O CULTURALE",
         "TERRENO EDIFICABILE",
         {"", "EDILIZIA RESIDENZIALE", "PIANI DI RECUPERO"},
         ""},
        {"other land", "", "", "ALTRI TERRENI", {"", "VINCOLO PAESAGGISTICO O CULTURALE"}, ""},
        {"no typology keeps the relief", "", "PRIMA CASA", nullptr, {}, "PRIMA CASA"},
        {"a relief the typology does not allow goes at once",
         "IMMOBILE STRUMENTALE",
         "PRIMA CASA",
         nullptr,
         {""},
         ""},
        {"back to no typology",
         "TERRENO EDIFICABILE",
         "PIANI DI RECUPERO",
         "",
         {},
         "PIANI DI RECUPERO"},
    };
    for (const auto &c : cases) {
        TModificaTipoAge logica;
        logica.cTipologia = QString::fromLatin1(c.tipologia);
        logica.cAgevolazioni = QString::fromLatin1(c.agevolazione);
        logica.FormShow();
        // This tests the pointer, not the text: nullptr leaves the typology as loaded, while "" is
        // a real change to no typology and does call the handler.
        if (c.nuova)
            logica.cxComboBoxTIPOLOGIAPropertiesEditValueChanged(QString::fromLatin1(c.nuova));
        EXPECT_EQ(logica.Agevolazioni(), c.lista) << c.what;
        // The blank entry alone is no choice, so the box is enabled from two entries up: {""} and
        // {} both leave it disabled.
        EXPECT_EQ(logica.AgevolazioniAbilitate(), c.lista.size() > 1) << c.what;
        EXPECT_EQ(logica.Agevolazione(), QString::fromLatin1(c.risultato)) << c.what;
        EXPECT_FALSE(logica.lResult);
        // Until OK the outcome is held apart in Agevolazione(); the click sets lResult and the two
        // strings that the caller reads.
        logica.cxButtonOKClick();
        EXPECT_TRUE(logica.lResult);
        EXPECT_EQ(logica.cAgevolazioni, QString::fromLatin1(c.risultato)) << c.what;
        EXPECT_EQ(logica.cTipologia, QString::fromLatin1(c.nuova ? c.nuova : c.tipologia));
    }
}

TEST_F(DialoghiTest, TheTypologyDialogShowsTheListsAndACancelKeepsTheTexts)
{
    QString tipologia = "IMMOBILE ABITATIVO", agevolazioni = "PRIMA CASA";
    quandoAperto<TModificaTipoAgeForm>([](TModificaTipoAgeForm &form) {
        mostra(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Modifica tipologia e agevolazioni"));
        EXPECT_EQ(form.cxComboBoxTIPOLOGIA->count(), 8);
        EXPECT_EQ(form.cxComboBoxTIPOLOGIA->currentText(), QStringLiteral("IMMOBILE ABITATIVO"));
        EXPECT_EQ(form.cxComboBoxAGEVOLAZIONI->currentText(), QStringLiteral("PRIMA CASA"));
        EXPECT_TRUE(form.cxComboBoxAGEVOLAZIONI->isEnabled());
        // The box is not typed into: choosing the entry by its text fires the change. Farm land
        // offers only the blank relief, so the second box is emptied and disabled at once.
        form.cxComboBoxTIPOLOGIA->setCurrentText("TERRENO AGRICOLO");
        EXPECT_FALSE(form.cxComboBoxAGEVOLAZIONI->isEnabled());
        EXPECT_EQ(form.cxComboBoxAGEVOLAZIONI->currentText(), QString());
        form.cxButtonANNULLA->click();
    });
    // The relief was already cleared in the dialog, but both strings are passed by reference and
    // must be untouched after Annulla.
    EXPECT_FALSE(EseguiModificaTipoAge(tipologia, agevolazioni));
    EXPECT_EQ(tipologia, QStringLiteral("IMMOBILE ABITATIVO"));
    EXPECT_EQ(agevolazioni, QStringLiteral("PRIMA CASA"));

    quandoAperto<TModificaTipoAgeForm>([](TModificaTipoAgeForm &form) {
        form.cxComboBoxTIPOLOGIA->setCurrentText("TERRENO EDIFICABILE");
        // Building land offers the blank, "EDILIZIA RESIDENZIALE" and "PIANI DI RECUPERO", so
        // index 2 is the last. The typology has to be set first, since it refills this list.
        form.cxComboBoxAGEVOLAZIONI->setCurrentIndex(2);
        // Enter presses OK.
        QTest::keyClick(form.cxComboBoxAGEVOLAZIONI, Qt::Key_Return);
    });
    EXPECT_TRUE(EseguiModificaTipoAge(tipologia, agevolazioni));
    EXPECT_EQ(tipologia, QStringLiteral("TERRENO EDIFICABILE"));
    EXPECT_EQ(agevolazioni, QStringLiteral("PIANI DI RECUPERO"));
}

// --- Every dialog as the user sees it ---------------------------------------

TEST(DialoghiPratica, NothingIsClippedAndNothingOverlaps)
{
    // The identity document form works on a current record, so an empty party is enough. The table
    // is declared before the forms because it must outlive the one that refers to it.
    TClientDataSet soggetti;
    DefinisciCampiSoggetti(soggetti.FieldDefs);
    soggetti.CreateDataSet();
    soggetti.Append();
    soggetti.Post();
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    std::vector<std::unique_ptr<QDialog>> forms;
    forms.push_back(std::make_unique<TParticelleGraffateForm>());
    forms.push_back(std::make_unique<TDettaglioDocForm>(soggetti));
    forms.push_back(std::make_unique<TMorvelEditorForm>());
    forms.push_back(std::make_unique<TViewImgForm>(picture));
    auto tipologia = std::make_unique<TModificaTipoAgeForm>();
    // Set before the form goes into the list, which knows it only as a QDialog, and before it is
    // shown, so the layout is measured with a long entry selected.
    tipologia->logica.cTipologia = "IMMOBILE STRUMENTALE (TUPINI O RISTRUTTURATO)";
    forms.push_back(std::move(tipologia));
    for (auto &form : forms) {
        mostra(*form);
        const QString name = QString::fromLatin1(form->metaObject()->className());
        QList<QWidget *> controls;
        // Collects the controls a user reads or operates. The inner parts of a combo box are left
        // out, since they lie within its area by design and would count as overlaps.
        for (QWidget *w : form->findChildren<QWidget *>())
            if (w->isVisible() &&
                (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                 qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) &&
                !qobject_cast<QComboBox *>(w->parentWidget()) &&
                // the trailing button of a line edit is its own
                !(qobject_cast<QAbstractButton *>(w) && qobject_cast<QLineEdit *>(w->parent())))
                controls << w;
        // With no controls found, the loops below would pass without checking anything.
        EXPECT_FALSE(controls.isEmpty()) << name.toStdString();
        for (QWidget *w : controls) {
            // A control narrower than its minimum size hint cannot show its whole content. Only
            // the width is compared.
            EXPECT_GE(w->width(), w->minimumSizeHint().width())
                << name.toStdString() << " " << w->metaObject()->className();
            // Controls may sit in different containers, so positions are converted to the form's
            // coordinates before they are compared.
            const QRect inForm(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(form->rect().contains(inForm)) << name.toStdString();
            for (QWidget *other : controls) {
                // A container and the controls inside it share the same area by nature, so only
                // unrelated controls are compared.
                if (other == w || w->isAncestorOf(other) || other->isAncestorOf(w))
                    continue;
                // Rectangles that merely touch do not intersect; at least one shared pixel is
                // needed to fail.
                EXPECT_FALSE(
                    inForm.intersects(QRect(other->mapTo(form.get(), QPoint(0, 0)), other->size())))
                    << name.toStdString() << " " << w->metaObject()->className() << " "
                    << other->metaObject()->className();
            }
        }
        form->hide();
    }
}

} // namespace
