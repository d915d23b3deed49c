// The practice's commands 25 and 55: the options of the F23 and the F24,
// the registration taxes recomputed, then the form made with the options.

#include "modello69_fixture.h"

#include "contracts/moduli_fiscali_uscita.h"
#include "contracts/registra_moduli_fiscali.h"
#include "contracts/stampa_pdf_modificabile.h"

#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"

#include <qpdf/QPDF.hh>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

// Runs the two payment form commands end to end through Trafficator, with a substitute tax
// calculation that writes known amounts and with the modal dialogs answered from timers or by the
// scripted dialog service. The outcome is judged from the files produced, the recorded calculation
// calls and the texts shown. The services and calculations are registered globally and hold
// lambdas that point at the fixture, so each test registers them on entry and clears them on exit.
class ComandiModelliPagamentoTest : public Modello69Test
{
protected:
    void SetUp() override
    {
        Modello69Test::SetUp();
        RegistraAzioniComandi();
        RegistraModuliFiscali();
        ServiziComandi documenti;
        documenti.CaricaDocumentazione = [this](TPratica &) { ++nCaricate; };
        RegistraServiziComandi(documenti);
        // The taxes as the calculation leaves them, before the form reads them.
        CalcoliPratica calcoli;
        // Records the requested type and writes fixed amounts, so a form that shows 200 + 16 = 216
        // proves that it was filled after the recomputation.
        calcoli.CalcolaImpostePreliminare = [this](TPratica &pratica, int nTipo) {
            calcolati << nTipo;
            pratica.ClientDataSetDATI.Edit();
            pratica.ClientDataSetDATI.FieldByName(QStringLiteral("IMPOSTAFISSA2"))->SetAsFloat(200);
            pratica.ClientDataSetDATI.FieldByName(QStringLiteral("IMPOSTADIBOLLO2"))
                ->SetAsFloat(16);
            pratica.ClientDataSetDATI.Post();
        };
        RegistraCalcoliPratica(calcoli);
        // The action list is taken last, once the commands have been registered.
        p.ActionList1 = AzioniPraticaRegistrate();
    }
    // The registered lambdas capture this fixture, so they are dropped before the base class tears
    // down what they use.
    void TearDown() override
    {
        RegistraCalcoliPratica({});
        AzzeraServiziComandi();
        AzzeraAzioniPratica();
        Modello69Test::TearDown();
    }

    // Runs the command, answering its options dialog.
    QString esegui(int nCodice, bool lEditabile, bool lBollo, bool lAnnulla = false)
    {
        QString titolo;
        // Queued before the command because the modal dialog blocks Trafficator; the timer fires
        // inside the dialog's own event loop. Call esegui just for commands expected to open that
        // dialog, since the lambda refers to locals of this call.
        QTimer::singleShot(0, [&] {
            auto *form =
                qobject_cast<TStampaPDFModificabileForm *>(QApplication::activeModalWidget());
            // A failed assertion here leaves the lambda, not the test, so the dialog is not
            // touched any further.
            ASSERT_NE(form, nullptr);
            titolo = form->windowTitle();
            form->cxCheckBoxPDFMOD->setChecked(lEditabile);
            // The click comes last because it ends the dialog; the title and the boxes have to be
            // dealt with while it is open.
            form->cxCheckBoxBOLLO->setChecked(lBollo);
            (lAnnulla ? form->cxButtonANNULLA : form->cxButtonOK)->click();
        });
        p.Trafficator(nCodice, {});
        return titolo;
    }

    // The type passed to each recomputation, in call order; empty means that the taxes were not
    // touched.
    QList<int> calcolati;
    int nCaricate = 0;
};

