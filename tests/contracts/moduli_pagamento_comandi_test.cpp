// The practice's commands 25 and 55: the options of the F23 and the F24,
// the registration taxes recomputed, then the form made with the options.

#include "modello69_fixture.h"

#include "contracts/moduli_fiscali_uscita.h"
#include "contracts/registra_moduli_fiscali.h"
#include "contracts/stampa_pdf_modificabile.h"

#include "practice/azioni_comandi.h"
#include "practice/calcoli_pratica.h"
#include "practice/servizi_comandi.h"

#include <qpdf/QPDF.hh>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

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
        calcoli.CalcolaImpostePreliminare = [this](TPratica &pratica, int nTipo) {
            calcolati << nTipo;
            pratica.ClientDataSetDATI.Edit();
            pratica.ClientDataSetDATI.FieldByName(QStringLiteral("IMPOSTAFISSA2"))->SetAsFloat(200);
            pratica.ClientDataSetDATI.FieldByName(QStringLiteral("IMPOSTADIBOLLO2"))
                ->SetAsFloat(16);
            pratica.ClientDataSetDATI.Post();
        };
        RegistraCalcoliPratica(calcoli);
        p.ActionList1 = AzioniPraticaRegistrate();
    }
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
        QTimer::singleShot(0, [&] {
            auto *form =
                qobject_cast<TStampaPDFModificabileForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            titolo = form->windowTitle();
            form->cxCheckBoxPDFMOD->setChecked(lEditabile);
            form->cxCheckBoxBOLLO->setChecked(lBollo);
            (lAnnulla ? form->cxButtonANNULLA : form->cxButtonOK)->click();
        });
        p.Trafficator(nCodice, {});
        return titolo;
    }

    QList<int> calcolati;
    int nCaricate = 0;
};

TEST_F(ComandiModelliPagamentoTest, Codes25And55AskTheOptionsRecomputeTheTaxesAndMakeTheForm)
{
    const struct {
        int codice;
        const char *titolo, *nome;
    } casi[] = {{25, "Stampa Modello F23", "MODELLOF23"}, {55, "Stampa Modello F24", "MODELLOF24"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.codice);
        calcolati.clear();
        nCaricate = 0;
        const QString stampabile = path(QStringLiteral("pratica/2026.03.15.%1.PDF").arg(c.nome));
        ASSERT_TRUE(p.ActionList1[size_t(c.codice - 1)].Enabled());
        EXPECT_EQ(esegui(c.codice, false, false, true), c.titolo);
        EXPECT_TRUE(calcolati.isEmpty()) << "cancelled";
        EXPECT_FALSE(QFile::exists(stampabile));

        esegui(c.codice, false, true);
        EXPECT_EQ(calcolati, QList<int>{2});
        EXPECT_FALSE(p.lCongelato);
        ASSERT_TRUE(QFile::exists(stampabile));
        EXPECT_EQ(nCaricate, 1);
        // The recomputed fixed tax and the stamp duty asked for: 216.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {stampabile, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(60000));
        EXPECT_TRUE(pdftotext.readAllStandardOutput().contains("216")) << c.nome;

        esegui(c.codice, true, false);
        EXPECT_TRUE(QFile::exists(QDir(CartellaModuliEditabili())
                                      .filePath(QStringLiteral("2026.03.15.%1.PDF").arg(c.nome))));
    }
}
