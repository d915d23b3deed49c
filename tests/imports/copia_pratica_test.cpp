// The copy of another practice's sections into the open practice, from a
// document the program itself saved.

#include "imports/copies/copia_pratica.h"
#include "imports/copies/copia_pratica_dialogo.h"

#include "base/database_error.h"
#include "documenti_fixture.h"
#include "practice/shares/quote.h"

namespace
{

// Sets the choices listed here to zero, so that a test can switch on just the sections it is about
// and any other change in the practice counts as an error.
ScelteCopiaPratica nessunaScelta()
{
    ScelteCopiaPratica s;
    s.nDati = s.nDanti = s.nAventi = s.nImmobili = s.nValutazione = s.nLotti = 0;
    s.aSezioni.fill(0);
    s.nPropostaDati = s.nPreliminareDati = 0;
    return s;
}

// Finds a row by the text of one field and returns its IDUNICO, or -1 if there is none. The first
// match wins. The range is cancelled first, since a range left on the table would hide rows, and
// the cursor stays on the row found.
int idDi(TClientDataSet &d, const char *cCampo, const QString &cValore)
{
    d.CancelRange();
    for (d.First(); !d.Eof(); d.Next())
        if (d.FieldByName(QLatin1String(cCampo))->AsString() == cValore)
            return d.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    return -1;
}

class CopiaPraticaTest : public DocumentiTest
{
protected:
    // Copies into the fixture's practice. On a false result the reason is in errore, which the
    // tests print when a copy fails.
    bool copia(const ScelteCopiaPratica &scelte, const QString &cFile)
    {
        return CopiaDatiDaPratica(pratica, cFile, scelte, errore);
    }
    QString errore;
};

TEST_F(CopiaPraticaTest, NothingChosenOnlyUnpacksAndDeletesTheCopy)
{
    // A party that could be copied, so the empty table at the end means that nothing was chosen,
    // not that nothing was there.
    aggiungiRiga(origine.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "ROSSI"}});
    const QString cFile = salvaOrigine();
    // Cleared by hand, so that the check below sees only what the dialog did.
    pratica.lPraticaModificata = false;
    TCopyDatidaDocQV1 dialogo(pratica);
    // The boxes are set through the dialog's own handler, as a user's choice would be.
    for (CasellaScelta &c : dialogo.Caselle)
        dialogo.SceltaCambiata(c.cNome, 0);
    dialogo.ImpostaDocumento(cFile);
    dialogo.cxButtonOKClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.text, "Operazione completata.");
    EXPECT_TRUE(pratica.ClientDataSetSOGGETTI.IsEmpty());
    EXPECT_FALSE(pratica.lPraticaModificata);
    // No unpacked copy of the document is left on disk.
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

