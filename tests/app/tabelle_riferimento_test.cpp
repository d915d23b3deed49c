// The municipalities and offices editors over the shared datasets loaded
// from a system folder of their own.

#include "app/tabelle_riferimento.h"

#include "base/database_error.h"
#include "common/global_settings.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_grid.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>

namespace
{

// One municipality row for scriviComuni. AUTOINC has no member here because the dataset numbers
// the rows itself as they are appended.
struct Comune {
    const char *codice, *comune, *provincia, *cap;
    bool soppresso;
};

// Builds the table in memory, appends six fixed rows and then those of altri, and saves it. The
// order of the rows matters: AUTOINC follows it, so ROMA, appended second, gets 2, the number that
// the test of the zones expects.
void scriviComuni(const QString &file, std::initializer_list<Comune> altri = {})
{
    TClientDataSet comuni;
    comuni.FieldDefs.Add("AUTOINC", ftAutoInc);
    comuni.FieldDefs.Add("CODICE", ftString, 4);
    comuni.FieldDefs.Add("COMUNE", ftString, 40);
    comuni.FieldDefs.Add("PROVINCIA", ftString, 2);
    comuni.FieldDefs.Add("CAP", ftString, 5);
    comuni.FieldDefs.Add("SOPPRESSO", ftBoolean);
    comuni.CreateDataSet();
    const auto scrivi = [&comuni](const Comune &c) {
        comuni.Append();
        comuni.FieldByName("CODICE")->SetAsString(c.codice);
        comuni.FieldByName("COMUNE")->SetAsString(c.comune);
        comuni.FieldByName("PROVINCIA")->SetAsString(c.provincia);
        comuni.FieldByName("CAP")->SetAsString(c.cap);
        comuni.FieldByName("SOPPRESSO")->SetAsBoolean(c.soppresso);
        comuni.Post();
    };
    // Stored out of name order: the editor shows them in COMUNE order.
    for (const Comune &c : {Comune{"L736", "TORINO", "TO", "10100", false},
                            Comune{"H501", "ROMA", "RM", "00100", false},
                            Comune{"A001", "ABANO TERME", "PD", "35031", false},
                            Comune{"H389", "ROCCARASO", "AQ", "67037", false},
                            Comune{"F205", "MILANO", "MI", "20100", false},
                            Comune{"Z999", "MACCAGNO", "VA", "21010", true}}) {
        scrivi(c);
    }
    // The extra rows come last, so the fixed ones keep their AUTOINC numbers.
    for (const Comune &c : altri)
        scrivi(c);
    comuni.SaveToFile(file, dfBinary);
}

// PROVINCIA is left unset in all three rows, so a province that a test later reads back can only
// come from its own edit.
void scriviUffici(const QString &file)
{
    TClientDataSet uffici;
    uffici.FieldDefs.Add("CODICE", ftString, 3);
    uffici.FieldDefs.Add("CITTA", ftString, 40);
    uffici.FieldDefs.Add("PROVINCIA", ftString, 2);
    uffici.CreateDataSet();
    for (const auto &[codice, citta] :
         {std::pair{"TJN", "ROMA"}, std::pair{"TMN", "MILANO"}, std::pair{"TAB", "ANCONA"}}) {
        uffici.Append();
        uffici.FieldByName("CODICE")->SetAsString(codice);
        uffici.FieldByName("CITTA")->SetAsString(citta);
        uffici.Post();
    }
    uffici.SaveToFile(file, dfBinary);
}

// A table with columns and no rows. No test here reads it; it is only put in the system folder
// before the shared datasets are loaded.
void scriviQualita(const QString &file)
{
    TClientDataSet qualita;
    qualita.FieldDefs.Add("IDUNICO", ftAutoInc);
    qualita.FieldDefs.Add("DESCRIZIONE", ftString, 40);
    qualita.CreateDataSet();
    qualita.SaveToFile(file, dfBinary);
}

// Reads the record the dataset stands on, so the caller has to move to the wanted row first,
// usually with Locate.
QString campo(TDataSet &dataSet, const char *name)
{
    return dataSet.FieldByName(name)->AsString();
}

// Collects one field from every row in the order of the dataset's current index, which lets a test
// check sorting and content together. It moves the cursor and leaves it at the end.
QStringList colonneDataSet(TClientDataSet &dataSet, const char *name)
{
    QStringList values;
    dataSet.First();
    while (!dataSet.Eof()) {
        values << campo(dataSet, name);
        dataSet.Next();
    }
    return values;
}

// Finds the item by its exact text, so a changed menu caption is reported here by the name that
// was looked for.
QAction *voce(const TTabellaRiferimentoForm &form, const QString &text)
{
    for (QAction *action : form.PopupMenu1->actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no popup item " << text.toStdString();
    return nullptr;
}

// Gives each test a fresh folder with its own tables, loaded into the shared datasets that the
// editors work on. Dialogs are answered by script: a test queues the buttons with press() before
// the action that asks, and reads the questions back from messages().
class TabelleRiferimentoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AzzeraImpostazioniGlobali();
        // The folder must be set before CaricaArchiviCondivisi runs, since the tables are loaded
        // from there.
        SystemPath = dir.path();
        // The files carry names in another case than the editors use.
        scriviComuni(dir.filePath("Comuni.cds"));
        scriviUffici(dir.filePath("UFFICI.CDS"));
        scriviQualita(dir.filePath("QUALITATERRENI.CDS"));
        CaricaArchiviCondivisi();
    }
    void TearDown() override
    {
        // A test may have registered a function that refers to its own local list. Replacing it
        // with an empty one keeps it from being called once that list is gone.
        RegistraTabellaZoneUrbanistiche({});
        ChiudiArchiviCondivisi();
        AzzeraImpostazioniGlobali();
    }

