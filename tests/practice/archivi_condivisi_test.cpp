#include "practice/aggiorna_archivi.h"
#include "practice/archivi_condivisi.h"
#include "practice/ricostruisci_tabella.h"

#include "practice_fixture.h"

#include "base/database_error.h"
#include "common/dataset_helpers.h"
#include "platform/system/file_helpers.h"

namespace
{

class ArchiviCondivisiTest : public PracticeSandbox
{
protected:
    void TearDown() override
    {
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }
};

// The start-up over the system folder that a fresh installation receives.
TEST_F(ArchiviCondivisiTest, FreshInstallationLoadsTheReferenceTablesAndTheOptions)
{
    AggiornaArchivi();
    CaricaArchiviCondivisi();
    CurrencyString.clear();
    ArrotondaImmobiliEuro = true;
    LeggiOpzioni();
    EXPECT_EQ(CurrencyString, QString::fromUtf8("€"));
    EXPECT_FALSE(ArrotondaImmobiliEuro);

    ArchiviCondivisi &a = archiviCondivisi();
    TClientDataSet &comuni = a.ClientDataSetCOMUNI;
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
    ASSERT_GT(qualita.RecordCount(), 20);
    QString previous;
    for (qualita.First(); !qualita.Eof(); qualita.Next()) {
        const QString name = qualita.FieldByName("DESCRIZIONE")->AsString();
        EXPECT_LE(QString::localeAwareCompare(previous, name), 0) << name.toStdString();
        previous = name;
    }
}

TEST_F(ArchiviCondivisiTest, MissingOrIncompleteTablesStopTheStart)
{
    TClientDataSet opzioni;
    const QString file = platform::resolveCaseInsensitive(SystemPath, "OPZIONI.CDS");
    CaricaTabella(opzioni, file);
    Ricostruzione r;
    r.rimossi = {QStringLiteral("STAMPAEUROESTESO")};
    r.formato = dfBinary;
    RicostruisciTabella(opzioni, file, r);
    EXPECT_THROW(LeggiOpzioni(), EDatabaseError);

    QFile::remove(platform::resolveCaseInsensitive(SystemPath, "QUALITATERRENI.CDS"));
    EXPECT_THROW(CaricaArchiviCondivisi(), EDatabaseError);
}

} // namespace
