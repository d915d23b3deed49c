#pragma once
// Scratch folders under TMPDIR, one per call, removed when the run ends, even
// those of tables kept open until then: a run leaves nothing behind.

#include <string>

std::string FreshFolder(const std::string &kind);
