/*
 * Looks a place up in three stages: one pass over the table collects the rows whose name matches,
 * then two filters narrow them by province and by whether the place still exists. A filter that
 * would leave nothing is skipped, so it can reduce the choice but not empty it. One survivor is
 * the answer; several are reported with their provinces.
 */
#include "common/ricerca_comune.h"

#include "platform/data/dataset.h"

#include <vector>

namespace
{

struct Candidate {
    int row;
    QString code;
    QString province;
    bool current;
};

// Of the candidates that pass `keep`, all of them; none kept leaves all.
std::vector<Candidate> narrowed(const std::vector<Candidate> &candidates, auto keep)
{
    std::vector<Candidate> kept;
    for (const Candidate &c : candidates)
        if (keep(c))
            kept.push_back(c);
    return kept.empty() ? candidates : kept;
}

} // namespace

MunicipalityMatch findMunicipality(TDataSet &comuni, const QString &name, const QString &province)
{
    MunicipalityMatch match;
    const QString wanted = name.trimmed();
    if (wanted.isEmpty() || !comuni.Active())
        return match;
    const TField *comune = comuni.FieldByName(QStringLiteral("COMUNE"));
    const TField *codice = comuni.FieldByName(QStringLiteral("CODICE"));
    // These two columns are optional: without PROVINCIA the province stays empty, and without
    // SOPPRESSO every place counts as existing.
    const TField *provincia = comuni.FindField(QStringLiteral("PROVINCIA"));
    const TField *soppresso = comuni.FindField(QStringLiteral("SOPPRESSO"));

    std::vector<Candidate> candidates;
    const int rows = comuni.RecordCount();
    for (int row = 0; row < rows; ++row)
        comuni.withRecordAt(row, [&] {
            if (comune->AsString().trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
                return;
            candidates.push_back({row, codice->AsString(),
                                  provincia ? provincia->AsString().trimmed() : QString(),
                                  !(soppresso && soppresso->AsBoolean())});
        });
    if (candidates.empty())
        return match;

    const QString wantedProvince = province.trimmed();
    // Province comes before existence. For a suppressed place in BG and an existing namesake in
    // LE, asking for BG finds the suppressed one; the reverse order would drop it and return LE.
    if (!wantedProvince.isEmpty())
        candidates = narrowed(candidates, [&](const Candidate &c) {
            return c.province.compare(wantedProvince, Qt::CaseInsensitive) == 0;
        });
    candidates = narrowed(candidates, [](const Candidate &c) { return c.current; });

    if (candidates.size() > 1) {
        match.outcome = MunicipalityMatch::Ambiguous;
        for (const Candidate &c : candidates)
            match.provinces << c.province;
        // Namesakes within one province are still ambiguous, though the list then holds a single
        // entry.
        match.provinces.removeDuplicates();
        return match;
    }
    match.outcome = MunicipalityMatch::Found;
    match.row = candidates.front().row;
    match.code = candidates.front().code;
    return match;
}
