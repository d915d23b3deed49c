/*
 * Runs the start-up steps over the shared reference tables in SystemPath. AggiornaArchivi brings
 * their layout up to date, CaricaArchiviCondivisi loads them into the object that
 * archiviCondivisi() returns, and LeggiOpzioni copies the options into global variables. One test
 * goes through these steps in order on an intact folder; the others take away fields or files, or
 * damage them, and check the EDatabaseError that results. The loaded tables are shared by the
 * whole program, so they are closed after each test.
 */
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/aggiorna_archivi.h"
#include "practice/document/ricostruisci_tabella.h"

#include "practice_fixture.h"

#include "base/database_error.h"
#include "common/dataset_helpers.h"
#include "platform/system/file_helpers.h"

#include <QFile>

namespace
{

class ArchiviCondivisiTest : public PracticeSandbox
{
protected:
    void TearDown() override
    {
        // The shared tables outlive the test object. They are closed before the base class clears
        // up the sandbox they were loaded from.
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }
};

// The start-up over the system folder that a fresh installation receives.
TEST_F(ArchiviCondivisiTest, FreshInstallationLoadsTheReferenceTablesAndTheOptions)
{
    AggiornaArchivi();
    CaricaArchiviCondivisi();
    // Both globals are first given values other than the expected ones, so the checks pass only if
    // LeggiOpzioni really sets them.
    CurrencyString.clear();
    ArrotondaImmobiliEuro = true;
    LeggiOpzioni();
    EXPECT_EQ(CurrencyString, QString::fromUtf8("€"));
    EXPECT_FALSE(ArrotondaImmobiliEuro);

    ArchiviCondivisi &a = archiviCondivisi();
    TClientDataSet &comuni = a.ClientDataSetCOMUNI;
    // A lower bound, not an exact count, so that an updated list of municipalities does not break
    // the test.
    EXPECT_GT(comuni.RecordCount(), 7900);
    EXPECT_EQ(a.ClientDataSetCOMUNIFORLOOKUP.RecordCount(), comuni.RecordCount());
    ASSERT_TRUE(comuni.FindKey({QStringLiteral("Roma")}));
    EXPECT_EQ(comuni.FieldByName("PROVINCIA")->AsString(), "RM");
    EXPECT_EQ(comuni.FieldByName("CODICE")->AsString(), "H501");
    // A name shared by a suppressed municipality finds the current one.
    ASSERT_TRUE(comuni.FindKey({QStringLiteral("Armo")}));
    EXPECT_FALSE(comuni.FieldByName("SOPPRESSO")->AsBoolean());
    // Foreign states, for the fiscal codes of people born abroad.
    ASSERT_TRUE(comuni.Locate("CODICE", QStringLiteral("Z100")));
    EXPECT_EQ(comuni.FieldByName("PROVINCIA")->AsString(), "EE");

    EXPECT_TRUE(a.ClientDataSetUFFICI.Active());
    TClientDataSet &qualita = a.ClientDataSetQUALITATERRENI;
    // The order check below would pass on an empty table, so there must be rows first.
    ASSERT_GT(qualita.RecordCount(), 20);
    QString previous;
    for (qualita.First(); !qualita.Eof(); qualita.Next()) {
        const QString name = qualita.FieldByName("DESCRIZIONE")->AsString();
        // Equal neighbours are accepted. The first comparison is with an empty string, which sorts
        // before any name.
        EXPECT_LE(QString::localeAwareCompare(previous, name), 0) << name.toStdString();
        previous = name;
    }
}

// AggiornaArchivi is deliberately not called here, as it could restore the field before
// LeggiOpzioni gets to miss it.
TEST_F(ArchiviCondivisiTest, MissingOrIncompleteTablesStopTheStart)
{
    TClientDataSet opzioni;
    const QString file = platform::resolveCaseInsensitive(SystemPath, "OPZIONI.CDS");
    CaricaTabella(opzioni, file);
    Ricostruzione r;
    r.rimossi = {QStringLiteral("STAMPAEUROESTESO")};
    // The rebuilt table is saved in the binary format, unlike the practice tables, which these
    // tests write as XML.
    r.formato = dfBinary;
    RicostruisciTabella(opzioni, file, r);
    EXPECT_THROW(LeggiOpzioni(), EDatabaseError);

    QFile::remove(platform::resolveCaseInsensitive(SystemPath, "QUALITATERRENI.CDS"));
    EXPECT_THROW(CaricaArchiviCondivisi(), EDatabaseError);
}

// A damaged table is named, once, and keeps no other table from being
// upgraded or loaded.
TEST_F(ArchiviCondivisiTest, DamagedTablesAreNamedAndTheOthersAreStillUpgradedAndLoaded)
{
    const QString opzioni = platform::resolveCaseInsensitive(SystemPath, "OPZIONI.CDS");
    const QString uffici = platform::resolveCaseInsensitive(SystemPath, "UFFICI.CDS");
    for (const QString &file : {opzioni, uffici}) {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file starts like a data packet and breaks off, so it exists and can be opened but
        // cannot be parsed.
        damaged.write("<?xml version=\"1.0\"?><DATAPACKET");
    }
    const QString intestazione = platform::resolveCaseInsensitive(SystemPath, "INTESTAZIONE.CDS");
    {
        TClientDataSet older;
        CaricaTabella(older, intestazione);
        Ricostruzione r;
        // This intact table is taken back to a layout without SESSO; finding the field again later
        // proves that the upgrade went on past the damaged options.
        r.rimossi = {QStringLiteral("SESSO")};
        r.formato = dfBinary;
        RicostruisciTabella(older, intestazione, r);
    }

    try {
        AggiornaArchivi();
        ADD_FAILURE() << "the damaged options table was not reported";
    } catch (const EDatabaseError &e) {
        const QStringList lines = QString::fromUtf8(e.what()).split("\r\n");
        // One line is expected for each table reported. UFFICI is damaged too, but it is named
        // only by the load further down.
        ASSERT_EQ(lines.size(), 1) << e.what();
        EXPECT_TRUE(lines[0].contains(opzioni)) << e.what();
    }
    TClientDataSet upgraded;
    CaricaTabella(upgraded, intestazione);
    EXPECT_NE(upgraded.FindField("SESSO"), nullptr);

    try {
        CaricaArchiviCondivisi();
        ADD_FAILURE() << "the damaged tax offices were not reported";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(uffici)) << e.what();
    }
    ArchiviCondivisi &a = archiviCondivisi();
    // These tables are filled although the load has thrown, so one unreadable table does not keep
    // the others from being loaded.
    EXPECT_GT(a.ClientDataSetCOMUNI.RecordCount(), 7900);
    EXPECT_GT(a.ClientDataSetQUALITATERRENI.RecordCount(), 20);
}

} // namespace
