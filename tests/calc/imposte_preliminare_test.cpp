#include "calc/imposte_preliminare.h"

#include "practice/document/crea_archivi.h"
#include "practice/fields/imposte_registrazione.h"
#include "practice/hooks/calcoli_pratica.h"

#include "ravvedimento_fixture.h"

#include <gmock/gmock.h>

namespace
{

// The eleven inputs whose change recomputes a document, with the document
// each one recomputes.
const struct {
    const char *campo;
    int documento;
} kInput[] = {{"DATAPREVISTAATTO1", 1},       {"NUMEROPAGINEDOC1", 1},
              {"NUMEROCOPIEDOC1", 1},         {"IMPOSTADIBOLLOALLEGATI1", 1},
              {"CAPARRAIMPOSTA1", 1},         {"DATAPREVISTAATTO2", 2},
              {"NUMEROPAGINEDOC2", 2},        {"NUMEROCOPIEDOC2", 2},
              {"IMPOSTADIBOLLOALLEGATI2", 2}, {"CAPARRAIMPOSTA2", 2}};

class ImpostePreliminareTest : public RavvedimentoSandbox
{
protected:
    void SetUp() override
    {
        RavvedimentoSandbox::SetUp();
        TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
        DefinisciCampi(acconti.FieldDefs, *practiceTable(QStringLiteral("ACCONTI")));
        acconti.CreateDataSet();
        acconti.SetIndexFieldNames(QStringLiteral("TIPO;DATA;IDUNICO"));
        pratica.MostraTotaliRegistrazione = [this](const TTotaliRegistrazione &t) {
            totali.push_back(t);
        };
    }
    void TearDown() override
    {
        RegistraCalcoliPratica({});
        RavvedimentoSandbox::TearDown();
    }

    void scrivi(const char *nome, const QVariant &valore)
    {
        pratica.ClientDataSetDATI.Edit();
        TField *f = pratica.ClientDataSetDATI.FieldByName(QLatin1String(nome));
        if (valore.isNull())
            f->Clear();
        else
            f->SetAsVariant(valore);
        pratica.ClientDataSetDATI.Post();
    }
    void documento(int n, int pagine, double allegati, int copie)
    {
        pratica.ClientDataSetDATI.Edit();
        campo("NUMEROPAGINEDOC", n)->SetAsInteger(pagine);
        campo("IMPOSTADIBOLLOALLEGATI", n)->SetAsFloat(allegati);
        campo("NUMEROCOPIEDOC", n)->SetAsInteger(copie);
        pratica.ClientDataSetDATI.Post();
    }
    void acconto(int tipo, double importo, bool soggetto, QVariant imposta)
    {
        TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
        acconti.Append();
        acconti.FieldByName("TIPO")->SetAsInteger(tipo);
        acconti.FieldByName("DATA")->SetAsDate(QDate(2025, 6, 1));
        acconti.FieldByName("IMPORTO")->SetAsFloat(importo);
        acconti.FieldByName("SOGGETTOREGISTRO")->SetAsBoolean(soggetto);
        if (!imposta.isNull())
            acconti.FieldByName("IMPOSTA")->SetAsVariant(imposta);
        acconti.Post();
    }