TEST_F(CopiaPraticaTest, PartiesReplaceOnlyTheirSideAndSharesFollowBothSides)
{
    // The identifiers are fixed at 3 and 5, while the practice has a row 40. The copied parties
    // therefore get new numbers, and the shares must be rewritten to match.
    const int nRossi =
        aggiungiRiga(origine.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "ROSSI"}}, 3);
    const int nBianchi = aggiungiRiga(origine.ClientDataSetSOGGETTI,
                                      {{"TIPO", 2}, {"COGNOME-RAGSOC", "BIANCHI"}}, 5);
    // Three share lines joined by line breaks, with none at the end. Number 77 belongs to no party
    // of the document, so there is nothing to translate it to.
    const QString cQuote = RigaQuotaInTesto(nRossi, 1, 2, DirittoPienaProprieta) + "\r\n" +
                           RigaQuotaInTesto(nBianchi, 1, 2, DirittoPienaProprieta) + "\r\n" +
                           RigaQuotaInTesto(77, 1, 3, DirittoUsufrutto);
    aggiungiRiga(origine.ClientDataSetIMMOBILI,
                 {{"CATASTO", "CF"}, {"QUOTE", cQuote}, {"VALORESTIMATO", 1000}});
    const QString cFile = salvaOrigine();
    aggiungiRiga(pratica.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "VECCHIO"}}, 40);
    aggiungiRiga(pratica.ClientDataSetSOGGETTI, {{"TIPO", 2}, {"COGNOME-RAGSOC", "VERDI"}});

    ScelteCopiaPratica s = nessunaScelta();
    // Overwriting the type 1 side removes VECCHIO, while adding to the type 2 side leaves VERDI in
    // place.
    s.nDanti = Sovrascrivi;
    s.nAventi = Aggiungi;
    s.nImmobili = Aggiungi;
    ASSERT_TRUE(copia(s, cFile)) << errore.toStdString();

    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    // BIANCHI is added after VERDI and still comes first, so the expected order is not that of
    // insertion.
    EXPECT_EQ(colonna(soggetti, "COGNOME-RAGSOC"), (QStringList{"ROSSI", "BIANCHI", "VERDI"}));
    const int nNuovoRossi = idDi(soggetti, "COGNOME-RAGSOC", "ROSSI");
    const int nNuovoBianchi = idDi(soggetti, "COGNOME-RAGSOC", "BIANCHI");
    // If the number had stayed the same, a share text copied without translation would pass the
    // next check too.
    ASSERT_NE(nNuovoRossi, nRossi);
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    immobili.First();
    // The party that was not copied keeps its line as stored.
    EXPECT_EQ(immobili.FieldByName("QUOTE")->AsString(),
              RigaQuotaInTesto(nNuovoRossi, 1, 2, DirittoPienaProprieta) + "\r\n" +
                  RigaQuotaInTesto(nNuovoBianchi, 1, 2, DirittoPienaProprieta) + "\r\n" +
                  RigaQuotaInTesto(77, 1, 3, DirittoUsufrutto));
    // Outside a division project the estimated value never comes over.
    EXPECT_TRUE(immobili.FieldByName("VALORESTIMATO")->IsNull() ||
                immobili.FieldByName("VALORESTIMATO")->AsFloat() == 0);
    EXPECT_TRUE(pratica.lPraticaModificata);
}

TEST_F(CopiaPraticaTest, SectionRowsBringTheirFilesUnderTheNewNumbers)
{
    TClientDataSet &ipo = origine.ClientDataSetIPOCATASTALE;
    // 1004 is there because its file name begins like that of 100: a match on "$IPO$100" alone
    // would give both files to one row.
    for (int nId : {4, 9, 100, 1004})
        aggiungiRiga(ipo, {{"TIPO", 1}, {"DESCRIZIONE", QString::number(nId)}}, nId);
    // Each file contains its own name, so a copy can be traced to its source after renaming.
    // Number 055 has no row and the URB file belongs to another section, so neither may come over.
    for (const char *nome : {"$IPO$004-rogito 2004.pdf", "$IPO$009.pdf", "$IPO$100-a.pdf",
                             "$IPO$1004-b.pdf", "$IPO$055-orfano.pdf", "$URB$004-altro.pdf"})
        scriviFile(QDir(origine.cArchivioPath).filePath(QString::fromUtf8(nome)), nome);
    const QString cFile = salvaOrigine();
    // Fixes the next number, so the four rows get 12 to 15 and the new file names can be foretold.
    pratica.ClientDataSetIPOCATASTALE.RaiseNextAutoIncValue(12);
    // Already there under a name the copy would take: it stays as it is.
    scriviFile(QDir(pratica.cArchivioPath).filePath("$IPO$013.pdf"), "proprio");

    ScelteCopiaPratica s = nessunaScelta();
    s.aSezioni[0] = Aggiungi;
    ASSERT_TRUE(copia(s, cFile)) << errore.toStdString();

    // In order, 4 becomes 12, 9 becomes 13, 100 becomes 14 and 1004 becomes 15.
    EXPECT_EQ(colonna(pratica.ClientDataSetIPOCATASTALE, "IDUNICO"),
              (QStringList{"12", "13", "14", "15"}));
    // The file names follow the same numbers, padded to three digits, and keep what comes after
    // the number: "004-rogito 2004" becomes "012-rogito 2004", its 2004 untouched.
    EXPECT_EQ(fileConPrefisso(pratica.cArchivioPath, "$"),
              (QStringList{"$IPO$012-rogito 2004.pdf", "$IPO$013.pdf", "$IPO$014-a.pdf",
                           "$IPO$015-b.pdf"}));
    QFile proprio(QDir(pratica.cArchivioPath).filePath("$IPO$013.pdf"));
    ASSERT_TRUE(proprio.open(QIODevice::ReadOnly));
    // Row 9 became 13, whose file name was taken. The practice's own content wins over the copy.
    EXPECT_EQ(proprio.readAll(), "proprio");
    QFile mille(QDir(pratica.cArchivioPath).filePath("$IPO$015-b.pdf"));
    ASSERT_TRUE(mille.open(QIODevice::ReadOnly));
    // Proves that row 15 got the file of 1004 and not that of 100.
    EXPECT_EQ(mille.readAll(), "$IPO$1004-b.pdf");
}

