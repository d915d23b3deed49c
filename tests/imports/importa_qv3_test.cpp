// The import of a valuation document, written here table by table.

#include "imports/copies/importa_qv3.h"
#include "imports/copies/importa_qv3_dialogo.h"

#include "documenti_fixture.h"

namespace
{

// A practice table with the valuation's key to its property.
void tabellaPerImmobile(TClientDataSet &d, const char *cNome)
{
    // The set is closed before its field definitions are replaced, since CreateDataSet builds the
    // columns from them. IDIMMOBILE goes in after the practice's own fields, so a row can name its
    // property by record number: a cadastral row with 5 belongs to the property added as
    // immobile(..., 5).
    d.Close();
    DefinisciCampi(d.FieldDefs, *practiceTable(QLatin1String(cNome)));
    d.FieldDefs.Add(QStringLiteral("IDIMMOBILE"), ftInteger, 0);
    d.CreateDataSet();
}

// Each test fills these in-memory tables, has documento() pack them into an archive and lets the
// import read that file back. The archive holds the rows as they are at that moment, so rows must
// be added before documento() is called; a later one does not reach the file.
class ImportaQV3Test : public DocumentiTest
{
protected:
    // Every section of the technical report left, but those named.
    static void soloSezioni(TImportaDaQV3 &dialogo, const QStringList &aBox)
    {
        // The loop runs over a copy of Caselle because SceltaCambiata acts on the dialog that owns
        // the list; whatever it does to the list, the iterators stay valid. Boxes outside group 2
        // keep their starting choice, so a test that cares about one of them sets it separately.
        for (const CasellaScelta &c : std::vector<CasellaScelta>(dialogo.Caselle))
            if (c.nGruppo == 2)
                dialogo.SceltaCambiata(c.cNome, aBox.contains(c.cNome) ? Sovrascrivi : 0);
    }
    void SetUp() override
    {
        DocumentiTest::SetUp();
        soggetti.Close();
        tabellaPratica(soggetti, "SOGGETTI");
        tabellaPerImmobile(catastali, "IMMOBILI");
        tabellaPerImmobile(atti, "ATTI");
    }
    // nId becomes the record number that IDIMMOBILE in catastali and atti refers to, so it has to
    // match the value used in those rows.
    int immobile(Valori valori, int nId) { return aggiungiRiga(immobili.d, valori, nId); }
    QString documento(bool lLotti, const QStringList &aAllegati = {})
    {
        std::vector<std::pair<const char *, TClientDataSet *>> tabelle = {
            {"IMMOBILI", &immobili.d},
            {"SOGGETTI", &soggetti},
            {"DATICATASTALI", &catastali},
            {"ATTI", &atti}};
        // The LOTTI table is written on request, as its presence decides the shape of the tree:
        // properties below their lots with it, a flat list without it.
        if (lLotti)
            tabelle.push_back({"LOTTI", &lotti.d});
        const QString cFile = QDir(DataPath).filePath("Stima.QV3");
        // The file name is fixed, so a second call within one test replaces the first document;
        // removing the old file makes the new archive start empty.
        QFile::remove(cFile);
        archive::ZipWriter zip;
        // EXPECT is used here and at the commit because the ASSERT macros return without a value
        // and do not compile in a function that returns a QString.
        EXPECT_TRUE(zip.create(cFile));
        for (const auto &[nome, d] : tabelle)
            zip.addData(QLatin1String(nome) + ".XML", d->SaveToBytes(dfBinary));
        // Each attachment holds its own name as content, which gives it some bytes without needing
        // a real PDF.
        for (const QString &allegato : aAllegati)
            zip.addData(allegato, allegato.toUtf8());
        EXPECT_TRUE(zip.commit());
        return cFile;
    }

