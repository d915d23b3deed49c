#pragma once
// The Italian wording of the operating-system errors the program can meet.
// Every layer that reports a failed file or folder operation to the user
// takes its reason from here, so that no library's English text ("No such
// file or directory") reaches a message.

#include <string>

// The reason for an errno value, in Italian (UTF-8), without a final full
// stop: "file o cartella inesistente". An unknown value gives "errore di
// sistema N".
std::string TestoErroreSistema(int errnoValue);

// The reason why the file at `path` could not be opened, read or written,
// told from the file itself where errno says nothing useful: a missing
// file or folder, a folder in place of the file, no permission.
// `errnoValue` is what the failing call left (0 when unknown).
std::string TestoErroreFile(const std::string &path, int errnoValue, bool writing);
