#include "platform/richtext/rtf_reader.h"

#include "rich_text_test_support.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <QTextTable>

#include <chrono>
#include <ctime>

using namespace richtext;
using namespace richtext_test;

namespace
{

std::chrono::nanoseconds threadTime()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Adding the rows of a long table one by one made Qt rebuild the table's
// cell grid each time, so reading grew with the square of the rows.
TEST(RtfReaderSpeed, LongTableReadsInLinearTime)
{
    constexpr int Rows = 8000;
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}before\\par\n";
    for (int r = 0; r < Rows; ++r) {
        rtf += "\\trowd\\trgaph108\\clbrdrb\\brdrs\\brdrw15\\cellx2000\\cellx5000\\cellx9000"
               "\\pard\\intbl riga " +
               QByteArray::number(r) + "\\cell {\\b importo}\\cell \\'e8 fine\\cell\\row\n";
    }
    rtf += "\\pard after\\par}";
    QTextDocument doc;
    // Processor time, so that other work on the machine does not count.
    const auto started = threadTime();
    readRtf(&doc, rtf);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(threadTime() - started).count();
    QTextTable *table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), Rows);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_TRUE(doc.toPlainText().endsWith(QLatin1String("\nafter\n")));
    EXPECT_LT(elapsed, 1000) << "8,000 rows took " << elapsed << " ms";
}

} // namespace
