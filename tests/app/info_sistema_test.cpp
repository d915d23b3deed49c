/*
 * Checks the system information rows, the text made from them and the form that lists them. The
 * facts come from small Linux system files written under a temporary root and from values set in
 * fonti, so the results do not depend on the machine. RigheInfoSistema turns fonti into rows,
 * which TestoRigheInfoSistema joins into text and the form shows as a list. Row positions are part
 * of what is checked, since several tests pick rows by index.
 */
#include "app/info_sistema.h"

#include "../platform/system/test_files.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

class InfoSistemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        put("etc/os-release",
            "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n");
        // The kernel release is cut into parts: "6.1" becomes the version, the "0" after it the
        // build, and "-18-amd64" is dropped.
        put("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
        put("proc/cpuinfo", "processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU E5-2680\n");
        // 3 GiB and a little less than 1 GiB + 1 MiB: the megabytes are truncated.
        put("proc/meminfo", "MemTotal:        3145728 kB\nMemAvailable:    1049599 kB\n");
        // Stands in for "/" so that the paths below etc and proc are looked up in the temporary
        // folder.
        fonti.cRadice = root.path();
        fonti.schermo = QSize(2048, 1536);
        fonti.cCartellaTemporanea = "/tmp";
        fonti.cBinPath = "/opt/lantica";
        fonti.cCommonPath = "/home/anna/.local/share/Morvel/Lantica/Common";
        fonti.cSeparatoreDecimale = u',';
        fonti.cSeparatoreMigliaia = u'.';
    }
    // Writing the same path again replaces the content, which lets a test change one fact after
    // SetUp. A failed ASSERT here marks the test as failed but returns from this helper alone.
    void put(const QString &relativePath, const QByteArray &content)
    {
        ASSERT_TRUE(writeTestFile(root.filePath(relativePath), content));
    }

    QTemporaryDir root;
    FontiInfoSistema fonti;
};

} // namespace

TEST_F(InfoSistemaTest, RowsInTheirOrderWithSeparators)
{
    // The empty rows divide the groups and count as positions, so the CPU is at index 3. Memory is
    // kB divided by 1024: 3145728 gives 3072, and 1049599 gives 1024.999, shown as 1024.
    const QList<RigaInfoSistema> expected = {
        {"Sistema operativo", "Debian GNU/Linux 12 (bookworm)"},
        {"Versione", "6.1 build 0 - rel. 12"},
        {},
        {"CPU", "Intel(R) Xeon(R) CPU E5-2680"},
        {"Memoria totale", "3072 Mb."},
        {"Memoria disponibile", "1024 Mb."},
        {},
        {"Risoluzione schermo", "2048 x 1536"},
        {},
        {"Internet Explorer", "Non disponibile"},
        {"BDE", "Non disponibile"},
        {"ADO", "Non disponibile"},
        {},
        {"Cartella temporanea utente", "/tmp"},
        {"Cartella eseguibile (BinPath)", "/opt/lantica"},
        {"Cartella common (CommonPath)", "/home/anna/.local/share/Morvel/Lantica/Common"},
        {},
        {"Separatore decimale", ", (virgola)"},
        {"Separatore migliaia", ". (punto)"},
    };
    EXPECT_EQ(RigheInfoSistema(fonti), expected);
}

TEST_F(InfoSistemaTest, VersionWithoutReleaseIdentifierHasNoReleasePart)
{
    // VERSION_ID is gone and BUILD_ID must not take its place, so the " - rel." part is left out
    // whole.
    put("etc/os-release", "PRETTY_NAME=\"Arch Linux\"\nBUILD_ID=rolling\n");
    EXPECT_EQ(RigheInfoSistema(fonti).at(1), (RigaInfoSistema{"Versione", "6.1 build 0"}));
}

TEST_F(InfoSistemaTest, UnreadableFactsAreNotAvailable)
{
    const QTemporaryDir empty;
    // Under an empty root no file can be read. Texts fall back to "Non disponibile", while the
    // total memory counts as 0; index 2 is skipped because it is a dividing row.
    fonti.cRadice = empty.path();
    const QList<RigaInfoSistema> righe = RigheInfoSistema(fonti);
    EXPECT_EQ(righe.at(0).cValore, "Non disponibile");
    EXPECT_EQ(righe.at(1).cValore, "Non disponibile");
    EXPECT_EQ(righe.at(3).cValore, "Non disponibile");
    EXPECT_EQ(righe.at(4).cValore, "0 Mb.");
}

TEST(DescrizioneSeparatore, NamedOrByCharacterCode)
{
    // Comma and full stop have names; other characters show their decimal code, 39 for the
    // apostrophe and 160 for the no-break space, which could not be told from a space by eye.
    const std::pair<QChar, QString> cases[] = {
        {u',', ", (virgola)"},
        {u'.', ". (punto)"},
        {u'\'', "' (39)"},
        {QChar(0x00A0), QString(QChar(0x00A0)) + " (160)"},
    };
    for (const auto &[separatore, atteso] : cases)
        EXPECT_EQ(DescrizioneSeparatore(separatore), atteso);
}

TEST_F(InfoSistemaTest, TextLeavesOutSeparatorsAndTheTemporaryFolder)
{
    fonti.cSeparatoreMigliaia = u'\'';
    // The separators left out are the empty dividing rows; the decimal and thousands rows stay.
    // Each remaining row, the last included, ends in CR LF.
    const QString atteso = "Sistema operativo: Debian GNU/Linux 12 (bookworm)\r\n"
                           "Versione: 6.1 build 0 - rel. 12\r\n"
                           "CPU: Intel(R) Xeon(R) CPU E5-2680\r\n"
                           "Memoria totale: 3072 Mb.\r\n"
                           "Memoria disponibile: 1024 Mb.\r\n"
                           "Risoluzione schermo: 2048 x 1536\r\n"
                           "Internet Explorer: Non disponibile\r\n"
                           "BDE: Non disponibile\r\n"
                           "ADO: Non disponibile\r\n"
                           "Cartella eseguibile (BinPath): /opt/lantica\r\n"
                           "Cartella common (CommonPath): "
                           "/home/anna/.local/share/Morvel/Lantica/Common\r\n"
                           "Separatore decimale: , (virgola)\r\n"
                           "Separatore migliaia: ' (39)\r\n";
    const QList<RigaInfoSistema> righe = RigheInfoSistema(fonti);
    EXPECT_EQ(TestoRigheInfoSistema(righe, false), atteso);

    // For a link the line ends become "%0D%0A" and nothing else changes: spaces and other
    // characters stay as they are.
    const QString link = TestoRigheInfoSistema(righe, true);
    EXPECT_FALSE(link.contains(u'\r'));
    EXPECT_FALSE(link.contains(u'\n'));
    EXPECT_EQ(link, QString(atteso).replace("\r\n", "%0D%0A"));
}

TEST_F(InfoSistemaTest, DoubleClickCopiesTheValue)
{
    TInfoSistemaForm form(fonti);
    form.show();
    // The row's rectangle is asked for below, and the list has its final layout once the window is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTreeWidget *lista = form.ListViewINFO;
    ASSERT_EQ(lista->topLevelItemCount(), RigheInfoSistema(fonti).size());
    // A known text goes in first, so the CPU name found at the end can come from the double click
    // alone.
    QApplication::clipboard()->setText("prima");
    const QRect cella = lista->visualItemRect(lista->topLevelItem(3));
    // A double click is a press on the row followed by the double click.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, cella.center());
    EXPECT_EQ(QApplication::clipboard()->text(), "Intel(R) Xeon(R) CPU E5-2680");
}