    // These are the same objects that the forms show, so moving or editing here acts on the open
    // editor, and what the editor does can be read here.
    TClientDataSet &comuni() { return archiviCondivisi().ClientDataSetCOMUNI; }
    TClientDataSet &uffici() { return archiviCondivisi().ClientDataSetUFFICI; }
    // The table as it is on disk now.
    void rileggi(TClientDataSet &into, const char *name)
    {
        // The file is read into a separate dataset, so changes that exist only in the shared one
        // in memory cannot satisfy a check on what was saved.
        into.LoadFromFile(dir.filePath(name));
        into.SetIndexFieldNames("CODICE");
    }

    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    // Declared after script, so it is destroyed first, while the service it refers to still
    // exists.
    platform::ScopedDialogService guard{script};
};

} // namespace

// Both tables go through the same form class, and what differs between the two editors comes from
// the TabellaRiferimento passed in.
TEST_F(TabelleRiferimentoTest, CaptionsAndColumnsOfEachEditor)
{
    const std::tuple<const TabellaRiferimento &, QString, QStringList> casi[] = {
        {TabellaComuni(),
         "Tabella comuni e C.A.P.",
         {"Codice", "Comune", "Provincia", "C.A.P.", "Soppresso"}},
        {TabellaUffici(),
         "Tabella dei codici ufficio (Agenzia delle Entrate)",
         {"Codice", "Città", "Provincia"}},
    };
    for (const auto &[tabella, caption, colonne] : casi) {
        TTabellaRiferimentoForm form(tabella);
        EXPECT_EQ(form.windowTitle(), caption);
        QStringList captions;
        for (int c = 0; c < form.DBGrid1->model()->columnCount(); ++c)
            captions << form.DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(captions, colonne);
        // The link to the zones exists for the municipalities only. Comparing addresses works
        // because the rows hold references to the object that TabellaComuni() returns.
        EXPECT_EQ(form.LabelZONE != nullptr, &tabella == &TabellaComuni());
    }
}

