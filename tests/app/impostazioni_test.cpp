/*
 * Drives the settings data object, alone and behind its form, on copies of the shipped tables in a
 * temporary system folder. A test changes dati or the widgets, closes or saves, then reads the
 * result back from the table files, the stored program settings and the global variables. What
 * would reach the main window or the user is caught instead: callbacks in finestre record the
 * folders, skin changes and pictures, and the scripted dialog service answers choosers and keeps
 * messages. The globals and the files must be ready before dati is opened, so SetUp does its work
 * in a fixed order.
 */
#include "app/impostazioni.h"

#include "../common/xdg_sandbox.h"
#include "../platform/system/test_files.h"
#include "base/database_error.h"
#include "common/global_settings.h"
#include "platform/data/field_editors.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/fields/combo_ricerca.h"
#include "practice/fields/macro_campo.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

using platform::registry::ProgramKey;

// File names as they stand on disk: SetUp copies each from the resources, and the closing test
// checks the form of each one after saving.
const QStringList kTabelle = {"INTESTAZIONE.CDS", "AUTOUPDATE.CDS", "OPZIONI.CDS"};

// Asks the settings store through a new object, so a test can tell what was stored apart from the
// DataPath variable in memory.
QString leggiValore(const char *name)
{
    return platform::Settings().readString(ProgramKey, name);
}

// A table of the system folder, read back from its file.
QVariant valoreSalvato(const QString &cTabella, const QString &cCampo)
{
    // A separate dataset loads the file, so an edit still pending in the object under test does
    // not show here until it has been saved.
    TClientDataSet tabella;
    tabella.LoadFromFile(QDir(SystemPath).filePath(cTabella + ".CDS"));
    tabella.Open();
    return tabella.FieldByName(cCampo)->AsVariant();
}

// Leaves the record in edit state without a Post. The tests that save afterwards therefore also
// show that a pending edit reaches the file.
void modifica(TDataSet &tabella, const QString &cCampo, const QVariant &valore)
{
    tabella.Edit();
    tabella.FieldByName(cCampo)->SetAsVariant(valore);
}

// Returns the path it was given, so the call can stand directly inside script.choose or
// LogoDaFile.
QString scriviImmagine(const QString &path, int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    // QImage::save does not create missing folders, so the parent is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An ASSERT cannot be used in a function that returns a value; a failed save is recorded and
    // the path is still returned.
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// Member order matters here: cartellaSistema is built from sandbox, guard from script, and dati
// comes last so that it is destroyed while finestre and the recording lists its callbacks write to
// still exist.
class ImpostazioniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QFile::copy fails when the target folder is missing, so this comes before the copies.
        ASSERT_TRUE(QDir().mkpath(sandbox.path("system")));
        for (const QString &nome : kTabelle)
            ASSERT_TRUE(QFile::copy(LANTICA_SOURCE_DIR "/resources/system/" + nome,
                                    sandbox.path("system/") + nome));
        // These globals go in before dati is made: Apri reads its tables from SystemPath, and the
        // folder shown for editing starts out as DataPath.
        SystemPath = sandbox.path("system");
        DataPath = "/home/a/Pratiche";
        Amministratore = true;
        // Stored value and variable begin equal, and the write also brings the settings file into
        // being, which one test later removes.
        ASSERT_TRUE(platform::Settings().writeString(ProgramKey, "DataPath", DataPath));
        finestre.ImpostaCartellaDialoghi = [this](const QString &c) { cartelleDialoghi << c; };
        finestre.ApplicaSkin = [this] { ++nSkinApplicati; };
        finestre.VisualizzaImmagine = [this](const QImage &i) { immaginiMostrate << i; };
        dati = std::make_unique<ImpostazioniDati>(finestre);
        dati->Apri();
        // Lines the global up with the stored option. Otherwise a plain save could look like a
        // change of skin and raise nSkinApplicati.
        UseSkin = dati->ClientDataSetOPZIONI.FieldByName("USESKIN")->AsBoolean();
    }

    // The variables set in SetUp belong to the whole process and outlive the fixture. TearDown
    // runs even after a failed ASSERT, so the next test does not inherit them.
    void TearDown() override { AzzeraImpostazioniGlobali(); }

    XdgSandbox sandbox{};
    QDir cartellaSistema{sandbox.path("system")};
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    FinestreImpostazioni finestre;
    QStringList cartelleDialoghi;
    int nSkinApplicati = 0;
    QList<QImage> immaginiMostrate;
    // Built in SetUp rather than here, because the tables and globals it needs do not exist yet
    // when the members are initialised.
    std::unique_ptr<ImpostazioniDati> dati;
};

} // namespace

