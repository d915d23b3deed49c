/*
 * Takes tables of the system folder back to an older state, runs the upgrade on them and reads the
 * result back from disk. AggiornaArchivi runs the whole upgrade, while some tests call a single
 * step after preparing just the files it works on. Files that must not be rewritten are checked by
 * their inode, often after a second run that has nothing left to do. Tables created from nothing
 * are compared row by row with those in the source tree.
 */
#include "practice/document/aggiorna_archivi.h"
#include "practice/document/ricostruisci_tabella.h"

#include "practice_fixture.h"

namespace
{

// The helpers open a table from its file and drop the dataset when done, so what passes between a
// helper, the upgrade and the checks is the file alone. Names are relative to the system folder
// and may include a subfolder, as in PROPOSTE/PARAMETRI.CDS.
class AggiornaArchiviTest : public PracticeSandbox
{
protected:
    QString sys(const QString &name) const { return SystemPath + "/" + name; }
    // Takes a settings table back to the layout of an older installation.
    void olderLayout(const QString &name, const QStringList &removed,
                     std::vector<CampoAggiunto> added = {})
    {
        TClientDataSet d;
        CaricaTabella(d, sys(name));
        // One rebuild both drops the fields in removed and adds those in added, then writes the
        // result over the same file.
        Ricostruzione r;
        r.rimossi = removed;
        r.aggiunti = std::move(added);
        r.formato = dfBinary;
        RicostruisciTabella(d, sys(name), r);
    }
    void setFirst(const QString &name, const QString &field, const QVariant &value)
    {
        TClientDataSet d;
        CaricaTabella(d, sys(name));
        // Works on the record that is current after loading, which is the first; the settings
        // tables are used through that one record.
        d.Edit();
        d.FieldByName(field)->SetAsVariant(value);
        d.Post();
        // Merged before saving, so that the file holds the new value as plain data and not as a
        // pending change beside the old one.
        d.MergeChangeLog();
        d.SaveToFile(sys(name), dfBinary);
    }
    QVariant first(const QString &name, const QString &field)
    {
        TClientDataSet d;
        CaricaTabella(d, sys(name));
        return d.FieldByName(field)->AsVariant();
    }
    QMap<QString, quint64> systemInodes()
    {
        // A table saved by replacing its file gets a new inode even if its content is the same, so
        // equal maps show that nothing was saved again.
        QMap<QString, quint64> all = inodesOf(SystemPath);
        for (const char *sub : {"PRELIMINARI", "PROPOSTE"}) {
            // Both subfolders have a PARAMETRI.CDS; the folder name in front of the key keeps one
            // from hiding the other.
            const auto inner = inodesOf(SystemPath + "/" + QLatin1String(sub));
            for (auto it = inner.begin(); it != inner.end(); ++it)
                all[QLatin1String(sub) + "/" + it.key()] = it.value();
        }
        return all;
    }
};

TEST_F(AggiornaArchiviTest, ShippedSystemFolderIsUpToDate)
{
    const auto before = systemInodes();
    // No table has been aged here, so any difference in the map would be a needless save or a file
    // added or removed.
    AggiornaArchivi();
    EXPECT_EQ(systemInodes(), before);
}

TEST_F(AggiornaArchiviTest, OlderInstallationIsUpgradedOnceAndThenLeftAlone)
{
    olderLayout("OPZIONI.CDS", {"FASCICOLOFONTNAME", "FASCICOLOALLEGATI", "FASCICOLODIVISORI",
                                "STAMPAATTESTAZIONE", "TIPOWP", "STAMPAPDFA", "ARRIMMEURO",
                                "STAMPAFIRMAFSPZ", "STAMPAFIRMAFSPZALLEGATI"});
    // USESKIN is not among the removed fields: the false written here must come through the
    // upgrade, while the missing fields get their defaults.
    setFirst("OPZIONI.CDS", "USESKIN", false);
    olderLayout("INTESTAZIONE.CDS",
                {"LDINAS", "LDIRES", "PDIRES", "CAPDIRES", "IDIRES", "NCIVICODIRES", "TIPODOCCCF",
                 "NUMDOCCCF", "AUTDOCCCF", "DATADOCCCF", "SESSO"});
    olderLayout("PRELIMINARI/PARAMETRI.CDS", {"STAMPANUMEROPAGINE"});
    olderLayout("PROPOSTE/PARAMETRI.CDS", {"STAMPANUMEROPAGINE"});

    AggiornaArchivi();
    // Values that the added fields must have in the existing record; a field added but left null
    // would fail here.
    const QMap<QString, QVariant> expected = {{"FASCICOLOFONTNAME", "Times New Roman"},
                                              {"FASCICOLOALLEGATI", true},
                                              {"FASCICOLODIVISORI", true},
                                              {"USESKIN", false},
                                              {"STAMPAATTESTAZIONE", true},
                                              {"TIPOWP", "2"},
                                              {"STAMPAPDFA", false},
                                              {"ARRIMMEURO", false},
                                              {"STAMPAFIRMAFSPZ", true},
                                              {"STAMPAFIRMAFSPZALLEGATI", true}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(first("OPZIONI.CDS", it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(first("PROPOSTE/PARAMETRI.CDS", "STAMPANUMEROPAGINE"), QVariant(false));
    TClientDataSet intestazione;
    CaricaTabella(intestazione, sys("INTESTAZIONE.CDS"));
    // A sample of the eleven removed fields, taken from the start, the middle and the end of the
    // list.
    for (const char *name : {"LDINAS", "NCIVICODIRES", "DATADOCCCF", "SESSO"})
        EXPECT_NE(intestazione.FindField(name), nullptr) << name;
    EXPECT_EQ(intestazione.FieldByName("LDINAS")->Size(), 80);

    // Taken after the first run, so the comparison covers only what the second run does to the
    // upgraded tables.
    const auto after = systemInodes();
    AggiornaArchivi();
    EXPECT_EQ(systemInodes(), after);
}

TEST_F(AggiornaArchiviTest, SexFromTheFiscalCode)
{
    // The tenth and eleventh characters are the day of birth, with 40 added for a woman: 41 is the
    // first day of the month for a woman, 31 the last for a man. With letters in place of digits
    // QM reads 41, PM 31 and SV 69. Lower case reads the same, and a code that is empty, too short
    // or without a readable day counts as MASCHILE.
    const struct {
        const char *code;
        const char *sex;
    } cases[] = {
        {"RSSMRA80A41H501Z", "FEMMINILE"},
        {"RSSMRA80A31H501Z", "MASCHILE"},
        {"", "MASCHILE"},
        // Namesakes' codes: L M N P Q R S T U V are 0..9, O is no digit.
        {"RSSMRA80AQMH501Z", "FEMMINILE"},
        {"RSSMRA80ALMH501Z", "MASCHILE"},
        {"rssmra80aqmh501z", "FEMMINILE"},
        {"RSSMRA80APMH501Z", "MASCHILE"},
        {"RSSMRA80ASVH501Z", "FEMMINILE"},
        {"RSSMRA80AOMH501Z", "MASCHILE"},
        {"RSSMRA80A4RH501Z", "FEMMINILE"}, // a digit and a letter: 45
        // Unreadable codes never stop the start-up.
        {"RSSMRA80A4#H501Z", "MASCHILE"},
        {"RSSMRA", "MASCHILE"},
        {"RSSMRA80AZZH501Z", "MASCHILE"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessoDaCodiceFiscale(c.code), c.sex) << c.code;

    olderLayout("INTESTAZIONE.CDS", {"SESSO"});
    // The day is 52, so 12 for a woman. The step must put back the SESSO field just removed and
    // fill it from this code, not with a fixed default.
    setFirst("INTESTAZIONE.CDS", "CODFIS", "BNCLRA75E52F205X");
    AggiornaArchivioIntestazioneSesso();
    EXPECT_EQ(first("INTESTAZIONE.CDS", "SESSO"), QVariant("FEMMINILE"));
}

// A municipalities table of an old layout, numbered 1, 2 and 5, and the
// update table that comes with a new release.
void writeComuni(const QString &file, bool oldLayout)
{
    TClientDataSet d;
    d.FieldDefs.Add("AUTOINC", ftAutoInc);
    for (const char *name : {"CODICE", "COMUNE", "PROVINCIA", "CAP"})
        d.FieldDefs.Add(name, ftString, 40);
    d.FieldDefs.Add("SOPPRESSO", ftBoolean);
    // These five fields are the whole difference between the layouts. Without them the table
    // already has the six fields a rebuild ends with, and the update step leaves it as it is.
    if (oldLayout) {
        for (const char *name : {"TAVOLARE", "SEZCT", "CODCF", "CODCT", "CONSERVATORIA"})
            d.FieldDefs.Add(name, ftString, 10);
    }
    d.CreateDataSet();
    // The gap after 2 is deliberate: a merge that renumbered the rows would turn 5 into 3, and one
    // that counted rows would give the new one 4 and not 6. PROVINCIA and SOPPRESSO are left null.
    for (const auto &[id, codice, comune] :
         {std::tuple{1, "A001", "ABANO"}, {2, "B002", "BARI"}, {5, "C005", "COMO"}}) {
        d.Append();
        d.FieldByName("AUTOINC")->SetAsInteger(id);
        d.FieldByName("CODICE")->SetAsString(codice);
        d.FieldByName("COMUNE")->SetAsString(comune);
        d.FieldByName("CAP")->SetAsString("00000");
        d.Post();
    }
    d.SaveToFile(file, dfBinary);
}

void writeUpdate(const QString &file)
{
    // There is no AUTOINC here, so rows can be matched only by CODICE and a new one has to get its
    // number from the table it goes into.
    TClientDataSet d;
    for (const char *name : {"CODICE", "COMUNE", "PROVINCIA", "CAP"})
        d.FieldDefs.Add(name, ftString, 40);
    d.FieldDefs.Add("SOPPRESSO", ftBoolean);
    d.CreateDataSet();
    // One row for each outcome of the merge. Z999 is unknown and is appended; B002 is known and
    // only gets SOPPRESSO, since its empty name and CAP must not wipe out BARI and 00000.
    for (const auto &[codice, comune, cap, soppresso] :
         {std::tuple{"Z999", "NUOVO", "11111", false}, {"B002", "", "", true}}) {
        d.Append();
        d.FieldByName("CODICE")->SetAsString(codice);
        d.FieldByName("COMUNE")->SetAsString(comune);
        d.FieldByName("CAP")->SetAsString(cap);
        d.FieldByName("SOPPRESSO")->SetAsBoolean(soppresso);
        d.Post();
    }
    d.SaveToFile(file, dfBinary);
}

TEST_F(AggiornaArchiviTest, MunicipalitiesOfAnOldLayoutAreRebuiltAndMerged)
{
    writeComuni(sys("COMUNI.CDS"), true);
    writeUpdate(sys("AGGCOMUNI105L.CDS"));
    AggiornaArchivioComuni();
    // The update table is removed once merged, so the next start finds nothing to apply.
    EXPECT_FALSE(QFile::exists(sys("AGGCOMUNI105L.CDS")));
    TClientDataSet d;
    CaricaTabella(d, sys("COMUNI.CDS"));
    EXPECT_EQ(d.FieldNames(),
              (QStringList{"AUTOINC", "CODICE", "COMUNE", "PROVINCIA", "CAP", "SOPPRESSO"}));
    // The rows are joined into text in table order, so one comparison covers numbers, contents and
    // order; a null SOPPRESSO reads as false and prints as 0.
    QStringList rows;
    for (d.First(); !d.Eof(); d.Next())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(d.FieldByName("AUTOINC")->AsInteger())
                    .arg(d.FieldByName("CODICE")->AsString(), d.FieldByName("COMUNE")->AsString(),
                         d.FieldByName("CAP")->AsString())
                    .arg(d.FieldByName("SOPPRESSO")->AsBoolean());
    EXPECT_EQ(rows, (QStringList{"1 A001 ABANO 00000 0", "2 B002 BARI 00000 1",
                                 "5 C005 COMO 00000 0", "6 Z999 NUOVO 11111 0"}));
}

TEST_F(AggiornaArchiviTest, MunicipalityCodesMatchOnlyWithTheirOwnCase)
{
    writeComuni(sys("COMUNI.CDS"), true);
    {
        TClientDataSet u;
        for (const char *name : {"CODICE", "COMUNE", "PROVINCIA", "CAP"})
            u.FieldDefs.Add(name, ftString, 40);
        u.FieldDefs.Add("SOPPRESSO", ftBoolean);
        u.CreateDataSet();
        u.Append();
        // Differs from the stored A001 only by its case. A search ignoring case would write ALTRO
        // over ABANO and leave three rows; here the row is appended as the fourth, with number 6.
        u.FieldByName("CODICE")->SetAsString("a001");
        u.FieldByName("COMUNE")->SetAsString("ALTRO");
        u.Post();
        u.SaveToFile(sys("AGGCOMUNI105L.CDS"), dfBinary);
    }
    AggiornaArchivioComuni();
    TClientDataSet d;
    CaricaTabella(d, sys("COMUNI.CDS"));
    ASSERT_EQ(d.RecordCount(), 4);
    ASSERT_TRUE(d.Locate("AUTOINC", 1));
    EXPECT_EQ(d.FieldByName("COMUNE")->AsString(), "ABANO");
    ASSERT_TRUE(d.Locate("AUTOINC", 6));
    EXPECT_EQ(d.FieldByName("CODICE")->AsString(), "a001");
}

TEST_F(AggiornaArchiviTest, MunicipalitiesOfTheCurrentLayoutOnlyLoseTheUpdate)
{
    writeComuni(sys("COMUNI.CDS"), false);
    writeUpdate(sys("AGGCOMUNI105L.CDS"));
    // The same inode afterwards shows that the table was not saved, so neither Z999 nor the
    // SOPPRESSO of B002 has reached it, although the update file is gone.
    const quint64 inode = inodeOf(sys("COMUNI.CDS"));
    AggiornaArchivioComuni();
    EXPECT_EQ(inodeOf(sys("COMUNI.CDS")), inode);
    EXPECT_FALSE(QFile::exists(sys("AGGCOMUNI105L.CDS")));
}

TEST_F(AggiornaArchiviTest, PreliminaryModelGainsThePriceDepositArticleOnce)
{
    const QString model = sys("PRELIMINARI/01 - PRELIMINARE DI COMPRAVENDITA.XML");
    TClientDataSet d;
    CaricaTabella(d, model);
    ASSERT_TRUE(d.Locate("DESCRIZIONE", "DEPOSITO PREZZO"));
    d.Edit();
    // Changing the case is enough for the step to miss the article. The renamed row stays in the
    // model, so the added one makes the count rows + 1.
    d.FieldByName("DESCRIZIONE")->SetAsString("Deposito prezzo");
    d.Post();
    const int rows = d.RecordCount();
    d.MergeChangeLog();
    d.SaveToFile(model, dfBinary);

    AggiornaModelloPreliminareDeposito();
    // Loading again replaces the rows in memory with those the step saved; without it the checks
    // would see the old content.
    CaricaTabella(d, model);
    EXPECT_EQ(d.RecordCount(), rows + 1);
    ASSERT_TRUE(d.Locate("DESCRIZIONE", "DEPOSITO PREZZO"));
    EXPECT_EQ(d.FieldByName("PADRE")->AsInteger(), 1);
    EXPECT_EQ(d.FieldByName("ORDINE")->AsInteger(), 10);
    EXPECT_EQ(d.FieldByName("TESTO")->AsString().size(), 325);
    // Now the article is there under its exact name, so the second run must neither add it again
    // nor save the model.
    const quint64 inode = inodeOf(model);
    AggiornaModelloPreliminareDeposito();
    EXPECT_EQ(inodeOf(model), inode);
}

TEST_F(AggiornaArchiviTest, ConformityBaseTextsAreRenamedWithoutOverwriting)
{
    // A failed ASSERT inside the lambda leaves only the lambda, not the test; the checks below
    // would then fail on the missing text.
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const QString a = TestiPath + "/Attestazione di conformità.rtf";
    const QString c = TestiPath + "/Attestazione di conformità catastale.rtf";
    const QString p = TestiPath + "/Attestazione di conformità catastale (personale).rtf";
    // The upgrade moves a to the name c. Since c is taken by "old", that text must first step
    // aside to p: with the two renames in the other order it would be overwritten.
    write(a, "new");
    write(c, "old");
    AggiornaTestiAttestazione();
    EXPECT_FALSE(QFile::exists(a));
    QFile fc(c), fp(p);
    ASSERT_TRUE(fc.open(QIODevice::ReadOnly) && fp.open(QIODevice::ReadOnly));
    EXPECT_EQ(fc.readAll(), "new");
    EXPECT_EQ(fp.readAll(), "old");
    // With every target taken, both files stay.
    write(a, "newer");
    // p still holds "old" from the first run, so c has nowhere to go and a cannot take its place.
    write(c, "again");
    AggiornaTestiAttestazione();
    EXPECT_TRUE(QFile::exists(a));
    QFile fc2(c);
    ASSERT_TRUE(fc2.open(QIODevice::ReadOnly));
    EXPECT_EQ(fc2.readAll(), "again");
}

} // namespace

namespace
{

// The shipped tables give wide texts their width in bytes, two per
// character; they must read back to the sizes in characters.
// An installation from before the legal interest table gets the shipped
// periods, row for row, in a table the program reads like the shipped one.
TEST_F(AggiornaArchiviTest, MissingLegalInterestTableIsCreatedWithTheShippedPeriods)
{
    ASSERT_TRUE(QFile::remove(sys("INTERESSILEGALI.CDS")));
    AggiornaArchivi();

    // Turns a table into one line per period, so the created file and the one in the source tree
    // can be compared whatever their bytes look like.
    const auto righe = [](const QString &file) {
        TClientDataSet d;
        CaricaTabella(d, file);
        QStringList result;
        for (d.First(); !d.Eof(); d.Next())
            result << d.FieldByName("DADATA")->AsDate().toString(Qt::ISODate) + " " +
                          d.FieldByName("ADATA")->AsDate().toString(Qt::ISODate) + " " +
                          QString::number(d.FieldByName("TASSO")->AsDecimalUnits());
        return result;
    };
    const QStringList creata = righe(sys("INTERESSILEGALI.CDS"));
    EXPECT_EQ(creata,
              righe(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system/INTERESSILEGALI.CDS")));
    // Pins the number of periods too, since two tables that both read as empty would also compare
    // equal. It has to change when a period is added to the shipped table.
    ASSERT_EQ(creata.size(), 17);
    EXPECT_EQ(creata.first(), "2008-01-01 2009-12-31 30000");
    // The two blanks are right: the last period has no ADATA, and an invalid date prints as an
    // empty text between them.
    EXPECT_EQ(creata.last(), "2026-01-01  16000");

    const quint64 inode = inodeOf(sys("INTERESSILEGALI.CDS"));
    AggiornaArchivi();
    EXPECT_EQ(inodeOf(sys("INTERESSILEGALI.CDS")), inode);
}

// An installation from before the late-payment bands gets the shipped
// ones, row for row and field for field.
TEST_F(AggiornaArchiviTest, MissingSanctionBandsTableIsCreatedWithTheShippedBands)
{
    ASSERT_TRUE(QFile::remove(sys("SANZIONIRAVVEDIMENTO.CDS")));
    AggiornaArchivi();
    const auto righe = [](const QString &file) {
        TClientDataSet d;
        CaricaTabella(d, file);
        QStringList result;
        for (d.First(); !d.Eof(); d.Next()) {
            QStringList riga;
            // The field name goes in with the value, so a field missing, renamed or in another
            // place makes the rows differ even where the values are empty.
            for (int i = 0; i < d.FieldCount(); ++i)
                riga << d.Fields(i)->FieldName() + "=" + d.Fields(i)->AsString();
            result << riga.join(' ');
        }
        return result;
    };
    const QStringList creata = righe(sys("SANZIONIRAVVEDIMENTO.CDS"));
    EXPECT_EQ(creata, righe(QStringLiteral(LANTICA_SOURCE_DIR
                                           "/resources/system/SANZIONIRAVVEDIMENTO.CDS")));
    EXPECT_EQ(creata.size(), 34);
    const quint64 inode = inodeOf(sys("SANZIONIRAVVEDIMENTO.CDS"));
    // With the table in place the start-up must leave it alone, or later runs would write over
    // what it holds.
    AggiornaArchivi();
    EXPECT_EQ(inodeOf(sys("SANZIONIRAVVEDIMENTO.CDS")), inode);
}

TEST_F(AggiornaArchiviTest, ShippedTablesReadToTheirFieldSizes)
{
    // The type is checked beside the size because a width in bytes means twice as many characters
    // in an ftString as in an ftWideString. FASCICOLOFONTNAME is the one plain string here, so
    // halving every width would fail on it.
    const struct {
        const char *file;
        const char *field;
        TFieldType type;
        int size;
    } cases[] = {
        {"OPZIONI.CDS", "TIPOWP", ftWideString, 1},
        {"OPZIONI.CDS", "FASCICOLOFONTNAME", ftString, 100},
        {"INTESTAZIONE.CDS", "LDINAS", ftWideString, 80},
        {"INTESTAZIONE.CDS", "SESSO", ftWideString, 9},
        {"QUALITATERRENI.CDS", "DESCRIZIONE", ftWideString, 60},
        {"PRELIMINARI/01 - PRELIMINARE DI COMPRAVENDITA.XML", "DESCRIZIONE", ftWideString, 100},
    };
    for (const auto &c : cases) {
        TClientDataSet d;
        CaricaTabella(d, sys(QLatin1String(c.file)));
        TField *f = d.FieldByName(QLatin1String(c.field));
        EXPECT_EQ(f->DataType(), c.type) << c.file << " " << c.field;
        EXPECT_EQ(f->Size(), c.size) << c.file << " " << c.field;
    }
}

} // namespace