// The search takes the first row, in COMUNE order, whose name begins with the text. "ro" fits both
// ROCCARASO and ROMA and stops at ROCCARASO, "rom" goes on to ROMA, and an empty text fits every
// name and so gives the first row, ABANO TERME.
TEST_F(TabelleRiferimentoTest, SearchReachesTheFirstNameBeginningWithTheTextInAnyCase)
{
    TTabellaComuniForm form;
    const std::pair<QString, QString> casi[] = {
        {"ro", "ROCCARASO"}, {"RO", "ROCCARASO"}, {"Ro", "ROCCARASO"},
        {"rom", "ROMA"},     {"", "ABANO TERME"}, {"tor", "TORINO"},
    };
    for (const auto &[testo, atteso] : casi) {
        // Start elsewhere, so that each case has to move.
        comuni().Last();
        form.EditRICERCA->setText(testo);
        EXPECT_EQ(campo(comuni(), "COMUNE"), atteso) << testo.toStdString();
        const QModelIndexList righe = form.DBGrid1->selectionModel()->selectedRows();
        ASSERT_EQ(righe.size(), 1) << testo.toStdString();
        // RecNo counts from 1 and grid rows from 0: ROCCARASO is record 4 and row 3. Dataset,
        // selection and current cell must all agree on the row.
        EXPECT_EQ(righe.first().row(), comuni().RecNo() - 1);
        EXPECT_EQ(form.DBGrid1->currentIndex().row(), comuni().RecNo() - 1);
    }
    // A text that no name begins with leaves the row where it is.
    form.EditRICERCA->setText("xyz");
    // TORINO is where the last case, "tor", left the cursor.
    EXPECT_EQ(campo(comuni(), "COMUNE"), "TORINO");
}

// The offices sort by CITTA as ANCONA, MILANO, ROMA. Starting from the last row, "mI" has to go
// back to MILANO and the empty text to ANCONA.
TEST_F(TabelleRiferimentoTest, OfficesAreSearchedByTown)
{
    TTabellaUfficiForm form;
    uffici().Last();
    form.EditRICERCA->setText("mI");
    EXPECT_EQ(campo(uffici(), "CITTA"), "MILANO");
    form.EditRICERCA->setText("");
    EXPECT_EQ(campo(uffici(), "CITTA"), "ANCONA");
}

TEST_F(TabelleRiferimentoTest, SuppressedMunicipalityInSilverAndStillEditable)
{
    TTabellaComuniForm form;
    const QAbstractItemModel *model = form.DBGrid1->model();
    ASSERT_TRUE(comuni().Locate("COMUNE", "MACCAGNO"));
    // In name order MACCAGNO is the second record, so its row is 1.
    const int soppresso = comuni().RecNo() - 1;
    // All rows are looked at, not just the suppressed one, so a colour that spreads to its
    // neighbours is caught too.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVariant sfondo = model->index(row, 1).data(Qt::BackgroundRole);
        if (row == soppresso)
            EXPECT_EQ(sfondo.value<QColor>(), QColor(192, 192, 192));
        else
            EXPECT_FALSE(sfondo.isValid()) << row;
    }
    // Column 3 is the C.A.P.; the silver background must not make the cell read-only.
    const QModelIndex cella = model->index(soppresso, 3);
    EXPECT_TRUE(model->flags(cella) & Qt::ItemIsEditable);
    ASSERT_TRUE(form.DBGrid1->model()->setData(cella, "21061"));
    ASSERT_TRUE(comuni().Locate("COMUNE", "MACCAGNO"));
    EXPECT_EQ(campo(comuni(), "CAP"), "21061");
}

