// The import of a due-diligence document, written here table by table.

#include "imports/copies/importa_qv6.h"
#include "imports/copies/importa_qv6_dialogo.h"

#include "common/global_settings.h"
#include "documenti_fixture.h"
#include "platform/system/settings.h"

#include <QDate>

namespace
{

// Every import choice is switched off here, so a test turns on just the sections it is about and
// anything else that arrives is an error. The side, nLato, is not touched and has to be set where
// parties are imported and their side matters.
ScelteImportaQV6 nessunaScelta()
{
    ScelteImportaQV6 s;
    s.nImmobili = s.nSoggetti = 0;
    s.aSezioni.fill(0);
    return s;
}

// The tests fill the tables below, write them with documento() and call importa(), which runs the
// import without the dialog. As the document is a snapshot, its rows must be added first; rows of
// the practice may be added later, up to the import itself.
class ImportaQV6Test : public DocumentiTest
{
protected:
    void SetUp() override
    {
        DocumentiTest::SetUp();
        CartellaDocumenti = folder(QStringLiteral("documenti"));
        // Settings go to a file in the temporary folder, so a test neither reads nor changes those
        // of the user running it. TearDown must switch back, or later tests in the same process
        // would keep using this file.
        platform::Settings::useFiles({temp.filePath(QStringLiteral("user.ini")), {}});
        for (TClientDataSet *d : {&soggetti, &immobili, &altro, &vincoli})
            d->Close();
        tabellaPratica(soggetti, "SOGGETTI");
        tabellaPratica(immobili, "IMMOBILI");
        tabellaPratica(altro, "ALTRO");
        tabellaPratica(vincoli, "VINCOLI");
        // The general record has one row with a few notes filled. Each note belongs to a different
        // choice, so a test can tell a field that was asked for from one that was copied along by
        // mistake.
        aggiungiRiga(dati.d, {{"COMUNE", "PAVIA"},
                              {"NOTEMANUTENZIONE", "BUONO"},
                              {"NOTEVINCOLI", "NESSUNO"},
                              {"NOTEATTIPROVENIENZA", "ROGITO"}});
    }
    // The document with every table the Part lists, the analyses included.
    QString documento(const QStringList &aAllegati = {})
    {
        return scriviDocumento("Analisi.QV6",
                               {{"DATI", &dati.d},
                                {"SOGGETTI", &soggetti},
                                {"IMMOBILI", &immobili},
                                {"ALTRO", &altro},
                                {"VINCOLI", &vincoli},
                                {"STRUTTURALE", &strutturale.d},
                                {"SICUREZZA", &sicurezza.d},
                                {"AMBIENTE", &ambiente.d},
                                {"MANUTENZIONE", &manutenzione.d}},
                               aAllegati);
    }
    void TearDown() override
    {
        // The standard files are restored before the base class cleans up, the reverse of the
        // order in SetUp.
        platform::Settings::useStandardFiles();
        DocumentiTest::TearDown();
    }
    bool importa(const ScelteImportaQV6 &s, const QString &cFile, bool lDivisione = false)
    {
        // The division flag is passed on by the caller and not taken from the practice here, so a
        // test can try both modes on one practice. A failed import leaves its reason in errore.
        return ImportaDaQV6(pratica, cFile, s, lDivisione, errore);
    }