TEST_F(CopiaPraticaTest, OverwritingASectionEmptiesItAndDeletesItsFilesOnly)
{
    aggiungiRiga(origine.ClientDataSetVINCOLI, {{"DESCRIZIONE", "NUOVO"}});
    aggiungiRiga(origine.ClientDataSetATTI, {{"DESCRIZIONE", "ROGITO"}});
    const QString cFile = salvaOrigine();
    // One old row in each section to be overwritten. Neither may survive beside the copied one.
    aggiungiRiga(pratica.ClientDataSetVINCOLI, {{"DESCRIZIONE", "VECCHIO"}});
    aggiungiRiga(pratica.ClientDataSetATTI, {{"DESCRIZIONE", "PRIMO"}});
    // One file belongs to an overwritten section and one to a section left alone, to show that the
    // deletion goes by prefix.
    for (const char *nome : {"$ATT$001-vecchio.pdf", "$IPO$001-resta.pdf"})
        scriviFile(QDir(pratica.cArchivioPath).filePath(QString::fromUtf8(nome)));

    ScelteCopiaPratica s = nessunaScelta();
    s.aSezioni[2] = Sovrascrivi; // ATTI
    s.aSezioni[8] = Sovrascrivi; // VINCOLI
    ASSERT_TRUE(copia(s, cFile)) << errore.toStdString();
    EXPECT_EQ(colonna(pratica.ClientDataSetVINCOLI, "DESCRIZIONE"), QStringList{"NUOVO"});
    EXPECT_EQ(colonna(pratica.ClientDataSetATTI, "DESCRIZIONE"), QStringList{"ROGITO"});
    EXPECT_EQ(fileConPrefisso(pratica.cArchivioPath, "$"), QStringList{"$IPO$001-resta.pdf"});
}

TEST_F(CopiaPraticaTest, AMissingTableIsNamedAndNothingIsCopied)
{
    aggiungiRiga(origine.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "ROSSI"}});
    origine.SalvaTutto();
    // The table's file is removed after the tables are written and before the folder is packed.
    // Only in that order does the document lack it.
    QFile::remove(FileTabella(origine.cArchivioPath, "ATTI"));
    QString error;
    const QString cFile = QDir(DataPath).filePath("Monco.qv1");
    ASSERT_TRUE(SalvaPratica(origine.cArchivioPath, cFile, &error));
    aggiungiRiga(pratica.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "VECCHIO"}});
    pratica.lPraticaModificata = false;

    // Run with the default choices, so a refusal that came only after some copying would show in
    // the parties below.
    EXPECT_FALSE(copia(ScelteCopiaPratica(), cFile));
    EXPECT_EQ(errore, "Il documento selezionato non contiene la tabella ATTI");
    EXPECT_EQ(colonna(pratica.ClientDataSetSOGGETTI, "COGNOME-RAGSOC"), QStringList{"VECCHIO"});
    EXPECT_FALSE(pratica.lPraticaModificata);
    // The refused document's unpacked folder is removed too.
    EXPECT_TRUE(cartelleEstratte().isEmpty());

    TCopyDatidaDocQV1 dialogo(pratica);
    dialogo.ImpostaDocumento(cFile);
    dialogo.cxButtonOKClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The dialog shows the same reason with a full stop added.
    EXPECT_EQ(dialogs.messages()[0].message.text,
              "Il documento selezionato non contiene la tabella ATTI.");
}