// Each editor is asked to append twice, first refused and then accepted. A refusal must leave the
// number of records unchanged.
TEST_F(TabelleRiferimentoTest, AppendingAsksFirstWithAnnullaPreselected)
{
    struct Caso {
        const TabellaRiferimento &tabella;
        TClientDataSet &dataSet;
        const char *campo, *domanda, *nuova;
        // The state after an accepted append differs between the tables: a new municipality is
        // posted at once (dsBrowse), while a new office stays an open insert (dsInsert).
        TDataSetState stato;
    };
    const Caso casi[] = {
        {TabellaComuni(), comuni(), "COMUNE", "Inserire un nuovo comune?", "Nuovo comune ...",
         dsBrowse},
        {TabellaUffici(), uffici(), "CITTA", "Inserire un nuovo ufficio?", "Nuovo ufficio ...",
         dsInsert},
    };
    for (const Caso &caso : casi) {
        TTabellaRiferimentoForm form(caso.tabella);
        const int prima = caso.dataSet.RecordCount();
        // The script keeps the messages of the whole test. Remembering how many there were lets
        // mid() return just the two questions of this editor.
        const qsizetype chieste = script.messages().size();
        // Answers are used in the order they are queued: the first trigger gets Cancel, the second
        // OK.
        script.press(platform::Button::Cancel);
        script.press(platform::Button::OK);
        voce(form, caso.tabella.cVoceAppendi)->trigger();
        EXPECT_EQ(caso.dataSet.RecordCount(), prima);
        voce(form, caso.tabella.cVoceAppendi)->trigger();

        const auto domande = script.messages().mid(chieste);
        ASSERT_EQ(domande.size(), 2);
        for (const auto &asked : domande) {
            EXPECT_EQ(asked.message.text, caso.domanda);
            EXPECT_EQ(asked.captions(), QStringList({"OK", "Annulla"}));
            EXPECT_EQ(asked.message.effectiveDefault(), platform::Button::Cancel);
        }
        EXPECT_EQ(caso.dataSet.State(), caso.stato) << caso.nuova;
        EXPECT_EQ(campo(caso.dataSet, caso.campo), caso.nuova);
        // Drops the office still being inserted, so that it is not left pending. The new
        // municipality has already been posted.
        caso.dataSet.Cancel();
    }
}

// The accepted office is still an unposted insert when the button is clicked, so closing has to
// post it before saving. The three rows of the fixture become four on disk.
TEST_F(TabelleRiferimentoTest, ANewOfficeNeverEditedIsSavedOnClosing)
{
    TTabellaUfficiForm form;
    script.press(platform::Button::OK);
    voce(form, "Appendi nuovo ufficio")->trigger();
    form.findChild<QPushButton *>("ButtonCHIUDI")->click();

    EXPECT_EQ(uffici().State(), dsBrowse);
    TClientDataSet salvati;
    rileggi(salvati, "UFFICI.CDS");
    EXPECT_EQ(salvati.RecordCount(), 4);
    EXPECT_TRUE(salvati.Locate("CITTA", "Nuovo ufficio ..."));
    // The saved file holds the new row as settled data, with no changes left pending in its log.
    EXPECT_EQ(salvati.ChangeCount(), 0);
}

// Each row is refused once and then deleted. The two tables differ in buttons as well as in text:
// the municipalities use Yes and No, the offices OK and Cancel, and in both the refusing button is
// the default.
TEST_F(TabelleRiferimentoTest, DeletingAsksItsQuestionWithTheSafeAnswerPreselected)
{
    struct Caso {
        const TabellaRiferimento &tabella;
        TClientDataSet &dataSet;
        const char *campo, *riga;
        QString domanda;
        QStringList pulsanti;
        platform::Button no, si;
    };
    const Caso casi[] = {
        {TabellaComuni(),
         comuni(),
         "COMUNE",
         "ROMA",
         "Eliminare dalla tabella il comune di ROMA?",
         {"&Sì", "&No"},
         platform::Button::No,
         platform::Button::Yes},
        {TabellaUffici(),
         uffici(),
         "CITTA",
         "ROMA",
         "Eliminare dalla tabella l'ufficio delle entrate di \r\nROMA?",
         {"OK", "Annulla"},
         platform::Button::Cancel,
         platform::Button::OK},
    };
    for (const Caso &caso : casi) {
        TTabellaRiferimentoForm form(caso.tabella);
        const int prima = caso.dataSet.RecordCount();
        ASSERT_TRUE(caso.dataSet.Locate(caso.campo, caso.riga));
        const qsizetype chieste = script.messages().size();
        script.press(caso.no);
        voce(form, caso.tabella.cVoceElimina)->trigger();
        EXPECT_EQ(caso.dataSet.RecordCount(), prima);
        // Besides proving that the row survived the refusal, this puts the cursor on it again for
        // the second attempt.
        EXPECT_TRUE(caso.dataSet.Locate(caso.campo, caso.riga));
        script.press(caso.si);
        voce(form, caso.tabella.cVoceElimina)->trigger();
        EXPECT_EQ(caso.dataSet.RecordCount(), prima - 1);
        EXPECT_FALSE(caso.dataSet.Locate(caso.campo, caso.riga));

        const auto domande = script.messages().mid(chieste);
        ASSERT_EQ(domande.size(), 2);
        for (const auto &asked : domande) {
            EXPECT_EQ(asked.message.text, caso.domanda);
            EXPECT_EQ(asked.captions(), caso.pulsanti);
            EXPECT_EQ(asked.message.effectiveDefault(), caso.no);
        }
    }
}

