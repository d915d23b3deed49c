/*
 * Checks the Italian texts given for system errors, first from an errno value alone and then for a
 * failed file operation. For the latter, the state of the path counts as well as errno: a missing
 * file, a missing parent folder or a folder in place of a file is named even when errno is 0.
 * Otherwise errno gives the reason, and with 0 only a general text for reading or writing is left.
 */
#include "base/system_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

TEST(SystemErrors, ErrnoValuesTheProgramMeetsAreItalian)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {ENOENT, "file o cartella inesistente"},
        {EACCES, "accesso negato"},
        {ENOSPC, "spazio su disco esaurito"},
        {EROFS, "il disco è in sola lettura"},
        {EISDIR, "il percorso indica una cartella, non un file"},
        {EEXIST, "il file esiste già"},
        {EXDEV, "spostamento tra dischi diversi non possibile"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestoErroreSistema(c.code), c.text) << c.code;
    // A code without a known text still gives a message that carries its number.
    EXPECT_EQ(TestoErroreSistema(99999), "errore di sistema 99999");
}

class FileReason : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a modifiable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/system_errors_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::ofstream(folder + "/tabella.cds") << "x";
        ASSERT_EQ(mkdir((folder + "/cartella").c_str(), 0700), 0);
    }
    void TearDown() override
    {
        // rmdir removes only empty folders, so the contents go before the folder itself.
        unlink((folder + "/tabella.cds").c_str());
        rmdir((folder + "/cartella").c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
};

// The file itself tells why, whatever errno the failing call left behind.
TEST_F(FileReason, IsToldFromTheFileWhereErrnoSaysNothing)
{
    const struct {
        std::string path;
        bool writing;
        int errnoValue;
        const char *text;
    } cases[] = {
        {folder + "/assente.cds", false, 0, "file o cartella inesistente"},
        {folder + "/cartella", false, 0, "il percorso indica una cartella, non un file"},
        {folder + "/cartella", true, 0, "il percorso indica una cartella, non un file"},
        {folder + "/manca/nuovo.cds", true, 0, "file o cartella inesistente"},
        // A new file in a folder that exists: the call's own reason.
        {folder + "/nuovo.cds", true, ENOSPC, "spazio su disco esaurito"},
        {folder + "/tabella.cds", false, EIO, "errore di lettura o scrittura sul disco"},
        {folder + "/tabella.cds", false, 0, "lettura non riuscita"},
        {folder + "/tabella.cds", true, 0, "scrittura non riuscita"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestoErroreFile(c.path, c.errnoValue, c.writing), c.text) << c.path;
}

} // namespace
