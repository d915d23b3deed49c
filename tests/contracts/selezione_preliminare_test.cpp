/*
 * Drives the model chooser against a sandboxed model library and practice. A test puts files in
 * the folder of one kind, opens the chooser with FormShow, queues the dialog answers and then
 * confirms or deletes. The last constructor argument sets the mode: false loads the chosen model
 * into the practice's tree, true copies it under a new name and works with a null practice.
 * Answers are queued before the click that asks for them. The outcome is read from the return
 * value, cResult, the files, the log of dialogs and the folders whose menu was refreshed.
 */
#include "contracts/selezione_preliminare.h"

#include "common/menu_cartelle.h"
#include "common/messaggi.h"
#include "contracts/modelli_contratto.h"

#include "contratti_fixture.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace
{

// Adds to the sandbox a record of menu refreshes: the callback registered in SetUp appends to
// menuAggiornati, and TearDown withdraws it. A test that expects no side effect checks that the
// list is still empty.
class SelezionePreliminareTest : public ContrattiSandbox
{
protected:
    void SetUp() override
    {
        ContrattiSandbox::SetUp();
        // Just the last part of the path is kept, so the tests can compare with "PROPOSTE"
        // wherever the sandbox lies.
        RegistraAggiornaMenuCartella(
            [this](const QString &cCartella) { menuAggiornati << QDir(cCartella).dirName(); });
    }
    void TearDown() override
    {
        // The callback holds a pointer to this fixture. It is replaced by an empty one here, or a
        // refresh in a later test would reach a destroyed object.
        RegistraAggiornaMenuCartella({});
        ContrattiSandbox::TearDown();
    }

    // A model of two nodes; without DASTAMPARE when asked.
    void scriviModello(int nTipo, const QString &cNome, bool lDaStampare = true)
    {
        TClientDataSet albero;
        // IDUNICO is not filled in below. The second node's PADRE of 1 counts on the first record
        // being numbered 1.
        albero.FieldDefs.Add("IDUNICO", ftAutoInc);
        albero.FieldDefs.Add("PADRE", ftInteger);
        albero.FieldDefs.Add("ORDINE", ftInteger);
        albero.FieldDefs.Add("TIPONODO", ftInteger);
        albero.FieldDefs.Add("DESCRIZIONE", ftWideString, 200);
        albero.FieldDefs.Add("TESTO", ftMemo);
        // Fields have to be defined before CreateDataSet builds the table from them. Leaving this
        // one out gives a file with no such column, so a test can tell that the ticks come from
        // applying the model.
        if (lDaStampare)
            albero.FieldDefs.Add("DASTAMPARE", ftBoolean);
        albero.CreateDataSet();
        // The root is described by the file name itself, extension included, which later shows
        // which model ended up in a tree.
        aggiungi(albero, {{"PADRE", 0}, {"ORDINE", 0}, {"TIPONODO", 0}, {"DESCRIZIONE", cNome}});
        aggiungi(albero, {{"PADRE", 1}, {"ORDINE", 1}, {"TIPONODO", 1}, {"DESCRIZIONE", "Art"}});
        albero.SaveToFile(QDir(CartellaModelli(nTipo)).filePath(cNome), dfXMLUTF8);
    }
    // Flattens the dialog log, in the order asked: an input becomes "title / prompt", a message
    // its text. Comparing the whole list also proves that nothing else was shown.
    QStringList domande() const
    {
        QStringList testi;
        for (const auto &asked : dialoghi.asked())
            testi << (asked.kind == platform::ScriptedDialogService::Asked::Input
                          ? asked.input.title + QStringLiteral(" / ") + asked.input.prompt
                          : asked.message.text);
        return testi;
    }

    QStringList menuAggiornati;
};

TEST_F(SelezionePreliminareTest, ListsTheLibraryByNameInAnyCaseWithCaptionsByModeAndKind)
{
    // The names differ in letter case and in the case of the extension; both have to be listed,
    // without the extension.
    scriviModello(2, QStringLiteral("b modello.xml"));
    scriviModello(2, QStringLiteral("A MODELLO.Xml"));
    // A folder named like a model file must stay out of the list.
    QDir(CartellaModelli(2)).mkdir(QStringLiteral("CARTELLA.XML"));
    TSelezionePreliminare applica(&pratica, 2, -1, false);
    applica.FormShow();
    EXPECT_THAT(applica.Modelli(),
                ElementsAre("01 - PRELIMINARE DI COMPRAVENDITA", "A MODELLO", "b modello"));
    // FormShow leaves the first entry selected, so a test that wants another one calls
    // SetItemIndex after it.
    EXPECT_EQ(applica.ItemIndex(), 0);
    EXPECT_EQ(applica.Caption(), "Selezione nuovo modello di preliminare di compravendita");

    TSelezionePreliminare proposta(&pratica, 1, -1, false);
    proposta.FormShow();
    EXPECT_THAT(proposta.Modelli(), ElementsAre("01 - PROPOSTA DI ACQUISTO"));
    EXPECT_EQ(proposta.Caption(), "Selezione nuovo modello di proposta di acquisto");
    // In new-model mode the caption is already set by the constructor, with no practice and before
    // FormShow.
    EXPECT_EQ(TSelezionePreliminare(nullptr, 1, -1, true).Caption(),
              "Selezione modello di riferimento");
}

TEST_F(SelezionePreliminareTest, ApplyingAsksWithCancelAsDefaultAndCancelKeepsTheTree)
{
    struct Caso {
        int nTipo;
        const char *cDomanda;
    };
    for (const Caso &caso :
         {Caso{1, "Attenzione! Tutte le eventuali modifiche apportate alla proposta di acquisto "
                  "verranno sovrascritte. Proseguire con l'operazione?"},
          Caso{2, "Attenzione! Tutte le eventuali modifiche apportate al preliminare di "
                  "compravendita verranno sovrascritte. Proseguire con l'operazione?"}}) {
        const QString cAlbero = FileAlberoContratto(pratica, caso.nTipo);
        // The tree file is read whole before the click and compared byte for byte afterwards. The
        // lambda closes the file on return, so it is not held open while the chooser works.
        const QByteArray prima = [&] {
            QFile f(cAlbero);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        TSelezionePreliminare selezione(&pratica, caso.nTipo, -1, false);
        selezione.FormShow();
        dialoghi.press(platform::Button::Cancel);
        EXPECT_FALSE(selezione.cxButtonOKClick());
        const auto asked = dialoghi.messages().last().message;
        EXPECT_EQ(asked.text, caso.cDomanda);
        EXPECT_EQ(asked.effectiveDefault(), platform::Button::Cancel);
        EXPECT_TRUE(selezione.cResult.isEmpty());
        QFile f(cAlbero);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), prima);
    }
    // Checked after both kinds were refused: a cancelled question must not mark the practice as
    // changed.
    EXPECT_FALSE(pratica.lPraticaModificata);
}