// A folder equal to the current one writes nothing and calls nobody. Any difference makes the
// folder, stores it and tells the dialogs once.
TEST_F(ImpostazioniTest, TheFolderIsComparedExactlyAndCreatedWhenMissing)
{
    const QString corrente = sandbox.path("home/Pratiche");
    struct Caso {
        QString cCartella;
        bool lScritta;
    };
    // The second path differs from the current one by a small "p" alone, which a comparison
    // ignoring case would take as unchanged. The third has parents that do not exist yet, so the
    // whole chain must be made.
    for (const Caso &caso : {Caso{corrente, false}, Caso{sandbox.path("home/pratiche"), true},
                             Caso{sandbox.path("srv/studio/pratiche"), true}}) {
        SCOPED_TRACE(caso.cCartella.toStdString());
        // The case before may have changed both the variable and the stored value, so both go back
        // to the same starting folder.
        DataPath = corrente;
        ASSERT_TRUE(platform::Settings().writeString(ProgramKey, "DataPath", DataPath));
        cartelleDialoghi.clear();
        dati->cCartellaPratiche = caso.cCartella;
        dati->Chiudi();
        const QString atteso = caso.lScritta ? caso.cCartella : corrente;
        EXPECT_EQ(DataPath, atteso);
        EXPECT_EQ(leggiValore("DataPath"), atteso);
        EXPECT_EQ(cartelleDialoghi, caso.lScritta ? QStringList{caso.cCartella} : QStringList{});
        if (caso.lScritta)
            EXPECT_TRUE(QFileInfo(caso.cCartella).isDir());
    }
    // Missing folders are made without a question or a message to the user.
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(ImpostazioniTest, AFolderThatCannotBeMadeIsToldAndTheOldOneStays)
{
    DataPath = sandbox.path("home/Pratiche");
    ASSERT_TRUE(platform::Settings().writeString(ProgramKey, "DataPath", DataPath));
    // A file stands where a folder of the path should be.
    ASSERT_TRUE(writeTestFile(sandbox.path("occupato"), "file"));
    // Two ways to fail: the first path runs through a plain file, so no folder can be made below
    // it; the second is just blanks and must be refused as well, not taken as a folder name.
    for (const QString &cartella : {sandbox.path("occupato/pratiche"), QStringLiteral("  ")}) {
        SCOPED_TRACE(cartella.toStdString());
        // Messages pile up over the loop, so each pass counts from here and expects exactly one
        // more.
        const qsizetype prima = script.messages().size();
        dati->cCartellaPratiche = cartella;
        dati->Chiudi();
        EXPECT_EQ(DataPath, sandbox.path("home/Pratiche"));
        EXPECT_EQ(leggiValore("DataPath"), DataPath);
        EXPECT_TRUE(cartelleDialoghi.isEmpty());
        ASSERT_EQ(script.messages().size(), prima + 1);
        EXPECT_TRUE(script.messages().last().message.text.startsWith(
            "Impossibile creare la cartella di salvataggio delle pratiche"));
        // After the refusal the edited value falls back to the folder in use, so closing again
        // does not try the bad path a second time.
        EXPECT_EQ(dati->cCartellaPratiche, DataPath);
    }
}

TEST_F(ImpostazioniTest, AMissingProgramKeyIsNotCreatedButTheFolderChanges)
{
    // Removing the file takes away the key that SetUp wrote. Closing must still change DataPath
    // for this run, yet leave the store without the key.
    ASSERT_TRUE(QFile::remove(sandbox.path("config/Morvel/lantica.ini")));
    dati->cCartellaPratiche = sandbox.path("srv/pratiche");
    dati->Chiudi();
    EXPECT_EQ(DataPath, sandbox.path("srv/pratiche"));
    EXPECT_FALSE(platform::Settings().keyExists(ProgramKey));
}

TEST_F(ImpostazioniTest, WithoutAdministratorRightsTheFolderStays)
{
    Amministratore = false;
    // The one thing asked is the refusal message; no folder chooser follows it, and the edited
    // path keeps its value.
    dati->SfogliaCartella();
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].message.text.toStdString(),
              "Per cambiare la cartella di salvataggio delle pratiche è necessario eseguire il "
              "software come amministratore.");
    EXPECT_EQ(dati->cCartellaPratiche, "/home/a/Pratiche");

    // Setting the path directly goes round the chooser, so this shows that closing checks the
    // rights on its own account.
    dati->cCartellaPratiche = "/srv/pratiche";
    dati->Chiudi();
    EXPECT_EQ(DataPath, "/home/a/Pratiche");
    EXPECT_EQ(leggiValore("DataPath"), "/home/a/Pratiche");
    EXPECT_TRUE(cartelleDialoghi.isEmpty());
}

