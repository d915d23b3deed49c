/*
 * Prints the tax settlement report of a preliminary contract or a purchase proposal and checks the
 * PDF that reaches the opener. SetUp stores one complete set of contract data; a test overrides a
 * few fields with importi, adds properties or advances, and calls stampa, which returns the lines
 * of the document. Amounts such as the total registration tax are stored by the tests, not worked
 * out, so a case can combine them freely. The checks cover texts, tax codes, totals, document
 * information, column positions and a failed write.
 */
#include "calc/stampa_liquidazione_imposte.h"

#include "platform/system/file_opener.h"
#include <qpdf/QPDF.hh>
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/ricostruisci_tabella.h"

#include "intestazione_fixture.h"
#include "ravvedimento_fixture.h"
#include "righe_pdf.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::Not;

namespace
{

class StampaLiquidazioneTest : public RavvedimentoSandbox
{
protected:
    void SetUp() override
    {
        RavvedimentoSandbox::SetUp();
        scriviIntestazione(QStringLiteral("Studio Tecnico Bianchi"));
        TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
        // The fields have to be defined before CreateDataSet builds the table, and the index can
        // name them only after that.
        DefinisciCampi(acconti.FieldDefs, *practiceTable(QStringLiteral("ACCONTI")));
        acconti.CreateDataSet();
        // TIPO leads the index, so the advances of one kind of document lie together and can be
        // selected with a range.
        acconti.SetIndexFieldNames(QStringLiteral("TIPO;DATA;IDUNICO"));
        CreaArchivioImmobili(&pratica.ClientDataSetIMMOBILI, {});
        // The figures agree with one another: 0.5% of the 20,000 deposit is 100, with the fixed
        // 200 it makes 300, and 8 pages are 2 sheets at 16.00 in one copy, 32. The plain total is
        // therefore 332.
        importi({{"TIPOCONTRATTO", 1},
                 {"IMPOSTAFISSA2", 200.0},
                 {"ACCCAPIMPOSTA2", 100.0},
                 {"IMPOSTAREGTOT2", 300.0},
                 {"IMPOSTADIBOLLO2", 32.0},
                 {"CAPARRAIMPORTO2", 20000.0},
                 {"CAPARRAIMPOSTA2", 100.0},
                 {"NUMEROPAGINEDOC2", 8},
                 {"NUMEROCOPIEDOC2", 1},
                 // A deed of the F23's time, with its "T" codes; the F24's
                 // have their own test.
                 {"DATASTIPULA1", QDate(2019, 5, 10)},
                 {"DATASTIPULA2", QDate(2019, 6, 1)}});
    }