TEST_F(CopiaPraticaTest, ADamagedDocumentIsRefusedWithItsReason)
{
    const QString cFile = QDir(DataPath).filePath("Rotto.QV1");
    // The extension is right but the content is plain text, so the refusal must come from
    // unpacking.
    scriviFile(cFile, "non un archivio");
    EXPECT_FALSE(copia(ScelteCopiaPratica(), cFile));
    // Only the presence of a reason is checked, not its wording.
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

// A division project: lots renamed after the practice's own, and a tree of
// three levels whose child is stored before its parent keeping its shape.
TEST_F(CopiaPraticaTest, LotsAreRenamedAndKeepTheirTreeWhateverTheStoredOrder)
{
    // Both sides must be division projects, kind 4, for lots and valuation to be copied.
    impostaTipoContratto(origine, 4);
    impostaTipoContratto(pratica, 4);
    // Party 6, property 8 and valuation row 3 are the targets that the lot nodes refer to, each to
    // be renumbered in the copy.
    const int nSoggetto =
        aggiungiRiga(origine.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "ROSSI"}}, 6);
    const int nImmobile = aggiungiRiga(origine.ClientDataSetIMMOBILI,
                                       {{"CATASTO", "CF"}, {"VALORESTIMATO", 5000}}, 8);
    const int nRiga = aggiungiRiga(origine.ClientDataSetDETTAGLIOVALUTAZIONE,
                                   {{"IDIMMOBILE", nImmobile}, {"DESCRIZIONE", "ABITAZIONE"}}, 3);
    TClientDataSet &lotti = origine.ClientDataSetLOTTI;
    // Lot 20 holds property node 2, which holds portion 9: ordered by
    // PADRE, the portion comes before the property.
    aggiungiRiga(lotti, {{"PADRE", 0}, {"TIPO", 0}, {"IDTIPO", nSoggetto}}, 1);
    aggiungiRiga(lotti, {{"PADRE", 20}, {"TIPO", 2}, {"IDTIPO", nImmobile}}, 2);
    // PADRE is the node above in the tree, while IDPADRE is the property the portion belongs to.
    // The two are translated through different numberings.
    aggiungiRiga(lotti, {{"PADRE", 2}, {"TIPO", 3}, {"IDTIPO", nRiga}, {"IDPADRE", nImmobile}}, 9);
    aggiungiRiga(lotti, {{"PADRE", 0}, {"TIPO", 1}, {"DESCRIZIONEBASE", "LOTTO 1"}}, 20);
    const QString cFile = salvaOrigine();
    // The practice already has a LOTTO 1, so the one copied must become LOTTO 2. Numbers 50 here
    // and 30 below keep the new ones apart from the old.
    aggiungiRiga(pratica.ClientDataSetLOTTI,
                 {{"PADRE", 0}, {"TIPO", 1}, {"DESCRIZIONEBASE", "LOTTO 1"}}, 50);
    aggiungiRiga(pratica.ClientDataSetIMMOBILI, {{"CATASTO", "CT"}}, 30);

    ScelteCopiaPratica s = nessunaScelta();
    s.nDanti = Aggiungi;
    s.nImmobili = Aggiungi;
    s.nValutazione = 1;
    s.nLotti = 1;
    ASSERT_TRUE(copia(s, cFile)) << errore.toStdString();

    TClientDataSet &nuovi = pratica.ClientDataSetLOTTI;
    const int nLotto = idDi(nuovi, "DESCRIZIONEBASE", "LOTTO 2");
    // Also rejects -1, the answer for a lot that was not found.
    ASSERT_GT(nLotto, 50);
    // The value 5000 marks the copied property. In a division project the estimated value does
    // come over.
    const int nNuovoImmobile = idDi(pratica.ClientDataSetIMMOBILI, "VALORESTIMATO", "5000");
    ASSERT_GT(nNuovoImmobile, 30);
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    dettaglio.CancelRange();
    const int nNuovaRiga = idDi(dettaglio, "DESCRIZIONE", "ABITAZIONE");
    // The valuation row must point to the property under its new number, not to 8.
    EXPECT_EQ(dettaglio.FieldByName("IDIMMOBILE")->AsInteger(), nNuovoImmobile);
    const int nNuovoSoggetto = idDi(pratica.ClientDataSetSOGGETTI, "COGNOME-RAGSOC", "ROSSI");
    int nNodoImmobile = -1;
    // Each node is checked by type, since the order of the copied rows is not fixed. The type 2
    // node's new number is kept for the portion's check below.
    for (nuovi.First(); !nuovi.Eof(); nuovi.Next()) {
        const int tipo = nuovi.FieldByName("TIPO")->AsInteger();
        const int padre = nuovi.FieldByName("PADRE")->AsInteger();
        const int idTipo = nuovi.FieldByName("IDTIPO")->AsInteger();
        if (tipo == 2) {
            nNodoImmobile = nuovi.FieldByName("IDUNICO")->AsInteger();
            EXPECT_EQ(padre, nLotto);
            EXPECT_EQ(idTipo, nNuovoImmobile);
        }
        if (tipo == 0) {
            EXPECT_EQ(padre, 0);
            EXPECT_EQ(idTipo, nNuovoSoggetto);
        }
    }
    // Fails if no property node was met, in which case the checks inside the loop would have
    // passed without running.
    ASSERT_GT(nNodoImmobile, 0);
    // Moves the cursor to the portion, whose fields the next lines read.
    nuovi.Locate("TIPO", 3);
    // The parent is the property node of the copy, although the portion may be reached before that
    // node exists.
    EXPECT_EQ(nuovi.FieldByName("PADRE")->AsInteger(), nNodoImmobile);
    EXPECT_EQ(nuovi.FieldByName("IDTIPO")->AsInteger(), nNuovaRiga);
    EXPECT_EQ(nuovi.FieldByName("IDPADRE")->AsInteger(), nNuovoImmobile);
    nuovi.Locate("IDUNICO", nLotto);
    EXPECT_TRUE(nuovi.FieldByName("DESCRIZIONE")->AsString().startsWith("LOTTO 2"));
}

