/*
 * Converts the zone and value CSV files of one semester into a folder with the tables OMIZONE and
 * OMIVALORI, and adds zones not yet known to the semester's zone file. The semester and the
 * required columns are settled first, so a failure there leaves the disk untouched. Each row then
 * passes through a RowCheck, which either lets it be appended or leaves one warning and a count in
 * the result. The tables are built in a side folder that replaces the real one only when complete,
 * and the zone file is saved last.
 */
#include "imports/omi/omi_convertitore.h"

#include "common/global_settings.h"
#include "imports/omi/omi_csv.h"
#include "imports/omi/omi_pagine.h"
#include "imports/omi/omi_tipologie.h"
#include "imports/omi/omi_zone.h"
#include "tables/components/arca_table.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <exception>

namespace
{

// Column positions in the order the names were asked for, so callers index `at` by that order.
// `missing` holds the first name not found and is empty when all were found.
struct Columns {
    std::vector<int> at;
    QString missing;
};

Columns columns(const TabellaCsvOmi &table, std::initializer_list<const char *> names)
{
    Columns c;
    for (const char *name : names) {
        const int at = table.colonna(QLatin1String(name));
        if (at < 0 && c.missing.isEmpty())
            c.missing = QLatin1String(name);
        // A missing column still pushes its -1, which keeps the later positions aligned with their
        // names.
        c.at.push_back(at);
    }
    return c;
}

std::optional<QString> semesterArgument(const QString &text)
{
    // Accepts the short form and the full file name, in any letter case: "2024/2", "2024.02" and
    // "ZONE2024.02.CDS" all become "ZONE2024.02.CDS". A semester other than 1 or 2 does not match.
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:ZONE)?(\d{4})[./](?:0?)([12])(?:\.CDS)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return QStringLiteral("ZONE%1.0%2.CDS").arg(m.captured(1), m.captured(2));
}

// Creates the table in `folder` and leaves it open for appending; the caller closes it. A field
// size of 0 stands for an integer field, any other size for a string of that length. The index is
// primary and unique, so callers must not append two rows with the same key.
void defineTable(TArcaTable &table, const QString &folder, const char *name,
                 std::initializer_list<std::pair<const char *, int>> fields, const char *index)
{
    table.SetDatabaseName(folder);
    table.SetTableName(QLatin1String(name));
    for (const auto &[field, size] : fields)
        table.FieldDefs.Add(QLatin1String(field), size ? ftString : ftInteger, size);
    table.IndexDefs.Add(QString(), QLatin1String(index), ixPrimary | ixUnique);
    table.CreateTable();
    table.Open();
}

void setText(TArcaTable &table, const char *field, const QString &value)
{
    table.FieldByName(QLatin1String(field))->SetAsString(value);
}

// One row's fields checked against what the tables hold; the first that
// does not fit is said with the row's line and the file's column name.
class RowCheck
{
public:
    RowCheck(const TabellaCsvOmi &table, size_t row, QStringList &warnings)
        : fTable(table), fRow(row), fWarnings(warnings)
    {
    }
    bool ok() const { return fOk; }

    QString text(int column, int size)
    {
        const QString value = field(column).trimmed();
        // The value is returned uncut even when too long; callers must look at ok() before storing
        // anything.
        if (value.size() > size)
            fail(column, QStringLiteral("\"%1\" è più lungo di %2 caratteri").arg(value).arg(size));
        return value;
    }

    int euro(int column)
    {
        const QString value = field(column).trimmed();
        const std::optional<int> euro = EuroCsvOmi(value);
        // A failed amount comes back as 0, which looks like a real price, so only ok() tells the
        // two apart.
        if (!euro)
            fail(column, value.isEmpty()                  ? QStringLiteral("valore mancante")
                         : value.startsWith(QLatin1Char('-')) ? QStringLiteral("valore negativo \"%1\"").arg(value)
                                                          : QStringLiteral("\"%1\" non è un importo").arg(value));
        return euro.value_or(0);
    }

    void require(bool condition, int column, const QString &why)
    {
        if (!condition)
            fail(column, why);
    }

private:
    const TabellaCsvOmi &fTable;
    size_t fRow;
    QStringList &fWarnings;
    bool fOk = true;

    // QStringList::value gives an empty string past the end, so a row with too few cells reads as
    // having empty ones instead of failing.
    QString field(int column) const { return fTable.righe[fRow].value(column); }

    void fail(int column, const QString &why)
    {
        // Later failures of the same row are dropped, so a row yields at most one warning and the
        // order of the checks decides which one.
        if (!fOk)
            return;
        fOk = false;
        fWarnings << QStringLiteral("riga %1, colonna '%2': %3")
                         .arg(fTable.numeriRiga[fRow])
                         .arg(fTable.intestazione.value(column).trimmed(), why);
    }
};

