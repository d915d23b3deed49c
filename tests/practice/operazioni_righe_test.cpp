/*
 * Drives the row commands of a practice (append, insert, delete, duplicate, move, undo and the
 * clipboard) by calling their Action...Execute functions directly, then checks rows, files in the
 * practice folder and the messages shown. A command takes no dataset: the page and focus set
 * through mostra, together with the Tag fields, decide what it works on, and the dataset's current
 * row or selection decides which rows. A test therefore prepares rows, shows the page, queues the
 * dialog answer and then runs the command, since the question comes up while the command is
 * running. Messages add up over a test, so several checks look at the whole history to prove that
 * a step asked nothing.
 */
#include "practice/rows/operazioni_righe.h"

#include "pratica_vista_fixture.h"

#include <QFile>
#include <QImage>

namespace
{

using platform::Button;

// The helpers added here put files in the practice folder and valuation rows under a property, and
// read both back without going through the commands under test.
class OperazioniRigheTest : public PraticaInVista
{
protected:
    // The tag of a ranged list has to be set before this call, because the append reads it to
    // decide the kind of the new row.
    void appendi(const char *pagina, FuocoPratica fuoco = FuocoPratica::Lista)
    {
        mostra(pagina, fuoco);
        ActionAppendiExecute(pratica);
    }