TEST_F(SelezionePreliminareTest, ApplyingReplacesTheTreeTicksEveryNodeAndMarksThePractice)
{
    // This model has no DASTAMPARE column, which is the harder case for the ticks checked below.
    scriviModello(2, QStringLiteral("SENZA STAMPA.XML"), false);
    TSelezionePreliminare selezione(&pratica, 2, -1, false);
    selezione.FormShow();
    // Entries are looked up by caption, that is without the extension; cResult then gives the full
    // path with it.
    selezione.SetItemIndex(int(selezione.Modelli().indexOf("SENZA STAMPA")));
    dialoghi.press(platform::Button::OK);
    ASSERT_TRUE(selezione.cxButtonOKClick());

    EXPECT_EQ(selezione.cResult, QDir(CartellaModelli(2)).filePath("SENZA STAMPA.XML"));
    EXPECT_TRUE(pratica.lPraticaModificata);
    TClientDataSet &albero = pratica.ClientDataSetPRELIMINARE;
    // Applying also makes this tree the practice's current document source.
    EXPECT_EQ(pratica.DataSourceDOCUMENTO, &albero);
    ASSERT_TRUE(albero.Active());
    EXPECT_EQ(albero.IndexName(), "PrimaryIndex");
    ASSERT_EQ(albero.RecordCount(), 2);
    // The file held no ticks at all, so each true value read here was supplied while the model was
    // applied.
    for (albero.First(); !albero.Eof(); albero.Next())
        EXPECT_TRUE(albero.FieldByName("DASTAMPARE")->AsBoolean());
    albero.First();
    // scriviModello stored the file name as the root's description, so this proves that the chosen
    // model replaced the former tree.
    EXPECT_EQ(albero.FieldByName("DESCRIZIONE")->AsString(), "SENZA STAMPA.XML");

    // Later edits of the tree count as changes of the practice.
    pratica.lPraticaModificata = false;
    modifica(albero, {{"DESCRIZIONE", "Nuovo titolo"}});
    EXPECT_TRUE(pratica.lPraticaModificata);
    // The proposal's tree was not touched.
    pratica.ClientDataSetPROPOSTA.First();
    EXPECT_EQ(pratica.ClientDataSetPROPOSTA.FieldByName("DESCRIZIONE")->AsString(),
              "PROPOSTA IRREVOCABILE DI ACQUISTO IMMOBILIARE");
}