    // Unlike the practice tables, this one lists its fields by hand. A general field that a chosen
    // section needs must be among them, since the import refuses a DATI table that lacks one.
    TabellaDocumento dati{{"COMUNE", ftWideString},
                          {"PROVINCIA", ftWideString},
                          {"CAP", ftWideString},
                          {"FRAZIONE", ftWideString},
                          {"INDIRIZZO", ftWideString},
                          {"NCIVICO", ftWideString},
                          {"PIANO", ftWideString},
                          {"SCALA", ftWideString},
                          {"INTERNO", ftWideString},
                          {"CODICECOMUNE", ftWideString},
                          {"IMMOBILELOCATO", ftBoolean},
                          {"DATASCADENZALOCAZIONE", ftDate},
                          {"IMMOBILIDESCRIZIONECONFINI", ftWideMemo},
                          {"NOTEMANUTENZIONE", ftWideMemo},
                          {"NOTEATTIPROVENIENZA", ftWideMemo},
                          {"NOTESERVITU", ftWideMemo},
                          {"NOTEVINCOLI", ftWideMemo},
                          {"NOTEIPOCATASTALI1", ftWideMemo},
                          {"NOTEIPOCATASTALI2", ftWideMemo},
                          {"NOTEIPOCATASTALI3", ftWideMemo},
                          {"NOTEIPOCATASTALI4", ftWideMemo},
                          {"NOTEURBANISTICA", ftWideMemo},
                          {"NOTECERTIFICAZIONI", ftWideMemo},
                          {"NOTESOPRALLUOGHI", ftWideMemo},
                          {"NOTEDOCFOTO", ftWideMemo}};
    TClientDataSet soggetti, immobili, altro, vincoli;
    using Analisi = TabellaDocumento;
    // The four analyses share one layout. They have no table of their own in the practice: their
    // rows join ALTRO, with TIPOLOGIA as the description and the redactor and date worked into the
    // note.
    Analisi strutturale{{"TIPOLOGIA", ftWideString},
                        {"REDATTORE", ftWideString},
                        {"DATA", ftDate},
                        {"NOTE", ftWideMemo}};
    Analisi sicurezza{{"TIPOLOGIA", ftWideString},
                      {"REDATTORE", ftWideString},
                      {"DATA", ftDate},
                      {"NOTE", ftWideMemo}};
    Analisi ambiente{{"TIPOLOGIA", ftWideString},
                     {"REDATTORE", ftWideString},
                     {"DATA", ftDate},
                     {"NOTE", ftWideMemo}};
    Analisi manutenzione{{"TIPOLOGIA", ftWideString},
                         {"REDATTORE", ftWideString},
                         {"DATA", ftDate},
                         {"NOTE", ftWideMemo}};
    QString errore;
};

TEST(TestoRedazione, NamesTheRedactorAndTheDateThatAreThere)
{
    // Either part may be missing without leaving its connecting words behind, and with both
    // missing the text is empty, not a bare "Redatto".
    const std::tuple<const char *, const char *, const char *> casi[] = {
        {"ING. NERI", "05/03/2024", "Redatto da ING. NERI in data 05/03/2024"},
        {"ING. NERI", "", "Redatto da ING. NERI"},
        {"", "05/03/2024", "Redatto in data 05/03/2024"},
        {"", "", ""},
    };
    for (const auto &[redattore, data, atteso] : casi)
        EXPECT_EQ(TestoRedazione(redattore, data), atteso) << redattore << data;
}

TEST_F(ImportaQV6Test, AnalysesJoinTheOtherDocumentsWithTheirFilesRenamed)
{
    aggiungiRiga(altro, {{"DESCRIZIONE", "PERIZIA"}}, 2);
    aggiungiRiga(strutturale.d,
                 {{"TIPOLOGIA", "ANALISI STRUTTURALE"},
                  {"REDATTORE", "ING. NERI"},
                  {"DATA", QDate(2024, 3, 5)}},
                 4);
    // Record 2 here has the same number as PERIZIA in ALTRO. The new numbers must therefore be
    // kept apart by source table, or $ALT$002 and $SIC$002 would end up at the same record.
    aggiungiRiga(sicurezza.d,
                 {{"TIPOLOGIA", "SICUREZZA"}, {"DATA", QDate(2023, 1, 9)}, {"NOTE", "Vedi piano"}},
                 2);
    // AMBIENTE has no rows, so $AMB$004-altro.pdf belongs to no record and is not copied, even
    // though STRUTTURALE does have a record 4. $SIC$002.pdf has nothing after its number, which
    // must work as well.
    const QString cFile = documento(
        {"$ALT$002-perizia.pdf", "$STR$004-relazione.pdf", "$SIC$002.pdf", "$AMB$004-altro.pdf"});
    aggiungiRiga(pratica.ClientDataSetALTRO, {{"DESCRIZIONE", "VECCHIO"}}, 7);
    // The practice's own record 7 has a file. Overwriting this section removes the row together
    // with the file, as the final list of files shows.
    scriviFile(QDir(pratica.cArchivioPath).filePath("$ALT$007-vecchio.pdf"));

    ScelteImportaQV6 s = nessunaScelta();
    s.aSezioni[QV6Altro] = Sovrascrivi;
    ASSERT_TRUE(importa(s, cFile)) << errore.toStdString();

    TClientDataSet &righe = pratica.ClientDataSetALTRO;
    EXPECT_EQ(colonna(righe, "DESCRIZIONE"),
              (QStringList{"PERIZIA", "ANALISI STRUTTURALE", "SICUREZZA"}));
    // A note of the analysis stays in front and the redaction text follows on a new line; without
    // a note the redaction text stands alone. SICUREZZA has no redactor, so just its date is
    // named.
    EXPECT_EQ(colonna(righe, "NOTE"), (QStringList{"", "Redatto da ING. NERI in data 05/03/2024",
                                                   "Vedi piano\r\nRedatto in data 09/01/2023"}));
    const QStringList id = colonna(righe, "IDUNICO");
    // File names carry the record number with at least three digits: 8 becomes 008, while a longer
    // number is left whole. The numbers are read from the imported rows, so the test does not
    // depend on where the numbering starts.
    auto numero = [](const QString &n) { return n.rightJustified(3, u'0'); };
    EXPECT_EQ(fileConPrefisso(pratica.cArchivioPath, "$"),
              (QStringList{"$ALT$" + numero(id[0]) + "-perizia.pdf",
                           "$ALT$" + numero(id[1]) + "-relazione.pdf",
                           "$ALT$" + numero(id[2]) + ".pdf"}));
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

TEST_F(ImportaQV6Test, GeneralFieldsFollowTheirChoices)
{
    const QString cFile = documento();
    ScelteImportaQV6 s = nessunaScelta();
    // The choice for the properties also brings the address and the state of maintenance from the
    // general record: NOTEMANUTENZIONE lands in IMMOBILISTATO. The deeds section stays off, so
    // ROGITO must not arrive.
    s.nImmobili = Aggiungi;
    s.aSezioni[QV6Vincoli] = Aggiungi;
    ASSERT_TRUE(importa(s, cFile)) << errore.toStdString();
    TClientDataSet &d = pratica.ClientDataSetDATI;
    EXPECT_EQ(d.FieldByName("COMUNE")->AsString(), "PAVIA");
    EXPECT_EQ(d.FieldByName("IMMOBILISTATO")->AsString(), "BUONO");
    EXPECT_EQ(d.FieldByName("NOTEVINCOLI")->AsString(), "NESSUNO");
    EXPECT_TRUE(d.FieldByName("NOTEATTIPROVENIENZA")->AsString().isEmpty());
}

TEST_F(ImportaQV6Test, PartiesAreAddedOutsideADivisionAndReplaceItsOwnInOne)
{
    aggiungiRiga(soggetti, {{"TIPO", 1}, {"COGNOME-RAGSOC", "NUOVO"}});
    const QString cFile = documento();
    struct Caso {
        bool lDivisione;
        int nLato;
        QStringList attesi;
        int nTipo;
    };
    // Both cases ask to overwrite. Outside a division the old party stays and the new one is added
    // on side 1, stored as TIPO 2; in a division the old party is replaced and side 0 gives TIPO
    // 1.
    const Caso casi[] = {
        {false, 1, {"VECCHIO", "NUOVO"}, 2},
        {true, 0, {"NUOVO"}, 1},
    };
    for (const Caso &c : casi) {
        TClientDataSet &p = pratica.ClientDataSetSOGGETTI;
        // Both cases share one practice, so the parties left by the first are cleared before the
        // second.
        p.EmptyDataSet();
        aggiungiRiga(p, {{"TIPO", 1}, {"COGNOME-RAGSOC", "VECCHIO"}});
        ScelteImportaQV6 s = nessunaScelta();
        s.nSoggetti = Sovrascrivi;
        s.nLato = c.nLato;
        ASSERT_TRUE(importa(s, cFile, c.lDivisione)) << errore.toStdString();
        // The order by IDUNICO puts the imported party after the old one. It is set before Last(),
        // which then stops on the imported row, whose TIPO is checked.
        p.SetIndexFieldNames("IDUNICO");
        EXPECT_EQ(colonna(p, "COGNOME-RAGSOC"), c.attesi);
        p.Last();
        EXPECT_EQ(p.FieldByName("TIPO")->AsInteger(), c.nTipo);
    }
}

TEST_F(ImportaQV6Test, RestrictionsOverwrittenDeleteNoFileAndPropertiesComeWithoutShares)
{
    aggiungiRiga(vincoli, {{"DESCRIZIONE", "SERVITU' DI PASSO"}});
    // The shares in QUOTE are filled on purpose: the property comes over with its typology, but
    // this field must be empty in the practice.
    aggiungiRiga(immobili, {{"CATASTO", "CF"}, {"TIPOLOGIA", "BOX"}, {"QUOTE", "1\t1\t1"}});
    const QString cFile = documento();
    aggiungiRiga(pratica.ClientDataSetVINCOLI, {{"DESCRIZIONE", "VECCHIO"}});
    aggiungiRiga(pratica.ClientDataSetIMMOBILI, {{"CATASTO", "CT"}});
    // This file bears the number of a restriction, yet overwriting the restrictions replaces rows
    // and leaves files alone, in contrast to the other documents, where the old file goes too.
    scriviFile(QDir(pratica.cArchivioPath).filePath("$VIN$001.pdf"));

    ScelteImportaQV6 s = nessunaScelta();
    s.aSezioni[QV6Vincoli] = Sovrascrivi;
    s.nImmobili = Sovrascrivi;
    ASSERT_TRUE(importa(s, cFile)) << errore.toStdString();
    EXPECT_EQ(colonna(pratica.ClientDataSetVINCOLI, "DESCRIZIONE"),
              QStringList{"SERVITU' DI PASSO"});
    EXPECT_EQ(fileConPrefisso(pratica.cArchivioPath, "$"), QStringList{"$VIN$001.pdf"});
    EXPECT_EQ(colonna(pratica.ClientDataSetIMMOBILI, "TIPOLOGIA"), QStringList{"BOX"});
    EXPECT_EQ(colonna(pratica.ClientDataSetIMMOBILI, "QUOTE"), QStringList{""});
}

TEST_F(ImportaQV6Test, WhatTheDocumentLacksIsNamedBeforeAnythingIsWritten)
{
    struct Caso {
        const char *cTabella; // left out of the document
        SezioneQV6 nSezione;
        const char *cErrore;
    };
    // Choosing the other documents needs the tables of the analyses too, so a missing MANUTENZIONE
    // stops the import. SERVITU is not in the list below at all; for that case nothing is erased
    // and the table is lacking anyway.
    const Caso casi[] = {
        {"MANUTENZIONE", QV6Altro, "Il documento selezionato non contiene la tabella MANUTENZIONE"},
        {"SERVITU", QV6Servitu, "Il documento selezionato non contiene la tabella SERVITU"},
    };
    for (const Caso &c : casi) {
        // IMMOBILI and VINCOLI are left out in both cases. They are not chosen, so they must not
        // be reported; the error has to name the table that the choice needs.
        std::vector<std::pair<const char *, TClientDataSet *>> tabelle = {
            {"DATI", &dati.d},
            {"SOGGETTI", &soggetti},
            {"ALTRO", &altro},
            {"STRUTTURALE", &strutturale.d},
            {"SICUREZZA", &sicurezza.d},
            {"AMBIENTE", &ambiente.d},
            {"MANUTENZIONE", &manutenzione.d}};
        // qstrcmp compares the characters; == on two const char pointers would compare addresses,
        // and whether equal literals share one is up to the compiler.
        std::erase_if(tabelle, [&](const auto &t) { return qstrcmp(t.first, c.cTabella) == 0; });
        const QString cFile = QDir(DataPath).filePath("Monco.QV6");
        QFile::remove(cFile);
        archive::ZipWriter zip;
        ASSERT_TRUE(zip.create(cFile));
        for (const auto &[nome, d] : tabelle)
            zip.addData(QLatin1String(nome) + ".XML", d->SaveToBytes(dfBinary));
        ASSERT_TRUE(zip.commit());
        pratica.lPraticaModificata = false;
        ScelteImportaQV6 s = nessunaScelta();
        s.nSoggetti = Aggiungi;
        s.aSezioni[c.nSezione] = Aggiungi;
        EXPECT_FALSE(importa(s, cFile));
        EXPECT_EQ(errore, c.cErrore);
        EXPECT_TRUE(pratica.ClientDataSetSOGGETTI.IsEmpty());
        EXPECT_FALSE(pratica.lPraticaModificata);
    }
    // A general field the document's record lacks.
    TabellaDocumento povero{{"COMUNE", ftWideString}};
    // The table is present and has a row, but not the NOTEVINCOLI column the chosen section reads.
    // The message then names the field as well as the table.
    aggiungiRiga(povero.d, {{"COMUNE", "PAVIA"}});
    const QString cFile = scriviDocumento("Povero.qv6", {{"DATI", &povero.d}});
    ScelteImportaQV6 s = nessunaScelta();
    s.aSezioni[QV6Vincoli] = Aggiungi;
    EXPECT_FALSE(importa(s, cFile));
    EXPECT_EQ(errore,
              "La tabella DATI del documento selezionato non contiene il campo NOTEVINCOLI");
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

TEST_F(ImportaQV6Test, TheDialogStartsInTheProgramsFolderAndHidesTheSideInADivision)
{
    // No folder has been stored in the settings yet, so the dialog falls back on
    // CartellaDocumenti.
    TImportaDaQV6 dialogo(pratica);
    EXPECT_EQ(dialogo.cPathQV1, CartellaDocumenti);
    EXPECT_TRUE(Casella(dialogo.Caselle, "cxComboBoxDANTIAVENTI").lVisibile);
    EXPECT_EQ(Casella(dialogo.Caselle, "cxComboBoxALTRADOCUMENTAZIONE").cNota,
              "(comprende analisi strutturale, sicurezza, ambientale e stato di manutenzione)");
    // Each choice starts at index 1 except the side, which starts at 0.
    for (const CasellaScelta &c : dialogo.Caselle)
        EXPECT_EQ(c.nIndice, c.cNome == "cxComboBoxDANTIAVENTI" ? 0 : 1) << c.cNome.toStdString();

    const QString cartella = folder("basquen");
    // The stored folder and the contract type are set before the second dialog is built, because
    // its starting folder and the visibility of its boxes are checked right after construction.
    platform::Settings().writeString(ChiaveBasquen, "DataPath", cartella);
    impostaTipoContratto(pratica, 4);
    TImportaDaQV6 divisione(pratica);
    EXPECT_EQ(divisione.cPathQV1, cartella);
    EXPECT_FALSE(Casella(divisione.Caselle, "cxComboBoxDANTIAVENTI").lVisibile);
    const QString cFile = documento();
    // The scripted dialog service needs its answer before the click, since the click asks for the
    // file at once.
    dialogs.choose(cFile);
    divisione.cxButtonEditPATHDOCUMENTOPropertiesButtonClick();
    EXPECT_EQ(dialogs.asked().last().file.folder, cartella);
    EXPECT_EQ(dialogs.asked().last().file.filters, QStringList{"Basquen (*.QV6)"});
    EXPECT_TRUE(divisione.lOKAbilitato);

    // Nothing chosen: only the unpacking and its deletion, and the message.
    for (CasellaScelta &c : divisione.Caselle)
        divisione.SceltaCambiata(c.cNome, 0);
    pratica.lPraticaModificata = false;
    // With every choice at 0 the import still counts as completed and the dialog may close, but
    // the practice must not be marked as changed.
    EXPECT_TRUE(divisione.cxButtonOKClick());
    EXPECT_EQ(dialogs.messages().last().message.text, "Operazione completata.");
    EXPECT_FALSE(pratica.lPraticaModificata);
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

} // namespace

namespace
{

// Records of 7, 100 and 1004 with a file name that holds the number again:
// only the number after the prefix is the record's, and it alone changes.
TEST_F(ImportaQV6Test, OnlyTheRecordNumberAfterThePrefixChanges)
{
    for (int nId : {7, 100, 1004})
        aggiungiRiga(manutenzione.d, {{"TIPOLOGIA", QString::number(nId)}}, nId);
    // The number is read in full and not as three digits: $MAN$1004 belongs to record 1004, not to
    // record 100 with a 4 left over. The prefix is matched without regard to case, so $man$100
    // follows record 100 as well and comes out with the upper-case prefix of its new table.
    const QString cFile = documento({"$MAN$007-verbale 007.pdf", "$MAN$100-foto 100.jpg",
                                     "$MAN$1004-rilievo 1004.pdf", "$man$100-minuscolo.pdf"});
    // Starting at 40 gives the map 7 to 40, 100 to 41 and 1004 to 42. None of the new numbers
    // occurs in the old names, so a wrong replacement would show: "verbale 007" has to keep its
    // 007 while the number in front becomes 040.
    pratica.ClientDataSetALTRO.RaiseNextAutoIncValue(40);
    ScelteImportaQV6 s = nessunaScelta();
    s.aSezioni[QV6Altro] = Aggiungi;
    ASSERT_TRUE(importa(s, cFile)) << errore.toStdString();
    EXPECT_EQ(colonna(pratica.ClientDataSetALTRO, "IDUNICO"), (QStringList{"40", "41", "42"}));
    EXPECT_EQ(fileConPrefisso(pratica.cArchivioPath, "$"),
              (QStringList{"$ALT$040-verbale 007.pdf", "$ALT$041-foto 100.jpg",
                           "$ALT$041-minuscolo.pdf", "$ALT$042-rilievo 1004.pdf"}));
}

} // namespace