    // One byte is enough, as the tests look only at whether the file is there. A failed
    // ASSERT_TRUE returns from this helper and not from the calling test.
    void file(const QString &nome)
    {
        // The destructor closes the file, so it is complete on disk before a command tries to
        // delete it.
        QFile f(pratica.cArchivioPath + u'/' + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The name is looked up exactly as given. On a case-sensitive file system a test has to ask
    // with the same letter case it created the file with.
    bool esiste(const QString &nome) const
    {
        return QFile::exists(pratica.cArchivioPath + u'/' + nome);
    }

    // Properties with the given ORDINE.
    void immobili(const QList<int> &ordini) { righe(pratica.ClientDataSetIMMOBILI, ordini); }
    // Reads the current property, so the answer changes with the cursor. Tests that append, move
    // or delete keep the value in a variable first.
    int idImmobile() { return pratica.ClientDataSetIMMOBILI.FieldByName("IDUNICO")->AsInteger(); }
    // A valuation row with a description, which leaving the property keeps.
    void dettaglio(int idImmobile, int ordine, qint64 totale = 0)
    {
        TClientDataSet &d = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
        // std::exchange empties both insert handlers and hands back the old ones. The row then
        // holds just the values set here, whatever the practice's own handlers would do on an
        // insert.
        const auto prima = std::exchange(d.BeforeInsert, {});
        const auto dopo = std::exchange(d.AfterInsert, {});
        d.Append();
        d.FieldByName("IDIMMOBILE")->SetAsInteger(idImmobile);
        d.FieldByName("ORDINE")->SetAsInteger(ordine);
        d.FieldByName("DESCRIZIONE")->SetAsString(QStringLiteral("Vano %1").arg(ordine));
        d.FieldByName("VALORETOTALE")->SetAsDecimalUnits(totale);
        d.Post();
        // The handlers go back before any command runs, so that rows made by a command still pass
        // through them.
        d.BeforeInsert = prima;
        d.AfterInsert = dopo;
    }
    // Counts on a second cursor over the same data, so the range and current row of the practice's
    // own dataset stay as the test left them. The index comes before the range because the range
    // values apply to the indexed field.
    int righeDettaglio(int idImmobile)
    {
        TClientDataSet d;
        d.CloneCursor(&pratica.ClientDataSetDETTAGLIOVALUTAZIONE, true);
        d.SetIndexFieldNames("IDIMMOBILE");
        d.SetRange({idImmobile}, {idImmobile});
        return d.RecordCount();
    }
};

// The type held by the expected value picks the comparison, which lets one table mix flags,
// numbers, dates and texts. In the tables true is compared as a boolean and 1 as an integer, so
// the literal has to suit the field.
bool uguale(const TField *f, const QVariant &atteso)
{
    switch (atteso.typeId()) {
    case QMetaType::Bool:
        return f->AsBoolean() == atteso.toBool();
    case QMetaType::Int:
        return f->AsInteger() == atteso.toInt();
    case QMetaType::QDate:
        // Compares the day alone; a time stored in the field makes no difference.
        return f->AsDateTime().date() == atteso.toDate();
    default:
        return f->AsString() == atteso.toString();
    }
}

// Runs one append per table row and checks the new record's starting values. The lists are not
// emptied between cases.
TEST_F(OperazioniRigheTest, AppendGivesEachPageItsNewRow)
{
    struct Caso {
        const char *pagina;
        FuocoPratica fuoco;
        int tag; // of the ranged lists
        // A pointer to member names the dataset without needing a practice; the loop binds it to
        // the fixture's one with pratica.*c.lista.
        TClientDataSet TPratica::*lista;
        QList<std::pair<const char *, QVariant>> valori;
        bool ultima; // ORDINE = IDUNICO
    };
    const QDate oggi = kAdesso.date();
    // Where a list is split by tag, the expected TIPO is the tag plus one: tag 0 gives a plan with
    // TIPO 1, tag 3 a map extract with TIPO 4. Parties and payments have ultima false, so their
    // ORDINE is not compared with IDUNICO.
    const Caso casi[] = {
        {"cxTabSheetSOGGETTI",
         FuocoPratica::Lista,
         1,
         &TPratica::ClientDataSetSOGGETTI,
         {{"NATURA", "PERSONA FISICA"},
          {"COGNOME-RAGSOC", "Nuovo soggetto"},
          {"CALCCODICE", true},
          {"NAZIONEDIRES", "italiana"},
          {"TIPO", 2}},
         false},
        {"cxTabSheetIMMOBILI",
         FuocoPratica::Lista,
         0,
         &TPratica::ClientDataSetIMMOBILI,
         {{"QUOTETESTO", "Parti uguali"},
          {"DIRITTO", "PIENA PROPRIETA'"},
          {"CATASTO", "CF"},
          {"DIVENDO", 1},
          {"DIVORE", 1},
          {"CALVALORECATASTALE", true}},
         true},
        {"cxTabSheetIPOCATASTALE",
         FuocoPratica::Lista,
         0,
         &TPratica::ClientDataSetIPOCATASTALE,
         {{"TIPO", 1}, {"DESCRIZIONE", "Nuova planimetria"}, {"DATA", oggi}},
         true},
        {"cxTabSheetIPOCATASTALE",
         FuocoPratica::Lista,
         2,
         &TPratica::ClientDataSetIPOCATASTALE,
         {{"TIPO", 3}, {"DESCRIZIONE", "Nuova ispezione ipotecaria"}, {"DATA", oggi}},
         true},
        {"cxTabSheetIPOCATASTALE",
         FuocoPratica::Lista,
         3,
         &TPratica::ClientDataSetIPOCATASTALE,
         {{"TIPO", 4}, {"DESCRIZIONE", "Nuovo estratto di mappa"}},
         true},
        {"cxTabSheetSERVITU",
         FuocoPratica::Lista,
         0,
         &TPratica::ClientDataSetSERVITU,
         {{"TIPOLOGIA", "Esistente"}},
         true},
        {"cxTabSheetATTI",
         FuocoPratica::Lista,
         0,
         &TPratica::ClientDataSetATTI,
         {{"TIPOLOGIA", ""}},
         true},
        {"cxTabSheetDATIGENERALI",
         FuocoPratica::Variabili,
         1,
         &TPratica::ClientDataSetVARIABILI,
         {{"TIPO", 2}, {"DESCRIZIONE", "Nuova variabile"}, {"NOME", ""}},
         true},
        {"cxTabSheetDATIGENERALI",
         FuocoPratica::Lista,
         1,
         &TPratica::ClientDataSetACCONTI,
         {{"TIPO", 2}, {"DATA", oggi}},
         false},
        {"cxTabSheetDOCUMENTAZIONEFOTO",
         FuocoPratica::Lista,
         0,
         &TPratica::ClientDataSetDOCFOTO,
         {{"DATA", oggi}, {"STAMPAALLEGATI", true}},
         true},
        {"cxTabSheetSOPRALLUOGHI",
         FuocoPratica::Lista,
         0,
         &TPratica::ClientDataSetSOPRALLUOGHI,
         {{"DATA", oggi}},
         true},
        {"cxTabSheetDOCUMENTO",
         FuocoPratica::Lista,
         0,
         &TPratica::ClientDataSetPROPOSTA,
         {{"PADRE", 1}, {"TIPONODO", 1}, {"DASTAMPARE", true}},
         true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.pagina) + " tag " + std::to_string(c.tag));
        // All four tags get the case's number, since the page shown decides which one counts. This
        // spares the table a column naming the tag.
        pratica.TagSOGGETTI = pratica.TagIPOCATASTALE = pratica.TagVARIABILI = pratica.TagACCONTI =
            c.tag;
        TClientDataSet &lista = pratica.*c.lista;
        // Taken before each append because a list may already hold rows: the document text starts
        // with articles, and the cxTabSheetIPOCATASTALE cases add to the same dataset.
        const int prima = lista.RecordCount();
        appendi(c.pagina, c.fuoco);
        ASSERT_EQ(lista.RecordCount(), prima + 1);
        // The command has to post the new row and leave it current, which is why the fields below
        // are read without a Locate.
        EXPECT_EQ(lista.State(), dsBrowse);
        for (const auto &[campo, valore] : c.valori)
            EXPECT_TRUE(uguale(lista.FieldByName(campo), valore)) << campo;
        if (c.ultima) {
            EXPECT_EQ(lista.FieldByName("ORDINE")->AsInteger(),
                      lista.FieldByName("IDUNICO")->AsInteger());
        }
    }
    EXPECT_TRUE(dialoghi.asked().isEmpty());
}

// The focus matters as much as the page: with Foto in place of Lista, the append on the photo page
// leaves the number of DOCFOTO rows as it was.
TEST_F(OperazioniRigheTest, AppendOnAPageWithoutAListOrWithThePhotoFocusedAddsNothing)
{
    const int foto = pratica.ClientDataSetDOCFOTO.RecordCount();
    appendi("cxTabSheetDOCUMENTAZIONEFOTO", FuocoPratica::Foto);
    appendi("cxTabSheetLOTTI");
    appendi("");
    EXPECT_EQ(pratica.ClientDataSetDOCFOTO.RecordCount(), foto);
}

// The new row takes the ORDINE of the current one, and that row and those after it move up by one.
// With 1, 2, 3 and the cursor on 2, the new row gets 2, the old second becomes 3 and the old third
// 4.
TEST_F(OperazioniRigheTest, InsertGoesBeforeTheCurrentRowAndShiftsTheRest)
{
    immobili({1, 2, 3});
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    imm.SetRecNo(2);
    // Kept by IDUNICO because the insert changes this row's ORDINE and moves the cursor to the new
    // row.
    const int secondo = idImmobile();
    mostra("cxTabSheetIMMOBILI");
    ActionInserisciExecute(pratica);
    EXPECT_EQ(imm.FieldByName("ORDINE")->AsInteger(), 2);
    EXPECT_EQ(imm.FieldByName("QUOTETESTO")->AsString(), "Parti uguali");
    ASSERT_TRUE(imm.Locate("IDUNICO", secondo));
    EXPECT_EQ(valori(imm, "ORDINE"), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(imm.FieldByName("ORDINE")->AsInteger(), 3);

    // An article goes before the current one, among the articles.
    TClientDataSet &doc = pratica.ClientDataSetPROPOSTA;
    // Locates the third child of node 1. The new article gets ORDINE 3 and the same PADRE, and the
    // old third becomes 4, so the shift happens among children of one parent.
    ASSERT_TRUE(doc.Locate("PADRE;ORDINE", QVariantList{1, 3}));
    const int terzo = doc.FieldByName("IDUNICO")->AsInteger();
    mostra("cxTabSheetDOCUMENTO");
    ActionInserisciExecute(pratica);
    EXPECT_EQ(doc.FieldByName("PADRE")->AsInteger(), 1);
    EXPECT_EQ(doc.FieldByName("TIPONODO")->AsInteger(), 1);
    EXPECT_TRUE(doc.FieldByName("DASTAMPARE")->AsBoolean());
    EXPECT_EQ(doc.FieldByName("ORDINE")->AsInteger(), 3);
    ASSERT_TRUE(doc.Locate("IDUNICO", terzo));
    EXPECT_EQ(doc.FieldByName("ORDINE")->AsInteger(), 4);

    // An inserted plan has no date; into an empty list a row goes last.
    pratica.TagIPOCATASTALE = 0;
    mostra("cxTabSheetIPOCATASTALE");
    ActionInserisciExecute(pratica);
    TClientDataSet &ipo = pratica.ClientDataSetIPOCATASTALE;
    EXPECT_EQ(ipo.FieldByName("DESCRIZIONE")->AsString(), "Nuova planimetria");
    EXPECT_TRUE(ipo.FieldByName("DATA")->IsNull());
    // With no current row to go before, the insert numbers the row as an append does, with ORDINE
    // equal to IDUNICO.
    EXPECT_EQ(ipo.FieldByName("ORDINE")->AsInteger(), ipo.FieldByName("IDUNICO")->AsInteger());
}

// Each case deletes twice: first with nothing selected, answered No, then with two rows selected,
// answered Yes. That covers the singular and plural wording, and shows that No keeps the rows.
TEST_F(OperazioniRigheTest, DeleteAsksForOneOrSeveralRowsWithNoAsTheDefault)
{
    struct Caso {
        const char *pagina;
        FuocoPratica fuoco;
        int tag;
        TClientDataSet TPratica::*lista;
        const char *una;
        const char *piu;
    };
    const Caso casi[] = {
        {"cxTabSheetSOGGETTI", FuocoPratica::Lista, 0, &TPratica::ClientDataSetSOGGETTI,
         "Eliminare il soggetto selezionato?", "Eliminare i soggetti selezionati?"},
        {"cxTabSheetIMMOBILI", FuocoPratica::Lista, 0, &TPratica::ClientDataSetIMMOBILI,
         "Eliminare l'immobile selezionato?", "Eliminare gli immobili selezionati?"},
        {"cxTabSheetIPOCATASTALE", FuocoPratica::Lista, 0, &TPratica::ClientDataSetIPOCATASTALE,
         "Eliminare la planimetria selezionata?", "Eliminare le planimetrie selezionate?"},
        {"cxTabSheetIPOCATASTALE", FuocoPratica::Lista, 1, &TPratica::ClientDataSetIPOCATASTALE,
         "Eliminare la visura catastale selezionata?",
         "Eliminare le visure catastali selezionate?"},
        {"cxTabSheetIPOCATASTALE", FuocoPratica::Lista, 2, &TPratica::ClientDataSetIPOCATASTALE,
         "Eliminare l'ispezione ipotecaria selezionata?",
         "Eliminare le ispezioni ipotecarie selezionate?"},
        {"cxTabSheetIPOCATASTALE", FuocoPratica::Lista, 3, &TPratica::ClientDataSetIPOCATASTALE,
         "Eliminare l'estratto di mappa selezionato?",
         "Eliminare gli estratti di mappa selezionati?"},
        {"cxTabSheetURBANISTICA", FuocoPratica::Lista, 0, &TPratica::ClientDataSetURBANISTICA,
         "Eliminare il record selezionato?", "Eliminare i record selezionati?"},
        {"cxTabSheetDATIGENERALI", FuocoPratica::Variabili, 1, &TPratica::ClientDataSetVARIABILI,
         "Eliminare la variabile selezionata?", "Eliminare le variabili selezionate?"},
        {"cxTabSheetDATIGENERALI", FuocoPratica::Lista, 0, &TPratica::ClientDataSetACCONTI,
         "Eliminare l'acconto selezionato?", "Eliminare gli acconti selezionati?"},
        {"cxTabSheetATTI", FuocoPratica::Lista, 0, &TPratica::ClientDataSetATTI,
         "Eliminare l'atto selezionato?", "Eliminare gli atti selezionati?"},
        {"cxTabSheetCERTIFICAZIONI", FuocoPratica::Lista, 0, &TPratica::ClientDataSetCERTIFICAZIONI,
         "Eliminare la certificazione selezionata?", "Eliminare le certificazioni selezionate?"},
        {"cxTabSheetALTRO", FuocoPratica::Lista, 0, &TPratica::ClientDataSetALTRO,
         "Eliminare il documento selezionato?", "Eliminare i documenti selezionati?"},
        {"cxTabSheetDICHIARAZIONEPARTI", FuocoPratica::Lista, 0,
         &TPratica::ClientDataSetDICHIARAZIONEPARTI, "Eliminare la dichiarazione selezionata?",
         "Eliminare le dichiarazioni selezionate?"},
        {"cxTabSheetSERVITU", FuocoPratica::Lista, 0, &TPratica::ClientDataSetSERVITU,
         "Eliminare la servitù selezionata?", "Eliminare le servitù selezionate?"},
        {"cxTabSheetVINCOLI", FuocoPratica::Lista, 0, &TPratica::ClientDataSetVINCOLI,
         "Eliminare il vincolo selezionato?", "Eliminare i vincoli selezionati?"},
        {"cxTabSheetDOCUMENTAZIONEFOTO", FuocoPratica::Lista, 0, &TPratica::ClientDataSetDOCFOTO,
         "Eliminare la documentazione fotografica selezionata?",
         "Eliminare le documentazioni fotografiche selezionate?"},
        {"cxTabSheetSOPRALLUOGHI", FuocoPratica::Lista, 0, &TPratica::ClientDataSetSOPRALLUOGHI,
         "Eliminare il sopralluogo selezionato?", "Eliminare i sopralluoghi selezionati?"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.pagina) + " tag " + std::to_string(c.tag));
        pratica.TagSOGGETTI = pratica.TagIPOCATASTALE = pratica.TagVARIABILI = pratica.TagACCONTI =
            c.tag;
        TClientDataSet &lista = pratica.*c.lista;
        // Follows the rule that a tag's rows have TIPO equal to the tag plus one, so tag 2 is
        // ranged on 3. Lists without a TIPO field are left whole.
        const int tipo = c.tag + 1;
        if (lista.FindField("TIPO"))
            lista.SetRange({tipo}, {tipo});
        // Two rows are added so that the plural question can be reached even when the list starts
        // empty.
        appendi(c.pagina, c.fuoco);
        appendi(c.pagina, c.fuoco);
        const int righe = lista.RecordCount();
        ASSERT_GE(righe, 2);

        // An empty selection makes the command fall back on the current row, hence the singular
        // question. It also clears what the case before had selected.
        seleziona(lista, {});
        dialoghi.press(Button::No);
        mostra(c.pagina, c.fuoco);
        ActionEliminaExecute(pratica);
        // The two new rows, last in every list.
        seleziona(lista, {righe - 2, righe - 1});
        dialoghi.press(Button::Yes);
        ActionEliminaExecute(pratica);

        // The history holds the messages of the earlier cases too, so this case's pair is read
        // from the end: the singular question is last but one, the plural one last.
        const auto asked = dialoghi.messages();
        ASSERT_GE(asked.size(), 2);
        const auto &una = asked[asked.size() - 2].message;
        const auto &piu = asked.back().message;
        EXPECT_EQ(una.text, QLatin1String(c.una));
        EXPECT_EQ(piu.text, QLatin1String(c.piu));
        // With No as the default, accepting the dialog without choosing deletes nothing.
        EXPECT_EQ(una.effectiveDefault(), Button::No);
        EXPECT_EQ(piu.effectiveDefault(), Button::No);
        // The total falls by two over both runs, so the refused deletion removed nothing and the
        // accepted one took both selected rows.
        EXPECT_EQ(lista.RecordCount(), righe - 2);
        // The range has to go because several cases use the same dataset with another TIPO, and a
        // range left over would hide their rows.
        lista.CancelRange();
    }
}

// Valuation rows point to their property through IDIMMOBILE. Deleting several properties has to
// clear the rows of every one selected, not just those of the current one.
TEST_F(OperazioniRigheTest, DeletingPropertiesTakesTheValuationRowsOfEachAlong)
{
    immobili({1, 2, 3});
    QList<int> id;
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    for (imm.First(); !imm.Eof(); imm.Next()) {
        id << idImmobile();
        // Two rows for each of three properties make six. Deleting the first two properties has to
        // take four of them and leave the third with its two.
        dettaglio(id.back(), 1);
        dettaglio(id.back(), 2);
    }
    mostra("cxTabSheetIMMOBILI");
    seleziona(imm, {0, 1});
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    EXPECT_EQ(imm.RecordCount(), 1);
    EXPECT_EQ(righeDettaglio(id[0]), 0);
    EXPECT_EQ(righeDettaglio(id[1]), 0);
    EXPECT_EQ(righeDettaglio(id[2]), 2);
}

// Attachments are tied to a row by file name alone, so deleting rows must also find and remove the
// matching files in the practice folder.
TEST_F(OperazioniRigheTest, DeletingRowsDeletesTheAttachmentsOfEveryDeletedRow)
{
    TClientDataSet &atti = pratica.ClientDataSetATTI;
    righe(atti, {1, 2, 3});
    // The ids are saved now because the file names are built from them again after the rows have
    // gone.
    const QList<int> id = valori(atti, "IDUNICO");
    // The id is padded with zeros to three digits and followed by a dash and the rest of the name:
    // id 7 with rogito.pdf gives $ATT$007-rogito.pdf.
    const auto nome = [&](int k, const char *resto) {
        return QStringLiteral("$ATT$%1-%2").arg(id[k], 3, 10, QLatin1Char('0')).arg(resto);
    };
    file(nome(0, "rogito.pdf"));
    // Names are matched without regard to case.
    file(nome(1, "nota.pdf").toLower());
    file(nome(2, "resta.pdf"));
    mostra("cxTabSheetATTI");
    seleziona(atti, {0, 1});
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    EXPECT_EQ(atti.RecordCount(), 1);
    EXPECT_FALSE(esiste(nome(0, "rogito.pdf")));
    EXPECT_FALSE(esiste(nome(1, "nota.pdf").toLower()));
    // The third row was not selected, so its file must survive; this shows that the match depends
    // on the id and not on the prefix alone.
    EXPECT_TRUE(esiste(nome(2, "resta.pdf")));

    // The photo of every deleted photo row goes too, in any letter case.
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    righe(foto, {1, 2});
    const QList<int> idFoto = valori(foto, "IDUNICO");
    // A photo's name has no dash and no free part, just the padded id: row 4 owns $DOC$004.jpg.
    // The two extensions differ in case to test the match.
    file(QStringLiteral("$DOC$%1.jpg").arg(idFoto[0], 3, 10, QLatin1Char('0')));
    file(QStringLiteral("$DOC$%1.JPG").arg(idFoto[1], 3, 10, QLatin1Char('0')));
    mostra("cxTabSheetDOCUMENTAZIONEFOTO");
    seleziona(foto, {0, 1});
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    EXPECT_TRUE(foto.IsEmpty());
    EXPECT_FALSE(esiste(QStringLiteral("$DOC$%1.jpg").arg(idFoto[0], 3, 10, QLatin1Char('0'))));
    EXPECT_FALSE(esiste(QStringLiteral("$DOC$%1.JPG").arg(idFoto[1], 3, 10, QLatin1Char('0'))));
}

// The focus narrows the deletion to the attachment chosen in the view: the file goes, the row
// stays and no dialog appears.
TEST_F(OperazioniRigheTest, WithTheAttachmentsFocusedDeleteRemovesTheFileOnlyAndAsksNothing)
{
    TClientDataSet &atti = pratica.ClientDataSetATTI;
    righe(atti, {1});
    const QString nome =
        QStringLiteral("$ATT$%1-a.pdf")
            .arg(atti.FieldByName("IDUNICO")->AsInteger(), 3, 10, QLatin1Char('0'));
    file(nome);
    QString ricaricati;
    // The view's hooks are replaced by lambdas, one giving the full path of the chosen file, the
    // other recording the reload. They hold references to locals of this test, so they may be
    // called only while it runs.
    pratica.Vista.AllegatoSelezionato = [&] { return pratica.cArchivioPath + u'/' + nome; };
    pratica.Vista.CaricaAllegati = [&](TDataSet &, const QString &prefisso) {
        ricaricati = prefisso;
    };
    mostra("cxTabSheetATTI", FuocoPratica::Allegati);
    ActionEliminaExecute(pratica);
    EXPECT_FALSE(esiste(nome));
    EXPECT_EQ(atti.RecordCount(), 1);
    // The string starts empty, so finding the prefix in it proves that the list of attachments was
    // reloaded after the deletion, and for this kind of row.
    EXPECT_EQ(ricaricati, "$ATT$");
    EXPECT_TRUE(dialoghi.asked().isEmpty());
}

TEST_F(OperazioniRigheTest, ASystemVariableIsNeverDeleted)
{
    pratica.TagVARIABILI = 0;
    mostra("cxTabSheetDATIGENERALI", FuocoPratica::Variabili);
    TClientDataSet &variabili = pratica.ClientDataSetVARIABILI;
    // Tag 0 goes with TIPO 1, so the range holds the same variables that the two appends add to.
    variabili.SetRange({1}, {1});
    ActionAppendiExecute(pratica);
    ActionAppendiExecute(pratica);
    // The row just appended is current, so this marks the last of the new variables as a system
    // one.
    variabili.Edit();
    variabili.FieldByName("SISTEMA")->SetAsBoolean(true);
    variabili.Post();
    const int righe = variabili.RecordCount();
    // The selection joins the first row with the system one at the end. One system variable is
    // enough to refuse the whole deletion, so the count must not change at all.
    seleziona(variabili, {0, righe - 1});
    ActionEliminaExecute(pratica);
    EXPECT_EQ(variabili.RecordCount(), righe);
    EXPECT_EQ(domande(), QStringList{"Impossibile eliminare la variabile selezionata in quanto "
                                     "variabile di sistema."});
}

// The first record has TIPONODO 0 and is no article, so deleting it does nothing and asks nothing.
// The next one is an article and needs a confirmation, here with OK and Cancel instead of Yes and
// No.
TEST_F(OperazioniRigheTest, OnlyAnArticleOfTheDocumentTextIsDeletedAfterOkOrCancel)
{
    TClientDataSet &doc = pratica.ClientDataSetPROPOSTA;
    mostra("cxTabSheetDOCUMENTO");
    doc.First();
    ASSERT_EQ(doc.FieldByName("TIPONODO")->AsInteger(), 0);
    const int nodi = doc.RecordCount();
    ActionEliminaExecute(pratica);
    EXPECT_TRUE(dialoghi.asked().isEmpty());

    doc.Next();
    dialoghi.press(Button::Cancel);
    ActionEliminaExecute(pratica);
    EXPECT_EQ(doc.RecordCount(), nodi);
    // Cancel left the cursor on the same article, so the second run asks about that one again.
    dialoghi.press(Button::OK);
    ActionEliminaExecute(pratica);
    EXPECT_EQ(doc.RecordCount(), nodi - 1);
    const auto messaggi = dialoghi.messages();
    // Two messages for three runs: one for Cancel, one for OK and none for the first node.
    ASSERT_EQ(messaggi.size(), 2);
    const auto &domanda = messaggi.back().message;
    EXPECT_EQ(domanda.text, "Eliminare l'articolo selezionato?");
    EXPECT_EQ(domanda.buttons, (QList<Button>{Button::OK, Button::Cancel}));
    EXPECT_EQ(domanda.effectiveDefault(), Button::Cancel);
}

// A property's VALORESTIMATO can come from its valuation rows, as DETTAGLIOVALORESTIMATO records.
// When the last row goes, the flag must be cleared and the value set back to null.
TEST_F(OperazioniRigheTest, DeletingTheLastValuationRowClearsTheValueItMade)
{
    immobili({1});
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    imm.Edit();
    imm.FieldByName("DETTAGLIOVALORESTIMATO")->SetAsBoolean(true);
    // The sum of the two rows below, 1000000000 and 500000000, in the same decimal units.
    imm.FieldByName("VALORESTIMATO")->SetAsDecimalUnits(1500000000);
    imm.Post();
    dettaglio(idImmobile(), 1, 1000000000);
    dettaglio(idImmobile(), 2, 500000000);
    mostra("cxTabSheetVALUTAZIONEIMMOBILI");
    TClientDataSet &det = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // Limits the list to this property, so the cursor and the IsEmpty check below concern its rows
    // alone.
    det.SetRange({idImmobile()}, {idImmobile()});
    det.First();
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    // One of the two rows is left after the first deletion, so the property still counts as valued
    // by its rows.
    EXPECT_TRUE(imm.FieldByName("DETTAGLIOVALORESTIMATO")->AsBoolean());
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    EXPECT_TRUE(det.IsEmpty());
    EXPECT_FALSE(imm.FieldByName("DETTAGLIOVALORESTIMATO")->AsBoolean());
    EXPECT_TRUE(imm.FieldByName("VALORESTIMATO")->IsNull());
    EXPECT_EQ(domande(), (QStringList{"Eliminare il record selezionato?",
                                      "Eliminare il record selezionato?"}));
}

// Parties travel through a dataset shared by the open practices: copy fills it from one and paste
// reads it into the other. The second argument of ActionTagliaExecute is the operation, with 1 for
// cut, 2 for copy and 3 for paste.
TEST_F(OperazioniRigheTest, CopyAndPasteCarryPartiesBetweenPracticesWithEveryField)
{
    TPratica altra;
    apri(altra, QStringLiteral("altra"));
    mostra("cxTabSheetSOGGETTI");
    // Never copied: paste has nothing to give.
    ActionTagliaExecute(pratica, 3);
    EXPECT_TRUE(pratica.ClientDataSetSOGGETTI.IsEmpty());

    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    for (const char *nome : {"ROSSI", "BIANCHI", "VERDI"}) {
        soggetti.Append();
        // TIPO 1 here differs from the kind shown in the other practice, so the change made by the
        // paste can be seen.
        soggetti.FieldByName("TIPO")->SetAsInteger(1);
        soggetti.FieldByName("COGNOME-RAGSOC")->SetAsString(nome);
        soggetti.FieldByName("LEI")->SetAsString(QStringLiteral("LEI-") + nome);
        soggetti.Post();
    }
    // In name order: BIANCHI, ROSSI, VERDI; the current one stays current.
    soggetti.SetRecNo(3);
    // Positions 0 and 1 are BIANCHI and ROSSI, while VERDI stays current outside the selection.
    // The copy therefore has to visit other rows and come back.
    seleziona(soggetti, {0, 1});
    ActionTagliaExecute(pratica, 2);
    EXPECT_EQ(soggetti.FieldByName("COGNOME-RAGSOC")->AsString(), "VERDI");
    EXPECT_EQ(archiviCondivisi().ClientDataSetSOGGETTICOPIA.RecordCount(), 2);

    // Pasted while the other practice shows its transferees.
    altra.Vista.cPagina = QStringLiteral("cxTabSheetSOGGETTI");
    altra.TagSOGGETTI = 1;
    ActionTagliaExecute(altra, 3);
    TClientDataSet &incollati = altra.ClientDataSetSOGGETTI;
    ASSERT_EQ(incollati.RecordCount(), 2);
    QStringList visti;
    for (incollati.First(); !incollati.Eof(); incollati.Next()) {
        // The rows were copied with TIPO 1, but the paste gives them the kind shown in the target:
        // tag 1, hence 2.
        EXPECT_EQ(incollati.FieldByName("TIPO")->AsInteger(), 2);
        visti << incollati.FieldByName("COGNOME-RAGSOC")->AsString() + u' ' +
                     incollati.FieldByName("LEI")->AsString();
    }
    EXPECT_EQ(visti, (QStringList{"BIANCHI LEI-BIANCHI", "ROSSI LEI-ROSSI"}));

    // Cut changes no list.
    ActionTagliaExecute(pratica, 1);
    EXPECT_EQ(soggetti.RecordCount(), 3);
}

// With the focus in a text editor the three codes are handed on unchanged to the view's
// AppuntiEditor hook, whatever the page.
TEST_F(OperazioniRigheTest, ClipboardCommandsGoToAFocusedTextEditorOnAnyPage)
{
    QList<int> codici;
    pratica.Vista.AppuntiEditor = [&](int codice) { codici << codice; };
    mostra("cxTabSheetIMMOBILI", FuocoPratica::EditorTesto);
    for (int codice : {1, 2, 3})
        ActionTagliaExecute(pratica, codice);
    EXPECT_EQ(codici, (QList<int>{1, 2, 3}));
    // The shared copy is still closed, which shows that code 2 did not copy any rows on the way.
    EXPECT_FALSE(archiviCondivisi().ClientDataSetSOGGETTICOPIA.Active());
}

// A move swaps a row with its neighbour; true goes up and false goes down. At the edge of the
// group nothing changes.
TEST_F(OperazioniRigheTest, MovesSwapWithinTheirGroupAndCannotBeUndone)
{
    immobili({1, 2, 3});
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    const QList<int> id = valori(imm, "IDUNICO");
    mostra("cxTabSheetIMMOBILI");
    imm.First();
    ActionSpostaSuExecute(pratica, true);
    EXPECT_EQ(valori(imm, "IDUNICO"), id);
    ActionSpostaSuExecute(pratica, false);
    EXPECT_EQ(valori(imm, "IDUNICO"), (QList<int>{id[1], id[0], id[2]}));
    // The moved row stays current, so repeating the command would carry the same row further.
    EXPECT_EQ(idImmobile(), id[0]);
    ActionUNDOExecute(pratica);
    // The order must be the same after the undo: moves are left out of what it can take back.
    EXPECT_EQ(valori(imm, "IDUNICO"), (QList<int>{id[1], id[0], id[2]}));

    // An edit is undone.
    imm.Edit();
    imm.FieldByName("FOGLIO")->SetAsString("12");
    imm.Post();
    ActionUNDOExecute(pratica);
    ASSERT_TRUE(imm.Locate("IDUNICO", id[0]));
    EXPECT_EQ(imm.FieldByName("FOGLIO")->AsString(), "");

    // The first article does not climb over its parent.
    TClientDataSet &doc = pratica.ClientDataSetPROPOSTA;
    // This article is first among the children of node 1. The record above it is not a sibling, so
    // there is nothing to swap with.
    ASSERT_TRUE(doc.Locate("PADRE;ORDINE", QVariantList{1, 1}));
    const QList<int> ordini = valori(doc, "IDUNICO");
    mostra("cxTabSheetDOCUMENTO");
    ActionSpostaSuExecute(pratica, true);
    EXPECT_EQ(valori(doc, "IDUNICO"), ordini);
}

TEST_F(OperazioniRigheTest, PartiesAndPaymentsAreNotMovedByHand)
{
    mostra("cxTabSheetSOGGETTI");
    ActionAppendiExecute(pratica);
    ActionAppendiExecute(pratica);
    const QList<int> id = valori(pratica.ClientDataSetSOGGETTI, "IDUNICO");
    // The last of two rows has one above it, so an unchanged order shows that the page refuses the
    // move, not that the row was at the edge.
    pratica.ClientDataSetSOGGETTI.Last();
    ActionSpostaSuExecute(pratica, true);
    EXPECT_EQ(valori(pratica.ClientDataSetSOGGETTI, "IDUNICO"), id);
}

// The copy gets its own IDUNICO and becomes current. Plain fields such as FOGLIO are carried over,
// but the valuation rows stay with the original, so the flag and the value made from them are
// cleared in the copy.
TEST_F(OperazioniRigheTest, DuplicateCopiesTheRowButNotWhatHangsOnIt)
{
    immobili({1});
    TClientDataSet &imm = pratica.ClientDataSetIMMOBILI;
    const int originale = idImmobile();
    imm.Edit();
    imm.FieldByName("FOGLIO")->SetAsString("7");
    imm.FieldByName("DETTAGLIOVALORESTIMATO")->SetAsBoolean(true);
    imm.FieldByName("VALORESTIMATO")->SetAsDecimalUnits(900000000);
    imm.Post();
    dettaglio(originale, 1, 900000000);
    mostra("cxTabSheetIMMOBILI");
    ActionDuplicaExecute(pratica);
    ASSERT_EQ(imm.RecordCount(), 2);
    EXPECT_NE(idImmobile(), originale);
    EXPECT_EQ(imm.FieldByName("FOGLIO")->AsString(), "7");
    EXPECT_FALSE(imm.FieldByName("DETTAGLIOVALORESTIMATO")->AsBoolean());
    EXPECT_TRUE(imm.FieldByName("VALORESTIMATO")->IsNull());
    EXPECT_EQ(righeDettaglio(idImmobile()), 0);
    EXPECT_EQ(righeDettaglio(originale), 1);

    // A valuation row's copy keeps its total.
    ASSERT_TRUE(imm.Locate("IDUNICO", originale));
    TClientDataSet &det = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    det.SetRange({originale}, {originale});
    det.First();
    mostra("cxTabSheetVALUTAZIONEIMMOBILI");
    ActionDuplicaExecute(pratica);
    EXPECT_EQ(det.RecordCount(), 2);
    EXPECT_EQ(valori(det, "IDIMMOBILE"), (QList<int>{originale, originale}));
    // Reads both rows by position, from zero, as either could be the copy; both must show the
    // original's total.
    for (int i = 0; i < 2; ++i)
        det.withRecordAt(
            i, [&] { EXPECT_EQ(det.FieldByName("VALORETOTALE")->AsDecimalUnits(), 900000000); });

    // Only an article of the document text is duplicated.
    TClientDataSet &doc = pratica.ClientDataSetPROPOSTA;
    const int nodi = doc.RecordCount();
    doc.First();
    mostra("cxTabSheetDOCUMENTO");
    ActionDuplicaExecute(pratica);
    EXPECT_EQ(doc.RecordCount(), nodi);
    // Moves from the first node, which is not duplicated, to an article, which adds one record.
    doc.Next();
    ActionDuplicaExecute(pratica);
    EXPECT_EQ(doc.RecordCount(), nodi + 1);
}

TEST_F(OperazioniRigheTest, ANewValuationRowGoesLastAndAMoveCanPartEveryRow)
{
    immobili({1});
    const int id = idImmobile();
    mostra("cxTabSheetVALUTAZIONEIMMOBILI");
    TClientDataSet &det = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    for (int k = 0; k < 3; ++k) {
        // Going back to the first row before each append shows that the new row goes to the end
        // wherever the cursor is. The three passes give ORDINE 1, 2 and 3.
        det.First();
        ActionAppendiExecute(pratica);
    }
    EXPECT_EQ(valori(det, "ORDINE"), (QList<int>{1, 2, 3}));
    EXPECT_EQ(valori(det, "IDIMMOBILE"), (QList<int>{id, id, id}));
    EXPECT_EQ(det.FieldByName("UNITAMISURA")->AsString(), "mq");
    // The first valuation row turns the flag on for its property, the reverse of what deleting the
    // last one does.
    EXPECT_TRUE(pratica.ClientDataSetIMMOBILI.FieldByName("DETTAGLIOVALORESTIMATO")->AsBoolean());

    det.SetRecNo(2);
    ActionInserisciExecute(pratica);
    EXPECT_EQ(det.FieldByName("ORDINE")->AsInteger(), 2);
    // Inserting at the second row gives the new one ORDINE 2 and pushes the old 2 and 3 to 3 and
    // 4, leaving no gap or duplicate.
    EXPECT_EQ(valori(det, "ORDINE"), (QList<int>{1, 2, 3, 4}));

    const QList<int> prima = valori(det, "IDUNICO");
    det.Last();
    ActionSpostaSuExecute(pratica, true);
    // Moving the fourth row up swaps it with the third alone, so the first two ids keep their
    // places.
    EXPECT_EQ(valori(det, "IDUNICO"), (QList<int>{prima[0], prima[1], prima[3], prima[2]}));
}

// A command's number is its place in the registered list, counted from 1, so the order of
// registration is part of what is tested.
TEST_F(OperazioniRigheTest, TheCommandsAreActionsOneToTenWithTheirShortcuts)
{
    // The registry is shared by the whole program, so it is emptied first to make the count of ten
    // hold, and again at the end so that later tests do not find these actions.
    AzzeraAzioniPratica();
    RegistraOperazioniRighe();
    const std::vector<TAzionePratica> &azioni = AzioniPraticaRegistrate();
    ASSERT_EQ(azioni.size(), 10u);
    const std::tuple<const char *, const char *, QKeySequence> attese[] = {
        {"ActionTaglia", "Taglia", {}},
        {"ActionCopia", "Copia", QKeySequence("Ctrl+C")},
        {"ActionIncolla", "Incolla", QKeySequence("Ctrl+V")},
        {"ActionDuplica", "Duplica", QKeySequence("F7")},
        {"ActionAppendi", "Appendi", QKeySequence("Ctrl+Ins")},
        {"ActionInserisci", "Inserisci", QKeySequence("Shift+Ins")},
        {"ActionElimina", "Elimina", QKeySequence("Ctrl+Del")},
        {"ActionSpostaSu", "Sposta in Alto", {}},
        {"ActionSpostaGiu", "Sposta in Basso", {}},
        {"ActionUNDO", "Annulla", {}},
    };
    for (size_t k = 0; k < azioni.size(); ++k) {
        EXPECT_EQ(azioni[k].Name, QLatin1String(std::get<0>(attese[k])));
        EXPECT_EQ(azioni[k].Caption, QLatin1String(std::get<1>(attese[k])));
        EXPECT_EQ(azioni[k].ShortCut, std::get<2>(attese[k])) << azioni[k].Name.toStdString();
    }

    pratica.ActionList1 = azioni;
    mostra("cxTabSheetSOGGETTI");
    // Number 5 is Appendi and 4 is Duplica, so one party is added and then copied, which makes
    // two.
    pratica.Trafficator(5, {});
    pratica.Trafficator(4, {});
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 2);
    pratica.Trafficator(9, {});
    pratica.Trafficator(7, {});
    // Number 9 moves down and asks nothing; the one question comes from number 7, Elimina.
    EXPECT_EQ(domande(), QStringList{"Eliminare il soggetto selezionato?"});
    AzzeraAzioniPratica();
}

} // namespace

