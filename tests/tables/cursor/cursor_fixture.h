#pragma once
// A small world for the cursor tests: a scratch folder opened as a database
// directory of a fresh session, tables described by their fields and
// secondary indexes, and record buffers filled by field name.

#include "../storage/data_directory_fixture.h"
#include "../storage/table_files_fixture.h"

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/engine_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace storage::testing
{

struct TIndexSpec {
    std::string Name;
    std::vector<int16_t> Fields; // positions, 1-based
    bool Unique = false;
    bool Descending = false;
    bool CaseInsensitive = false;
    uint8_t Compression = 0;
    std::vector<bool> DescendingFields = {}; // by key field, beside Descending
};

// A repair, verify or upgrade log callback that keeps each line in the
// std::vector<std::string> passed as its client.
inline void Collect(void *Client, const std::string &Message)
{
    static_cast<std::vector<std::string> *>(Client)->push_back(Message);
}

class CursorTest : public ::testing::Test
{
protected:
    CursorTest();
    ~CursorTest() override;

    // Creates the table and closes it again. The primary index is the
    // automatic one unless Primary names its fields.
    void MakeTable(const std::string &Name, std::vector<TFieldDefinition> Fields,
                   const std::vector<TIndexSpec> &Secondaries = {},
                   const std::vector<int16_t> &Primary = {}, int32_t IndexPageSize = 4096,
                   int32_t LocaleID = 0, const std::vector<int16_t> &TextFields = {},
                   const std::string &Password = {});
    // A cursor on the table, opened.
    std::unique_ptr<TDataCursor> Open(const std::string &Name, bool Exclusive = false);

    // Record buffers by field name.
    static std::vector<uint8_t> Blank(TDataCursor &Cursor);
    static void SetInt(TDataCursor &Cursor, std::vector<uint8_t> &Record, const std::string &Name,
                       int32_t Value);
    static void SetText(TDataCursor &Cursor, std::vector<uint8_t> &Record, const std::string &Name,
                        const std::string &Value);
    static void SetNull(TDataCursor &Cursor, std::vector<uint8_t> &Record, const std::string &Name);
    static int32_t GetInt(TDataCursor &Cursor, const uint8_t *Record, const std::string &Name);
    static std::string GetText(TDataCursor &Cursor, const uint8_t *Record, const std::string &Name);
    // Appends a record with the given integer and text in fields 1 and 2.
    static void Append(TDataCursor &Cursor, int32_t Number, const std::string &Text = {});
    // The integers of field 1 in the cursor's order, from the start.
    static std::vector<int32_t> Walk(TDataCursor &Cursor);

    // One verify (or repair) run on the closed table: its result and the log
    // lines between the first and the last (start and end, which carry the
    // time and are checked here).
    std::pair<bool, std::vector<std::string>> RepairRun(const std::string &Table, bool VerifyOnly,
                                                        bool Recover = false);

    std::string Path(const std::string &Name) const { return (FFolder / Name).string(); }

    FastLockSettings FLockSettings;
    std::filesystem::path FFolder;
    std::unique_ptr<TDataSession> FSession;
    TDataDirectory *FDirectory = nullptr;
};

} // namespace storage::testing
