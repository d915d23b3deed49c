// The reader of the succession program's tables on damaged files: the four
// tables made once by this program's engine, one file of one table cut and
// patched as the input says, then read as the archive's tables are. Damage
// must end as the reading error, never as a crash, an overrun or a hang.
//
// Input: one byte choosing the table (its value modulo 4) and the file (bits
// 2-3: 0 data, 1 index, 2 or 3 BLOBs), four bytes giving the length the file
// is cut to (little-endian; beyond its size: not cut), then three-byte
// patches: a 16-bit offset and a byte xor-ed in there.

#include "imports/successions/ruvel_tabelle.h"
#include "imports/successions/ruvel_telematico.h"
#include "ruvel_fixture.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <map>
#include <unistd.h>

namespace
{

struct Campione {
    QString cartella;                    // where each input's tables are written
    std::map<QString, QByteArray> files; // the sound tables' files by name
};

const Campione &campione()
{
    static const Campione *fatto = [] {
        char modello[] = "/tmp/lantica-ruvel-fuzz-XXXXXX";
        auto *c = new Campione;
        const QString radice = QString::fromLocal8Bit(::mkdtemp(modello));
        const QString sorgente = radice + QStringLiteral("/sorgente");
        TabelleTelematico righe;
        righe.soggetti = {{{"IDUNICO", 1}, {"TIPOSOGGETTO", 1}, {"COGNOME", "ROSSI"}},
                          {{"IDUNICO", 2}, {"TIPOSOGGETTO", 2}, {"STATO", 1}}};
        righe.immobili = {{{"CATASTO", "CF"},
                           {"CATEGORIA", "A/2"},
                           {"CONSISTENZA", 5.0},
                           {"RENDITA", 1000.0},
                           {"CALVAL", 1},
                           {"IDNOTA", 1},
                           {"OSSERVAZIONI", "note"}},
                          {{"CATASTO", "CT"}, {"ETTARI", "1.2.3"}}};
        righe.note = {{{"IDUNICO", 1}}};
        righe.intestanote = {
            {{"IDNOTA", 1}, {"IDSOGGETTO", 1}, {"DIVENDO", 1}, {"DIVORE", 2}, {"DIRITTO", "01"}}};
        CreaTabelleTelematico(sorgente, righe);
        for (const QString &nome : QDir(sorgente).entryList(QDir::Files)) {
            QFile f(QDir(sorgente).filePath(nome));
            if (nome != QLatin1String("arca.lck") && f.open(QIODevice::ReadOnly))
                c->files[nome] = f.readAll();
        }
        c->cartella = radice + QStringLiteral("/lettura");
        QDir().mkpath(c->cartella);
        return c;
    }();
    return *fatto;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 5)
        return 0;
    const Campione &c = campione();
    static const char *const tabelle[] = {"SOGGETTI", "IMMOBILI", "NOTE", "INTESTANOTE"};
    static const char *const estensioni[] = {".dat", ".idx", ".blb", ".blb"};
    const QString scelto =
        QLatin1String(tabelle[Data[0] % 4]) + QLatin1String(estensioni[(Data[0] >> 2) & 3]);
    const uint32_t cut = uint32_t(Data[1]) | uint32_t(Data[2]) << 8 | uint32_t(Data[3]) << 16 |
                         uint32_t(Data[4]) << 24;
    for (const QString &nome : QDir(c.cartella).entryList(QDir::Files))
        if (nome != QLatin1String("arca.lck"))
            QFile::remove(QDir(c.cartella).filePath(nome));
    for (const auto &[nome, dati] : c.files) {
        QByteArray bytes = dati;
        if (nome == scelto) {
            if (cut < uint32_t(bytes.size()))
                bytes.resize(qsizetype(cut));
            for (size_t at = 5; at + 3 <= Size && !bytes.isEmpty(); at += 3) {
                const qsizetype offset =
                    qsizetype(size_t(Data[at]) | size_t(Data[at + 1]) << 8) % bytes.size();
                bytes[offset] = char(bytes[offset] ^ char(Data[at + 2]));
            }
        }
        QFile f(QDir(c.cartella).filePath(nome));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    TabelleRuvel letti;
    letti.lImportaQuote = true;
    letti.CreaTabelleImportazione();
    try {
        LeggiTabelleTelematico(c.cartella, letti);
    } catch (const ErroreLetturaRuvel &) {
        // A table the engine refuses, told with its reason.
    }
    return 0;
}