// Covers the two odd states of a deletion: no row at all, where no question may appear, and a row
// that was never posted, where the question names it by its placeholder text and an OK must end
// the insert and leave the table empty.
TEST_F(TabelleRiferimentoTest, DeletingFromAnEmptyTableAsksNothingAndAnUnpostedOfficeGoesAway)
{
    uffici().EmptyDataSet();
    TTabellaUfficiForm form;
    voce(form, "Elimina ufficio")->trigger();
    EXPECT_TRUE(script.asked().isEmpty());

    script.press(platform::Button::OK);
    voce(form, "Appendi nuovo ufficio")->trigger();
    script.press(platform::Button::OK);
    voce(form, "Elimina ufficio")->trigger();
    // The first message is the question about appending and the second the one about deleting; the
    // attempt on the empty table added none.
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages().at(1).message.text,
              "Eliminare dalla tabella l'ufficio delle entrate di \r\nNuovo ufficio ...?");
    EXPECT_EQ(uffici().State(), dsBrowse);
    EXPECT_TRUE(uffici().IsEmpty());
}

// The popup item, the link under the grid and a double click must each call the registered
// function once, with the same arguments.
TEST_F(TabelleRiferimentoTest, EveryWayToTheZonesPassesTheMunicipality)
{
    QList<std::tuple<int, QString, int>> chiamate;
    RegistraTabellaZoneUrbanistiche(
        [&chiamate](int nIDComune, const QString &cComune, int nIDZona) {
            chiamate.append({nIDComune, cComune, nIDZona});
        });
    TTabellaComuniForm form;
    form.resize(640, 480);
    form.show();
    // The mouse events below are aimed at a cell's rectangle on screen, so the window has to be
    // shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.EditRICERCA->setText("roma");
    const int autoinc = comuni().FieldByName("AUTOINC")->AsInteger();
    // ROMA was the second row written, although it is the fifth in name order. The number passed
    // on must therefore be the stored AUTOINC, not the position in the grid.
    ASSERT_EQ(autoinc, 2);

    voce(form, "Visualizza Zone urbanistiche")->trigger();
    emit form.LabelZONE->linkActivated("#");
    const QRect cella = form.DBGrid1->visualRect(form.DBGrid1->currentIndex());
    // The single click adds no call of its own: the list expected below has three entries, one for
    // each way.
    QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(form.DBGrid1->viewport(), Qt::LeftButton, {}, cella.center());

    const std::tuple<int, QString, int> attesa{autoinc, "ROMA (RM)", -1};
    EXPECT_EQ(chiamate, QList({attesa, attesa, attesa}));
    EXPECT_EQ(comuni().State(), dsBrowse) << "the double click started no editing";
    form.reject();
}