// Moves the folder `fresh` to `target`, the old one going only once the new
// one is in place.
QString replaceFolder(const QString &fresh, const QString &target)
{
    const QString old = target + QStringLiteral(".vecchia");
    // A leftover from an interrupted run would make the rename below fail, as QDir::rename does
    // not overwrite.
    QDir(old).removeRecursively();
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld && !QDir().rename(target, old))
        return QStringLiteral("Impossibile sostituire la cartella '%1'").arg(target);
    if (!QDir().rename(fresh, target)) {
        // Puts the previous folder back, so a failed swap does not leave the semester without its
        // tables.
        if (hadOld)
            QDir().rename(old, target);
        return QStringLiteral("Impossibile creare la cartella '%1'").arg(target);
    }
    QDir(old).removeRecursively();
    return {};
}

} // namespace

EsitoConversioneOmi ConvertiCsvOmi(const QByteArray &zoneCsv, const QByteArray &valoriCsv,
                                   const QString &cSemestre)
{
    EsitoConversioneOmi esito;
    const TabellaCsvOmi zone = LeggiCsvOmi(TestoCsvOmi(zoneCsv));
    const TabellaCsvOmi valori = LeggiCsvOmi(TestoCsvOmi(valoriCsv));
    // A given argument always decides: if it is malformed the call ends in an error and the titles
    // are not tried. Without one, the zone file's title comes first, then the value file's.
    std::optional<QString> semester =
        cSemestre.isEmpty() ? SemestreDaTitoloOmi(zone.titolo) : semesterArgument(cSemestre);
    if (!semester && cSemestre.isEmpty())
        semester = SemestreDaTitoloOmi(valori.titolo);
    if (!semester) {
        esito.errore =
            cSemestre.isEmpty()
                ? QStringLiteral("Il semestre non è indicato nella riga del titolo: "
                                 "indicarlo come argomento (per esempio 2024/2)")
                : QStringLiteral("Semestre '%1' non valido: indicarlo come 2024/2").arg(cSemestre);
        return esito;
    }
    esito.semestre = *semester;
    const Columns zc = columns(zone, {"Comune_amm", "LinkZona", "Zona", "Zona_Descr"});
    const Columns vc =
        columns(valori, {"LinkZona", "Descr_Tipologia", "Stato", "Compr_min", "Compr_max"});
    if (!zc.missing.isEmpty() || !vc.missing.isEmpty()) {
        esito.errore =
            !zc.missing.isEmpty()
                ? QStringLiteral("Il file delle zone non ha la colonna '%1'").arg(zc.missing)
                : QStringLiteral("Il file dei valori non ha la colonna '%1'").arg(vc.missing);
        return esito;
    }

    try {
        // The zone file: its rows stay, the missing zones are added.
        const QString zoneFile = FileZoneOmi(esito.semestre);
        QDir().mkpath(QFileInfo(zoneFile).absolutePath());
        if (!QFileInfo::exists(zoneFile))
            CreaFileZoneOmi(zoneFile);
        TClientDataSet file;
        file.LoadFromFile(zoneFile);
        // `known` holds the zones already in the zone file, plus those added during this run;
        // `written` further down holds those in the new OMIZONE table. They differ because the
        // table is rebuilt from nothing while the zone file grows.
        QSet<QString> known;
        const auto key = [](const QString &comune, const QString &codice) {
            // The separator keeps pairs apart that would join to the same text, such as "A1" +
            // "23" and "A12" + "3".
            return comune + QLatin1Char('\n') + codice;
        };
        for (file.First(); !file.Eof(); file.Next())
            known.insert(key(file.FieldByName(QStringLiteral("CODICECOMUNE"))->AsString(),
                             file.FieldByName(QStringLiteral("CODICE"))->AsString()));

        const QString folder = CartellaSemestreOmi(esito.semestre);
        const QString fresh = folder + QStringLiteral(".nuova");
        // Clears what an earlier failed run may have left, since the tables must be created in an
        // empty folder.
        QDir(fresh).removeRecursively();
        QDir().mkpath(fresh);
        {
            // The inner block closes and destroys both tables before their folder is renamed;
            // Windows refuses to rename a folder with open files in it.
            TArcaTable omiZone;
            defineTable(omiZone, fresh, "OMIZONE",
                        {{"CODICECOMUNE", 4}, {"CODICE", 10}, {"DESCRIZIONE", 250}},
                        "CODICECOMUNE;CODICE");
            QSet<QString> written;
            for (size_t r = 0; r < zone.righe.size(); ++r) {
                const QStringList &row = zone.righe[r];
                RowCheck check(zone, r, esito.avvisi);
                const QString comune = check.text(zc.at[0], 4);
                const QString codice = check.text(zc.at[1], 10);
                const QString descrizione = row.value(zc.at[2]).trimmed() + QStringLiteral(" - ") +
                                            SenzaApiciOmi(row.value(zc.at[3]));
                // The limit applies to the joined text, zone code and " - " included, because that
                // is what the 250-character field receives.
                check.require(descrizione.size() <= 250, zc.at[3],
                              QStringLiteral("la descrizione è più lunga di 250 caratteri"));
                if (!check.ok()) {
                    ++esito.scartate;
                    continue;
                }
                // Blank keys and repeated zones are skipped without a warning and without counting
                // as discarded. The first row of a zone wins, and the unique index never sees its
                // key twice.
                if (comune.isEmpty() || codice.isEmpty() || written.contains(key(comune, codice)))
                    continue;
                written.insert(key(comune, codice));
                omiZone.Append();
                setText(omiZone, "CODICECOMUNE", comune);
                setText(omiZone, "CODICE", codice);
                setText(omiZone, "DESCRIZIONE", descrizione);
                omiZone.Post();
                ++esito.zone;
                // A zone already in the zone file keeps its old description there, even if the new
                // table just received a different one.
                if (known.contains(key(comune, codice)))
                    continue;
                known.insert(key(comune, codice));
                file.Append();
                file.FieldByName(QStringLiteral("CODICECOMUNE"))->SetAsString(comune);
                file.FieldByName(QStringLiteral("CODICE"))->SetAsString(codice);
                file.FieldByName(QStringLiteral("DESCRIZIONE"))->SetAsString(descrizione);
                file.Post();
                ++esito.zoneNuove;
            }
            omiZone.Close();

            TArcaTable omiValori;
            defineTable(omiValori, fresh, "OMIVALORI",
                        {{"IDZONA", 10},
                         {"IDTIPOLOGIA", 2},
                         {"DESTINAZIONE", 1},
                         {"STATO", 8},
                         {"MIN", 0},
                         {"MAX", 0},
                         {"IDUNICO", 0}},
                        "IDZONA;IDUNICO");
            // A zone has many value rows, so this counter is what makes the key IDZONA;IDUNICO
            // unique. It rises only for accepted rows and thus runs from 1 without gaps.
            int idUnico = 0;
            for (size_t r = 0; r < valori.righe.size(); ++r) {
                const QStringList &row = valori.righe[r];
                RowCheck check(valori, r, esito.avvisi);
                const QString zona = check.text(vc.at[0], 10);
                check.require(!zona.isEmpty(), vc.at[0], QStringLiteral("zona mancante"));
                const QString descrizione = row.value(vc.at[1]).trimmed();
                const QString tipologia = CodiceTipologiaOmi(descrizione);
                // An unrecognised description gives an empty code, and the row is discarded
                // instead of being stored without a typology.
                check.require(!tipologia.isEmpty(), vc.at[1],
                              QStringLiteral("tipologia \"%1\" sconosciuta").arg(descrizione));
                const QString stato = check.text(vc.at[2], 8);
                const int min = check.euro(vc.at[3]);
                const int max = check.euro(vc.at[4]);
                if (!check.ok()) {
                    ++esito.scartate;
                    continue;
                }
                omiValori.Append();
                setText(omiValori, "IDZONA", zona);
                setText(omiValori, "IDTIPOLOGIA", tipologia);
                setText(omiValori, "DESTINAZIONE", DestinazioneTipologiaOmi(tipologia));
                setText(omiValori, "STATO", stato);
                omiValori.FieldByName(QStringLiteral("MIN"))->SetAsInteger(min);
                omiValori.FieldByName(QStringLiteral("MAX"))->SetAsInteger(max);
                omiValori.FieldByName(QStringLiteral("IDUNICO"))->SetAsInteger(++idUnico);
                omiValori.Post();
                ++esito.valori;
            }
            omiValori.Close();
        }
        // An exception before this point leaves the semester's existing folder as it was, because
        // all writing went to the side folder.
        esito.errore = replaceFolder(fresh, folder);
        // The zones appended above exist only in memory until this save. Saving after the swap
        // keeps the zone file from listing zones whose tables never got into place; if the save
        // itself fails, a new run finds them still unknown and adds them again.
        if (esito.ok())
            file.SaveToFile(zoneFile, dfBinary);
    } catch (const std::exception &e) {
        // The counters and warnings gathered so far stay in the result beside the error, so they
        // do not prove that anything was put in place.
        esito.errore = QString::fromUtf8(e.what());
    }
    return esito;
}
