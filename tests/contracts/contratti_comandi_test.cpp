/*
 * Runs the contract commands as the program does, by number through pratica.Trafficator, and
 * checks which dialog opens, in which format, and what is left on disk and in the practice.
 * Trafficator blocks while its dialog is open, so a test first queues a quandoModale handler that
 * inspects the form and clicks a button, and then sends the command. What happened is read from
 * the recording opener, the nDocumentazioni counter and the practice's datasets. The later tests
 * leave the command table aside and work on the print object and its form directly.
 */
#include "contracts/registra_contratti.h"
#include "contracts/selezione_preliminare.h"
#include "contracts/stampa_preliminare.h"
#include "contracts/stampa_preliminare_form.h"

#include "common/comandi_principali.h"
#include "common/messaggi.h"
#include "platform/pdf/pdf_document.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"

#include "../calc/quando_modale.h"
#include "contratti_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <gmock/gmock.h>

namespace
{

// Fixture with the command tables filled as at program start, on top of a new practice in the
// sandbox.
class ComandiContrattiTest : public ContrattiSandbox
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the practice used below. The registries are then
        // emptied before being filled, so nothing registered by an earlier test remains, and the
        // practice takes its actions last, once they have all been registered.
        ContrattiSandbox::SetUp();
        AzzeraAzioniPratica();
        AzzeraServiziComandi();
        RegistraAzioniComandi();
        RegistraContratti();
        ServiziComandi documenti;
        // Stands in for the reload of the documents. Counting the calls is how the tests see that
        // a command asked for it.
        documenti.CaricaDocumentazione = [this](TPratica &) { ++nDocumentazioni; };
        RegistraServiziComandi(documenti);
        pratica.ActionList1 = AzioniPraticaRegistrate();
    }
    void TearDown() override
    {
        // The service registered in SetUp holds this fixture's address, so it must be gone before
        // the fixture is destroyed.
        AzzeraServiziComandi();
        AzzeraAzioniPratica();
        AzzeraDialoghiPrincipali();
        AzzeraDialoghiPratica();
        ContrattiSandbox::TearDown();
    }

    int nDocumentazioni = 0;
};

TEST_F(ComandiContrattiTest, PrintCommandsPrintTheirDocumentFrozenAndRefreshTheDocuments)
{
    // Two different dates show which one goes into the file name: 2 March gives
    // 2026.03.02.PROPOSTA.PDF, 10 April gives 2026.04.10.PRELIMINARE.PDF.
    dati({{"DATASTIPULA1", QDate(2026, 3, 2)}, {"DATASTIPULA2", QDate(2026, 4, 10)}});
    struct Caso {
        int nCodice;
        const char *cCaption, *cFile;
    };
    // Overwritten at each turn, so after the loop it holds the pages of the preliminary contract,
    // which must stay the last case for the check on NUMEROPAGINEDOC2.
    int nPagine = 0;
    for (const Caso &caso :
         {Caso{18, "Stampa della proposta di acquisto", "2026.03.02.PROPOSTA.PDF"},
          Caso{28, "Stampa del preliminare di compravendita", "2026.04.10.PRELIMINARE.PDF"}}) {
        // Command numbers start at 1 and the list at 0, so command 18 is element 17.
        ASSERT_TRUE(pratica.ActionList1.at(size_t(caso.nCodice - 1)).Enabled());
        // Set by the handler while the dialog is open. Starting from false, it also fails the test
        // if no dialog ever appears.
        bool lCongelata = false;
        quandoModale<TStampaPreliminareForm>([&](TStampaPreliminareForm &form) {
            EXPECT_EQ(form.windowTitle(), caso.cCaption);
            EXPECT_EQ(form.cxButtonSTAMPA->text(), "Stampa");
            lCongelata = pratica.lCongelato;
            form.cxButtonSTAMPA->click();
        });
        // Returns after the handler's click has closed the dialog; by then the freeze seen inside
        // it must have been lifted.
        pratica.Trafficator(caso.nCodice, QString());
        EXPECT_TRUE(lCongelata);
        EXPECT_FALSE(pratica.lCongelato);
        const QString cFile = QDir(pratica.cArchivioPath).filePath(caso.cFile);
        EXPECT_EQ(opener.files.value(opener.files.size() - 1), cFile);
        // The pages are counted in the file just printed, so the expected value does not depend on
        // the layout.
        nPagine = pdf::PdfDocument(cFile).PageCount();
    }
    EXPECT_EQ(nDocumentazioni, 2);
    EXPECT_EQ(pratica.ClientDataSetDATI.FieldByName("NUMEROPAGINEDOC2")->AsInteger(), nPagine);

    // Annulla prints nothing; the documents are read again all the same.
    quandoModale<TStampaPreliminareForm>(
        [](TStampaPreliminareForm &form) { form.cxButtonANNULLA->click(); });
    // Still two files after this command, but a third reload: the count follows the command, not
    // the outcome of the dialog.
    pratica.Trafficator(28, QString());
    EXPECT_EQ(opener.files.size(), 2);
    EXPECT_EQ(nDocumentazioni, 3);
}

