/*
 * Edits cells inside a finished .xlsx, which is a zip archive: each worksheet that has fixes is
 * read whole into memory, its cells are changed as plain text, and the new XML replaces the old
 * entry. The archive is rewritten only by the closing call, so a failure before it discards the
 * changes.
 */
#include "platform/sheet/xlsx_patch.h"

#include <zip.h>

#include <QFile>

#include <cstdlib>
#include <cstring>

namespace sheet
{

namespace
{

std::string readEntry(zip_t *archive, const std::string &name, bool &ok)
{
    ok = false;
    zip_stat_t st;
    if (zip_stat(archive, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return {};
    zip_file_t *file = zip_fopen(archive, name.c_str(), 0);
    if (!file)
        return {};
    std::string data(size_t(st.size), '\0');
    ok = zip_fread(file, data.data(), st.size) == zip_int64_t(st.size);
    zip_fclose(file);
    return data;
}

// Rewrites the element of one cell, as the library writes it:
// <c r="B3" s="1" t="str"><f>...</f><v>...</v></c>.
void fixCell(std::string &xml, const FormulaCellFix &fix)
{
    // The closing quote in the search keeps "B3" from matching "B30". A cell that is not found, or
    // whose opening tag has no string type, is left as it is.
    const size_t start = xml.find("<c r=\"" + fix.ref + "\"");
    const size_t end = start == std::string::npos ? start : xml.find("</c>", start);
    if (end == std::string::npos)
        return;
    std::string cell = xml.substr(start, end - start);
    const size_t type = cell.find(" t=\"str\"");
    if (type == std::string::npos || type > cell.find('>'))
        return;
    if (fix.kind == FormulaCellFix::ErrorValue) {
        cell.replace(type, 8, " t=\"e\"");
    } else {
        // With the type and the empty value element gone, only the formula remains in the cell.
        cell.erase(type, 8);
        for (const char *empty : {"<v></v>", "<v/>"})
            if (const size_t v = cell.find(empty); v != std::string::npos)
                cell.erase(v, std::strlen(empty));
    }
    xml.replace(start, end - start, cell);
}

} // namespace

std::string cellName(int row, int column)
{
    std::string letters;
    // Letters are digits from 1 to 26 with no zero, hence the c - 1. Column 26 starts with c = 27,
    // which gives 'A' and leaves c = 1, which gives another 'A': "AA".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

bool patchWorksheets(const QString &xlsx, const std::map<int, std::vector<FormulaCellFix>> &fixes)
{
    if (fixes.empty())
        return true;
    const QByteArray name = QFile::encodeName(xlsx);
    int code = 0;
    zip_t *archive = zip_open(name.constData(), 0, &code);
    if (!archive)
        return false;
    for (const auto &[sheet, cells] : fixes) {
        const std::string entry = "xl/worksheets/sheet" + std::to_string(sheet) + ".xml";
        bool ok = false;
        std::string xml = readEntry(archive, entry, ok);
        if (!ok) {
            zip_discard(archive);
            return false;
        }
        for (const auto &fix : cells)
            fixCell(xml, fix);
        // The last argument, 1, makes libzip free the copy. It must outlive this turn of the loop,
        // because the data is read only at zip_close. Until zip_file_add succeeds, the cleanup
        // stays here.
        void *copy = std::malloc(xml.size());
        std::memcpy(copy, xml.data(), xml.size());
        zip_source_t *source = zip_source_buffer(archive, copy, xml.size(), 1);
        if (!source) {
            std::free(copy);
            zip_discard(archive);
            return false;
        }
        if (zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

} // namespace sheet
