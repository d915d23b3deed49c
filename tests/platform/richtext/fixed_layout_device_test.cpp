#include "platform/richtext/fixed_layout_device.h"
#include "platform/richtext/rtf_reader.h"

#include <gtest/gtest.h>

#include <QTextDocument>

using namespace richtext;

namespace
{

TEST(FixedLayoutDevice, WindowsFamiliesAreDrawnWithMetricCompatibleOnes)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial")));
    readRtf(&doc, "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Calibri;}{\\f2 Courier New;}}"
                  "\\f0 uno \\f1 due \\f2 tre}");
    EXPECT_EQ(FixedLayoutDevice::unmatchedFonts(&doc).join(u','), QString());

    // A family that nothing stands for is drawn with fontconfig's default,
    // whose widths are not the Windows ones: it is named.
    QTextDocument other;
    other.setDefaultFont(QFont(QStringLiteral("Arial")));
    readRtf(&other, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Carattere Inesistente;}}"
                    "\\f0 uno \\f1 due}");
    EXPECT_EQ(FixedLayoutDevice::unmatchedFonts(&other).join(u','),
              QStringLiteral("Carattere Inesistente"));
}

} // namespace