// The composing commands share the form of the print but write an RTF file with no date in its
// name.
TEST_F(ComandiContrattiTest, ComposeCommandsOpenTheComposeDialogOfTheirFormat)
{
    struct Caso {
        int nCodice;
        const char *cCaption, *cFile;
    };
    for (const Caso &caso :
         {Caso{19, "Composizione della proposta di acquisto", "PROPOSTA.RTF"},
          Caso{29, "Composizione del preliminare di compravendita", "PRELIMINARE.RTF"}}) {
        bool lCongelata = false;
        quandoModale<TStampaPreliminareForm>([&](TStampaPreliminareForm &form) {
            EXPECT_EQ(form.windowTitle(), caso.cCaption);
            EXPECT_EQ(form.cxButtonSTAMPA->text(), "Componi");
            // isVisibleTo asks whether the group would show together with its form, so it tells a
            // group hidden for this format from one whose window is not on screen.
            EXPECT_FALSE(form.GroupFINCATURE->isVisibleTo(&form));
            lCongelata = pratica.lCongelato;
            form.cxButtonSTAMPA->click();
        });
        pratica.Trafficator(caso.nCodice, QString());
        EXPECT_TRUE(lCongelata);
        EXPECT_EQ(opener.files.value(opener.files.size() - 1),
                  QDir(pratica.cArchivioPath).filePath(caso.cFile));
    }
    EXPECT_EQ(nDocumentazioni, 2);
    // The page count goes back to the practice from the PDF print only.
    EXPECT_EQ(pratica.ClientDataSetDATI.FieldByName("NUMEROPAGINEDOC2")->AsInteger(), 0);
    // The other formats reach the same dialog in theirs.
    for (const int nCodice : {20, 21, 30, 31, 34, 35}) {
        quandoModale<TStampaPreliminareForm>([&](TStampaPreliminareForm &form) {
            EXPECT_EQ(form.cxButtonSTAMPA->text(), "Componi");
            form.cxButtonANNULLA->click();
        });
        pratica.Trafficator(nCodice, QString());
    }
    EXPECT_EQ(nDocumentazioni, 8);
}

// Choosing a model must replace the contract's tree and mark the practice as modified.
TEST_F(ComandiContrattiTest, ModelCommandsApplyAModelOfTheirKind)
{
    struct Caso {
        int nCodice;
        const char *cCaption;
        TClientDataSet *albero;
    };
    for (const Caso &caso : {Caso{33, "Selezione nuovo modello di proposta di acquisto",
                                  &pratica.ClientDataSetPROPOSTA},
                             Caso{17, "Selezione nuovo modello di preliminare di compravendita",
                                  &pratica.ClientDataSetPRELIMINARE}}) {
        // A mark that no model contains: if it is still there after the command, the tree was not
        // replaced.
        modifica(*caso.albero, {{"DESCRIZIONE", "cambiato"}});
        // The edit above could have set the flag already; cleared here, it can only be set again
        // by the command.
        pratica.lPraticaModificata = false;
        quandoModale<TSelezionePreliminareForm>([&](TSelezionePreliminareForm &form) {
            EXPECT_EQ(form.windowTitle(), caso.cCaption);
            EXPECT_EQ(form.cxListBox1->count(), 1);
            // Opened from a practice, the list keeps the default menu policy. The main window's
            // variant, tested below, has a custom one.
            EXPECT_EQ(form.cxListBox1->contextMenuPolicy(), Qt::DefaultContextMenu);
            // The answer has to be queued before the double click, because the question is asked
            // while the signal is being handled.
            dialoghi.press(platform::Button::OK);
            emit form.cxListBox1->itemDoubleClicked(form.cxListBox1->item(0));
        });
        pratica.Trafficator(caso.nCodice, QString());
        caso.albero->First();
        EXPECT_NE(caso.albero->FieldByName("DESCRIZIONE")->AsString(), "cambiato");
        EXPECT_TRUE(pratica.lPraticaModificata);
    }
}