TEST_F(SelezionePreliminareTest, NewModelCopiesTheReferenceAndRebuildsTheKindsMenu)
{
    TSelezionePreliminare selezione(nullptr, 1, -1, true);
    selezione.FormShow();
    // A cancelled input and a name of blanks both end without a result, and neither refreshes the
    // menu.
    dialoghi.cancel();
    EXPECT_FALSE(selezione.cxButtonOKClick());
    dialoghi.enterText("   ");
    EXPECT_FALSE(selezione.cxButtonOKClick());
    EXPECT_TRUE(menuAggiornati.isEmpty());

    dialoghi.enterText("Mia proposta");
    ASSERT_TRUE(selezione.cxButtonOKClick());
    // The typed name has no extension; ".XML" in capitals is added to it.
    const QString cNuovo = QDir(CartellaModelli(1)).filePath("Mia proposta.XML");
    EXPECT_EQ(selezione.cResult, cNuovo);
    EXPECT_TRUE(QFile::exists(cNuovo));
    // One entry after three attempts: the refresh follows the successful copy alone, and concerns
    // the folder of the kind in use.
    EXPECT_THAT(menuAggiornati, ElementsAre("PROPOSTE"));
    // Three inputs and no message between them, so the blank name is refused silently.
    EXPECT_THAT(domande(), ElementsAre("Nuovo modello / Nome del modello:",
                                       "Nuovo modello / Nome del modello:",
                                       "Nuovo modello / Nome del modello:"));
}

TEST_F(SelezionePreliminareTest, NewModelNamesThatExistInAnyCaseOrLeaveTheFolderAreRefused)
{
    struct Caso {
        int nTipo;
        const char *cNome;
        const char *cMessaggio;
    };
    // The first name differs from the existing model in letter case alone. Where a name breaks two
    // rules the message shows which is tested first: "sotto/../fuori" is refused for the "/"
    // rather than the "..", and ".." for its first character rather than for containing "..".
    const Caso casi[] = {
        {1, "01 - proposta di acquisto",
         "Modello di proposta di acquisto già esistente. Impossibile proseguire."},
        {2, "01 - PRELIMINARE DI COMPRAVENDITA",
         "Modello di preliminare di compravendita già esistente. Impossibile proseguire."},
        {2, "sotto/../fuori",
         "Il nome del modello non può contenere \"/\". Impossibile proseguire."},
        {2, "a\\b", "Il nome del modello non può contenere \"\\\". Impossibile proseguire."},
        {2, "C:modello", "Il nome del modello non può contenere \":\". Impossibile proseguire."},
        {2, "..", "Il nome del modello non può iniziare con \".\". Impossibile proseguire."},
        {2, "a..b", "Il nome del modello non può contenere \"..\". Impossibile proseguire."},
        {2, ".nascosto", "Il nome del modello non può iniziare con \".\". Impossibile proseguire."},
    };
    for (const Caso &caso : casi) {
        // The listing taken before the attempt must be the same after it, so a refusal leaves no
        // new file behind.
        const QStringList prima = ElencoModelli(caso.nTipo);
        TSelezionePreliminare selezione(nullptr, caso.nTipo, -1, true);
        selezione.FormShow();
        dialoghi.enterText(caso.cNome);
        EXPECT_FALSE(selezione.cxButtonOKClick()) << caso.cNome;
        EXPECT_EQ(withFinalStop(dialoghi.messages().last().message.text).toStdString(),
                  caso.cMessaggio);
        EXPECT_EQ(ElencoModelli(caso.nTipo), prima);
        EXPECT_TRUE(selezione.cResult.isEmpty());
    }
    EXPECT_TRUE(menuAggiornati.isEmpty());
    // Joined to the folder, "sotto/../fuori" would resolve to fuori.XML in the folder itself, so
    // that is where a stray copy is looked for.
    EXPECT_FALSE(QFile::exists(QDir(CartellaModelli(2)).filePath("fuori.XML")));
}

