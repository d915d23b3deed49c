/*
 * Runs the practice's numbered commands through Trafficator and checks their names, their enabled
 * state and their effects. The work behind a command sits in the slots of ServiziComandi, which
 * the tests fill with lambdas that record the calls. The usual order is to fill the slots,
 * register them, call riapri so that the practice takes the new action list, and then pass a code
 * and a hint to Trafficator. Dialogs are answered from a script that must be loaded before the
 * command opens them. Actions and services are registered for the whole program, so the fixture
 * clears them before and after each test.
 */
#include "practice/rows/azioni_comandi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/servizi_comandi.h"

#include "nuova_pratica.h"
#include "platform/system/file_opener.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice_fixture.h"

#include <QFile>

namespace
{

class AzioniComandiTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        AzzeraAzioniPratica();
        AzzeraServiziComandi();
        // Has to come before NuovaPratica: the tests that never call riapri still expect the new
        // practice to hold these actions.
        RegistraAzioniComandi();
        NuovaPratica(pratica, folder("w"));
        CartellaDocumenti = folder("documenti");
        // Points the settings at a file in the temporary folder, so a test that writes a setting
        // leaves the user's own alone.
        platform::Settings::useFiles({temp.filePath("user.ini"), {}});
    }
    void TearDown() override
    {
        platform::Settings::useStandardFiles();
        AzzeraServiziComandi();
        AzzeraAzioniPratica();
        RegistraCalcoliPratica({});
        PracticeSandbox::TearDown();
    }
    // Codes start at 1 and the list at 0, so code 22 is entry 21. A code of 0 would wrap round to
    // a huge index.
    const TAzionePratica &azione(int nCodice) const
    {
        return pratica.ActionList1.at(size_t(nCodice - 1));
    }
    // The file is closed when f goes out of scope, so the content is on disk before the caller
    // uses the path.
    QString file(const QString &name, const QByteArray &content = "x")
    {
        const QString path = temp.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // A practice reopened after the slots changed takes the new list.
    void riapri() { pratica.ActionList1 = AzioniPraticaRegistrate(); }

    TPratica pratica;
    platform::ScriptedDialogService script;
    // Declared after script so that it is destroyed first, while the script it refers to still
    // exists.
    platform::ScopedDialogService guard{script};
};

TEST_F(AzioniComandiTest, EachCodeIsItsPositionWithItsNameAndKey)
{
    const struct {
        int nCodice;
        const char *cNome;
        const char *cCaption;
        const char *cTasto;
    } casi[] = {
        {11, "ActionStampaBrogliaccioImmobili", "Stampa brogliaccio immobili ...", ""},
        {13, "ActionImportaVisuraPDF", "Importa da visura catastale (PDF) ...", ""},
        {22, "ActionRinomina", "Rinomina ...", "F2"},
        {36, "ActionAppendiArchivio", "Appendi da archivio ...", ""},
        {46, "ActionRicercaImmobile", "Ricerca immobile ...", "Ctrl+F"},
        // A caption that is never shown is the action's name.
        {48, "ActionImportazioneDaQV3", "ActionImportazioneDaQV3", ""},
        {58, "ActionORDINAIMMOBILI", "Ordina immobili", ""},
    };
    // A code that has no name yet still takes up its entry. Without those entries every later code
    // would point at the wrong action.
    ASSERT_EQ(pratica.ActionList1.size(), 58u);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nCodice);
        EXPECT_EQ(azione(c.nCodice).Name, QLatin1String(c.cNome));
        EXPECT_EQ(azione(c.nCodice).Caption, QString::fromUtf8(c.cCaption));
        EXPECT_EQ(azione(c.nCodice).ShortCut.toString(), QLatin1String(c.cTasto));
    }
    // The row operations and the calculation reports are registered by
    // their own parts.
    for (int nCodice : {1, 10, 12, 26, 54})
        EXPECT_TRUE(azione(nCodice).Name.isEmpty()) << nCodice;
}