TEST_F(ComandiContrattiTest, TheMainWindowsNewModelOffersDeletionAndGivesTheNewPath)
{
    QString cResult;
    quandoModale<TSelezionePreliminareForm>([&](TSelezionePreliminareForm &form) {
        EXPECT_EQ(form.windowTitle(), "Selezione modello di riferimento");
        // The custom menu policy is the visible sign that this call of the dialog offers deletion.
        EXPECT_EQ(form.cxListBox1->contextMenuPolicy(), Qt::CustomContextMenu);
        // The typed name becomes the file name: "Nuovo preliminare" ends up as PRELIMINARI/Nuovo
        // preliminare.XML under the system folder, and that path comes back in cResult.
        dialoghi.enterText("Nuovo preliminare");
        emit form.cxListBox1->itemDoubleClicked(form.cxListBox1->item(0));
    });
    ServiziComandiRegistrati().EseguiSelezionePreliminare(nullptr, 2, -1, true, cResult);
    EXPECT_EQ(cResult, QDir(SystemPath).filePath("PRELIMINARI/Nuovo preliminare.XML"));
    EXPECT_TRUE(QFile::exists(cResult));
}

// Format 1 prints and shows all the groups, 3 and 5 compose with the rules box alone, 2 and 4
// compose without it. The kind, 1 or 2, changes the caption and the tree, not the groups.
TEST(StampaPreliminareFormTest, CaptionsAndGroupsFollowTheFormatAndKind)
{
    struct Caso {
        int nFormato, nTipo;
        const char *cCaption, *cPulsante;
        bool lFincature, lAlternate, lAltre;
    };
    const Caso casi[] = {
        {1, 1, "Stampa della proposta di acquisto", "Stampa", true, true, true},
        {1, 2, "Stampa del preliminare di compravendita", "Stampa", true, true, true},
        {2, 2, "Composizione del preliminare di compravendita", "Componi", false, false, false},
        {3, 1, "Composizione della proposta di acquisto", "Componi", true, false, false},
        {4, 1, "Composizione della proposta di acquisto", "Componi", false, false, false},
        {5, 2, "Composizione del preliminare di compravendita", "Componi", true, false, false},
    };
    // No fixture here, so the test builds its own folders. SystemPath must point to the copied
    // system folder before the practice is created.
    QTemporaryDir temp;
    SystemPath = temp.filePath("system");
    copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), SystemPath);
    TPratica pratica;
    pratica.cArchivioPath = temp.filePath("pratica");
    QDir().mkpath(pratica.cArchivioPath);
    CreaPratica(pratica.cArchivioPath, 1);
    pratica.InizializzaDocumento();
    for (const Caso &caso : casi) {
        // The form works on the print object, so that is built first and outlives it.
        TStampaPreliminare stampa(pratica, caso.nFormato, caso.nTipo);
        TStampaPreliminareForm form(stampa);
        EXPECT_EQ(form.windowTitle(), caso.cCaption);
        EXPECT_EQ(form.cxButtonSTAMPA->text(), caso.cPulsante);
        EXPECT_EQ(form.GroupFINCATURE->isVisibleTo(&form), caso.lFincature) << caso.nFormato;
        EXPECT_EQ(form.cxDBCheckBoxFINCATURE->isVisibleTo(&form), caso.lFincature);
        EXPECT_EQ(form.cxDBCheckBoxFINCATUREDISPARI->isVisibleTo(&form), caso.lAlternate)
            << caso.nFormato;
        EXPECT_EQ(form.cxDBColorComboBoxFINCATURECOLORE->isVisibleTo(&form), caso.lAlternate);
        EXPECT_EQ(form.GroupALTREOPZIONI->isVisibleTo(&form), caso.lAltre) << caso.nFormato;
        EXPECT_TRUE(form.GroupCARATTERE->isVisibleTo(&form));
        // Preparing a print also points the practice's document source at the tree of the kind
        // being printed.
        EXPECT_EQ(pratica.DataSourceDOCUMENTO, caso.nTipo == 1 ? &pratica.ClientDataSetPROPOSTA
                                                               : &pratica.ClientDataSetPRELIMINARE);
    }
    AzzeraImpostazioniGlobali();
}

// Adds nothing to the sandbox; it gives the form tests a suite of their own without the command
// registries.
class StampaPreliminareFormSandbox : public ContrattiSandbox
{
};