TEST_F(ImpostazioniTest, TheFolderChooserStartsAtTheEditsFolderElseAtDataPath)
{
    dati->cCartellaPratiche = "/srv/vecchie";
    // Answers are queued before the call that uses them. The folder chosen here is wiped two lines
    // below, so the second chooser finds an empty edit and starts at DataPath.
    script.choose("/srv/nuove");
    dati->SfogliaCartella();
    dati->cCartellaPratiche.clear();
    script.cancel();
    dati->SfogliaCartella();
    ASSERT_EQ(script.asked().size(), 2);
    EXPECT_EQ(script.asked()[0].kind, platform::ScriptedDialogService::Asked::Folder);
    EXPECT_EQ(script.asked()[0].file.folder, "/srv/vecchie");
    EXPECT_EQ(script.asked()[1].file.folder, "/home/a/Pratiche");
    // A cancelled chooser leaves the edit as it was.
    EXPECT_EQ(dati->cCartellaPratiche, "");
}

// Closing the window saves the tables but drops the typed folder; that is written by the close
// button, as the next test shows.
TEST_F(ImpostazioniTest, ClosingSavesTheThreeTablesAsBinaryPacketsButNotTheFolder)
{
    TImpostazioniForm form(*dati);
    form.show();
    modifica(dati->ClientDataSetINTESTAZIONE, "RAGIONESOCIALE", "Studio Rossi");
    modifica(dati->ClientDataSetAUTOUPDATE, "FREQUENZA", 30);
    modifica(dati->ClientDataSetOPZIONI, "TIPOWP", "3");
    form.cxButtonEditCARTELLA->setText("/srv/pratiche");
    form.close();

    EXPECT_EQ(valoreSalvato("INTESTAZIONE", "RAGIONESOCIALE").toString(), "Studio Rossi");
    EXPECT_EQ(valoreSalvato("AUTOUPDATE", "FREQUENZA").toInt(), 30);
    EXPECT_EQ(valoreSalvato("OPZIONI", "TIPOWP").toString(), "3");
    // An XML packet would begin with "<", so any other first byte tells that the table was not
    // saved as XML.
    for (const QString &nome : kTabelle)
        EXPECT_FALSE(readTestFile(cartellaSistema.filePath(nome)).startsWith('<'))
            << nome.toStdString();
    EXPECT_EQ(DataPath, "/home/a/Pratiche");
    EXPECT_EQ(leggiValore("DataPath"), "/home/a/Pratiche");
}

TEST_F(ImpostazioniTest, TheCloseButtonWritesTheFolderAndSavesTheTables)
{
    TImpostazioniForm form(*dati);
    form.show();
    modifica(dati->ClientDataSetINTESTAZIONE, "NOME", "Mario Rossi");
    const QString nuova = sandbox.path("srv/pratiche");
    form.cxButtonEditCARTELLA->setText(nuova);
    // No name is given, so this takes the first button found; the check of its text makes sure it
    // is the right one before the click.
    auto *chiudi = form.findChild<QPushButton *>();
    ASSERT_NE(chiudi, nullptr);
    EXPECT_EQ(chiudi->text(), "Chiudi");
    chiudi->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(valoreSalvato("INTESTAZIONE", "NOME").toString(), "Mario Rossi");
    EXPECT_EQ(leggiValore("DataPath"), nuova);
    EXPECT_EQ(cartelleDialoghi, QStringList{nuova});
    EXPECT_TRUE(QFileInfo(nuova).isDir());
}