TEST_F(CopiaPraticaTest, AContractTextKeepsItsTreeAndItsDataComeWithTheirRows)
{
    TClientDataSet &testo = origine.ClientDataSetPROPOSTA;
    // Emptied first, so that the three rows below are the whole text and the size check can be
    // exact.
    testo.EmptyDataSet();
    // Stored child first: n is under n + 4, which is under the root n + 2.
    const int n = int(testo.NextAutoIncValue()) + 10;
    aggiungiRiga(testo, {{"PADRE", n + 4}}, n);
    aggiungiRiga(testo, {{"PADRE", 0}}, n + 2);
    aggiungiRiga(testo, {{"PADRE", n + 2}}, n + 4);
    origine.ClientDataSetDATI.Edit();
    // The field ending in 1 goes with the proposal, the one ending in 2 with the other contract.
    // Only the first may be copied.
    origine.ClientDataSetDATI.FieldByName("LUOGOSTIPULA1")->SetAsString("MILANO");
    origine.ClientDataSetDATI.FieldByName("LUOGOSTIPULA2")->SetAsString("TORINO");
    origine.ClientDataSetDATI.Post();
    aggiungiRiga(origine.ClientDataSetACCONTI, {{"TIPO", 1}, {"IMPORTO", 100}});
    aggiungiRiga(origine.ClientDataSetACCONTI, {{"TIPO", 2}, {"IMPORTO", 200}});
    const QString cFile = salvaOrigine();
    // One deposit of each type is already there: type 1 is to be replaced and type 2 kept.
    aggiungiRiga(pratica.ClientDataSetACCONTI, {{"TIPO", 1}, {"IMPORTO", 1}});
    aggiungiRiga(pratica.ClientDataSetACCONTI, {{"TIPO", 2}, {"IMPORTO", 2}});

    ScelteCopiaPratica s = nessunaScelta();
    s.nPropostaDati = 1;
    s.nPropostaTesto = 1;
    ASSERT_TRUE(copia(s, cFile)) << errore.toStdString();

    // Maps each node to its parent, so the tree can be walked whatever the order of the rows.
    std::map<int, int> padri;
    TClientDataSet &nuovo = pratica.ClientDataSetPROPOSTA;
    for (nuovo.First(); !nuovo.Eof(); nuovo.Next())
        padri[nuovo.FieldByName("IDUNICO")->AsInteger()] = nuovo.FieldByName("PADRE")->AsInteger();
    ASSERT_EQ(padri.size(), 3u);
    int nProfondita = 0;
    for (const auto &[id, padre] : padri) {
        int n = 0;
        // Climbs to the root and counts the steps. From the child it goes to the middle node, then
        // to the root, whose parent is 0, giving 2. A parent not in the map ends the climb, and
        // the limit of 5 stops a loop.
        for (int p = padre; p != 0 && n < 5; p = padri.count(p) ? padri[p] : 0)
            ++n;
        nProfondita = std::max(nProfondita, n);
    }
    // A tree flattened in the copy would give 1 or 0.
    EXPECT_EQ(nProfondita, 2);
    EXPECT_EQ(pratica.ClientDataSetDATI.FieldByName("LUOGOSTIPULA1")->AsString(), "MILANO");
    EXPECT_TRUE(pratica.ClientDataSetDATI.FieldByName("LUOGOSTIPULA2")->AsString().isEmpty());
    // 100 replaced the type 1 deposit, 2 is the practice's own of type 2, and the document's 200
    // stayed out.
    EXPECT_EQ(colonna(pratica.ClientDataSetACCONTI, "IMPORTO"), (QStringList{"100", "2"}));
}