TEST_F(ComandiModelliPagamentoTest, Codes25And55AskTheOptionsRecomputeTheTaxesAndMakeTheForm)
{
    const struct {
        int codice;
        const char *titolo, *nome;
    } casi[] = {{25, "Stampa Modello F23", "MODELLOF23"}, {55, "Stampa Modello F24", "MODELLOF24"}};
    // A deed of the F23's time: its command makes the F23 without a question.
    dati({{"DATASTIPULA2", QDate(2019, 6, 1)}});
    for (const auto &c : casi) {
        SCOPED_TRACE(c.codice);
        // Both commands run on the same practice, so the records of the first are cleared before
        // the second.
        calcolati.clear();
        nCaricate = 0;
        const QString stampabile = path(QStringLiteral("pratica/2026.03.15.%1.PDF").arg(c.nome));
        // Command codes start at 1 and the list at 0, so command 25 is entry 24.
        ASSERT_TRUE(p.ActionList1[size_t(c.codice - 1)].Enabled());
        // Cancelling is tried first, while no PDF exists yet, so the missing file shows that
        // nothing was made. The title is still returned because it is read before the click.
        EXPECT_EQ(esegui(c.codice, false, false, true), c.titolo);
        EXPECT_TRUE(calcolati.isEmpty()) << "cancelled";
        EXPECT_FALSE(QFile::exists(stampabile));

        esegui(c.codice, false, true);
        EXPECT_EQ(calcolati, QList<int>{2});
        EXPECT_FALSE(p.lCongelato);
        ASSERT_TRUE(QFile::exists(stampabile));
        // The counter was reset before the cancelled run, so a total of 1 also shows that
        // cancelling did not reload the documents.
        EXPECT_EQ(nCaricate, 1);
        // The recomputed fixed tax and the stamp duty asked for: 216.
        QProcess pdftotext;
        // The dash sends the text to standard output. The pdftotext program has to be installed
        // where the tests run.
        pdftotext.start(QStringLiteral("pdftotext"), {stampabile, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(60000));
        EXPECT_TRUE(pdftotext.readAllStandardOutput().contains("216")) << c.nome;

        esegui(c.codice, true, false);
        // The editable form goes to its own folder instead of the practice's.
        EXPECT_TRUE(QFile::exists(QDir(CartellaModuliEditabili())
                                      .filePath(QStringLiteral("2026.03.15.%1.PDF").arg(c.nome))));
    }
}

TEST_F(ComandiModelliPagamentoTest, TheF23OfADeedFromSeptember2020OffersTheF24)
{
    const QString f23 = path(QStringLiteral("pratica/2026.03.15.MODELLOF23.PDF"));
    const QString f24 = path(QStringLiteral("pratica/2026.03.15.MODELLOF24.PDF"));
    // The cases sit on both sides of the limit: 31 August 2020 prints the F23 at once, 1 September
    // 2020 asks. A deed without a date asks as well.
    const struct {
        QVariant stipula;
        platform::Button risposta; // OK: no question expected
        const char *titolo;        // of the options dialog, empty when none
        bool fattoF23, fattoF24;
    } casi[] = {
        {QDate(2020, 8, 31), platform::Button::OK, "Stampa Modello F23", true, false},
        {QDate(2020, 9, 1), platform::Button::Yes, "Stampa Modello F24", false, true},
        {QDate(2026, 4, 10), platform::Button::No, "Stampa Modello F23", true, false},
        {QVariant(), platform::Button::Cancel, "", false, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.stipula.toString().toStdString());
        // The files of the previous case are removed, so whatever exists at the end was made by
        // this one.
        QFile::remove(f23);
        QFile::remove(f24);
        calcolati.clear();
        dati({{"DATASTIPULA2", c.stipula}});
        // The script keeps its messages across cases, so the check is on growth: one more when a
        // question is expected, none otherwise.
        const qsizetype chieste = script.messages().size();
        if (c.risposta != platform::Button::OK)
            script.press(c.risposta);
        QString titolo;
        // After Annulla no options dialog opens, so the command runs directly and not through
        // esegui, whose timer would look for one.
        if (*c.titolo) {
            titolo = esegui(25, false, false);
        } else {
            p.Trafficator(25, {});
        }
        EXPECT_EQ(titolo, QString::fromLatin1(c.titolo));
        const QList<platform::ScriptedDialogService::Asked> messaggi = script.messages();
        if (c.risposta == platform::Button::OK) {
            EXPECT_EQ(messaggi.size(), chieste);
        } else {
            ASSERT_EQ(messaggi.size(), chieste + 1);
            const auto &domanda = messaggi.last();
            EXPECT_TRUE(domanda.message.text.contains("01/09/2020")) << domanda.message.text.toStdString();
            EXPECT_TRUE(domanda.message.text.contains("1550-1554"));
            // The captions follow the order Yes, No, Cancel: in the cases above Yes leads to the
            // F24 and No keeps the F23.
            EXPECT_EQ(domanda.captions(), (QStringList{"Stampa F24", "Stampa F23", "Annulla"}));
        }
        EXPECT_EQ(QFile::exists(f23), c.fattoF23);
        EXPECT_EQ(QFile::exists(f24), c.fattoF24);
        // The taxes are recomputed exactly when one of the two forms is made.
        EXPECT_EQ(calcolati.isEmpty(), !c.fattoF23 && !c.fattoF24);
    }
}

TEST_F(ComandiModelliPagamentoTest, TheF24DialogSaysWhoPaysAndHowToChangeIt)
{
    soggetto(1, {{"COGNOME-RAGSOC", "ROSSI"}, {"NOME", "MARIO"}});
    // The second party of side 1 is marked as RICHIEDENTE, so the expected payer is VERDI even
    // though ROSSI was entered first.
    soggetto(1, {{"COGNOME-RAGSOC", "VERDI"}, {"NOME", "ANNA"}, {"RICHIEDENTE", true}});
    soggetto(2, {{"COGNOME-RAGSOC", "BIANCHI"}, {"NOME", "LUCA"}});
    QString testo;
    bool visibile = false;
    // Text and visibility are copied out while the dialog is open, because isVisible is true just
    // while it is on screen.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TStampaPDFModificabileForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        testo = form->cxLabelPAGANTE->text();
        visibile = form->cxLabelPAGANTE->isVisible();
        form->cxButtonANNULLA->click();
    });
    p.Trafficator(55, {});
    EXPECT_TRUE(visibile);
    EXPECT_TRUE(testo.contains("Contribuente: VERDI ANNA (danti causa)")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("Coobbligato (codice 63): BIANCHI LUCA (aventi causa)"));
    EXPECT_TRUE(testo.contains("\"Richiedente/firmatario\""));
}