TEST_F(ImpostazioniTest, AChangedSkinIsAppliedBeforeTheOptionsAreWritten)
{
    const bool lPrima = UseSkin;
    // Reads the files at the moment of the call, which pins the order: the heading table is
    // already on disk and UseSkin already has its new value, while the options file still holds
    // the old one. The callback is replaced before conSkin is built from finestre, so conSkin gets
    // this one.
    finestre.ApplicaSkin = [&] {
        ++nSkinApplicati;
        EXPECT_EQ(UseSkin, !lPrima);
        EXPECT_EQ(valoreSalvato("INTESTAZIONE", "RAGIONESOCIALE").toString(), "Studio Bianchi");
        EXPECT_EQ(valoreSalvato("OPZIONI", "USESKIN").toBool(), lPrima);
    };
    ImpostazioniDati conSkin(finestre);
    conSkin.Apri();
    modifica(conSkin.ClientDataSetINTESTAZIONE, "RAGIONESOCIALE", "Studio Bianchi");
    modifica(conSkin.ClientDataSetOPZIONI, "USESKIN", !lPrima);
    conSkin.Salva();
    EXPECT_EQ(nSkinApplicati, 1);
    EXPECT_EQ(valoreSalvato("OPZIONI", "USESKIN").toBool(), !lPrima);

    // The same option again: nothing to redraw.
    ImpostazioniDati ancora(finestre);
    // A new object reads the option just saved, which now equals UseSkin, so the count stays at 1.
    ancora.Apri();
    ancora.Salva();
    EXPECT_EQ(nSkinApplicati, 1);
}

TEST(LogoDaFile, JpegsAreNarrowedToFiveHundredPixelsBitmapsStayAsTheyAre)
{
    QTemporaryDir dir;
    struct Caso {
        const char *nome;
        int width, height;
        const char *format;
        QSize atteso;
    };
    // Heights keep the proportion: 300 * 500 / 1000 = 150, 333 * 500 / 1001 = 166.3 gives 166, and
    // 101 * 500 / 750 = 67.3 gives 67. A JPEG of 500 pixels or fewer is not enlarged, and the
    // extension counts in either case.
    for (const Caso &caso : {Caso{"largo.jpg", 1000, 300, "JPG", {500, 150}},
                             Caso{"stretto.jpg", 400, 300, "JPG", {400, 300}},
                             Caso{"giusto.JPG", 500, 333, "JPG", {500, 333}},
                             Caso{"dispari.JPEG", 1001, 333, "JPG", {500, 166}},
                             Caso{"minuscolo.jpeg", 750, 101, "JPG", {500, 67}},
                             Caso{"grande.bmp", 2000, 40, "BMP", {2000, 40}}}) {
        SCOPED_TRACE(caso.nome);
        const QString file =
            scriviImmagine(dir.filePath(caso.nome), caso.width, caso.height, caso.format);
        const QByteArray logo = LogoDaFile(file);
        // The result is decoded as BMP for JPEG sources too, since the logo is converted to a
        // bitmap on the way.
        EXPECT_EQ(QImage::fromData(logo, "BMP").size(), caso.atteso);
        if (QByteArray(caso.format) == "BMP") {
            // A bitmap must come back byte for byte, not decoded and written again, whatever its
            // width.
            EXPECT_EQ(logo, readTestFile(file));
        }
    }
    // Any readable picture will not do: a valid PNG gives an empty array, which stands for
    // refusal.
    EXPECT_TRUE(LogoDaFile(scriviImmagine(dir.filePath("foto.png"), 10, 10, "PNG")).isEmpty());
}

