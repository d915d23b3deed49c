// Imports a delimited text into a small table: byte 0 chooses the delimiter
// (bits 0-1: comma, semicolon, tab or "|") and whether the first line
// names the columns (bit 2); the rest is the file. Bad text must end as an
// import error.

#include "fuzz_tables.h"

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 1)
        return 0;
    static const std::string file = "/tmp/lantica-import-fuzz-" + std::to_string(::getpid()) + ".txt";
    TDataCursor &table = FuzzTable();
    std::FILE *out = std::fopen(file.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(Data + 1, 1, Size - 1, out);
    std::fclose(out);
    static const char delimiters[] = {',', ';', '\t', '|'};
    const bool headers = Data[0] & 4;
    std::vector<const TFieldDefinition *> fields;
    if (!headers)
        for (int pos = 1; pos <= table.FieldCount(); ++pos)
            fields.push_back(table.GetFieldDefinitionByPos(pos));
    try {
        table.EmptyTable();
        table.ImportTable(file, delimiters[Data[0] & 3], fields, "dd/mm/yyyy", "hh:nn", ',',
                          headers, false);
    } catch (const EArcaEngineError &) {
        // Bad text, reported with its line and column.
    }
    return 0;
}