    std::vector<TTotaliRegistrazione> totali;
};

// Four pages a sheet at 16.00; attachments are added to every copy and
// shown in parentheses only when there are some.
TEST_F(ImpostePreliminareTest, StampDutyOnSheetsAttachmentsAndCopies)
{
    const struct {
        QVariant pagine, allegati, copie;
        bool euro;
        double totale, fogli;
        const char *descrizione;
    } casi[] = {
        {4, 0.0, 1, false, 16, 16, "1 foglio x 16,00 x 1 copie del contratto"},
        {5, 0.0, 1, false, 32, 32, "2 fogli x 16,00 x 1 copie del contratto"},
        {1, QVariant(), 2, true, 32, 16, "1 foglio x €\u00A016,00 x 2 copie del contratto"},
        {0, 0.0, 1, false, 0, 0, "0 fogli x 16,00 x 1 copie del contratto"},
        {QVariant(), 0.0, 1, false, 0, 0, "0 fogli x 16,00 x 1 copie del contratto"},
        {9, 32.0, 2, true, 160, 48, "(3 fogli x €\u00A016,00 + €\u00A032,00) x 2 copie del contratto"},
        {8, 10.0, 3, false, 126, 32, "(2 fogli x 16,00 + 10,00) x 3 copie del contratto"},
        {12, 0.01, 1, false, 48.01, 48, "(3 fogli x 16,00 + 0,01) x 1 copie del contratto"},
        {4, 1234.5, 1, true, 1250.5, 16,
         "(1 foglio x €\u00A016,00 + €\u00A01.234,50) x 1 copie del contratto"},
        {8, 10.0, QVariant(), false, 0, 32, "(2 fogli x 16,00 + 10,00) x 0 copie del contratto"},
        // Counts and amounts below zero take nothing off the duty.
        {-5, -10.0, 1, false, 0, 0, "0 fogli x 16,00 x 1 copie del contratto"},
        {4, 0.0, -2, false, 0, 16, "1 foglio x 16,00 x 0 copie del contratto"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.descrizione);
        pratica.ClientDataSetDATI.Edit();
        campo("NUMEROPAGINEDOC")->SetAsVariant(c.pagine);
        campo("IMPOSTADIBOLLOALLEGATI")->SetAsVariant(c.allegati);
        campo("NUMEROCOPIEDOC")->SetAsVariant(c.copie);
        pratica.ClientDataSetDATI.Post();
        double fogli = -1;
        QString descrizione;
        EXPECT_DOUBLE_EQ(CalcolaBollo(pratica.ClientDataSetDATI, 2, c.euro, fogli, descrizione),
                         c.totale);
        EXPECT_DOUBLE_EQ(fogli, c.fogli);
        EXPECT_EQ(descrizione, QString::fromUtf8(c.descrizione));
    }
}

// The fixed tax follows the deed date of the practice, the preliminary's
// before the proposal's, else today, for either document.
TEST_F(ImpostePreliminareTest, FixedTaxByDeedDate)
{
    const QDate fine2013(2013, 12, 31), inizio2014(2014, 1, 1);
    const struct {
        int n;
        QDate atto1, atto2, oggi;
        const char *fissa;
    } casi[] = {
        {2, {}, fine2013, {2026, 1, 10}, "168,00"},
        {2, {}, inizio2014, {2026, 1, 10}, "200,00"},
        {2, inizio2014, {}, {2026, 1, 10}, "200,00"},
        {1, fine2013, {}, {2026, 1, 10}, "168,00"},
        {1, fine2013, inizio2014, {2026, 1, 10}, "200,00"},
        {1, inizio2014, fine2013, {2026, 1, 10}, "168,00"},
        {2, {}, {}, {2026, 1, 10}, "200,00"},
        {1, {}, {}, fine2013, "168,00"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.atto1.toString().toStdString() << " "
                                        << c.atto2.toString().toStdString());
        platform::Clock::setFixed(QDateTime(c.oggi, QTime(9, 0)));
        scrivi("DATAPREVISTAATTO1", c.atto1);
        scrivi("DATAPREVISTAATTO2", c.atto2);
        CalcolaImpostePreliminare(pratica, c.n);
        EXPECT_EQ(valore("IMPOSTAFISSA", c.n), c.fissa);
        EXPECT_EQ(valore("IMPOSTAREGTOT", c.n), c.fissa);
    }
}

// The deposit's tax and the tax of the document's own advances subject to
// registration tax; the window's cursor on the advances stays where it was.
TEST_F(ImpostePreliminareTest, DepositAndAdvancesOfTheDocument)
{
    acconto(2, 300, true, 9.0);
    acconto(2, 1234.5, true, 37.04);
    // No longer subject to the tax: what it still holds is not paid.
    acconto(2, 500, false, 15.0);
    acconto(1, 500, true, 15.0);
    acconto(3, 100, true, 3.0);
    scrivi("CAPARRAIMPOSTA2", 50.0);
    scrivi("CAPARRAIMPOSTA1", 2.5);

    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    acconti.SetRange({1}, {1});
    acconti.First();
    const TBookmark riga = acconti.GetBookmark();

    CalcolaImpostePreliminare(pratica, 2);
    EXPECT_EQ(valore("ACCCAPIMPOSTA"), "96,04");
    EXPECT_EQ(valore("IMPOSTAREGTOT"), "296,04");
    CalcolaImpostePreliminare(pratica, 1);
    EXPECT_EQ(valore("ACCCAPIMPOSTA", 1), "17,50");
    EXPECT_EQ(valore("IMPOSTAREGTOT", 1), "217,50");

    EXPECT_TRUE(acconti.Ranged());
    EXPECT_EQ(acconti.IndexFieldNames(), "TIPO;DATA;IDUNICO");
    EXPECT_EQ(acconti.RecordCount(), 1);
    EXPECT_TRUE(acconti.BookmarkValid(riga));
    EXPECT_EQ(acconti.FieldByName("IMPORTO")->AsFloat(), 500);
}

// The stamp duty is written only when it changes at the cent; the two
// boxes of the page are refreshed at every computation.
TEST_F(ImpostePreliminareTest, StampDutyRewrittenOnlyWhenChanged)
{
    int scritture = 0;
    campo("IMPOSTADIBOLLO")->OnChange = [&](TField &) { ++scritture; };
    documento(2, 8, 10, 3);

    CalcolaImpostePreliminare(pratica, 2);
    EXPECT_EQ(valore("IMPOSTADIBOLLO"), "126,00");
    EXPECT_EQ(scritture, 1);
    CalcolaImpostePreliminare(pratica, 2);
    EXPECT_EQ(scritture, 1);
    ASSERT_EQ(totali.size(), 2u);
    EXPECT_EQ(totali[1].nTipo, 2);
    EXPECT_EQ(totali[1].cxTextEditBOLLO, "32,00");
    EXPECT_EQ(totali[1].cxTextEditTOTALE, "326,00");

    documento(2, 9, 10, 3);
    CalcolaImpostePreliminare(pratica, 2);
    EXPECT_EQ(valore("IMPOSTADIBOLLO"), "174,00");
    EXPECT_EQ(scritture, 2);

    // Nothing to pay on a document without copies: an empty duty stays empty.
    CalcolaImpostePreliminare(pratica, 1);
    EXPECT_EQ(valore("IMPOSTADIBOLLO", 1), "");
    EXPECT_EQ(totali.back().cxTextEditBOLLO, "0,00");
    EXPECT_EQ(totali.back().cxTextEditTOTALE, "200,00");
}

// Without a payment date the stored correction is kept and added; with one
// it is computed again from the stored days.
TEST_F(ImpostePreliminareTest, GrandTotalWithTheLatePaymentCorrection)
{
    documento(2, 4, 0, 1);
    pratica.ClientDataSetDATI.Edit();
    campo("CAPARRAIMPOSTA")->SetAsFloat(1000);
    campo("RAVVOPESANZIONI")->SetAsFloat(1.11);
    campo("RAVVOPEINTERESSI")->SetAsFloat(2.22);
    campo("RAVVOPESANZIONIBOLLO")->SetAsFloat(3.33);
    campo("RAVVOPEINTERESSIBOLLO")->SetAsFloat(4.44);
    pratica.ClientDataSetDATI.Post();

    CalcolaImpostePreliminare(pratica, 2);
    EXPECT_EQ(valore("RAVVOPESANZIONI"), "1,11");
    ASSERT_EQ(totali.size(), 1u);
    EXPECT_EQ(totali[0].cxTextEditTOTALE, "1.227,10");

    // 10 days late on 200.00 of tax and 16.00 of stamp duty: the minimum
    // sanction of 20.00, 1.60 % interest of 2026, 0.66 % a day on the stamp.
    scrivi("CAPARRAIMPOSTA2", 0.0);
    pratica.ClientDataSetDATI.Edit();
    campo("RAVVOPEDDISCA")->SetAsDate(QDate(2025, 12, 31));
    campo("RAVVOPEDDIVER")->SetAsDate(QDate(2026, 1, 10));
    campo("RAVVOPEGG")->SetAsInteger(10);
    pratica.ClientDataSetDATI.Post();
    CalcolaImpostePreliminare(pratica, 2);
    EXPECT_EQ(valore("RAVVOPESANZIONI"), "20,00");
    EXPECT_EQ(valore("RAVVOPEINTERESSI"), "0,09");
    EXPECT_EQ(valore("RAVVOPESANZIONIBOLLO"), "1,06");
    EXPECT_EQ(valore("RAVVOPEINTERESSIBOLLO"), "0,01");
    EXPECT_EQ(totali.back().cxTextEditTOTALE, "237,16");
}

// After a computation every input recomputes its own document at once,
// pending edits included; an advance's tax recomputes the advance's.
TEST_F(ImpostePreliminareTest, InputsRecomputeTheirDocument)
{
    std::vector<int> ricalcoli;
    CalcoliPratica calcoli;
    calcoli.CalcolaImpostePreliminare = [&](TPratica &p, int n) {
        ricalcoli.push_back(n);
        CalcolaImpostePreliminare(p, n);
    };
    RegistraCalcoliPratica(calcoli);
    CalcolaImpostePreliminare(pratica, 2);

    for (const auto &c : kInput) {
        SCOPED_TRACE(c.campo);
        ricalcoli.clear();
        pratica.ClientDataSetDATI.Edit();
        TField *f = pratica.ClientDataSetDATI.FieldByName(QLatin1String(c.campo));
        if (f->DataType() == ftDate)
            f->SetAsDate(QDate(2013, 5, 5));
        else
            f->SetAsInteger(4);
        EXPECT_EQ(ricalcoli, std::vector<int>{c.documento});
        EXPECT_EQ(pratica.ClientDataSetDATI.State(), dsBrowse);
    }
    EXPECT_EQ(valore("IMPOSTADIBOLLO", 1), "80,00");
    EXPECT_EQ(valore("IMPOSTAFISSA", 1), "168,00");

    for (int tipo : {1, 2}) {
        SCOPED_TRACE(tipo);
        acconto(tipo, 1000, true, QVariant());
        ricalcoli.clear();
        TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
        acconti.Edit();
        acconti.FieldByName("IMPOSTA")->SetAsFloat(30);
        EXPECT_EQ(ricalcoli, std::vector<int>{tipo});
        EXPECT_EQ(acconti.State(), dsBrowse);
        EXPECT_EQ(valore("ACCCAPIMPOSTA", tipo), "34,00");
    }
}

// A computation that fails goes on to the caller with every input hooked
// again.
TEST_F(ImpostePreliminareTest, HandlersAreBackAfterAFailure)
{
    pratica.ClientDataSetDATI.FieldByName("IMPOSTAFISSA2")->ReadOnly = true;
    EXPECT_ANY_THROW(CalcolaImpostePreliminare(pratica, 2));
    for (const auto &c : kInput)
        EXPECT_TRUE(pratica.ClientDataSetDATI.FieldByName(QLatin1String(c.campo))->OnChange)
            << c.campo;
    EXPECT_TRUE(pratica.ClientDataSetACCONTI.FieldByName("IMPOSTA")->OnChange);
}

} // namespace