TEST_F(ImpostazioniTest, TheLogoIsInsertedShownAndDeleted)
{
    const QString file = scriviImmagine(sandbox.path("logo.JPG"), 1000, 300, "JPG");
    script.choose(file);
    dati->InserisciImmagine();
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].file.filters, QStringList{"File immagine (*.jpg *.jpeg *.bmp)"});
    TField *figura = dati->ClientDataSetINTESTAZIONE.FieldByName("FIGURA");
    // Back in browse state, the picture has been posted and is not left as a pending edit.
    EXPECT_EQ(dati->ClientDataSetINTESTAZIONE.State(), dsBrowse);
    EXPECT_EQ(QImage::fromData(figura->AsBytes()).size(), QSize(500, 150));

    dati->VisualizzaImmagine();
    ASSERT_EQ(immaginiMostrate.size(), 1);
    EXPECT_EQ(immaginiMostrate[0].size(), QSize(500, 150));

    dati->EliminaImmagine();
    EXPECT_TRUE(figura->IsNull());
    // With the field null the callback is not called, so the count of shown pictures stays at 1.
    dati->VisualizzaImmagine();
    EXPECT_EQ(immaginiMostrate.size(), 1);

    // A cancelled chooser and a file that has gone change nothing.
    script.cancel();
    dati->InserisciImmagine();
    script.choose(sandbox.path("sparito.jpg"));
    dati->InserisciImmagine();
    EXPECT_TRUE(figura->IsNull());
    dati->Salva();
    // The null must also reach the file: a deleted logo does not come back when the table is next
    // loaded.
    EXPECT_TRUE(valoreSalvato("INTESTAZIONE", "FIGURA").isNull());
}

TEST_F(ImpostazioniTest, ARefusedLogoSaysWhyAndKeepsTheOneStored)
{
    script.choose(scriviImmagine(sandbox.path("logo.jpg"), 600, 200, "JPG"));
    dati->InserisciImmagine();
    TField *figura = dati->ClientDataSetINTESTAZIONE.FieldByName("FIGURA");
    const QByteArray buono = figura->AsBytes();
    ASSERT_FALSE(buono.isEmpty());

    const QString danneggiato = sandbox.path("danneggiato.bmp");
    // The file has the two-letter BMP signature and a senseless header, so it passes as a bitmap
    // by name and first bytes and fails on decoding.
    ASSERT_TRUE(writeTestFile(danneggiato, QByteArray("BM") + QByteArray(40, '\x7f')));
    const struct {
        QString file;
        const char *motivo;
    } casi[] = {
        {danneggiato, "Impossibile leggere l'immagine"},
        {scriviImmagine(sandbox.path("logo.png"), 20, 20, "PNG"),
         "Formato dell'immagine non accettato"},
    };
    // The two refusals have different messages: one for a picture of an accepted kind that cannot
    // be read, one for a sound picture of another kind. In both the field keeps the earlier bytes.
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.file.toStdString());
        const qsizetype prima = script.messages().size();
        script.choose(caso.file);
        dati->InserisciImmagine();
        ASSERT_EQ(script.messages().size(), prima + 1);
        EXPECT_TRUE(
            script.messages().last().message.text.startsWith(QString::fromUtf8(caso.motivo)))
            << script.messages().last().message.text.toStdString();
        EXPECT_EQ(figura->AsBytes(), buono);
    }
}

TEST_F(ImpostazioniTest, AMissingTableOrFieldIsToldAndNoDialogOpens)
{
    // Overwrites the options table with one that has a single field. EseguiImpostazioni must turn
    // the missing field into one error message that names table and field, and return.
    TClientDataSet senzaCampo;
    senzaCampo.FieldDefs.Add("TIPOWP", ftString, 1);
    senzaCampo.CreateDataSet();
    senzaCampo.SaveToFile(cartellaSistema.filePath("OPZIONI.CDS"));
    EseguiImpostazioni(finestre);
    const auto messaggi = script.messages();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0].message.kind, platform::MessageKind::Error);
    EXPECT_EQ(messaggi[0].message.text.toStdString(),
              "OPZIONI: campo 'STAMPAEUROESTESO' non trovato.");

    ASSERT_TRUE(QFile::remove(cartellaSistema.filePath("AUTOUPDATE.CDS")));
    // Called directly, Apri lets the error out as an exception; it is not shown as a message at
    // this level.
    ImpostazioniDati senzaTabella;
    EXPECT_THROW(senzaTabella.Apri(), EDatabaseError);
}

