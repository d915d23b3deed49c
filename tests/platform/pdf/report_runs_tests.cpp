/*
 * Checks a three-page report written to PDF by reading it back two ways. The kit's own text runs,
 * in points, are converted to millimetres and held against the report's positions and, for one
 * cell, against the word box that poppler gives. Texts are found by exact match, so the runs are
 * joined before the search.
 */
#include "pdf_readback.h"
#include "sample_report.h"

#include "platform/pdf/pdf_document.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;

namespace
{

constexpr double kPointToMm = 25.4 / 72;

// Returns the first exact match, or null. The pointer reaches into the vector, so the caller must
// keep the joined runs in a variable while using it.
const TextRun *runWith(const std::vector<TextRun> &runs, const QString &text)
{
    for (const auto &r : runs)
        if (r.text == text)
            return &r;
    return nullptr;
}

} // namespace

// The kit's own runs and poppler's words agree on where the report layer
// put its texts.
TEST(ReportReadBack, RunsSitAtTheReportPositions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    auto rv = sampleReport();
    rv.Execute(file);
    PdfDocument doc(file);
    ASSERT_EQ(doc.PageCount(), 3);

    const auto runs = joinAdjacentRuns(doc.TextRuns(1));
    const TextRun *mark = runWith(runs, QStringLiteral("Posizione"));
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->x * kPointToMm, 30, 0.5);
    EXPECT_NEAR(mark->y * kPointToMm, 50, 0.5);
    EXPECT_NEAR(mark->size, 9, 0.01);
    EXPECT_EQ(mark->colour, 0u);
    EXPECT_TRUE(mark->font.startsWith(QLatin1String("LiberationSans"))) << mark->font.toStdString();

    const auto words = bboxWords(file, 1);
    const BboxWord *word = findWords(words, {QStringLiteral("Riga7")});
    const TextRun *cell = runWith(runs, QStringLiteral("Riga7"));
    ASSERT_TRUE(word && cell);
    EXPECT_NEAR(cell->x * kPointToMm, word->xMin, 0.5);
    EXPECT_NEAR(cell->x * kPointToMm, 16, 0.5);

    for (int page = 1; page <= 3; ++page) {
        const auto pageRuns = joinAdjacentRuns(doc.TextRuns(page));
        const QString footer = QStringLiteral("Pagina %1 di 3").arg(page);
        const TextRun *run = runWith(pageRuns, footer);
        ASSERT_NE(run, nullptr) << page;
        EXPECT_NEAR(run->size, 7, 0.01);
        // This puts the footer at 280.7 mm from the top of the page, and the slack accepts 279.7
        // to 281.7.
        EXPECT_NEAR(run->y * kPointToMm, 297 - 15 - 1.3, 1.0);
    }
}
