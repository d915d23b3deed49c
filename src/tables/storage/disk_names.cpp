/*
 * Turns engine file names into paths on a case-sensitive disk and disk names back into engine
 * names. A path that exists as written is used at once. Otherwise it is rebuilt from left to
 * right, and each component that is missing under its given spelling is looked up in the directory
 * resolved so far. Nothing is cached, so each call sees the disk as it is at that moment.
 */
#include "tables/storage/disk_names.h"

#include "base/codepages.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace storage
{

namespace
{

// Any failure of stat counts as missing, including a link whose target is gone.
bool PathExists(const std::string &Path)
{
    struct stat info;
    return ::stat(Path.c_str(), &info) == 0;
}

std::string FoldCase(const std::string &Utf8Name)
{
    std::string name = base::utf8ToCp1252(Utf8Name, '\x01');
    for (char &c : name)
        c = static_cast<char>(base::cp1252ToUpper(static_cast<uint8_t>(c)));
    return name;
}

// The entry of Directory whose name equals Component without regard to
// case; Component itself when there is none.
std::string MatchEntry(const std::string &Directory, const std::string &Component)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(Directory.empty() ? "." : Directory.c_str()),
                                             ::closedir);
    if (!dir)
        return Component;
    // Both sides are folded to upper case before comparing. If "data" and "Data" both match,
    // "Data" is chosen, since "D" sorts before "d".
    const std::string wanted = FoldCase(Component);
    std::string found;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Of several spellings the first in name order wins, so the choice
        // does not depend on the order of the directory.
        if (FoldCase(name) == wanted && (found.empty() || name < found))
            found = name;
    }
    return found.empty() ? Component : found;
}

} // namespace

std::string ToSystemPath(const std::string &EngineName)
{
    // Names are compared trimmed, and Windows drops trailing blanks too.
    const size_t first = EngineName.find_first_not_of(' ');
    const size_t last = EngineName.find_last_not_of(' ');
    std::string path = first == std::string::npos
                           ? std::string()
                           : base::cp1252ToUtf8(EngineName.substr(first, last - first + 1));
    for (char &c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || PathExists(path))
        return path;
    std::string resolved;
    size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // Goes false at the first component without a match: nothing can exist below it, so the rest
    // is appended as given. With "data/orders.dat" on disk, "Data\Orders.DAT" resolves first to
    // "data", then to "data/orders.dat".
    bool searching = true;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        // Empty components come from doubled or trailing slashes and are dropped.
        if (!component.empty()) {
            const std::string parent = resolved.empty() ? std::string() : resolved;
            std::string candidate = resolved.empty() || resolved.back() == '/'
                                        ? resolved + component
                                        : resolved + "/" + component;
            if (searching && !PathExists(candidate) && component != "." && component != "..") {
                const std::string match = MatchEntry(parent, component);
                candidate = resolved.empty() || resolved.back() == '/' ? resolved + match
                                                                       : resolved + "/" + match;
                searching = PathExists(candidate);
            }
            resolved = candidate;
        }
        if (end == path.size())
            break;
        start = end + 1;
    }
    return resolved;
}

std::string FromSystemName(const std::string &SystemName)
{
    return base::utf8ToCp1252(SystemName);
}

} // namespace storage