TEST_F(StampaPreliminareFormSandbox, TheRulesBoxEnablesItsOptionsAndEveryBoxPostsAtOnce)
{
    // The bytes of the options file before any box is touched, to be compared with those after the
    // print.
    const QString cOpzioni = QDir(SystemPath).filePath("OPZIONI.CDS");
    QFile opzioni(cOpzioni);
    ASSERT_TRUE(opzioni.open(QIODevice::ReadOnly));
    const QByteArray prima = opzioni.readAll();
    opzioni.close();

    TStampaPreliminare stampa(pratica, 1, 2);
    TStampaPreliminareForm form(stampa);
    // Has to start checked: unchecking a box that is already clear sends no signal, and the checks
    // below would prove nothing.
    ASSERT_TRUE(form.cxDBCheckBoxFINCATURE->isChecked());
    EXPECT_TRUE(form.cxDBCheckBoxFINCATUREDISPARI->isEnabled());
    form.cxDBCheckBoxFINCATURE->setChecked(false);
    EXPECT_FALSE(form.cxDBCheckBoxFINCATUREDISPARI->isEnabled());
    EXPECT_FALSE(form.cxDBColorComboBoxFINCATURECOLORE->isEnabled());
    EXPECT_FALSE(stampa.Parametro("FINCATURE"));
    // Browse state means the change has been posted already and is not waiting for the dialog to
    // close.
    EXPECT_EQ(stampa.ClientDataSetPARAMETRI.State(), dsBrowse);
    form.cxDBCheckBoxSTAMPANUMEROPAGINE->setChecked(true);
    EXPECT_TRUE(stampa.Parametro("STAMPANUMEROPAGINE"));

    // The PDF/A box is for this print: the options stay as they were.
    const bool lPdfA = form.cxDBCheckBoxSTAMPAPDFA->isChecked();
    // Flipped from whatever the options say, so the test holds with either default.
    form.cxDBCheckBoxSTAMPAPDFA->setChecked(!lPdfA);
    EXPECT_EQ(stampa.lStampaPDFA, !lPdfA);
    form.cxButtonSTAMPA->click();
    ASSERT_TRUE(opzioni.open(QIODevice::ReadOnly));
    EXPECT_EQ(opzioni.readAll(), prima);
    // The file is opened only when it is not PDF/A. If the box began clear it is now set and the
    // opener stays empty; if it began set, it is now clear and a file is opened.
    EXPECT_EQ(opener.files.isEmpty(), !lPdfA);
}

TEST_F(StampaPreliminareFormSandbox, APrintThatFailsClosesTheDialogAndReachesTheCaller)
{
    // A folder that does not exist, so the print has nowhere to write its file.
    pratica.cArchivioPath = QDir(pratica.cArchivioPath).filePath("manca");
    quandoModale<TStampaPreliminareForm>(
        [](TStampaPreliminareForm &form) { form.cxButtonSTAMPA->click(); });
    EXPECT_THROW(EseguiStampaPreliminare(pratica, 1, 2), std::exception);
    // A dialog left open after the exception would go on blocking the program, so none may remain.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(StampaPreliminareFormSandbox, TheCompositionResolvesInACopyAndPassesOverWhatStays)
{
    TClientDataSet &albero = pratica.ClientDataSetPRELIMINARE;
    // Emptied from the top so that the tree holds just the three nodes added below.
    while (!albero.IsEmpty()) {
        albero.First();
        albero.Delete();
    }
    // The placeholder appears in lower and in upper case: only the upper case one is replaced.
    const QString cTestoArticolo = "{\\rtf1\\ansi Art. $ARTICOLO$ $prezzo-pattuito$ poi "
                                   "$PREZZO-PATTUITO$ e $SE$}";
    aggiungi(albero, {{"PADRE", 0},
                      {"ORDINE", 0},
                      {"TIPONODO", 0},
                      {"DASTAMPARE", true},
                      {"DESCRIZIONE", "TITOLO"},
                      {"TESTO", "{\\rtf1\\ansi a $LUOGO-PRELIMINARE$}"}});
    // Without DASTAMPARE this node is passed over and uses up no number, so the printed article
    // that follows is Art. 1 and not Art. 2.
    aggiungi(albero, {{"PADRE", 1}, {"ORDINE", 1}, {"TIPONODO", 1}, {"TESTO", cTestoArticolo}});
    aggiungi(albero, {{"PADRE", 1},
                      {"ORDINE", 2},
                      {"TIPONODO", 1},
                      {"DASTAMPARE", true},
                      {"TESTO", cTestoArticolo}});
    aggiungi(pratica.ClientDataSetVARIABILI,
             {{"TIPO", 2}, {"ORDINE", 5}, {"NOME", "SE"}, {"TESTO", "x $SE$"}});
    dati({{"LUOGOSTIPULA2", "lucca"}, {"PREZZO2", 1234.5}});

    TStampaPreliminare stampa(pratica, 2, 2);
    // Called before composing, as in the other tests that use the print object without its form.
    stampa.FormShow();
    QTextDocument documento;
    stampa.ComponiDocumentoRichEdit(documento);
    // A variable holding its own name grows until the passes run out.
    EXPECT_EQ(documento.toPlainText(),
              "TITOLO\na Lucca\nArt. 1 $prezzo-pattuito$ poi € 1.234,50 e " +
                  QStringLiteral("x ").repeated(64) + "$SE$");
    // The first block is the title's DESCRIZIONE, centred and bold; the second is its TESTO,
    // centred as well.
    const QTextBlock titolo = documento.begin();
    EXPECT_EQ(titolo.blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(titolo.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(titolo.next().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The practice keeps its placeholders.
    albero.Last();
    EXPECT_TRUE(albero.FieldByName("TESTO")->AsString().contains("$PREZZO-PATTUITO$"));
}

} // namespace