    // Changes the named fields and leaves the others as they were, so values set by an earlier
    // case stay until overwritten. Values pass as variants: numbers, dates and a null, for a
    // missing date, go through the same call.
    void importi(std::initializer_list<std::pair<const char *, QVariant>> valori)
    {
        pratica.ClientDataSetDATI.Edit();
        for (const auto &[nome, valore] : valori)
            pratica.ClientDataSetDATI.FieldByName(QLatin1String(nome))->SetAsVariant(valore);
        pratica.ClientDataSetDATI.Post();
    }
    // "CF" stands for buildings and "CT" for land, as the deposit code test shows.
    void immobile(const char *catasto, const char *agevolazioni)
    {
        TClientDataSet &i = pratica.ClientDataSetIMMOBILI;
        i.Append();
        i.FieldByName("CATASTO")->SetAsString(catasto);
        i.FieldByName("AGEVOLAZIONI")->SetAsString(agevolazioni);
        i.Post();
    }
    // The tax is stored as given, not computed from the amount: the caller keeps the two
    // consistent, as with 150 on 5,000 for a rate of 3%.
    void acconto(int tipo, double importo, bool soggetto, double imposta)
    {
        TClientDataSet &a = pratica.ClientDataSetACCONTI;
        a.Append();
        a.FieldByName("TIPO")->SetAsInteger(tipo);
        a.FieldByName("DATA")->SetAsDate(QDate(2025, 6, 1));
        a.FieldByName("IMPORTO")->SetAsFloat(importo);
        a.FieldByName("SOGGETTOREGISTRO")->SetAsBoolean(soggetto);
        a.FieldByName("IMPOSTA")->SetAsFloat(imposta);
        a.Post();
    }
    // A payment date and the four correction amounts with their texts.
    void ravvedimento(QVariant pagamento, double sanzioni, double interessi, double sanzioniBollo,
                      double interessiBollo)
    {
        importi({{"RAVVOPEDDIVER2", pagamento},
                 {"RAVVOPESANZIONI2", sanzioni},
                 {"RAVVOPEINTERESSI2", interessi},
                 {"RAVVOPESANZIONIBOLLO2", sanzioniBollo},
                 {"RAVVOPEINTERESSIBOLLO2", interessiBollo},
                 {"DESCSANZIONI2", "DESC-SANZ"},
                 {"DESCINTERESSI2", "DESC-INT"},
                 {"DESCSANZIONIBOLLO2", "DESC-SANZB"},
                 {"DESCINTERESSIBOLLO2", "DESC-INTB"}});
    }
    // Kind 2 is the preliminary contract and kind 1 the proposal. The pages are returned as one
    // list.
    QStringList stampa(int nTipo = 2)
    {
        const qsizetype aperti = opener.files.size();
        EseguiStampaLiquidazioneImposte(pratica, nTipo);
        EXPECT_EQ(opener.files.size(), aperti + 1);
        // Leaves before last() when nothing was opened, since the expectation above does not end
        // the function.
        if (opener.files.size() == aperti)
            return {};
        pdf::PdfDocument doc(opener.files.last());
        return testiDocumento(doc);
    }

    platform::RecordingFileOpener opener;
    platform::ScriptedDialogService dialoghi;
    // Must follow dialoghi: members are destroyed in reverse order, so the guard goes first.
    platform::ScopedDialogService guardia{dialoghi};
};

TEST_F(StampaLiquidazioneTest, WritesTheReportInTheTemporaryFolderAndOpensIt)
{
    const QStringList testi = stampa();
    EXPECT_EQ(opener.files.value(0), QDir(TempPath).filePath("CALCOLO IMPOSTE.PDF"));
    EXPECT_EQ(testi.value(0), "CALCOLO IMPOSTE - PRELIMINARE DI COMPRAVENDITA | "
                              "Studio Tecnico Bianchi");
    EXPECT_EQ(testi.last(), "Pagina 1 di 1");
    EXPECT_THAT(testi, Contains("RIEPILOGO DATI CONTRATTUALI"));
    EXPECT_THAT(testi, Contains("Tipologia | Compravendita non soggetta ad I.V.A."));
    EXPECT_THAT(testi, Contains("Imponibile per imposta di registro | €\u00A020.000,00"));
    EXPECT_THAT(testi, Contains("109T | Imposta di registro fissa | €\u00A0200,00"));
    // With no property entered the code column is empty, and the line starts with the description.
    EXPECT_THAT(testi, Contains("Imposta di registro su caparra confirmatoria e acconti | €\u00A0100,00"));
    EXPECT_THAT(testi, Contains("456T | Imposta di bollo | €\u00A032,00"));
    // 200 + 100 + 32.
    EXPECT_THAT(testi, Contains("TOTALE | €\u00A0332,00"));
    EXPECT_THAT(testi, Contains("Imposta di registro | €\u00A0200,00 + (€\u00A020.000,00 x 0,50%) | €\u00A0300,00"));
    EXPECT_THAT(testi, Contains("Imposta di bollo | 2 fogli x €\u00A016,00 x 1 copie del contratto | "
                                "€\u00A032,00"));

    // A second print replaces the first file.
    EseguiStampaLiquidazioneImposte(pratica, 1);
    // The file name is fixed, so both prints record the same path, and opening it now shows the
    // content of the second.
    EXPECT_EQ(opener.files.value(1), opener.files.value(0));
    pdf::PdfDocument doc(opener.files.value(1));
    EXPECT_EQ(testiPagina(doc, 1).value(0), "CALCOLO IMPOSTE - PROPOSTA DI ACQUISTO | "
                                            "Studio Tecnico Bianchi");
}

TEST_F(StampaLiquidazioneTest, TheDocumentInformationNamesTheProgramAndTheMaker)
{
    // The lines returned are not needed; the call is made for the file.
    stampa();
    pdf::PdfDocument doc(opener.files.value(0));
    // The information dictionary is reached through the trailer. The handle belongs to the open
    // document, so doc must stay alive while it is read.
    QPDFObjectHandle info = doc.qpdf().getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Calcolo delle imposte");
    EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Lantica");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Morvel");
    EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), "Morvel");
}

