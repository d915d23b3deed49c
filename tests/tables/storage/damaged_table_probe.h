#pragma once
// Opens a table's three files, whatever they hold, and walks everything the
// files offer: header checks, repairs, every record, every page of every
// index slot, every BLOB block and chain. Damage must surface as engine
// errors; the damaged-file tests and the fuzz target both drive this.

#include <cstdint>
#include <string>
#include <vector>

namespace storage::testing
{

struct TableImages {
    std::vector<uint8_t> Data;
    std::vector<uint8_t> Index;
    std::vector<uint8_t> Blob;
};

// A small valid table (several field types, a secondary index, records,
// index pages and BLOB chains) as the bytes of its three files.
TableImages SampleTableImages();

// Puts the images into in-memory files and walks them; returns the number
// of engine errors and header findings met (never throws an error).
int ProbeTableImages(const TableImages &Images);

} // namespace storage::testing