TEST_F(CopiaPraticaTest, GeneralDataLeaveTheNumberedFieldsOfBothDocuments)
{
    origine.ClientDataSetDATI.Edit();
    // A numbered field and the proposal's expiry date belong to a contract, so general data must
    // leave them out. NOTEVINCOLI shows that the copy did run.
    origine.ClientDataSetDATI.FieldByName("PREZZO1")->SetAsFloat(10);
    origine.ClientDataSetDATI.FieldByName("DATASCADENZAPROPOSTA")->SetAsString("01/02/2024");
    origine.ClientDataSetDATI.FieldByName("NOTEVINCOLI")->SetAsString("NESSUNO");
    origine.ClientDataSetDATI.Post();
    const QString cFile = salvaOrigine();
    ScelteCopiaPratica s = nessunaScelta();
    s.nDati = 1;
    ASSERT_TRUE(copia(s, cFile)) << errore.toStdString();
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    EXPECT_EQ(dati.FieldByName("NOTEVINCOLI")->AsString(), "NESSUNO");
    // An empty field and a zero both mean that the price did not come over.
    EXPECT_TRUE(dati.FieldByName("PREZZO1")->IsNull() ||
                dati.FieldByName("PREZZO1")->AsFloat() == 0);
    EXPECT_TRUE(dati.FieldByName("DATASCADENZAPROPOSTA")->IsNull());
}

// The dialog: boxes by the kind of practice, and the division project's
// handlers between properties, valuation, transferors and lots.
TEST_F(CopiaPraticaTest, TheDialogShowsTheBoxesOfThePracticeKind)
{
    // One expectation: for this kind of practice, whether the box is visible and its caption.
    struct Caso {
        int nTipoContratto;
        const char *cBox;
        bool lVisibile;
        const char *cDidascalia;
    };
    // Kind 1 stands for an ordinary contract and kind 4 for a division project, which has one
    // group of parties, hence the other caption.
    const Caso casi[] = {
        {1, "cxComboBoxAVENTI", true, "Aventi causa:"},
        {1, "cxComboBoxDANTI", true, "Danti causa:"},
        {1, "cxComboBoxVALUTAZIONE", false, "Valutazione immobili:"},
        {1, "cxComboBoxLOTTI", false, "Lotti:"},
        {4, "cxComboBoxAVENTI", false, "Aventi causa:"},
        {4, "cxComboBoxDANTI", true, "Soggetti:"},
        {4, "cxComboBoxVALUTAZIONE", true, "Valutazione immobili:"},
        {4, "cxComboBoxLOTTI", true, "Lotti:"},
    };
    for (const Caso &c : casi) {
        // Set before the dialog is made, since the boxes are worked out in its constructor.
        impostaTipoContratto(pratica, c.nTipoContratto);
        const TCopyDatidaDocQV1 dialogo(pratica);
        const CasellaScelta &box = Casella(dialogo.Caselle, c.cBox);
        EXPECT_EQ(box.lVisibile, c.lVisibile) << c.cBox << c.nTipoContratto;
        EXPECT_EQ(box.cDidascalia, QString::fromUtf8(c.cDidascalia));
        EXPECT_EQ(dialogo.aGruppiVisibili[2], c.nTipoContratto != 4);
        // Hidden boxes are still in the list, so the count is the same for both kinds.
        ASSERT_EQ(dialogo.Caselle.size(), 20u);
    }
    // The practice is still of kind 4 here, from the last case.
    const TCopyDatidaDocQV1 dialogo(pratica);
    // The trailing space is part of the text.
    EXPECT_EQ(Casella(dialogo.Caselle, "cxComboBoxIMMOBILI").aVoci[1], "SOVRASCRIVI I DATI ");
    EXPECT_EQ(Casella(dialogo.Caselle, "cxComboBoxPATESTO").nIndice, 0);
    EXPECT_EQ(Casella(dialogo.Caselle, "cxComboBoxSERVITU").aVoci,
              (QStringList{"NON COPIARE DATI", "SOVRASCRIVI DATI", "AGGIUNGI DATI"}));
}