TEST_F(AzioniComandiTest, AnActionWhoseSlotIsEmptyIsDisabledAndDoesNothing)
{
    EXPECT_FALSE(azione(37).Enabled());
    int nStampe = 0;
    // No service is registered yet, so this call only has to return quietly. The counter is
    // connected afterwards and must reach 1, not 2.
    pratica.Trafficator(37, QString());
    ServiziComandi servizi;
    servizi.EseguiStampaQuote = [&](TPratica &) { ++nStampe; };
    RegistraServiziComandi(servizi);
    riapri();
    EXPECT_TRUE(azione(37).Enabled());
    pratica.Trafficator(37, QString());
    EXPECT_EQ(nStampe, 1);
    // A print that needs the lots rebuilt waits for them too.
    servizi = {};
    // The slots were emptied just before, so this print is the only one filled. Code 40 stays
    // disabled because nothing can rebuild the lots.
    servizi.EseguiStampaDettagliLotti = [](TPratica &, int) {};
    RegistraServiziComandi(servizi);
    EXPECT_FALSE(azione(40).Enabled());
    // What needs nothing of another part is always there.
    for (int nCodice : {22, 36, 46, 52, 53, 57, 58})
        EXPECT_TRUE(azione(nCodice).Enabled()) << nCodice;
    EXPECT_FALSE(azione(51).Enabled()) << "the age dialog belongs to the calculations";
}

TEST_F(AzioniComandiTest, CompositionTakesThePathOfEachCallAndAnEmptyOneAfterIt)
{
    QStringList composti;
    int nAggiornamenti = 0;
    ServiziComandi servizi;
    servizi.EseguiComponiTestiBase = [&](TPratica &p, const QString &cFile) {
        // The practice is frozen while the text is composed and released before the documents are
        // loaded. The two lambdas check the flag at each of these points.
        EXPECT_TRUE(p.lCongelato);
        composti << cFile;
    };
    servizi.CaricaDocumentazione = [&](TPratica &p) {
        EXPECT_FALSE(p.lCongelato) << "the documents are read once the practice is back";
        ++nAggiornamenti;
    };
    RegistraServiziComandi(servizi);
    riapri();
    // The second call passes an empty path and must deliver an empty one. If the hint of the first
    // call were kept, "/testi/Delega.pdf" would be composed twice.
    pratica.Trafficator(27, "/testi/Delega.pdf");
    pratica.Trafficator(27, "");
    EXPECT_EQ(composti, (QStringList{"/testi/Delega.pdf", ""}));
    EXPECT_EQ(azione(27).Hint, "");
    EXPECT_EQ(nAggiornamenti, 2);
}

TEST_F(AzioniComandiTest, SurveyImportChoosesPartiesByTheHintOrThePage)
{
    QStringList chiamate;
    ServiziComandi servizi;
    servizi.EseguiImportaVisure = [&](const QString &, TPratica *, bool, bool) {
        chiamate << "immobili";
        return true;
    };
    servizi.EseguiImportaSoggettiVisure = [&](const QString &, TDataSet &soggetti, bool) {
        // Compares addresses: the import has to fill the practice's own party dataset, not a copy
        // of it.
        EXPECT_EQ(&soggetti, &pratica.ClientDataSetSOGGETTI);
        chiamate << "soggetti";
    };
    RegistraServiziComandi(servizi);
    riapri();
    pratica.Vista.cPagina = "cxTabSheetIMMOBILI";
    const QString visura = file("visura.pdf", "%PDF-1.4");

    // Each call opens its own file dialog, so every Trafficator below is preceded by a new answer.
    script.choose(visura);
    // The property page is in view, yet the hint "SOG" sends the file to the party import. The
    // next call has no hint, so there the page decides.
    pratica.Trafficator(13, "SOG");
    EXPECT_EQ(chiamate, QStringList{"soggetti"});
    EXPECT_EQ(azione(13).Hint, "") << "the party import clears the hint";

    script.choose(visura);
    pratica.Trafficator(13, "");
    EXPECT_EQ(chiamate, (QStringList{"soggetti", "immobili"}));
    // The survey stays with the practice, under a name that replaces none.
    EXPECT_TRUE(QFileInfo::exists(pratica.cArchivioPath + "/VISURA.PDF"));
    // The same file again: VISURA.PDF is already in the practice folder, so the second copy gets
    // (1) before its extension instead of overwriting the first.
    script.choose(visura);
    pratica.Trafficator(13, "");
    EXPECT_TRUE(QFileInfo::exists(pratica.cArchivioPath + "/VISURA (1).PDF"));

    pratica.Vista.cPagina = "cxTabSheetSOGGETTI";
    script.choose(visura);
    pratica.Trafficator(13, "");
    EXPECT_EQ(chiamate.last(), "soggetti");

    // A cancelled dialog or a file that is not there imports nothing.
    script.cancel();
    pratica.Trafficator(13, "");
    script.choose(temp.filePath("manca.pdf"));
    pratica.Trafficator(13, "");
    // Four imports have run so far: parties, properties, properties again and parties. The last
    // two calls must leave that count as it is.
    EXPECT_EQ(chiamate.size(), 4);
}