TEST_F(StampaLiquidazioneTest, TheTypologyFollowsTheContractKind)
{
    const struct {
        int tipo;
        const char *testo;
    } casi[] = {{1, "Compravendita non soggetta ad I.V.A."},
                {2, "Compravendita soggetta ad I.V.A."},
                {3, "Donazione"},
                {4, "Donazione"}};
    for (const auto &c : casi) {
        // Changes the kind alone; the amounts of SetUp stay in place.
        importi({{"TIPOCONTRATTO", c.tipo}});
        EXPECT_THAT(stampa(), Contains(QStringLiteral("Tipologia | ") + c.testo)) << c.tipo;
    }
}

// First home anywhere wins, then buildings, then land; nothing leaves the
// code column empty.
TEST_F(StampaLiquidazioneTest, TheDepositCodeFollowsReliefAndCadastre)
{
    const struct {
        std::vector<std::pair<const char *, const char *>> immobili;
        // The separator is part of the value, so the empty case expects a line that begins with
        // the description.
        const char *codice;
    } casi[] = {{{}, ""},
                {{{"CT", ""}}, "105T | "},
                {{{"CT", ""}, {"CF", ""}}, "104T | "},
                {{{"CF", ""}, {"CT", "PRIMA CASA"}}, "101T | "}};
    // In the last case the building alone would give 104T, but the relief on the land takes
    // precedence and gives 101T, although that property comes second.
    for (const auto &c : casi) {
        // Removes the properties of the previous case, which could decide the code in place of the
        // new ones.
        pratica.ClientDataSetIMMOBILI.EmptyDataSet();
        for (const auto &[catasto, agevolazioni] : c.immobili)
            immobile(catasto, agevolazioni);
        EXPECT_THAT(stampa(), Contains(QString::fromUtf8(c.codice) +
                                       "Imposta di registro su caparra confirmatoria e acconti | "
                                       "€\u00A0100,00"))
            << c.codice;
    }
}

TEST_F(StampaLiquidazioneTest, AdvancesSubjectToRegistrationTaxJoinTheTaxableAndTheDetail)
{
    // Of the three advances just the first counts: the second is not subject to the tax and the
    // third belongs to kind 1. The taxable is 20,000 + 5,000 = 25,000.
    acconto(2, 5000, true, 150);
    acconto(2, 7000, false, 0);
    acconto(1, 9000, true, 270);
    const QStringList testi = stampa();
    EXPECT_THAT(testi, Contains("Imponibile per imposta di registro | €\u00A025.000,00"));
    // The rate is shown as tax over amount, 150 / 5,000 = 3%. The figure on the right is the
    // stored total of 300, not the sum of the terms, which would be 450.
    EXPECT_THAT(testi, Contains("Imposta di registro | €\u00A0200,00 + (€\u00A020.000,00 x 0,50%) + "
                                "(€\u00A05.000,00 x 3,00%) | €\u00A0300,00"));
    // The range of the document stays set, as its registration page sets it.
    EXPECT_EQ(pratica.ClientDataSetACCONTI.RecordCount(), 2);
}