TEST_F(CopiaPraticaTest, InADivisionProjectLotsNeedPropertiesValuationAndParties)
{
    impostaTipoContratto(pratica, 4);
    TCopyDatidaDocQV1 dialogo(pratica);
    // Looks the box up anew at each call, so it reports the state after the latest change:
    // enabled, then chosen index.
    auto stato = [&](const char *cNome) {
        const CasellaScelta &c = Casella(dialogo.Caselle, cNome);
        return std::pair(c.lAbilitato, c.nIndice);
    };
    // Without properties there is nothing to value or to divide into lots, so both boxes are
    // disabled and set back to 0.
    dialogo.SceltaCambiata("cxComboBoxIMMOBILI", 0);
    EXPECT_EQ(stato("cxComboBoxVALUTAZIONE"), std::pair(false, 0));
    EXPECT_EQ(stato("cxComboBoxLOTTI"), std::pair(false, 0));
    // Choosing properties again enables both and puts them on index 1, not on the 0 they were
    // forced to.
    dialogo.SceltaCambiata("cxComboBoxIMMOBILI", 2);
    EXPECT_EQ(stato("cxComboBoxVALUTAZIONE"), std::pair(true, 1));
    EXPECT_EQ(stato("cxComboBoxLOTTI"), std::pair(true, 1));
    // Without parties only the lots are lost.
    dialogo.SceltaCambiata("cxComboBoxDANTI", 0);
    EXPECT_EQ(stato("cxComboBoxLOTTI"), std::pair(false, 0));
    // The choice passed to the copy follows the box that was reset.
    EXPECT_EQ(dialogo.Scelte().nLotti, 0);
}

TEST_F(CopiaPraticaTest, OKIsOnlyForAnotherDocument)
{
    const QString cFile = salvaOrigine();
    // The practice is made to be the very document that will be chosen, which may not be copied
    // into itself.
    pratica.cNomeFilePraticaQV = cFile;
    TCopyDatidaDocQV1 dialogo(pratica);
    EXPECT_FALSE(dialogo.lOKAbilitato);
    dialogs.choose(cFile);
    dialogo.cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
    EXPECT_FALSE(dialogo.lOKAbilitato);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    // The file dialog opens on the data folder and offers only the program's documents.
    EXPECT_EQ(dialogs.asked().back().file.folder, DataPath);
    EXPECT_EQ(dialogs.asked().back().file.filters, QStringList{"Lantica (*.QV1)"});
    // Now the open practice is another file, so the same choice enables OK.
    pratica.cNomeFilePraticaQV = QDir(DataPath).filePath("Altra.QV1");
    dialogs.choose(cFile);
    dialogo.cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
    EXPECT_TRUE(dialogo.lOKAbilitato);
    EXPECT_EQ(dialogo.cPathDocumento, cFile);
}

} // namespace