TEST_F(AzioniComandiTest, CancelledFormPrintsNothingAndRestoresTheDatasets)
{
    int nStampe = 0;
    ServiziComandi servizi;
    // Returning 0 is how this form reports that the user cancelled.
    servizi.EseguiStampaPDFModificabile = [&](int nTipo, OpzioniModello &) {
        EXPECT_EQ(nTipo, 1);
        EXPECT_TRUE(pratica.ClientDataSetIMMOBILI.ControlsDisabled());
        return 0;
    };
    // Printing and loading the documents share one counter, so a final zero shows that neither
    // step was reached.
    servizi.StampaModello69 = [&](TPratica &, int, bool, const OpzioniModello &) { ++nStampe; };
    servizi.CaricaDocumentazione = [&](TPratica &) { ++nStampe; };
    RegistraServiziComandi(servizi);
    riapri();
    // Without this check a disabled action would pass the test too, since it also prints nothing.
    ASSERT_TRUE(azione(23).Enabled());
    pratica.Trafficator(23, QString());
    EXPECT_EQ(nStampe, 0);
    EXPECT_FALSE(pratica.lCongelato);
    EXPECT_FALSE(pratica.ClientDataSetIMMOBILI.ControlsDisabled());
    EXPECT_FALSE(pratica.ClientDataSetSOGGETTI.ControlsDisabled());
}

TEST_F(AzioniComandiTest, ValuationImportStartsInTheProductsFolderElseInTheDocuments)
{
    QStringList importati;
    ServiziComandi servizi;
    servizi.EseguiImportaDaQV3 = [&](TPratica &, const QString &cFile) { importati << cFile; };
    RegistraServiziComandi(servizi);
    riapri();

    // No folder has been stored in the settings yet, so the dialog starts in CartellaDocumenti.
    // Cancelling it must import nothing, which the single entry in importati confirms at the end.
    script.cancel();
    pratica.Trafficator(48, QString());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked().last().file.folder, CartellaDocumenti);
    EXPECT_EQ(script.asked().last().file.filters, QStringList{"Stima immobiliare (*.QV3)"});

    const QString stime = folder("stime");
    // Once this setting names a folder, the next dialog starts there instead of in the documents.
    platform::Settings().writeString(platform::registry::TelmorKey, "DataPath", stime);
    const QString stima = file("stima.QV3");
    script.choose(stima);
    pratica.Trafficator(48, QString());
    EXPECT_EQ(script.asked().last().file.folder, stime);
    EXPECT_EQ(importati, QStringList{stima});
}

TEST_F(AzioniComandiTest, CopyFromAnotherPracticeRunsWithoutTheChangeHandlers)
{
    int nCambi = 0;
    TField *valore = pratica.ClientDataSetIMMOBILI.FieldByName("VALORESTIMATO");
    TField *importo = pratica.ClientDataSetDATI.FieldByName("CAPARRAIMPORTO2");
    valore->OnChange = [&](TField &) { ++nCambi; };
    // Both fields get the same counting handler, one in the property dataset and one in the
    // practice data, so a change to either would show in nCambi.
    importo->OnChange = valore->OnChange;
    ServiziComandi servizi;
    servizi.EseguiCopyDatidaDocQV1 = [&](TPratica &p) {
        EXPECT_FALSE(valore->OnChange);
        EXPECT_FALSE(importo->OnChange);
        p.ClientDataSetDATI.Edit();
        // Changes a watched field while the copy is running and then fails. The counter must stay
        // at 0 because the handler was taken off beforehand.
        importo->SetAsFloat(10);
        p.ClientDataSetDATI.Post();
        throw std::runtime_error("copy failed");
    };
    RegistraServiziComandi(servizi);
    riapri();
    // The error has to reach the caller, and the handlers must be back in place by then. Otherwise
    // the practice would stop reacting to changes after one failed copy.
    EXPECT_THROW(pratica.Trafficator(32, QString()), std::runtime_error);
    EXPECT_EQ(nCambi, 0);
    ASSERT_TRUE(valore->OnChange && importo->OnChange) << "put back also after a failure";
}

