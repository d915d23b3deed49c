#pragma once
// The small world of the loading fuzz targets: an engine, a session and its
// in-memory database, and one table of a few kinds of fields opened
// exclusively, emptied before every input.

#include "tables/cursor/data_cursor.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/number_utils.h"

#include <memory>

namespace fuzzing
{

using namespace storage;

inline TFieldDefinition FuzzField(const char *Name, uint8_t Type, uint16_t Length = 0,
                                  uint8_t SubType = 0)
{
    TFieldDefinition field;
    field.FieldName = Name;
    field.DataType = Type;
    field.Length = Length;
    field.SubType = SubType;
    return field;
}

// ID (integer, unique primary key), NOME (string of 20), NOTE (memo),
// QUOTA (float), NATO (date), IMPORTO (BCD of 2 decimals).
inline TDataCursor &FuzzTable()
{
    static TDataCursor *cursor = [] {
        TDataEngine &engine = GetDataEngine();
        if (!engine.Initialized())
            engine.Initialize("arca.lck");
        auto *session = new TDataSession(engine);
        TDataDirectory *memory = session->OpenDataDirectory("Memory", "Fuzz", false, false, false);
        std::vector<TFieldDefinition> fields = {
            FuzzField("ID", ftInteger),          FuzzField("NOME", ftString, 20),
            FuzzField("NOTE", ftBlob, 0, fstMemo), FuzzField("QUOTA", ftFloat),
            FuzzField("NATO", ftDate),           FuzzField("IMPORTO", ftBcd)};
        fields[5].Decimals = 2;
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i].FieldNum = static_cast<int16_t>(i + 1);
        std::vector<TIndexDefinition> indexes(TIndexHeader::SlotCount);
        indexes[0].KeyFields[0] = 1;
        indexes[1].IndexName = "PERNOME";
        indexes[1].KeyFields[0] = 2;
        indexes[TextIndexSlot].KeyFields[0] = 3;
        auto *made = new TDataCursor(memory);
        made->SetTableName("FUZZ");
        made->SetExclusive(true);
        made->CreateTable(0, 1, 0, false, {}, {}, 4096, 512, 0, nullptr, {}, {}, true,
                          static_cast<uint16_t>(fields.size()), fields.data(), 1, indexes.data(),
                          true);
        return made;
    }();
    return *cursor;
}

} // namespace fuzzing