    // IDLOTTO holds the record number of a row in lotti, and ORDINE the place within that lot. A
    // field that a test leaves out of its row stays empty, which the expected texts count on.
    TabellaDocumento immobili{{"IDLOTTO", ftInteger},
                              {"ORDINE", ftInteger},
                              {"TIPO", ftInteger},
                              {"COMUNE", ftWideString},
                              {"PROVINCIA", ftWideString},
                              {"CAP", ftWideString},
                              {"FRAZIONE", ftWideString},
                              {"INDIRIZZO", ftWideString},
                              {"NCIVICO", ftWideString},
                              {"PIANO", ftWideString},
                              {"SCALA", ftWideString},
                              {"INTERNO", ftWideString},
                              {"DESCRIZIONE", ftWideMemo},
                              {"STATOCONSERVAZIONE", ftWideMemo},
                              {"IMPIANTITECNOLOGICI", ftWideMemo}};
    TabellaDocumento lotti{{"DESCRIZIONE", ftWideString}};
    TClientDataSet soggetti, catastali, atti;
    QString errore;
};

TEST(DescrizioneImmobileQV3, NamesWhatTheRecordHolds)
{
    TabellaDocumento t{{"TIPO", ftInteger},         {"COMUNE", ftWideString},
                       {"PROVINCIA", ftWideString}, {"FRAZIONE", ftWideString},
                       {"INDIRIZZO", ftWideString}, {"NCIVICO", ftWideString},
                       {"PIANO", ftWideString},     {"INTERNO", ftWideString}};
    struct Caso {
        int nTipo;
        const char *comune, *frazione, *indirizzo, *civico, *piano, *interno, *atteso;
    };
    // The town decides first: without it the street is ignored and the text is just "Immobile".
    // The hamlet BORGO shows with TIPO 2 but not with TIPO 1, and floor 2 in the third case is
    // dropped because there is no street. An empty house number leaves no stray blank after VIA
    // ROMA.
    const Caso casi[] = {
        {1, "", "", "VIA ROMA", "1", "", "", "Immobile"},
        {1, "PAVIA", "BORGO", "", "", "", "", "PAVIA (PV)"},
        {2, "PAVIA", "BORGO", "", "", "2", "", "PAVIA (PV), BORGO"},
        {1, "PAVIA", "", "VIA ROMA", "1", "2", "5", "PAVIA (PV), VIA ROMA 1, piano 2, int. 5"},
        {2, "PAVIA", "BORGO", "VIA ROMA", "", "", "5", "PAVIA (PV), BORGO, VIA ROMA, int. 5"},
    };
    for (const Caso &c : casi) {
        // The rows pile up in one table. DescrizioneImmobileQV3 is given no record number, so it
        // describes the current row, which has to be the one just added.
        aggiungiRiga(t.d, {{"TIPO", c.nTipo},
                           {"COMUNE", c.comune},
                           {"PROVINCIA", "PV"},
                           {"FRAZIONE", c.frazione},
                           {"INDIRIZZO", c.indirizzo},
                           {"NCIVICO", c.civico},
                           {"PIANO", c.piano},
                           {"INTERNO", c.interno}});
        EXPECT_EQ(DescrizioneImmobileQV3(t.d), c.atteso);
    }
}

TEST_F(ImportaQV3Test, TheTreeGroupsPropertiesUnderTheirLotsOrListsThem)
{
    // Within a lot the order is ORDINE's, not the stored one.
    immobile({{"IDLOTTO", 5}, {"ORDINE", 2}, {"TIPO", 1}, {"COMUNE", "PAVIA"}, {"PROVINCIA", "PV"}},
             1);
    // Record 3 is stored after record 1 but has ORDINE 1 against 2, so it must come first in lot
    // 5. It has no town, hence "1) Immobile", while record 1 becomes "2) PAVIA (PV)".
    immobile({{"IDLOTTO", 5}, {"ORDINE", 1}, {"TIPO", 2}}, 3);
    immobile({{"IDLOTTO", 7}, {"ORDINE", 1}, {"TIPO", 1}}, 4);
    aggiungiRiga(lotti.d, {{"DESCRIZIONE", "LOTTO A"}}, 5);
    aggiungiRiga(lotti.d, {{"DESCRIZIONE", "LOTTO B"}}, 7);

    DocumentoQV3 conLotti;
    ASSERT_TRUE(conLotti.CaricaAlberoImmobili(documento(true)));
    ASSERT_EQ(conLotti.Albero.size(), 2u);
    const NodoQV3 &a = conLotti.Albero[0];
    EXPECT_EQ(std::tuple(a.nTipo, a.cDescrizione, a.nId), std::tuple(2, QString("LOTTO A"), 5));
    ASSERT_EQ(a.Figli.size(), 2u);
    EXPECT_EQ(a.Figli[0].cDescrizione, "1) Immobile");
    EXPECT_EQ(a.Figli[0].nTipo, 2);
    EXPECT_EQ(a.Figli[1].cDescrizione, "2) PAVIA (PV)");
    ASSERT_EQ(conLotti.Albero[1].Figli.size(), 1u);
    EXPECT_EQ(conLotti.Albero[1].Figli[0].cDescrizione, "1) Immobile");

    DocumentoQV3 senzaLotti;
    ASSERT_TRUE(senzaLotti.CaricaAlberoImmobili(documento(false)));
    // The three properties still carry IDLOTTO 5 and 7, yet with no LOTTI table in the document
    // they all become top nodes.
    ASSERT_EQ(senzaLotti.Albero.size(), 3u);
    EXPECT_TRUE(senzaLotti.Albero[0].Figli.empty());
    // Without lots nothing is below the top: a division project can tick
    // nothing to import.
    senzaLotti.Albero[0].lCheck = true;
    EXPECT_TRUE(ImmobiliSpuntati(senzaLotti.Albero).empty());
}

TEST_F(ImportaQV3Test, NoUnpackedCopyOutlivesARefusedDocumentOrACancelledDialog)
{
    // No property has been added yet, so the document is a readable archive with nothing to choose
    // from. It is refused with one message, and the copy unpacked to find that out must be gone.
    EseguiImportaDaQV3(pratica, documento(false));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.text,
              "Impossibile importare dati dal file selezionato.");
    EXPECT_TRUE(cartelleEstratte().isEmpty());

