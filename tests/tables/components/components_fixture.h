#pragma once
// A scratch folder of engine tables for the component tests: tables made
// by the cursor, quick lock retries on the default session, and the
// reporter of cursor exceptions recorded.

#include "tables/components/arca_table.h"
#include "tables/components/database_component.h"
#include "tables/components/engine_component.h"
#include "tables/components/session_component.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/file_headers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Readable texts in the failures of comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace components_testing
{

struct FieldSpec {
    std::string Name;
    uint8_t DataType;
    uint16_t Length = 0;
    uint8_t SubType = 0;
    uint8_t Decimals = 0;
    std::string Description = {};
};

struct IndexSpec {
    std::string Name;
    std::vector<int16_t> Fields; // 1-based
    bool Unique = false;
    bool CaseInsensitive = false;
    bool NoKeyStatistics = false;
};

// The engine error code an operation raises, 0 when none.
int ErrorCodeOf(const std::function<void()> &operation);
// The message an operation raises as a dataset error, empty when none.
QString MessageOf(const std::function<void()> &operation);

class ComponentsTest : public ::testing::Test
{
protected:
    ComponentsTest();
    ~ComponentsTest() override;

    QString Folder() const { return fFolder.path(); }
    // Creates a table in `database` (a folder or "MEMORY"); the primary
    // index is over `primary` (the automatic one when empty).
    void MakeTable(const QString &database, const QString &name, std::vector<FieldSpec> fields,
                   const std::vector<int16_t> &primary = {},
                   const std::vector<IndexSpec> &secondaries = {},
                   const std::string &password = {});
    // The party table of the technical-office program, with three rows.
    void MakePartyTable(const QString &database);
    // A table of the folder, closed.
    std::unique_ptr<TArcaTable> Table(const QString &name, const QString &database = {});
    static QStringList Column(TDataSet &ds, const QString &field);

    QTemporaryDir fFolder;
    QStringList fReported;
};

} // namespace components_testing
