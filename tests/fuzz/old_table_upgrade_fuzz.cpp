// Damages a table of an older format version and upgrades it (which ends
// with a repair of the new table). Damage must end as an engine or a
// conversion error, never as a crash, an overrun or a hang.
//
// Input: one byte choosing the version (its value modulo 6) and the file
// (bits 3-4: 0 data, 1 index, 2 or 3 BLOBs), four bytes giving the length
// the file is cut to (little-endian; beyond its size: not cut), then
// three-byte patches: a 16-bit offset and a byte xor-ed in there.

#include "old_tables.h"

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"

#include <filesystem>
#include <unistd.h>

using namespace storage;

namespace
{

struct TWorld {
    std::string Folder;
    std::unique_ptr<TDataSession> Session;
    TDataDirectory *Directory = nullptr;
};

TWorld &World()
{
    static TWorld *world = [] {
        auto *made = new TWorld;
        char folder[] = "/tmp/lantica-upgrade-fuzz-XXXXXX";
        made->Folder = ::mkdtemp(folder);
        TDataEngine &engine = GetDataEngine();
        if (!engine.Initialized())
            engine.Initialize("arca.lck");
        made->Session = std::make_unique<TDataSession>(engine);
        made->Directory =
            made->Session->OpenDataDirectory("FUZZ", made->Folder, false, false, false);
        return made;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 5)
        return 0;
    TWorld &world = World();
    const storage::testing::OldTable table(static_cast<uint8_t>(Data[0] % 6));
    std::vector<uint8_t> files[3] = {table.Data(false), table.Index(), table.Blob()};
    std::vector<uint8_t> &bytes = files[std::min((Data[0] >> 3) & 3, 2)];
    const uint32_t cut = uint32_t(Data[1]) | uint32_t(Data[2]) << 8 | uint32_t(Data[3]) << 16 |
                         uint32_t(Data[4]) << 24;
    if (cut < bytes.size())
        bytes.resize(cut);
    for (size_t at = 5; at + 3 <= Size && !bytes.empty(); at += 3) {
        const size_t offset = (size_t(Data[at]) | size_t(Data[at + 1]) << 8) % bytes.size();
        bytes[offset] ^= Data[at + 2];
    }
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(world.Folder, ignored))
        if (entry.path().filename() != "arca.lck")
            std::filesystem::remove_all(entry.path(), ignored);
    const std::string base = world.Folder + "/VECCHIA";
    storage::testing::OldTable::WriteBytes(base + ".dat", files[0]);
    storage::testing::OldTable::WriteBytes(base + ".idx", files[1]);
    storage::testing::OldTable::WriteBytes(base + ".blb", files[2]);
    try {
        TDataCursor cursor(world.Directory);
        cursor.SetTableName("VECCHIA");
        cursor.SetExclusive(true);
        cursor.UpgradeTable(false, false);
    } catch (const EArcaEngineError &) {
        // Damage reported as it should be.
    } catch (const EConvertError &) {
        // A constraint text that is no number of the table's locale.
    }
    return 0;
}