    // A dialog closed with "Annulla" takes its unpacked copy along.
    immobile({{"TIPO", 1}}, 1);
    {
        // The inner block bounds the dialog's life. The count of one folder proves that a copy
        // existed while it was open, so the empty list after the block shows that destroying the
        // dialog removed it.
        TImportaDaQV3 dialogo(pratica);
        ASSERT_TRUE(dialogo.CaricaAlberoImmobili(documento(false)));
        EXPECT_EQ(cartelleEstratte().size(), 1);
    }
    EXPECT_TRUE(cartelleEstratte().isEmpty());

    const QString rotto = QDir(DataPath).filePath("Rotta.QV3");
    scriviFile(rotto, "PK non un archivio");
    DocumentoQV3 d;
    // The file begins with the letters PK but is no archive. d is still alive at the next check,
    // so a failed load must leave no folder behind by itself rather than wait for the destructor.
    EXPECT_FALSE(d.CaricaAlberoImmobili(rotto));
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

TEST_F(ImportaQV3Test, TheFocusedPropertyBringsItsCadastralRowsTypologiesAndDescription)
{
    immobile({{"ORDINE", 1},
              {"TIPO", 1},
              {"DESCRIZIONE", "VILLA CON GIARDINO"},
              {"STATOCONSERVAZIONE", "OTTIMO"},
              {"IMPIANTITECNOLOGICI", "A NORMA"}},
             5);
    // Property 6 and its C/6 row are there to be left out: the focus rests on the first node,
    // property 5, and the import must take the rows of that one alone.
    immobile({{"ORDINE", 2}, {"TIPO", 1}}, 6);
    aggiungiRiga(catastali, {{"IDIMMOBILE", 5}, {"CATASTO", "CF"}, {"CATEGORIA", "A/8"}});
    aggiungiRiga(catastali, {{"IDIMMOBILE", 5}, {"CATASTO", "CT"}, {"CATEGORIA", ""}});
    aggiungiRiga(catastali, {{"IDIMMOBILE", 6}, {"CATASTO", "CF"}, {"CATEGORIA", "C/6"}});
    aggiungiRiga(soggetti, {{"TIPO", 1}, {"COGNOME-RAGSOC", "STIMATO"}});
    aggiungiRiga(pratica.ClientDataSetSOGGETTI, {{"TIPO", 1}, {"COGNOME-RAGSOC", "VENDITORE"}});
    // This CF row is the practice's own and is to be overwritten: afterwards the table holds the
    // two rows of property 5, not three.
    aggiungiRiga(pratica.ClientDataSetIMMOBILI, {{"CATASTO", "CF"}});

    TImportaDaQV3 dialogo(pratica);
    ASSERT_TRUE(dialogo.CaricaAlberoImmobili(documento(false)));
    EXPECT_FALSE(dialogo.lColonnaCheck);
    EXPECT_EQ(dialogo.nFocusCima, 0);
    EXPECT_TRUE(dialogo.lOKAbilitato);
    soloSezioni(dialogo, {});
    // Choice 1 sets the side the parties are added on: STIMATO is stored with TIPO 1 in the
    // document and arrives with TIPO 2, while VENDITORE keeps its 1.
    dialogo.SceltaCambiata("cxComboBoxDANTIAVENTI", 1);
    for (const char *box : {"cxComboBoxDATICATASTALI", "cxComboBoxSOGGETTI"})
        dialogo.SceltaCambiata(box, Sovrascrivi);
    EXPECT_TRUE(dialogo.cxButtonOKClick());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    TClientDataSet &p = pratica.ClientDataSetIMMOBILI;
    EXPECT_EQ(colonna(p, "CATASTO"), (QStringList{"CF", "CT"}));
    // The typology is derived from the cadastral category: A/8 gives the luxury dwelling, and the
    // CT row with an empty category gets an empty typology instead of stopping the import.
    EXPECT_EQ(colonna(p, "TIPOLOGIA"), (QStringList{"IMMOBILE ABITATIVO DI LUSSO", ""}));
    // Imported rows are numbered afresh, with ORDINE equal to the new IDUNICO.
    EXPECT_EQ(colonna(p, "ORDINE"), colonna(p, "IDUNICO"));
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    EXPECT_EQ(dati.FieldByName("IMMOBILIDESCRIZIONECONFINI")->AsString(), "VILLA CON GIARDINO");
    EXPECT_EQ(dati.FieldByName("IMMOBILISTATO")->AsString(), "OTTIMO");
    EXPECT_EQ(dati.FieldByName("IMMOBILIIMPIANTI")->AsString(), "A NORMA");
    // Outside a division project the parties are always added.
    TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
    s.SetIndexFieldNames("IDUNICO");
    EXPECT_EQ(colonna(s, "COGNOME-RAGSOC"), (QStringList{"VENDITORE", "STIMATO"}));
    EXPECT_EQ(colonna(s, "TIPO"), (QStringList{"1", "2"}));
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

TEST_F(ImportaQV3Test, InADivisionTickedPropertiesBringTheirRowsThroughMapsOfTheirOwn)
{
    // Contract type 4 makes the practice a division project, where properties are chosen by
    // ticking and the box for the property description is hidden.
    impostaTipoContratto(pratica, 4);
    aggiungiRiga(lotti.d, {{"DESCRIZIONE", "LOTTO A"}}, 1);
    aggiungiRiga(lotti.d, {{"DESCRIZIONE", "LOTTO B"}}, 2);
    immobile({{"IDLOTTO", 1},
              {"TIPO", 1},
              {"COMUNE", "PAVIA"},
              {"INDIRIZZO", "VIA ROMA"},
              {"PIANO", "2"}},
             1);
    immobile({{"IDLOTTO", 1}, {"TIPO", 1}, {"COMUNE", "LODI"}}, 2);
    immobile({{"IDLOTTO", 2}, {"TIPO", 1}, {"COMUNE", "COMO"}}, 3);
    // All three properties have category A/8, but in a division the typology stays empty, unlike
    // in the import of a focused property.
    for (int nImmobile : {1, 2, 3})
        aggiungiRiga(catastali,
                     {{"IDIMMOBILE", nImmobile}, {"CATASTO", "CF"}, {"CATEGORIA", "A/8"}});
    aggiungiRiga(atti, {{"IDIMMOBILE", 1}, {"DESCRIZIONE", "ROGITO A"}}, 4);
    aggiungiRiga(atti, {{"IDIMMOBILE", 2}, {"DESCRIZIONE", "ROGITO B"}}, 9);
    aggiungiRiga(atti, {{"IDIMMOBILE", 3}, {"DESCRIZIONE", "ROGITO C"}}, 15);
    const QString cFile = documento(true, {"$ATT$004-a.pdf", "$ATT$009-b.pdf", "$ATT$015-c.pdf"});

    TImportaDaQV3 dialogo(pratica);
    ASSERT_TRUE(dialogo.CaricaAlberoImmobili(cFile));
    EXPECT_TRUE(dialogo.lColonnaCheck);
    EXPECT_FALSE(Casella(dialogo.Caselle, "cxComboBoxIMMOBILE").lVisibile);
    soloSezioni(dialogo, {"cxComboBoxATTOPROV"});
    // Nothing ticked while there is something to copy: the dialog stays.
    EXPECT_FALSE(dialogo.cxButtonOKClick());
    EXPECT_EQ(dialogs.messages().last().message.text,
              "Selezionare almeno uno degli immobili oggetto di stima.");
    // Index 0 with -1 clicks the lot itself rather than a property in it. Ticking LOTTO A ticks
    // both of its properties, so records 1 and 2 are chosen and record 3 in LOTTO B is not.
    dialogo.cxTreeListIMMOBILIClick(0, -1);
    EXPECT_TRUE(dialogo.Valutazione.Albero[0].Figli[1].lCheck);
    EXPECT_EQ(ImmobiliSpuntati(dialogo.Valutazione.Albero), (std::vector<int>{1, 2}));
    // The practice's next deed number is moved to 12, away from the document's numbers. Deeds 4
    // and 9 become 12 and 13 and their files must follow: $ATT$004-a.pdf turns into
    // $ATT$012-a.pdf. Deed 15 belongs to the unticked property, so its file stays out.
    pratica.ClientDataSetATTI.RaiseNextAutoIncValue(12);
    EXPECT_TRUE(dialogo.cxButtonOKClick());

    TClientDataSet &p = pratica.ClientDataSetIMMOBILI;
    EXPECT_EQ(colonna(p, "COMUNE"), (QStringList{"PAVIA", "LODI"}));
    EXPECT_EQ(colonna(p, "UBICAZIONE"), (QStringList{"VIA ROMA", ""}));
    EXPECT_EQ(colonna(p, "PIANO"), (QStringList{"2", ""}));
    EXPECT_EQ(colonna(p, "TIPOLOGIA"), (QStringList{"", ""}));
    EXPECT_EQ(colonna(pratica.ClientDataSetATTI, "DESCRIZIONE"),
              (QStringList{"ROGITO A", "ROGITO B"}));
    EXPECT_EQ(fileConPrefisso(pratica.cArchivioPath, "$"),
              (QStringList{"$ATT$012-a.pdf", "$ATT$013-b.pdf"}));
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

TEST_F(ImportaQV3Test, AMissingSectionTableStopsTheImportBeforeItWrites)
{
    immobile({{"TIPO", 1}}, 1);
    aggiungiRiga(soggetti, {{"TIPO", 1}, {"COGNOME-RAGSOC", "STIMATO"}});
    // ATTI is left out while the parties are present and chosen by default or not; what counts is
    // that the lack is found before a row is added to the practice.
    const QString cFile = scriviDocumento(
        "Parziale.Qv3",
        {{"IMMOBILI", &immobili.d}, {"SOGGETTI", &soggetti}, {"DATICATASTALI", &catastali}});
    TImportaDaQV3 dialogo(pratica);
    ASSERT_TRUE(dialogo.CaricaAlberoImmobili(cFile));
    // The flag is lowered after loading, so if it is raised at the end, the click on OK did it.
    pratica.lPraticaModificata = false;
    // True lets the dialog close although the import stopped, whereas a division with nothing
    // ticked returns false and keeps it open for another try.
    EXPECT_TRUE(dialogo.cxButtonOKClick());
    EXPECT_EQ(dialogs.messages().last().message.text,
              "Il documento selezionato non contiene la tabella ATTI.");
    EXPECT_TRUE(pratica.ClientDataSetSOGGETTI.IsEmpty());
    EXPECT_FALSE(pratica.lPraticaModificata);
    EXPECT_TRUE(cartelleEstratte().isEmpty());
}

} // namespace