// Two changes are still open at different moments: the edit of ROMA when a row is appended, and
// the renaming of the new row when the form closes. Both must reach the file and the look-up copy.
TEST_F(TabelleRiferimentoTest, ClosingTheMunicipalitiesPostsSavesAndRefreshesTheLookupCopy)
{
    TTabellaComuniForm form;
    ASSERT_TRUE(comuni().Locate("COMUNE", "ROMA"));
    comuni().Edit();
    comuni().FieldByName("CAP")->SetAsString("00118");
    script.press(platform::Button::OK);
    voce(form, "Appendi nuovo comune")->trigger();
    // The appended municipality is already posted, so it has to be put in edit state again before
    // it is renamed.
    comuni().Edit();
    comuni().FieldByName("COMUNE")->SetAsString("ALBA");
    form.reject();

    EXPECT_EQ(comuni().State(), dsBrowse);
    TClientDataSet salvati;
    rileggi(salvati, "Comuni.cds");
    ASSERT_TRUE(salvati.Locate("COMUNE", "ROMA"));
    EXPECT_EQ(campo(salvati, "CAP"), "00118");
    EXPECT_TRUE(salvati.Locate("COMUNE", "ALBA"));
    // The file was created as "Comuni.cds". On a file system that tells cases apart, saving under
    // a fixed capital name would leave a second file here.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("COMUNI.CDS")))
        << "the table is written under the name it has";

    // This is a dataset of its own, so it shows the new values only if closing the editor
    // refreshed it. It must also still be sorted by name.
    TClientDataSet &lookup = archiviCondivisi().ClientDataSetCOMUNIFORLOOKUP;
    EXPECT_EQ(lookup.IndexFieldNames(), "COMUNE");
    EXPECT_EQ(
        colonneDataSet(lookup, "COMUNE"),
        QStringList({"ABANO TERME", "ALBA", "MACCAGNO", "MILANO", "ROCCARASO", "ROMA", "TORINO"}));
    ASSERT_TRUE(lookup.Locate("COMUNE", "ROMA"));
    EXPECT_EQ(campo(lookup, "CAP"), "00118");
}

// When saving fails, closing shows one error message, and the edit stays in the shared dataset
// instead of being lost.
TEST_F(TabelleRiferimentoTest, AnOfficeEditThatCannotBeSavedIsReportedAndKept)
{
    TTabellaUfficiForm form;
    ASSERT_TRUE(uffici().Locate("CITTA", "ROMA"));
    uffici().Edit();
    uffici().FieldByName("PROVINCIA")->SetAsString("RM");
    // The table's file cannot be replaced: a folder stands in its way.
    ASSERT_TRUE(QFile::remove(dir.filePath("UFFICI.CDS")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("UFFICI.CDS"));
    form.reject();

    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.kind, platform::MessageKind::Error);
    ASSERT_TRUE(uffici().Locate("CITTA", "ROMA"));
    EXPECT_EQ(campo(uffici(), "PROVINCIA"), "RM");
}

// A failed post is treated differently from a failed save: the form stays visible and the dataset
// stays in dsEdit with the typed value, so the user can correct it and close again.
TEST_F(TabelleRiferimentoTest, AnEditThatCannotBePostedKeepsTheEditorOpen)
{
    TTabellaUfficiForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(uffici().Locate("CITTA", "ROMA"));
    uffici().Edit();
    uffici().FieldByName("CODICE")->SetAsString("T");
    // The hook stands for any reason to refuse the record. Its text has no final full stop, and
    // the message shown adds one.
    uffici().BeforePost = [](TDataSet &) { throw EDatabaseError("Codice ufficio non valido"); };
    form.reject();

    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().at(0).message.text, "Codice ufficio non valido.");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(uffici().State(), dsEdit);
    EXPECT_EQ(campo(uffici(), "CODICE"), "T");

    // With the hook gone the same edit can be posted, and the second attempt closes the form and
    // writes the file.
    uffici().BeforePost = {};
    form.reject();
    EXPECT_FALSE(form.isVisible());
    TClientDataSet salvati;
    rileggi(salvati, "UFFICI.CDS");
    EXPECT_TRUE(salvati.Locate("CODICE", "T"));
}