TEST_F(SelezionePreliminareTest, SystemModelsCannotBeDeletedOthersAfterTheQuestion)
{
    // "Proposta 01 - bis" counts as a system model although "01 - " is not at its start, while
    // "Proposta 1 - ter" can be deleted: the missing zero makes the difference.
    scriviModello(1, QStringLiteral("Proposta 01 - bis.XML"));
    scriviModello(1, QStringLiteral("Proposta 1 - ter.XML"));
    // A model of the other kind, there to show that deleting stays within the folder of the kind
    // in use.
    scriviModello(2, QStringLiteral("Preliminare 1 - ter.XML"));
    TSelezionePreliminare selezione(nullptr, 1, -1, true);
    selezione.FormShow();
    // No answer is queued for these two: the refusal is a plain message, shown in place of the
    // question.
    for (const char *cNome : {"01 - PROPOSTA DI ACQUISTO", "Proposta 01 - bis"}) {
        selezione.SetItemIndex(int(selezione.Modelli().indexOf(cNome)));
        selezione.Elimina1Click();
        EXPECT_EQ(withFinalStop(dialoghi.messages().last().message.text),
                  "Impossibile eliminare il modello di proposta di acquisto selezionato.");
    }
    selezione.SetItemIndex(int(selezione.Modelli().indexOf("Proposta 1 - ter")));
    dialoghi.press(platform::Button::Cancel);
    selezione.Elimina1Click();
    const auto domanda = dialoghi.messages().last().message;
    EXPECT_EQ(domanda.text, "Eliminare il modello di proposta di acquisto \"Proposta 1 - ter\"?");
    EXPECT_EQ(domanda.effectiveDefault(), platform::Button::Cancel);
    EXPECT_EQ(selezione.Modelli().size(), 3);
    EXPECT_TRUE(menuAggiornati.isEmpty());

    dialoghi.press(platform::Button::OK);
    // The selection is not set again, so the cancelled attempt must have left it on the same
    // model.
    selezione.Elimina1Click();
    EXPECT_THAT(selezione.Modelli(), ElementsAre("01 - PROPOSTA DI ACQUISTO", "Proposta 01 - bis"));
    // The list on screen and the folder on disk are checked apart, since either could be updated
    // without the other.
    EXPECT_THAT(ElencoModelli(1), ElementsAre("01 - PROPOSTA DI ACQUISTO", "Proposta 01 - bis"));
    EXPECT_THAT(ElencoModelli(2),
                ElementsAre("01 - PRELIMINARE DI COMPRAVENDITA", "Preliminare 1 - ter"));
    EXPECT_THAT(menuAggiornati, ElementsAre("PROPOSTE"));
    EXPECT_EQ(dialoghi.pendingAnswers(), 0);
}

TEST_F(SelezionePreliminareTest, AModelThatDoesNotReadLeavesTheTreeAsItWas)
{
    QFile rotto(QDir(CartellaModelli(2)).filePath("ROTTO.XML"));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    // The XML breaks off inside a tag, so the file is listed like the others but cannot be parsed.
    rotto.write("<?xml version=\"1.0\"?><DATAPACKET");
    rotto.close();
    const QString cAlbero = FileAlberoContratto(pratica, 2);
    // A save that swaps in a new file shows up as another inode even when the bytes are equal,
    // which a comparison of contents would miss.
    const quint64 inode = inodeOf(cAlbero);
    TSelezionePreliminare selezione(&pratica, 2, -1, false);
    selezione.FormShow();
    selezione.SetItemIndex(int(selezione.Modelli().indexOf("ROTTO")));
    // The overwrite question is answered with OK, so the failure comes after the user agreed; the
    // old tree must still be open and unmarked then.
    dialoghi.press(platform::Button::OK);
    EXPECT_FALSE(selezione.cxButtonOKClick());
    EXPECT_THAT(dialoghi.messages().last().message.text.toStdString(),
                testing::StartsWith("Impossibile leggere il modello \"ROTTO\": "));
    EXPECT_EQ(inodeOf(cAlbero), inode);
    EXPECT_TRUE(pratica.ClientDataSetPRELIMINARE.Active());
    EXPECT_FALSE(pratica.lPraticaModificata);
    EXPECT_TRUE(selezione.cResult.isEmpty());
}

TEST_F(SelezionePreliminareTest, AnEmptyLibraryShowsNothingAndConfirmsNothing)
{
    // The built-in model goes too. ElencoModelli returns names without the extension, so it is
    // added back to find the file.
    for (const QString &cNome : ElencoModelli(2))
        QFile::remove(QDir(CartellaModelli(2)).filePath(cNome + ".XML"));
    TSelezionePreliminare selezione(&pratica, 2, -1, false);
    selezione.FormShow();
    EXPECT_TRUE(selezione.Modelli().isEmpty());
    EXPECT_EQ(selezione.ItemIndex(), -1);
    // With index -1 both confirming and deleting return before asking, which is why no answers are
    // queued.
    EXPECT_FALSE(selezione.cxButtonOKClick());
    selezione.Elimina1Click();
    EXPECT_TRUE(dialoghi.asked().isEmpty());
}

} // namespace