TEST_F(StampaLiquidazioneTest, WithoutTaxOnDepositOrAdvancesTheDetailIsTheFixedTax)
{
    importi({{"CAPARRAIMPOSTA2", 0.0}});
    // Subject to the tax but with no tax due, so it adds no term to the detail.
    acconto(2, 5000, true, 0);
    EXPECT_THAT(stampa(), Contains("Imposta di registro | €\u00A0200,00 | €\u00A0300,00"));
}

// Sanctions and interests of the correction: printed, and counted, only
// with a payment date and a sanction above zero.
TEST_F(StampaLiquidazioneTest, CorrectionRowsNeedAPaymentDateAndASanction)
{
    const QString sanz = "671T | Sanzioni imposta di registro | €\u00A012,00";
    const QString inte = "731T | Interessi imposta di registro | €\u00A03,00";
    const QString sanzB = "675T | Sanzioni imposta di bollo | €\u00A05,00";
    const QString inteB = "731T | Interessi imposta di bollo | €\u00A01,00";
    const QString detSanz = "Sanzioni imposta di registro | DESC-SANZ | €\u00A012,00";
    const QString detInteB = "Interessi imposta di bollo | DESC-INTB | €\u00A01,00";
    // The totals start from 332. With date and sanctions, 12 + 3 + 5 + 1 bring it to 353; without
    // interest, 12 + 5 bring it to 349. With no date, or with interest of 3 and 1 but no sanction,
    // it stays at 332.
    const struct {
        QVariant pagamento;
        double sanzioni, interessi, sanzioniBollo, interessiBollo;
        QStringList presenti, assenti;
        const char *totale;
    } casi[] = {
        {QVariant(), 12, 3, 5, 1, {}, {sanz, inte, sanzB, inteB, detSanz, detInteB}, "€\u00A0332,00"},
        {QDate(2026, 1, 10), 12, 3, 5, 1, {sanz, inte, sanzB, inteB, detSanz, detInteB}, {},
         "€\u00A0353,00"},
        // More than a year late before 2015: interest without a sanction.
        {QDate(2014, 3, 1), 0, 3, 0, 1, {}, {inte, inteB}, "€\u00A0332,00"},
        {QDate(2026, 1, 10), 12, 0, 5, 0, {sanz, sanzB, detSanz}, {inte, inteB}, "€\u00A0349,00"},
    };
    for (const auto &c : casi) {
        // Writes the date and the four amounts again in each case, so nothing carries over from
        // the one before.
        ravvedimento(c.pagamento, c.sanzioni, c.interessi, c.sanzioniBollo, c.interessiBollo);
        const QStringList testi = stampa();
        for (const QString &t : c.presenti)
            EXPECT_THAT(testi, Contains(t)) << c.totale;
        for (const QString &t : c.assenti)
            EXPECT_THAT(testi, Not(Contains(t))) << c.totale;
        EXPECT_THAT(testi, Contains(QStringLiteral("TOTALE | ") + c.totale));
    }
}