namespace
{

// Here the commands act on a field instead of a row: append stores the chosen picture in the
// existing options record, and delete sets the field back to null.
TEST_F(OperazioniRigheTest, TheTitlePagePictureIsStoredAndDeletedOnTheQuestion)
{
    TClientDataSet &opzioni = pratica.ClientDataSetOPZIONISTAMPA;
    ASSERT_FALSE(opzioni.IsEmpty());
    QImage immagine(8, 8, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    const QString png = folder("immagini") + "/frontespizio.png";
    ASSERT_TRUE(immagine.save(png));
    mostra("cxTabSheetOPZIONISTAMPA");
    // Queues the file that the append's dialog will return, so it has to come before the command.
    dialoghi.choose(png);
    ActionAppendiExecute(pratica);
    EXPECT_EQ(opzioni.RecordCount(), 1);
    ASSERT_FALSE(opzioni.FieldByName("IMMAGINEFSPZ")->IsNull());
    // JPEG data, whatever the picture was.
    EXPECT_TRUE(opzioni.FieldByName("IMMAGINEFSPZ")->AsBytes().startsWith("\xFF\xD8"));

    dialoghi.press(Button::No);
    ActionEliminaExecute(pratica);
    EXPECT_FALSE(opzioni.FieldByName("IMMAGINEFSPZ")->IsNull());
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    EXPECT_TRUE(opzioni.FieldByName("IMMAGINEFSPZ")->IsNull());
    EXPECT_EQ(domande(), (QStringList{"Eliminare l'immagine associata al frontespizio?",
                                      "Eliminare l'immagine associata al frontespizio?"}));
    // Without a picture nothing is asked.
    ActionEliminaExecute(pratica);
    EXPECT_EQ(dialoghi.messages().size(), 2);
}

TEST_F(OperazioniRigheTest, WithThePhotoFocusedDeleteRemovesThePhotoAndKeepsTheRow)
{
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    righe(foto, {1});
    // The prefix and extension are in unusual letter case, so the photo can be found only by a
    // match that ignores case.
    const QString nome =
        QStringLiteral("$doc$%1.Jpg")
            .arg(foto.FieldByName("IDUNICO")->AsInteger(), 3, 10, QLatin1Char('0'));
    file(nome);
    int mostrata = 0;
    pratica.Vista.CaricaFotografia = [&] { ++mostrata; };
    mostra("cxTabSheetDOCUMENTAZIONEFOTO", FuocoPratica::Foto);
    dialoghi.press(Button::No);
    ActionEliminaExecute(pratica);
    EXPECT_TRUE(esiste(nome));
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    EXPECT_FALSE(esiste(nome));
    EXPECT_EQ(foto.RecordCount(), 1);
    // The view's photo is reloaded once, after the accepted deletion; the refused one leaves it
    // alone.
    EXPECT_EQ(mostrata, 1);
    EXPECT_EQ(domande(),
              (QStringList{"Eliminare la foto selezionata?", "Eliminare la foto selezionata?"}));
    EXPECT_EQ(dialoghi.messages().back().message.effectiveDefault(), Button::No);
}

// With the focus on the attachments, the append on this page does not reach the list of deeds,
// which stays empty.
TEST_F(OperazioniRigheTest, AppendWithTheAttachmentsFocusedAddsNoRow)
{
    mostra("cxTabSheetATTI", FuocoPratica::Allegati);
    ActionAppendiExecute(pratica);
    EXPECT_TRUE(pratica.ClientDataSetATTI.IsEmpty());
}

} // namespace