TEST_F(ImpostazioniTest, ThePagesEditTheirFields)
{
    TImpostazioniForm form(*dati);
    form.show();
    ASSERT_EQ(form.cxPageControl1->count(), 4);
    EXPECT_EQ(form.cxPageControl1->currentIndex(), 0);
    EXPECT_EQ(form.cxButtonEditCARTELLA->text(), "/home/a/Pratiche");

    // Capitals where the Part asks for them, and the choices stand for values.
    auto *codfis = form.findChild<QLineEdit *>("EditCODFIS");
    ASSERT_NE(codfis, nullptr);
    QTest::keyClicks(codfis, "rssmra");
    EXPECT_EQ(dati->ClientDataSetINTESTAZIONE.FieldByName("CODFIS")->AsString(), "RSSMRA");

    auto *frequenza = form.findChild<QComboBox *>("EditFREQUENZA");
    ASSERT_NE(frequenza, nullptr);
    EXPECT_EQ(frequenza->count(), 4);
    frequenza->setCurrentIndex(3);
    // Setting the index from code does not emit activated, which Qt sends for a choice made by the
    // user, so the test emits it. Index 3 shows "Trimestrale" and stores 90, a value and not the
    // position.
    emit frequenza->activated(3);
    EXPECT_EQ(frequenza->currentText(), "Trimestrale");
    EXPECT_EQ(dati->ClientDataSetAUTOUPDATE.FieldByName("FREQUENZA")->AsInteger(), 90);

    auto *wp = form.findChild<QComboBox *>("EditTIPOWP");
    ASSERT_NE(wp, nullptr);
    wp->setCurrentIndex(1);
    emit wp->activated(1);
    EXPECT_EQ(dati->ClientDataSetOPZIONI.FieldByName("TIPOWP")->AsString(), "1");

    auto *sesso = form.findChild<QComboBox *>("EditSESSO");
    ASSERT_NE(sesso, nullptr);
    EXPECT_FALSE(sesso->isEditable());
    // No activated signal is sent here: this field must follow the change of index by itself.
    sesso->setCurrentIndex(1);
    EXPECT_EQ(dati->ClientDataSetINTESTAZIONE.FieldByName("SESSO")->AsString(), "FEMMINILE");

    auto *ee = form.findChild<QCheckBox *>("EditINDICAEE");
    ASSERT_NE(ee, nullptr);
    EXPECT_EQ(ee->text(), "Stampa la dicitura \"EE\" per gli stati esteri");
    // Flips whatever the shipped table holds, so the saved value is sure to differ from the
    // starting one.
    ee->setChecked(!ee->isChecked());
    const bool lEE = ee->isChecked();
    form.close();
    EXPECT_EQ(valoreSalvato("INTESTAZIONE", "CODFIS").toString(), "RSSMRA");
    EXPECT_EQ(valoreSalvato("INTESTAZIONE", "SESSO").toString(), "FEMMINILE");
    EXPECT_EQ(valoreSalvato("AUTOUPDATE", "FREQUENZA").toInt(), 90);
    EXPECT_EQ(valoreSalvato("OPZIONI", "TIPOWP").toString(), "1");
    EXPECT_EQ(valoreSalvato("OPZIONI", "INDICAEE").toBool(), lEE);
}