TEST_F(AzioniComandiTest, TechnicalReportRebuildsTheLotsOfADivisionOnly)
{
    QStringList passi;
    ServiziComandi servizi;
    servizi.CaricaIndiceAllegati = [&](TPratica &) { passi << "indice"; };
    servizi.AggiornaLotti = [&](TPratica &, bool) { passi << "lotti"; };
    servizi.EseguiStampaFascicolo = [&](TPratica &, int nTipo) { passi << QString::number(nTipo); };
    servizi.CaricaDocumentazione = [&](TPratica &) { passi << "documenti"; };
    RegistraServiziComandi(servizi);
    riapri();
    QString cPagina;
    pratica.Vista.MostraPagina = [&](const QString &p) { cPagina = p; };
    // On a new practice code 24 loads the attachment index, prints with type 1 and reloads the
    // documents, with no lots step in between.
    pratica.Trafficator(24, QString());
    EXPECT_EQ(passi, (QStringList{"indice", "1", "documenti"}));
    EXPECT_EQ(cPagina, "cxTabSheetDATI");
    passi.clear();
    pratica.ClientDataSetDATI.Edit();
    pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(4);
    pratica.ClientDataSetDATI.Post();
    // With contract kind 4 the lots are rebuilt after the index and before the print, so the
    // report is made from current lots. Code 38 prints with type 2.
    pratica.Trafficator(38, QString());
    EXPECT_EQ(passi, (QStringList{"indice", "lotti", "2", "documenti"}));
}

TEST_F(AzioniComandiTest, DocumentationListsOpenFromTheSystemFolder)
{
    // Takes the place of the system's file opener for this test and keeps the paths in the order
    // they were asked for, so no viewer starts.
    platform::RecordingFileOpener opener;
    pratica.Trafficator(52, QString());
    pratica.Trafficator(53, QString());
    // An ASSERT rather than an EXPECT, because the lines below index the list and must not run if
    // it is short.
    ASSERT_EQ(opener.files.size(), 2);
    EXPECT_EQ(QFileInfo(opener.files[0]).fileName(), "Documentazione da richiedere venditore.pdf");
    EXPECT_EQ(QFileInfo(opener.files[1]).fileName(), "Documentazione da richiedere acquirente.pdf");
    // The system folder ships both lists.
    for (const QString &f : opener.files)
        EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
}

// Adds to the practice folder one attachment to rename and a second one, "Preso", whose name is
// already taken. The view callbacks offer the first as the selected attachment and count how often
// the list is reloaded, so a rename that was refused shows as a count of 0.
class RinominaTest : public AzioniComandiTest
{
protected:
    void SetUp() override
    {
        AzioniComandiTest::SetUp();
        // The stored name has three parts: the prefix "$SOG$012-", the name the user sees, and the
        // extension. Only the middle part can be edited.
        cAllegato = pratica.cArchivioPath + "/$SOG$012-Carta identità.pdf";
        // Opening a temporary QFile for writing creates an empty file and closes it again at the
        // end of the statement.
        QFile(cAllegato).open(QIODevice::WriteOnly);
        QFile(pratica.cArchivioPath + "/$SOG$012-Preso.pdf").open(QIODevice::WriteOnly);
        pratica.Vista.cPagina = "cxTabSheetSOGGETTI";
        pratica.Vista.AllegatoSelezionato = [this] { return cAllegato; };
        pratica.Vista.CaricaAllegati = [this](TDataSet &dataSet, const QString &cPrefisso) {
            EXPECT_EQ(&dataSet, &pratica.ClientDataSetSOGGETTI);
            EXPECT_EQ(cPrefisso, "$SOG$");
            ++nCaricamenti;
        };
    }
    QString cAllegato;
    int nCaricamenti = 0;
};