namespace
{

// A copy that stops halfway puts back what it took off the practice and
// hides the progress bar; the rows copied before the error stay.
TEST_F(CopiaPraticaTest, AFailureHalfwayPutsTheHandlersBackAndHidesTheBar)
{
    aggiungiRiga(origine.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "ROSSI"}});
    // CF is copied first and CT is refused below, so the copy stops with one property done and one
    // under way.
    for (const char *catasto : {"CF", "CT"})
        aggiungiRiga(origine.ClientDataSetIMMOBILI, {{"CATASTO", catasto}});
    const QString cFile = salvaOrigine();
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    int nEventi = 0;
    // Both handlers add to one counter, which shows whether the copy kept them silent.
    immobili.AfterScroll = [&](TDataSet &) { ++nEventi; };
    immobili.FieldByName("CATASTO")->OnChange = [&](TField &) { ++nEventi; };
    // Throws from inside the post, while the row is still being inserted.
    immobili.BeforePost = [](TDataSet &d) {
        if (d.FieldByName("CATASTO")->AsString() == "CT")
            throw EDatabaseError("rifiutato");
    };
    std::vector<std::pair<int, int>> barra;
    // Records each step and its maximum, so the order of the calls can be checked afterwards.
    pratica.Vista.Avanzamento = [&](int n, int nMassimo) { barra.emplace_back(n, nMassimo); };

    ScelteCopiaPratica s = nessunaScelta();
    s.nDanti = Aggiungi;
    s.nImmobili = Aggiungi;
    EXPECT_THROW(copia(s, cFile), EDatabaseError);
    // The row that was refused is not left half made.
    EXPECT_EQ(immobili.State(), dsBrowse);

    // Checked before the test moves the cursor itself, as that would count as an event.
    EXPECT_EQ(nEventi, 0);
    ASSERT_TRUE(immobili.AfterScroll);
    ASSERT_TRUE(immobili.FieldByName("CATASTO")->OnChange);
    // This handler is the practice's own, not set by the test, so it too must have been put back.
    EXPECT_TRUE(immobili.AfterPost);
    // Moving to the first row fires AfterScroll once; the direct call below adds the change.
    immobili.First();
    immobili.FieldByName("CATASTO")->OnChange(*immobili.FieldByName("CATASTO"));
    EXPECT_EQ(nEventi, 2); // the scroll and the change, both the practice's again
    EXPECT_EQ(colonna(pratica.ClientDataSetSOGGETTI, "COGNOME-RAGSOC"), QStringList{"ROSSI"});
    // The refused CT row is gone, while CF stays.
    EXPECT_EQ(colonna(immobili, "CATASTO"), QStringList{"CF"});
    ASSERT_FALSE(barra.empty());
    // The unpacking shows first, then the copy's own steps.
    EXPECT_NE(std::find(barra.begin(), barra.end(), std::pair(0, 2 + 19)), barra.end());
    // A negative value is the sign to hide the bar, so it must be the last one sent.
    EXPECT_LT(barra.back().first, 0);
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

} // namespace

namespace
{

// Overwriting the properties also empties the valuation details and lots
// that come with them, and only when those are chosen.
TEST_F(CopiaPraticaTest, OverwrittenPropertiesTakeTheirValuationAndLotsAlong)
{
    impostaTipoContratto(pratica, 4);
    aggiungiRiga(origine.ClientDataSetIMMOBILI, {{"CATASTO", "CF"}});
    const QString cFile = salvaOrigine();
    // What is chosen, and the valuation details and lots that should be left afterwards.
    struct Caso {
        int nValutazione, nLotti;
        QStringList dettagli, lotti;
    };
    // The document has neither details nor lots. With both chosen the old ones go and nothing
    // replaces them; with neither chosen they stay.
    const Caso casi[] = {
        {1, 1, {}, {}},
        {0, 0, {"VECCHIO"}, {"LOTTO 1"}},
    };
    for (const Caso &c : casi) {
        // Each case starts from empty tables. The range is cancelled first, so the emptying is not
        // limited to the rows it shows.
        for (TClientDataSet *d : {&pratica.ClientDataSetDETTAGLIOVALUTAZIONE,
                                  &pratica.ClientDataSetLOTTI, &pratica.ClientDataSetIMMOBILI}) {
            d->CancelRange();
            d->EmptyDataSet();
        }
        aggiungiRiga(pratica.ClientDataSetIMMOBILI, {{"CATASTO", "CT"}});
        // The old detail and lot are told apart by their texts, since the copy brings none of its
        // own.
        aggiungiRiga(pratica.ClientDataSetDETTAGLIOVALUTAZIONE,
                     {{"IDIMMOBILE", 0}, {"DESCRIZIONE", "VECCHIO"}});
        aggiungiRiga(pratica.ClientDataSetLOTTI, {{"TIPO", 1}, {"DESCRIZIONEBASE", "LOTTO 1"}});
        ScelteCopiaPratica s = nessunaScelta();
        s.nImmobili = Sovrascrivi;
        s.nValutazione = c.nValutazione;
        s.nLotti = c.nLotti;
        ASSERT_TRUE(copia(s, cFile)) << errore.toStdString();
        EXPECT_EQ(colonna(pratica.ClientDataSetIMMOBILI, "CATASTO"), QStringList{"CF"});
        // The copy may leave the details limited to one property, which would hide rows from the
        // check.
        pratica.ClientDataSetDETTAGLIOVALUTAZIONE.CancelRange();
        EXPECT_EQ(colonna(pratica.ClientDataSetDETTAGLIOVALUTAZIONE, "DESCRIZIONE"), c.dettagli);
        EXPECT_EQ(colonna(pratica.ClientDataSetLOTTI, "DESCRIZIONEBASE"), c.lotti);
    }
}

} // namespace
