/*
 * Ties a document's layout to a one-pixel image that is used for its resolution, not for drawing,
 * and finds fonts whose substitutes could change that layout. The layout keeps a pointer to the
 * image, so this object must outlive its use by the document.
 */
#include "platform/richtext/fixed_layout_device.h"

#include "platform/richtext/hidden_text.h"
#include "platform/system/windows_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QSet>
#include <QTextDocument>

namespace richtext
{

FixedLayoutDevice::FixedLayoutDevice() : m_image(1, 1, QImage::Format_RGB32)
{
    // 96 / 0.0254 is 3779.5, stored as 3780 dots per metre, which Qt rounds back to 96 dpi.
    const int dotsPerMeter = qRound(Dpi / 0.0254);
    m_image.setDotsPerMeterX(dotsPerMeter);
    m_image.setDotsPerMeterY(dotsPerMeter);
}

void FixedLayoutDevice::attach(QTextDocument *document)
{
    // Both the paint device and the hidden-text handler belong to the current layout object; a
    // document given another layout has to be attached again.
    document->setUseDesignMetrics(true);
    document->documentLayout()->setPaintDevice(&m_image);
    layOutHiddenText(document);
}

QStringList FixedLayoutDevice::unmatchedFonts(const QTextDocument *document)
{
    QSet<QString> families{document->defaultFont().family()};
    for (const QTextFormat &format : document->allFormats()) {
        if (!format.isCharFormat())
            continue;
        // Only the first family of each format is checked, not its fallbacks.
        const QString family = format.toCharFormat().fontFamilies().toStringList().value(0);
        if (!family.isEmpty())
            families.insert(family);
    }
    QStringList unmatched;
    for (const QString &family : families) {
        if (!platform::checkResolvedFamily(QFont(family)))
            unmatched.append(family);
    }
    // QSet has no fixed order, so sorting keeps the result stable.
    unmatched.sort();
    return unmatched;
}

} // namespace richtext
