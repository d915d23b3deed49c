#pragma once
// Puts a rebuilt table in the place of the one it was rebuilt from, so that
// a process that dies at any step leaves one of the two whole, and the next
// opener finishes the change. The rebuilt files are first moved beside the
// table under passing names (one folder, so each later rename is a single
// step); a marker naming the rebuilt files is forced to the disk; the old
// files step aside (to their backup names, or to passing names when no
// backup is kept), the rebuilt ones take the table's names, the old ones
// that are not kept go, and last the marker.

#include <string>
#include <vector>

namespace storage
{

class TDataEngine;

struct TTableSwapNames {
    // Folder (with its trailing separator) and bare name of the table.
    std::string Directory;
    std::string Bare;
    bool InMemory = false;
};

// Moves the rebuilt table's files (data, index and BLOB file, in that
// order; a name of a file that does not exist is passed over) into the
// place of Target. The caller holds the old table's files exclusively.
void SwapInRebuiltTable(TDataEngine &Engine, const std::vector<std::string> &RebuiltFiles,
                        bool RebuiltInMemory, const TTableSwapNames &Target, bool KeepBackups);

// Finishes, or undoes, a swap that a process left half way, and removes
// rebuilt files it left beside the table before its marker was written;
// false when nothing was left. Raises 11013 while another process is in the
// middle of its swap.
bool FinishLeftSwap(TDataEngine &Engine, const TTableSwapNames &Target);

} // namespace storage