TEST_F(RinominaTest, RenamesKeepingPrefixAndExtension)
{
    script.enterText("Passaporto");
    pratica.Trafficator(22, QString());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].input.title, "Rinomina");
    EXPECT_EQ(script.asked()[0].input.prompt, "Nome dell'allegato:");
    // The dialog offers the bare name, without prefix or extension. Typing "Passaporto" then gives
    // "$SOG$012-Passaporto.pdf".
    EXPECT_EQ(script.asked()[0].input.value, "Carta identità");
    EXPECT_TRUE(QFileInfo::exists(pratica.cArchivioPath + "/$SOG$012-Passaporto.pdf"));
    EXPECT_FALSE(QFileInfo::exists(cAllegato));
    EXPECT_EQ(nCaricamenti, 1);
}

TEST_F(RinominaTest, RefusedNamesChangeNothing)
{
    // Covers paths with either kind of slash, the parent folder, a name already taken and an empty
    // name. "PRESO" is refused as well, so the clash with "Preso" is found whatever the case of
    // the letters.
    for (const char *nome :
         {"../fuori", "sotto/cartella", "sotto\\cartella", "..", "Preso", "PRESO", ""}) {
        SCOPED_TRACE(nome);
        script.enterText(QString::fromUtf8(nome));
        pratica.Trafficator(22, QString());
        EXPECT_TRUE(QFileInfo::exists(cAllegato));
        EXPECT_FALSE(QFileInfo::exists(temp.filePath("fuori.pdf")));
    }
    // Still the two files made in SetUp: a refused name neither adds a file nor removes one.
    EXPECT_EQ(QDir(pratica.cArchivioPath).entryList({"$SOG$*"}).size(), 2);
    EXPECT_EQ(nCaricamenti, 0);
    // The refusal is silent; the user gets no message box.
    EXPECT_TRUE(script.messages().isEmpty());
}

// Takes away one condition at a time: first the selected attachment on the right page, then the
// right page with an attachment selected. In both cases the command must stop before asking for a
// name.
TEST_F(RinominaTest, NothingWithoutAnAttachmentOrOnAPageWithoutThem)
{
    pratica.Vista.AllegatoSelezionato = [] { return QString(); };
    pratica.Trafficator(22, QString());
    pratica.Vista.AllegatoSelezionato = [this] { return cAllegato; };
    pratica.Vista.cPagina = "cxTabSheetIMMOBILI";
    pratica.Trafficator(22, QString());
    EXPECT_TRUE(script.asked().isEmpty());
}

} // namespace

namespace
{

// Each call lacks just one condition, first the property and then the page, so each check is
// tested by itself. No dialog answer is scripted because none should be asked for.
TEST_F(AzioniComandiTest, PropertySearchActsOnlyOnItsPagesWithProperties)
{
    pratica.Vista.cPagina = "cxTabSheetIMMOBILI";
    int nSelezioni = 0;
    pratica.Vista.SelezionaRigaCorrente = [&](TDataSet &) { ++nSelezioni; };
    // An empty practice: no dialog.
    pratica.Trafficator(46, QString());
    // A property, but another page in view: no dialog either.
    pratica.ClientDataSetIMMOBILI.Append();
    // A row with blank fields is enough to make the dataset count as not empty.
    pratica.ClientDataSetIMMOBILI.Post();
    pratica.Vista.cPagina = "cxTabSheetSOGGETTI";
    pratica.Trafficator(46, QString());
    EXPECT_EQ(nSelezioni, 0);
    EXPECT_TRUE(script.asked().isEmpty());
}

// The page in view decides which archive is offered. The property page has none, so the command
// returns before any dialog and no row reaches the constraints dataset.
TEST_F(AzioniComandiTest, ArchiveAppendOnAPageWithoutAnArchiveDoesNothing)
{
    pratica.Vista.cPagina = "cxTabSheetIMMOBILI";
    pratica.Trafficator(36, QString());
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_TRUE(pratica.ClientDataSetVINCOLI.IsEmpty());
}

} // namespace