// Three keys that could change the number of rows in a data grid must leave it alone, without even
// asking a question.
TEST_F(TabelleRiferimentoTest, TheGridNeitherInsertsNorDeletesRows)
{
    TTabellaComuniForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.DBGrid1->setFocus();
    // Down has to be pressed on the last row, where there is no further row to move to and a grid
    // might open a new one.
    comuni().Last();
    const int righe = comuni().RecordCount();
    for (const auto &[tasto, modificatori] :
         {std::pair{Qt::Key_Down, Qt::NoModifier}, std::pair{Qt::Key_Insert, Qt::NoModifier},
          std::pair{Qt::Key_Delete, Qt::ControlModifier}}) {
        QTest::keyClick(form.DBGrid1, tasto, modificatori);
        EXPECT_EQ(comuni().RecordCount(), righe) << tasto;
        EXPECT_NE(comuni().State(), dsInsert) << tasto;
        EXPECT_EQ(form.DBGrid1->model()->rowCount(), righe) << tasto;
    }
    EXPECT_TRUE(script.asked().isEmpty());
    form.reject();
}

TEST_F(TabelleRiferimentoTest, NamesAreInTheOrderOfAnItalianDictionary)
{
    // The datasets loaded by SetUp are closed first, so that the load below takes its rows from
    // the rewritten file.
    ChiudiArchiviCondivisi();
    // Bytes would put capitals before small letters and "ì" after "m".
    scriviComuni(dir.filePath("Comuni.cds"),
                 {{"I089", "San Giovanni Valdarno", "AR", "52027", false},
                  {"H943", "San Giovanni a Piro", "SA", "84070", false},
                  {"D705", "Forlimpopoli", "FC", "47034", false},
                  {"D704", "Forlì", "FC", "47121", false}});
    CaricaArchiviCondivisi();
    TTabellaComuniForm form;
    QStringList nomi;
    for (int row = 0; row < form.DBGrid1->model()->rowCount(); ++row)
        nomi << form.DBGrid1->model()->index(row, 1).data().toString();
    // "Forlì" comes before "Forlimpopoli" because ì sorts as i and the shorter name then goes
    // first. "San Giovanni a Piro" comes before "San Giovanni Valdarno" because a small a precedes
    // a capital V.
    EXPECT_EQ(nomi, QStringList({"ABANO TERME", "Forlì", "Forlimpopoli", "MACCAGNO", "MILANO",
                                 "ROCCARASO", "ROMA", "San Giovanni a Piro",
                                 "San Giovanni Valdarno", "TORINO"}));
    // Both San Giovanni names begin with this text, so the search must stop at the first in
    // dictionary order.
    form.EditRICERCA->setText("san giovanni");
    EXPECT_EQ(campo(comuni(), "COMUNE"), "San Giovanni a Piro");
    // The look-up copy the practices read is in the same order.
    EXPECT_EQ(colonneDataSet(archiviCondivisi().ClientDataSetCOMUNIFORLOOKUP, "COMUNE"), nomi);
}

