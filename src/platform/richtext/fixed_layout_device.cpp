#include "platform/richtext/fixed_layout_device.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace richtext
{

FixedLayoutDevice::FixedLayoutDevice() : m_image(1, 1, QImage::Format_RGB32)
{
    const int dotsPerMeter = qRound(Dpi / 0.0254);
    m_image.setDotsPerMeterX(dotsPerMeter);
    m_image.setDotsPerMeterY(dotsPerMeter);
}

void FixedLayoutDevice::attach(QTextDocument *document)
{
    document->setUseDesignMetrics(true);
    document->documentLayout()->setPaintDevice(&m_image);
}

} // namespace richtext
