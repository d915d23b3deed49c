#include "calc/interessi_legali.h"
#include "calc/ravvedimento_operoso.h"
#include "calc/ravvedimento_operoso_form.h"

#include "base/database_error.h"

#include "ravvedimento_fixture.h"

#include <gmock/gmock.h>

namespace
{

const char *const kRisultati[] = {
    "RAVVOPESANZIONI", "RAVVOPEINTERESSI", "RAVVOPESANZIONIBOLLO", "RAVVOPEINTERESSIBOLLO",
    "DESCSANZIONI",    "DESCINTERESSI",    "DESCSANZIONIBOLLO",    "DESCINTERESSIBOLLO"};

class RavvedimentoOperosoTest : public RavvedimentoSandbox
{
protected:
    // The dates typed as in the dialog: the due date, then the payment date.
    void digita(const QDate &scadenza, const QDate &versamento)
    {
        TRavvedimentoOperoso ravvedimento(pratica, 2);
        ravvedimento.FormShow();
        scriviData("RAVVOPEDDISCA", scadenza);
        scriviData("RAVVOPEDDIVER", versamento);
    }
};

// Every band of the two sanctions at its edges. Due dates in 2024 (a leap
// year: 366 and 366 + 365 days), 2023 (365 and 365 + 366) and 2022 (365 and
// 730), and around 31 January 2011 with payments before 2015.
TEST_F(RavvedimentoOperosoTest, SanctionBandsAtTheirEdges)
{
    const QDate d2024(2024, 3, 1), d2023(2023, 3, 1), d2022(2022, 3, 1);
    const QDate fineGennaio2011(2011, 1, 31), febbraio2011(2011, 2, 1), d2012(2012, 3, 1);
    const struct {
        const char *caso;
        QDate scadenza;
        int giorni;
        double t;
        const char *sanzione;
        const char *descrizione;
        const char *sanzioneBollo; // on a stamp duty of 100.00
        const char *descrizioneBollo;
    } casi[] = {
        {"1 day", d2024, 1, 1000, "60,00", "€\u00A01.000,00 x (1/10 x 60%) ", "0,66",
         "€\u00A0100,00 x 0,66% x 1 giorni"},
        {"14 days", d2024, 14, 1000, "60,00", "€\u00A01.000,00 x (1/10 x 60%) ", "9,24",
         "€\u00A0100,00 x 0,66% x 14 giorni"},
        {"15 days", d2024, 15, 1000, "60,00", "€\u00A01.000,00 x (1/10 x 60%) ", "10,00",
         "€\u00A0100,00 x 10%"},
        {"30 days, minimum", d2024, 30, 200, "20,00", "€\u00A0200 (Sanzione minima) x 1/10", "10,00",
         "€\u00A0100,00 x 10%"},
        {"31 days, no minimum", d2024, 31, 200, "24,00", "€\u00A0200,00 x (1/10 x 120%) ", "11,11",
         "€\u00A0100,00 x 11,11%"},
        {"no tax, minimum", d2024, 10, 0, "20,00", "€\u00A0200 (Sanzione minima) x 1/10", "6,60",
         "€\u00A0100,00 x 0,66% x 10 giorni"},
        {"90 days", d2024, 90, 1000, "120,00", "€\u00A01.000,00 x (1/10 x 120%) ", "11,11",
         "€\u00A0100,00 x 11,11%"},
        {"91 days", d2024, 91, 1000, "150,00", "€\u00A01.000,00 x (1/8 x 120%) ", "12,50",
         "€\u00A0100,00 x 12,5%"},
        {"Y, leap year", d2024, 366, 1000, "150,00", "€\u00A01.000,00 x (1/8 x 120%) ", "12,50",
         "€\u00A0100,00 x 12,5%"},
        {"Y + 1, leap year", d2024, 367, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ", "14,28",
         "€\u00A0100,00 x 14,28%"},
        {"Y2, leap year", d2024, 731, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ", "14,28",
         "€\u00A0100,00 x 14,28%"},
        {"Y2 + 1, leap year", d2024, 732, 1000, "200,00", "€\u00A01.000,00 x (1/6 x 120%) ", "16,66",
         "€\u00A0100,00 x 16,66%"},
        {"Y", d2023, 365, 1000, "150,00", "€\u00A01.000,00 x (1/8 x 120%) ", "12,50",
         "€\u00A0100,00 x 12,5%"},
        {"Y + 1", d2023, 366, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ", "14,28",
         "€\u00A0100,00 x 14,28%"},
        {"Y2, leap year after", d2023, 731, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ", "14,28",
         "€\u00A0100,00 x 14,28%"},
        {"Y2, no leap year", d2022, 730, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ", "14,28",
         "€\u00A0100,00 x 14,28%"},
        {"Y2 + 1, no leap year", d2022, 731, 1000, "200,00", "€\u00A01.000,00 x (1/6 x 120%) ", "16,66",
         "€\u00A0100,00 x 16,66%"},
        {"60 days, due 31/01/2011", fineGennaio2011, 60, 1200, "120,00",
         "€\u00A01.200,00 x (1/12 x 120%) ", "11,11", "€\u00A0100,00 x 11,11%"},
        {"60 days, due 01/02/2011", febbraio2011, 60, 1200, "144,00", "€\u00A01.200,00 x (1/10 x 120%) ",
         "11,11", "€\u00A0100,00 x 11,11%"},
        {"100 days, due 31/01/2011", fineGennaio2011, 100, 1200, "144,00",
         "€\u00A01.200,00 x (1/10 x 120%) ", "12,50", "€\u00A0100,00 x 12,5%"},
        {"100 days, due 01/02/2011", febbraio2011, 100, 1200, "180,00",
         "€\u00A01.200,00 x (1/8 x 120%) ", "12,50", "€\u00A0100,00 x 12,5%"},
        {"over Y, paid before 2015", d2012, 400, 1000, "", "", "14,28", "€\u00A0100,00 x 14,28%"},
        {"over Y2, paid before 2015", d2012, 800, 1000, "", "", "16,66", "€\u00A0100,00 x 16,66%"},
        {"over Y, paid in 2015", QDate(2014, 3, 1), 400, 1000, "171,43",
         "€\u00A01.000,00 x (1/7 x 120%) ", "14,28", "€\u00A0100,00 x 14,28%"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        imposte(c.t, 100);
        digita(c.scadenza, c.scadenza.addDays(c.giorni));
        EXPECT_EQ(campo("RAVVOPEGG")->AsInteger(), c.giorni);
        EXPECT_EQ(valore("RAVVOPESANZIONI"), QString::fromUtf8(c.sanzione));
        EXPECT_EQ(valore("DESCSANZIONI"), QString::fromUtf8(c.descrizione));
        EXPECT_EQ(valore("RAVVOPESANZIONIBOLLO"), QString::fromUtf8(c.sanzioneBollo));
        EXPECT_EQ(valore("DESCSANZIONIBOLLO"), QString::fromUtf8(c.descrizioneBollo));
    }
}

// The bands by the day of the violation (the due date): the law as it was
// up to 31 August 2024, the reform of D.Lgs. 14 June 2024 n. 87 for due
// dates from 1 September 2024 (its art. 5). Sources:
// - art. 69 of DPR 131/1986 in the text of D.Lgs. 158/2015: 120 % of the
//   tax, 60 % with a minimum of 200 euro within 30 days;
// - art. 13 of D.Lgs. 472/1997 before the reform: a sixth of the minimum
//   beyond two years; after it, art. 13, paragraph 1, letter b-ter) as
//   amended, a seventh beyond one year, the sixth gone (the commentaries of
//   September 2024 on the reform);
// - the bands within one year and the 30-day band's base after the reform
//   are not settled by the sources at hand: they stay as before.
TEST_F(RavvedimentoOperosoTest, TheReformsBandsCountFromDueDatesOfSeptember2024)
{
    const QDate prima(2024, 8, 31), dopo(2024, 9, 1); // both in a leap year
    const struct {
        const char *caso;
        QDate scadenza;
        int giorni;
        double t;
        const char *sanzione, *descrizione, *sanzioneBollo, *descrizioneBollo;
    } casi[] = {
        {"over two years, before", prima, 800, 1000, "200,00", "€\u00A01.000,00 x (1/6 x 120%) ",
         "16,66", "€\u00A0100,00 x 16,66%"},
        {"over two years, after", dopo, 800, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ",
         "14,28", "€\u00A0100,00 x 14,28%"},
        {"second year, before", prima, 500, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ",
         "14,28", "€\u00A0100,00 x 14,28%"},
        {"second year, after", dopo, 500, 1000, "171,43", "€\u00A01.000,00 x (1/7 x 120%) ",
         "14,28", "€\u00A0100,00 x 14,28%"},
        {"within a year, after", dopo, 100, 1000, "150,00", "€\u00A01.000,00 x (1/8 x 120%) ",
         "12,50", "€\u00A0100,00 x 12,5%"},
        {"within 90 days, after", dopo, 60, 1000, "120,00", "€\u00A01.000,00 x (1/10 x 120%) ",
         "11,11", "€\u00A0100,00 x 11,11%"},
        {"within 30 days, minimum, after", dopo, 20, 200, "20,00",
         "€\u00A0200 (Sanzione minima) x 1/10", "10,00", "€\u00A0100,00 x 10%"},
        {"within 14 days, after", dopo, 3, 1000, "60,00", "€\u00A01.000,00 x (1/10 x 60%) ", "1,98",
         "€\u00A0100,00 x 0,66% x 3 giorni"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        imposte(c.t, 100);
        digita(c.scadenza, c.scadenza.addDays(c.giorni));
        EXPECT_EQ(valore("RAVVOPESANZIONI"), QString::fromUtf8(c.sanzione));
        EXPECT_EQ(valore("DESCSANZIONI"), QString::fromUtf8(c.descrizione));
        EXPECT_EQ(valore("RAVVOPESANZIONIBOLLO"), QString::fromUtf8(c.sanzioneBollo));
        EXPECT_EQ(valore("DESCSANZIONIBOLLO"), QString::fromUtf8(c.descrizioneBollo));
    }
}

// The bands are the system folder's table, read at every computation: a
// band added there counts at once, a broken one is reported with its row.
TEST_F(RavvedimentoOperosoTest, TheBandsAreTheSettingsTable)
{
    const QString file = SystemPath + "/SANZIONIRAVVEDIMENTO.CDS";
    const auto tabella = [&](int tributo, int finoGiorni, int denominatore, const char *percento) {
        TClientDataSet t;
        t.LoadFromFile(file);
        t.EmptyDataSet();
        t.Append();
        t.FieldByName("IMPOSTA")->SetAsInteger(tributo);
        t.FieldByName("DADATA")->SetAsDate(QDate(2030, 1, 1));
        if (finoGiorni)
            t.FieldByName("FINOGIORNI")->SetAsInteger(finoGiorni);
        t.FieldByName("DENOMINATORE")->SetAsInteger(denominatore);
        t.FieldByName("PERCENTUALE")->SetAsString(QLatin1String(percento));
        t.Post();
        t.MergeChangeLog();
        t.SaveToFile(file, dfBinary);
    };
    imposte(1000, 100);
    tabella(1, 0, 5, "100");
    digita(QDate(2030, 3, 1), QDate(2030, 3, 11));
    EXPECT_EQ(valore("RAVVOPESANZIONI"), "200,00");
    EXPECT_EQ(valore("DESCSANZIONI"), "€\u00A01.000,00 x (1/5 x 100%) ");
    EXPECT_EQ(valore("RAVVOPESANZIONIBOLLO"), "") << "no band of the stamp duty";
    // Before the band's period nothing applies.
    digita(QDate(2029, 12, 1), QDate(2029, 12, 11));
    EXPECT_EQ(valore("RAVVOPESANZIONI"), "");

    const struct {
        int tributo, finoGiorni, denominatore;
        const char *messaggio;
    } guasti[] = {
        {3, 0, 5, "la fascia della riga 1 è di un tributo sconosciuto"},
        {1, -3, 5, "la fascia della riga 1 ha un limite di giorni non valido"},
        {1, 0, -5, "la fascia della riga 1 ha un denominatore negativo"},
    };
    for (const auto &g : guasti) {
        SCOPED_TRACE(g.messaggio);
        tabella(g.tributo, g.finoGiorni, g.denominatore, "100");
        try {
            digita(QDate(2030, 3, 1), QDate(2030, 3, 12));
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError &e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(g.messaggio));
        }
    }
}

// The interest runs over the days after the due date up to the payment,
// period by period in date order, always over 365.
TEST_F(RavvedimentoOperosoTest, LegalInterestPeriodByPeriod)
{
    const struct {
        const char *caso;
        QDate scadenza, versamento;
        const char *interessi;
        const char *descrizione; // of 1,000.00; the stamp duty's is the same on 100,00
        const char *interessiBollo;
    } casi[] = {
        {"2020 into 2021", QDate(2020, 12, 20), QDate(2021, 1, 10), "0,02",
         "(11/365 x 0,05% + 10/365 x 0,01%)", "0,00"},
        {"2024 to 2026", QDate(2024, 12, 20), QDate(2026, 1, 10), "21,19",
         "(11/365 x 2,50% + 365/365 x 2,00% + 10/365 x 1,60%)", "2,12"},
        {"a leap year over 365", QDate(2023, 12, 31), QDate(2024, 12, 31), "25,07",
         "(366/365 x 2,50%)", "2,51"},
        {"from before 2008", QDate(2007, 12, 20), QDate(2008, 1, 10), "0,82", "(10/365 x 3,00%)",
         "0,08"},
        {"one day of a new period", QDate(2009, 12, 31), QDate(2010, 1, 1), "0,03",
         "(1/365 x 1,00%)", "0,00"},
        {"all before 2008", QDate(2007, 1, 1), QDate(2007, 3, 1), "0,00", nullptr, "0,00"},
    };
    imposte(1000, 100);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        digita(c.scadenza, c.versamento);
        EXPECT_EQ(valore("RAVVOPEINTERESSI"), QString::fromUtf8(c.interessi));
        EXPECT_EQ(valore("RAVVOPEINTERESSIBOLLO"), QString::fromUtf8(c.interessiBollo));
        const QString periodi = QString::fromUtf8(c.descrizione);
        EXPECT_EQ(valore("DESCINTERESSI"),
                  c.descrizione ? QStringLiteral("€\u00A01.000,00 x ") + periodi : QString());
        // A stamp-duty interest that rounds to 0,00 is still above 0.
        EXPECT_EQ(valore("DESCINTERESSIBOLLO"),
                  c.descrizione ? QStringLiteral("€\u00A0100,00 x ") + periodi : QString());
    }
}

// A payment on the due date or before it, or a date taken away, leaves no
// result and no description of an earlier computation behind.
TEST_F(RavvedimentoOperosoTest, NoDelayEmptiesEveryResult)
{
    imposte(1000, 100);
    const QDate scadenza(2024, 3, 1);
    const struct {
        const char *caso;
        QDate scadenza, versamento;
        const char *giorni;
    } casi[] = {
        {"paid on the due date", scadenza, scadenza, "0"},
        {"paid before", scadenza, scadenza.addDays(-3), "-3"},
        {"no payment date", scadenza, QDate(), ""},
        {"no due date", QDate(), scadenza, ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        digita(scadenza, scadenza.addDays(40));
        ASSERT_FALSE(valore("DESCSANZIONIBOLLO").isEmpty());
        digita(c.scadenza, c.versamento);
        EXPECT_EQ(valore("RAVVOPEGG"), QLatin1String(c.giorni));
        for (const char *risultato : kRisultati)
            EXPECT_EQ(valore(risultato), QString()) << risultato;
    }
}

TEST_F(RavvedimentoOperosoTest, NoStampDutyLeavesItsResultsEmpty)
{
    imposte(1000, 100);
    digita(QDate(2024, 3, 1), QDate(2024, 4, 10));
    ASSERT_EQ(valore("DESCINTERESSIBOLLO").isEmpty(), false);
    imposte(1000, 0);
    digita(QDate(2024, 3, 1), QDate(2024, 4, 10));
    for (const char *risultato : {"RAVVOPESANZIONIBOLLO", "RAVVOPEINTERESSIBOLLO",
                                  "DESCSANZIONIBOLLO", "DESCINTERESSIBOLLO"})
        EXPECT_EQ(valore(risultato), QString()) << risultato;
    EXPECT_EQ(valore("RAVVOPESANZIONI"), "120,00");
    EXPECT_EQ(valore("DESCINTERESSI"), "€\u00A01.000,00 x (40/365 x 2,50%)");
}

// Without the dialog only the stored days count; the document's own fields
// change, the other document's stay, DATI stays in edit state, and the dates
// are left without a handler.
TEST_F(RavvedimentoOperosoTest, WithoutTheDialogTheStoredDaysCount)
{
    imposte(1000, 0, 1);
    pratica.ClientDataSetDATI.Edit();
    campo("RAVVOPEDDISCA", 1)->SetAsDate(QDate(2024, 3, 1));
    campo("RAVVOPEDDIVER", 1)->SetAsDate(QDate(2024, 3, 11));
    campo("RAVVOPEGG", 1)->SetAsInteger(100);
    pratica.ClientDataSetDATI.Post();

    EseguiRavvedimentoOperoso(pratica, 1, false);
    EXPECT_EQ(pratica.ClientDataSetDATI.State(), dsEdit);
    EXPECT_EQ(valore("RAVVOPEGG", 1), "100");
    EXPECT_EQ(valore("DESCSANZIONI", 1), "€\u00A01.000,00 x (1/8 x 120%) ");
    EXPECT_EQ(valore("DESCINTERESSI", 1), "€\u00A01.000,00 x (10/365 x 2,50%)");
    EXPECT_EQ(valore("RAVVOPESANZIONI", 2), QString());
    EXPECT_FALSE(campo("RAVVOPEDDISCA", 1)->OnChange);
    EXPECT_FALSE(campo("RAVVOPEDDIVER", 1)->OnChange);

    scriviData("RAVVOPEDDIVER", QDate(2024, 3, 5), 1);
    EXPECT_EQ(valore("RAVVOPEGG", 1), "100");
}

class InteressiLegaliTest : public RavvedimentoOperosoTest
{
protected:
    struct Periodo {
        QDate dal, al;
        const char *tasso;
    };
    void tabella(std::initializer_list<Periodo> periodi)
    {
        TClientDataSet t;
        t.FieldDefs.Add("DADATA", ftDate);
        t.FieldDefs.Add("ADATA", ftDate);
        t.FieldDefs.Add("TASSO", ftBCD, 2);
        t.CreateDataSet();
        for (const Periodo &p : periodi) {
            t.Append();
            if (p.dal.isValid())
                t.FieldByName("DADATA")->SetAsDate(p.dal);
            if (p.al.isValid())
                t.FieldByName("ADATA")->SetAsDate(p.al);
            t.FieldByName("TASSO")->SetAsString(QLatin1String(p.tasso));
            t.Post();
        }
        t.MergeChangeLog();
        t.SaveToFile(SystemPath + "/INTERESSILEGALI.CDS", dfBinary);
    }
};

// The days of each period between a due date and a payment date; a missing
// due date counts every day of the periods up to the payment.
TEST(GiorniPerPeriodo, DaysAfterTheDueDateUpToThePayment)
{
    const std::vector<PeriodoInteresseLegale> periodi = {
        {QDate(2008, 1, 1), QDate(2009, 12, 31), 3}, {QDate(2010, 1, 1), QDate(), 1}};
    const struct {
        QDate scadenza, versamento;
        std::vector<int> giorni;
    } casi[] = {
        {QDate(2009, 12, 30), QDate(2010, 1, 2), {1, 2}},
        {QDate(), QDate(2010, 1, 2), {731, 2}},
        {QDate(2007, 12, 1), QDate(2008, 1, 1), {1, 0}},
        {QDate(2010, 3, 1), QDate(2010, 3, 1), {0, 0}},
        {QDate(2010, 3, 1), QDate(2010, 2, 1), {0, 0}},
        {QDate(2010, 3, 1), QDate(), {0, 0}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE((c.scadenza.toString(Qt::ISODate) + " " + c.versamento.toString(Qt::ISODate))
                         .toStdString());
        EXPECT_EQ(GiorniPerPeriodo(periodi, c.scadenza, c.versamento), c.giorni);
    }
}

// The rates are read at every computation: a new year's rate counts at
// once, and rows kept out of order are described in date order.
TEST_F(InteressiLegaliTest, RatesAreReadAtEveryComputationInDateOrder)
{
    imposte(1000, 0);
    tabella({{QDate(2025, 1, 1), QDate(), "2"}, {QDate(2024, 1, 1), QDate(2024, 12, 31), "2,5"}});
    digita(QDate(2024, 12, 20), QDate(2025, 1, 10));
    EXPECT_EQ(valore("DESCINTERESSI"), "€\u00A01.000,00 x (11/365 x 2,50% + 10/365 x 2,00%)");

    tabella({{QDate(2024, 1, 1), QDate(2024, 12, 31), "2,5"},
             {QDate(2025, 1, 1), QDate(2025, 1, 5), "2"},
             {QDate(2025, 1, 6), QDate(), "3"}});
    digita(QDate(2024, 12, 20), QDate(2025, 1, 10));
    EXPECT_EQ(valore("DESCINTERESSI"),
              "€\u00A01.000,00 x (11/365 x 2,50% + 5/365 x 2,00% + 5/365 x 3,00%)");
    // 1000 x (0.025 x 11 + 0.02 x 5 + 0.03 x 5) / 365 = 1.4384
    EXPECT_EQ(valore("RAVVOPEINTERESSI"), "1,44");
}

// A day that two rows share counts once, in the earlier period.
TEST_F(InteressiLegaliTest, OverlappingPeriodsCountEachDayOnce)
{
    imposte(1000, 0);
    tabella({{QDate(2024, 1, 1), QDate(2025, 1, 3), "2,5"}, {QDate(2025, 1, 1), QDate(), "2"}});
    digita(QDate(2024, 12, 20), QDate(2025, 1, 10));
    EXPECT_EQ(valore("DESCINTERESSI"), "€\u00A01.000,00 x (14/365 x 2,50% + 7/365 x 2,00%)");
}

// A broken table stops the computation with its reason, and the dates keep
// their handler for the next try.
TEST_F(InteressiLegaliTest, BrokenTableIsReportedAndTheDatesStayHooked)
{
    imposte(1000, 0);
    const struct {
        const char *caso;
        std::function<void()> guasto;
        const char *messaggio;
    } casi[] = {
        {"no start",
         [&] {
             tabella({{QDate(), QDate(2024, 12, 31), "2,5"}});
         },
         "Tabella degli interessi legali: il periodo della riga 1 non ha la data di inizio"},
        {"ends before it starts",
         [&] {
             tabella({{QDate(2023, 1, 1), QDate(2023, 12, 31), "5"},
                      {QDate(2024, 1, 1), QDate(2023, 12, 31), "2,5"}});
         },
         "Tabella degli interessi legali: il periodo della riga 2 finisce prima di iniziare"},
        {"missing", [&] { QFile::remove(SystemPath + "/INTERESSILEGALI.CDS"); },
         "INTERESSILEGALI.CDS"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        for (const char *radice : {"RAVVOPEDDISCA", "RAVVOPEDDIVER", "RAVVOPEGG"})
            campo(radice)->Clear();
        TRavvedimentoOperoso ravvedimento(pratica, 2);
        ravvedimento.FormShow();
        scriviData("RAVVOPEDDISCA", QDate(2024, 12, 20));
        c.guasto();
        try {
            scriviData("RAVVOPEDDIVER", QDate(2025, 1, 10));
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError &e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.messaggio));
        }
        EXPECT_TRUE(campo("RAVVOPEDDISCA")->OnChange);
        EXPECT_TRUE(campo("RAVVOPEDDIVER")->OnChange);
        EXPECT_EQ(valore("RAVVOPEGG"), "21");
    }
}

} // namespace
