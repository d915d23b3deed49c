/*
 * Serves two value tables from memory and reads a file again only when its stamp has changed. Each
 * lookup asks the table's cache for the rows, which checks the file on every call and hands back a
 * copy, so callers need no lock and see a replaced file without a restart. Both caches share the
 * TableCache code and differ in the function that turns a record into a row.
 */
#include "common/tabelle_valori.h"

#include "common/impostazioni_globali.h"
#include "platform/data/client_dataset.h"
#include "platform/system/file_helpers.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

#include <map>
#include <utility>

namespace
{

// What tells one content of a file from the next without reading it: a file
// written again in place changes its time of change, a file renamed over it
// its inode.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    // No real file has this size, so an unfilled stamp matches none.
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

bool stampOf(const QString &path, FileStamp &stamp)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return true;
}

template <typename Row> class TableCache
{
public:
    using Reader = Row (*)(TClientDataSet &table);

    explicit TableCache(Reader reader) : m_reader(reader) {}

    // The lock covers the map but not the load, so a slow read does not hold up other callers; two
    // threads may then load the same file at once, each returning its own rows. The key is the
    // resolved path, so another SystemPath gets its own entry.
    std::vector<Row> rows(const QString &tableName)
    {
        const QString path = platform::resolveCaseInsensitive(SystemPath, tableName);
        FileStamp stamp;
        // Taken before the load: a change during the read then shows up as a difference
        // afterwards.
        const bool stamped = stampOf(path, stamp);
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_entries.find(path);
            if (stamped && it != m_entries.end() && it->second.first == stamp)
                return it->second.second;
        }
        // A missing file gets here too, so that the load raises its error.
        TClientDataSet table;
        table.LoadFromFile(path);
        std::vector<Row> loaded;
        for (table.First(); !table.Eof(); table.Next())
            loaded.push_back(m_reader(table));
        // A file changed while it was being read keeps no entry: its stamp
        // after the load is not the one taken before it.
        FileStamp after;
        QMutexLocker lock(&m_mutex);
        if (stamped && stampOf(path, after) && after == stamp)
            m_entries[path] = {stamp, loaded};
        else
            m_entries.erase(path);
        return loaded;
    }

private:
    Reader m_reader;
    QMutex m_mutex;
    std::map<QString, std::pair<FileStamp, std::vector<Row>>> m_entries;
};

// The values are passed by position, so their order has to follow the members of the row type;
// swapping two numbers would still compile.
RigaMoltiplicatore leggiMoltiplicatore(TClientDataSet &t)
{
    return {t.FieldByName(QStringLiteral("CATEGORIA"))->AsString(),
            t.FieldByName(QStringLiteral("MULTIPC"))->AsFloat(),
            t.FieldByName(QStringLiteral("MULTIALTRO"))->AsFloat(),
            t.FieldByName(QStringLiteral("RIVALUTA"))->AsFloat()};
}

RigaUsufrutto leggiUsufrutto(TClientDataSet &t)
{
    return {t.FieldByName(QStringLiteral("DAETA"))->AsInteger(),
            t.FieldByName(QStringLiteral("AETA"))->AsInteger(),
            t.FieldByName(QStringLiteral("COEFF"))->AsFloat()};
}

TableCache<RigaMoltiplicatore> &moltiplicatori()
{
    static TableCache<RigaMoltiplicatore> cache(leggiMoltiplicatore);
    return cache;
}

TableCache<RigaUsufrutto> &usufrutto()
{
    static TableCache<RigaUsufrutto> cache(leggiUsufrutto);
    return cache;
}

} // namespace

std::vector<RigaMoltiplicatore> RigheMoltiplicatori()
{
    return moltiplicatori().rows(QStringLiteral("MULTI.CDS"));
}

std::vector<RigaUsufrutto> RigheUsufrutto()
{
    return usufrutto().rows(QStringLiteral("USU.CDS"));
}

// The category must match exactly, including case, and the first match wins. riga is left
// untouched when nothing is found.
bool TrovaMoltiplicatore(const QString &cCategoria, RigaMoltiplicatore &riga)
{
    for (const RigaMoltiplicatore &r : RigheMoltiplicatori()) {
        if (r.CATEGORIA == cCategoria) {
            riga = r;
            return true;
        }
    }
    return false;
}

// Both ends of an age band are included, and -1 means that no band holds the age. The loop does
// not stop at a match, so if bands 0 to 20 and 20 to 30 both exist, age 20 gets the coefficient of
// the later row.
double CoefficienteUsufrutto(int nEta)
{
    double coeff = -1;
    for (const RigaUsufrutto &r : RigheUsufrutto()) {
        if (r.DAETA <= nEta && nEta <= r.AETA)
            coeff = r.COEFF;
    }
    return coeff;
}