TEST_F(ImpostazioniTest, LeavingAMunicipalityOrItsProvinceFillsTheNextField)
{
    // Both shared municipality tables are rebuilt in memory with two known rows, so the lookups do
    // not depend on an archive on disk. The old field definitions are cleared first, or the new
    // ones would be added to them.
    for (TClientDataSet *comuni : {&archiviCondivisi().ClientDataSetCOMUNI,
                                   &archiviCondivisi().ClientDataSetCOMUNIFORLOOKUP}) {
        comuni->Close();
        comuni->FieldDefs.Clear();
        comuni->FieldDefs.Add("COMUNE", ftString, 40);
        comuni->FieldDefs.Add("PROVINCIA", ftString, 2);
        comuni->FieldDefs.Add("CAP", ftString, 5);
        comuni->FieldDefs.Add("CODICE", ftString, 4);
        comuni->CreateDataSet();
        for (const auto &[comune, provincia, cap] :
             {std::tuple{"MILANO", "MI", "20100"}, std::tuple{"ROMA", "RM", "00100"}}) {
            comuni->Append();
            comuni->FieldByName("COMUNE")->SetAsString(comune);
            comuni->FieldByName("PROVINCIA")->SetAsString(provincia);
            comuni->FieldByName("CAP")->SetAsString(cap);
            comuni->Post();
        }
    }
    {
        // The inner block destroys the form, and with it the lookups that list the shared rows,
        // before the shared archives are closed at the end.
        TImpostazioniForm form(*dati);
        form.show();
        auto *sede = form.findChild<LookupComboBox *>("EditLSEDELEG");
        ASSERT_NE(sede, nullptr);
        EXPECT_EQ(sede->count(), 2);
        sede->setEditText("ROMA");
        // Stands for leaving the field. The fill goes in steps: ROMA gives the province RM, then
        // the province's own macro gives the postal code 00100, a string so that its leading zeros
        // survive.
        EseguiMacroCampo(sede);
        auto *provincia = form.findChild<QLineEdit *>("EditPSEDELEG");
        ASSERT_NE(provincia, nullptr);
        EXPECT_EQ(provincia->text(), "RM");
        EseguiMacroCampo(provincia);
        EXPECT_EQ(form.findChild<QLineEdit *>("EditCAPSEDELEG")->text(), "00100");

        auto *residenza = form.findChild<LookupComboBox *>("EditLDIRES");
        residenza->setEditText("MILANO");
        EseguiMacroCampo(residenza);
        EseguiMacroCampo(form.findChild<QLineEdit *>("EditPDIRES"));
        EXPECT_EQ(form.findChild<QLineEdit *>("EditCAPDIRES")->text(), "20100");
        auto *nascita = form.findChild<LookupComboBox *>("EditLDINAS");
        nascita->setEditText("ROMA");
        EseguiMacroCampo(nascita);
        EXPECT_EQ(form.findChild<QLineEdit *>("EditPDINAS")->text(), "RM");
        form.close();
    }
    EXPECT_EQ(valoreSalvato("INTESTAZIONE", "CAPSEDELEG").toString(), "00100");
    EXPECT_EQ(valoreSalvato("INTESTAZIONE", "PDIRES").toString(), "MI");
    ChiudiArchiviCondivisi();
}

TEST_F(ImpostazioniTest, EnterMovesToTheNextFieldAndClosesNothing)
{
    TImpostazioniForm form(*dati);
    form.show();
    QApplication::setActiveWindow(&form);
    // Keyboard focus is given to widgets of the active window, so without this wait focusWidget
    // could be null and the checks below would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto *codfis = form.findChild<QLineEdit *>("EditCODFIS");
    codfis->setFocus();
    QTest::keyClick(codfis, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.findChild<QLineEdit *>("EditPIVA"));
    EXPECT_TRUE(form.isVisible());

    // Every date field takes a date typed either way, and none again; Tab
    // leaves it.
    const struct {
        const char *campo;
        TField *field;
    } date[] = {{"EditDATADOCCCF", dati->ClientDataSetINTESTAZIONE.FieldByName("DATADOCCCF")},
                {"EditDDINAS", dati->ClientDataSetINTESTAZIONE.FieldByName("DDINAS")},
                {"EditDATAALBO", dati->ClientDataSetINTESTAZIONE.FieldByName("DATAALBO")}};
    for (const auto &d : date) {
        SCOPED_TRACE(d.campo);
        auto *editor = form.findChild<NullableDateEdit *>(d.campo);
        ASSERT_NE(editor, nullptr);
        // "15032019" is read as day 15, month 03, year 2019, and leaving the field rewrites it
        // with slashes.
        for (const char *digitato : {"15/03/2019", "15032019"}) {
            editor->setFocus();
            // Typing replaces the selection; without it the second form would be typed into the
            // date left by the first.
            editor->selectAll();
            QTest::keyClicks(editor, digitato);
            QTest::keyClick(editor, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), editor);
            EXPECT_EQ(editor->text(), "15/03/2019");
            EXPECT_EQ(d.field->AsDate(), QDate(2019, 3, 15));
        }
        editor->setFocus();
        editor->selectAll();
        // An emptied editor must store null on leaving, not keep the former date or put in a
        // default one.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_TRUE(d.field->IsNull());
    }
    dati->Salva();
    EXPECT_TRUE(valoreSalvato("INTESTAZIONE", "DATADOCCCF").isNull());
    form.close();
}