// The report's columns start where the layout puts them (15 mm margin).
TEST_F(StampaLiquidazioneTest, ADeedFromSeptember2020ListsTheF24Codes)
{
    // A building, so that the deposit has a code of its own, 104T, under the earlier set.
    immobile("CF", "");
    // Date and sanctions are both present, so the correction rows are printed and their codes can
    // be compared.
    ravvedimento(QDate(2026, 1, 10), 12, 3, 5, 1);
    // The first two dates are one day apart, on either side of the change. Under the later codes
    // the fixed tax and the deposit share 1550, and the two interests share 1554.
    const struct {
        QVariant stipula;
        QStringList righe;
    } casi[] = {
        {QDate(2020, 8, 31),
         {"109T | Imposta di registro fissa | €\u00A0200,00",
          "104T | Imposta di registro su caparra confirmatoria e acconti | €\u00A0100,00",
          "671T | Sanzioni imposta di registro | €\u00A012,00",
          "731T | Interessi imposta di registro | €\u00A03,00", "456T | Imposta di bollo | €\u00A032,00",
          "675T | Sanzioni imposta di bollo | €\u00A05,00", "731T | Interessi imposta di bollo | €\u00A01,00"}},
        {QDate(2020, 9, 1),
         {"1550 | Imposta di registro fissa | €\u00A0200,00",
          "1550 | Imposta di registro su caparra confirmatoria e acconti | €\u00A0100,00",
          "1551 | Sanzioni imposta di registro | €\u00A012,00",
          "1554 | Interessi imposta di registro | €\u00A03,00", "1552 | Imposta di bollo | €\u00A032,00",
          "1553 | Sanzioni imposta di bollo | €\u00A05,00", "1554 | Interessi imposta di bollo | €\u00A01,00"}},
        // A deed still to be signed is paid today, with the F24.
        {QVariant(), {"1550 | Imposta di registro fissa | €\u00A0200,00"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.stipula.toString().toStdString());
        importi({{"DATASTIPULA2", c.stipula}});
        const QStringList testi = stampa();
        for (const QString &riga : c.righe)
            EXPECT_THAT(testi, Contains(riga));
        // The codes do not touch the amounts: the total is 332 + 21 = 353 in all three cases.
        EXPECT_THAT(testi, Contains(QStringLiteral("TOTALE | €\u00A0353,00")));
    }
}

TEST_F(StampaLiquidazioneTest, TaxTableColumnsStartAtTheirTabs)
{
    stampa();
    pdf::PdfDocument doc(opener.files.value(0));
    // A named local, because the pointers taken below lead into it.
    const auto righe = righePagina(doc, 1);
    const pdf::TextRun *codice = testoEsatto(righe, "109T");
    const pdf::TextRun *descrizione = testoEsatto(righe, "Imposta di registro fissa");
    const pdf::TextRun *titolo = testoEsatto(righe, "RIEPILOGO IMPOSTE DA VERSARE");
    // A text that was not found gives null, so the three are checked before they are used.
    ASSERT_TRUE(codice && descrizione && titolo);
    // Positions in the PDF are in points; the factor turns them into millimetres. The text starts
    // 1 mm inside the 15 mm margin, and the description another 15 mm to the right.
    EXPECT_NEAR(codice->x * kPuntoInMm, 16, 0.5);
    EXPECT_NEAR(descrizione->x * kPuntoInMm, 31, 0.5);
    EXPECT_NEAR(titolo->size, 10, 0.01);
    EXPECT_TRUE(titolo->font.contains("Bold")) << titolo->font.toStdString();
    // Centred over the 180 mm box.
    EXPECT_NEAR((titolo->x + titolo->advance / 2) * kPuntoInMm, 105, 1.0);
}

TEST_F(StampaLiquidazioneTest, AFailedRenderShowsWhyAndOpensNothing)
{
    // The temporary folder replaced by a file: nothing can be written there.
    QDir(TempPath).removeRecursively();
    QFile blocco(TempPath);
    // Opening for writing creates the file, which takes the place of the folder; no path below it
    // can then be created.
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    EseguiStampaLiquidazioneImposte(pratica, 2);
    EXPECT_TRUE(opener.files.isEmpty());
    const auto messaggi = dialoghi.messages();
    // ASSERT, since the single message is read by index next.
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0].message.kind, platform::MessageKind::Error);
    // Checks the beginning of the message and leaves the rest of its text free.
    EXPECT_TRUE(messaggi[0].message.text.startsWith("Impossibile scrivere il file"));
}

} // namespace