// Each case opens the editor, types into one cell through real key events, closes, and reads the
// file again. Later cases start from what the earlier ones left in the shared datasets.
TEST_F(TabelleRiferimentoTest, LettersTypedOnACellEditItInPlaceAndProvincesBecomeCapitals)
{
    struct Caso {
        const TabellaRiferimento &tabella;
        TClientDataSet &dataSet;
        const char *chiave, *riga; // the edited row, by its CODICE
        int colonna;
        const char *digitato, *campo, *registrato, *file;
    };
    const Caso casi[] = {
        // Typed on a name, the letters would find another row by its name.
        {TabellaComuni(), comuni(), "CODICE", "A001", 1, "Milano Due", "COMUNE", "Milano Due",
         "Comuni.cds"},
        {TabellaComuni(), comuni(), "CODICE", "H501", 2, "bo", "PROVINCIA", "BO", "Comuni.cds"},
        {TabellaComuni(), comuni(), "CODICE", "H501", 3, "00118", "CAP", "00118", "Comuni.cds"},
        {TabellaUffici(), uffici(), "CODICE", "TJN", 1, "Tivoli", "CITTA", "Tivoli", "UFFICI.CDS"},
        {TabellaUffici(), uffici(), "CODICE", "TMN", 2, "mi", "PROVINCIA", "MI", "UFFICI.CDS"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.digitato);
        TTabellaRiferimentoForm form(caso.tabella);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_TRUE(caso.dataSet.Locate(caso.chiave, caso.riga));
        const int riga = caso.dataSet.RecNo() - 1;
        form.DBGrid1->setFocus();
        // Locate has chosen the record; this also chooses the column, so the first key reaches the
        // intended cell.
        form.DBGrid1->setCurrentIndex(form.DBGrid1->model()->index(riga, caso.colonna));

        const QString testo = QString::fromUtf8(caso.digitato);
        // The first letter goes to the grid, which must open the cell's editor and keep that
        // letter. The rest goes to the editor, which is the focused widget by then.
        QTest::keyClick(form.DBGrid1, testo.at(0).toLatin1());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the first letter opened the cell's editor";
        QTest::keyClicks(editor, testo.mid(1));
        // The capitals appear while typing, before anything is committed: "bo" already reads "BO"
        // here.
        EXPECT_EQ(editor->text(), QString::fromUtf8(caso.registrato)) << "as it is typed";
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the editor from the event loop.
        QTest::qWait(0);
        EXPECT_NE(QApplication::focusWidget(), editor);
        form.reject();

        // What the editor saved on closing.
        TClientDataSet salvati;
        rileggi(salvati, caso.file);
        ASSERT_TRUE(salvati.Locate(caso.chiave, caso.riga));
        EXPECT_EQ(campo(salvati, caso.campo), QString::fromUtf8(caso.registrato));
    }
    // The name that the letters began was left alone.
    TClientDataSet salvati;
    rileggi(salvati, "Comuni.cds");
    // Had "Milano Due" been taken as a search, the cursor would have moved to MILANO, and this row
    // would have been the one changed.
    ASSERT_TRUE(salvati.Locate("CODICE", "F205"));
    EXPECT_EQ(campo(salvati, "COMUNE"), "MILANO");
}

TEST_F(TabelleRiferimentoTest, AnAppendedRowIsScrolledIntoView)
{
    // More rows than the window shows, the new one sorting far below the top.
    for (TClientDataSet *dataSet : {&comuni(), &uffici()}) {
        const char *campoNome = dataSet == &comuni() ? "COMUNE" : "CITTA";
        for (int i = 0; i < 80; ++i) {
            dataSet->Append();
            // The names run from "Borgo 00" to "Borgo 79". With two digits they sort in numeric
            // order, and all of them come before the placeholder names starting with "Nuovo".
            dataSet->FieldByName(campoNome)->SetAsString(
                QStringLiteral("Borgo %1").arg(i, 2, 10, QChar('0')));
            dataSet->Post();
        }
        // Leaves the cursor at the top, so the form opens there and has to scroll to reach the new
        // row.
        dataSet->First();
    }
    for (const TabellaRiferimento *tabella : {&TabellaComuni(), &TabellaUffici()}) {
        SCOPED_TRACE(tabella->cCaption.toStdString());
        TTabellaRiferimentoForm form(*tabella);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        script.press(platform::Button::OK);
        voce(form, tabella->cVoceAppendi)->trigger();
        // Lets pending layout and scrolling events run before the position of the row is measured.
        QApplication::processEvents();

        const QModelIndex corrente = form.DBGrid1->currentIndex();
        ASSERT_TRUE(corrente.isValid());
        EXPECT_EQ(form.DBGrid1->model()->index(corrente.row(), 1).data().toString(),
                  tabella->cNuovaRiga);
        // Makes sure the test means something: for the municipalities the new row follows ABANO
        // TERME, 80 Borgo rows, MACCAGNO and MILANO, so it is row 83, well outside the first
        // screen.
        EXPECT_GT(corrente.row(), 40);
        EXPECT_TRUE(form.DBGrid1->viewport()->rect().contains(form.DBGrid1->visualRect(corrente)))
            << "row " << corrente.row();
        // An office is still being inserted at this point and would otherwise be posted and saved
        // when the form closes.
        tabella->dataSet().Cancel();
        form.reject();
    }
}
