/*
 * Turns errno values into Italian reasons for the user. One function translates a bare code
 * through a table; the other first examines the path as it is now, and falls back on the code left
 * by the failed call only when that finds nothing wrong.
 */
#include "base/system_errors.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct ErrnoText {
    int code;
    const char *text;
};

// Searched from the top, so the first entry wins should two codes share a value on some platform.
const ErrnoText kTexts[] = {
    {ENOENT, "file o cartella inesistente"},
    {ENOTDIR, "un elemento del percorso non è una cartella"},
    {EISDIR, "il percorso indica una cartella, non un file"},
    {EACCES, "accesso negato"},
    {EPERM, "operazione non consentita"},
    {EROFS, "il disco è in sola lettura"},
    {ENOSPC, "spazio su disco esaurito"},
    {EDQUOT, "spazio disponibile per l'utente esaurito"},
    {EEXIST, "il file esiste già"},
    {ENOTEMPTY, "la cartella non è vuota"},
    {EBUSY, "il file è in uso"},
    {ETXTBSY, "il file è in uso"},
    {EAGAIN, "il file è bloccato da un altro programma"},
    {EMFILE, "troppi file aperti"},
    {ENFILE, "troppi file aperti nel sistema"},
    {ENAMETOOLONG, "nome del file troppo lungo"},
    {ELOOP, "troppi collegamenti nel percorso"},
    {EXDEV, "spostamento tra dischi diversi non possibile"},
    {EIO, "errore di lettura o scrittura sul disco"},
    {EFBIG, "file troppo grande"},
    {ENOMEM, "memoria insufficiente"},
    {EINVAL, "nome o parametro non valido"},
    {ENXIO, "dispositivo non disponibile"},
    {ENODEV, "dispositivo non disponibile"},
    {ENOTCONN, "disco di rete non collegato"},
    {ESTALE, "disco di rete non più raggiungibile"},
    {ETIMEDOUT, "tempo scaduto"},
    {EINTR, "operazione interrotta"},
};

} // namespace

std::string TestoErroreSistema(int errnoValue)
{
    for (const ErrnoText &entry : kTexts) {
        if (entry.code == errnoValue)
            return entry.text;
    }
    return "errore di sistema " + std::to_string(errnoValue);
}

// `errnoValue` has to be passed in because the checks below overwrite errno. Their findings take
// precedence over it.
std::string TestoErroreFile(const std::string &path, int errnoValue, bool writing)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // A save into a folder that exists creates the file: only a missing
        // folder is worth naming then.
        if (!writing || errno != ENOENT)
            return TestoErroreSistema(errno);
        // "a.txt" is checked in the current folder "."; "/a.txt" leaves an empty folder name,
        // which stands for the root.
        const std::string::size_type slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        if (::access(folder.empty() ? "/" : folder.c_str(), F_OK) != 0)
            return TestoErroreSistema(errno);
    } else {
        if (S_ISDIR(info.st_mode))
            return TestoErroreSistema(EISDIR);
        if (::access(path.c_str(), writing ? W_OK : R_OK) != 0)
            return TestoErroreSistema(errno);
    }
    // The path shows no obstacle, as with a full disk: the original code is then the best reason,
    // and with 0 only a generic phrase is left.
    return errnoValue != 0
               ? TestoErroreSistema(errnoValue)
               : std::string(writing ? "scrittura non riuscita" : "lettura non riuscita");
}
