#pragma once
// The paint device documents are laid out on when their pages matter: a
// fixed resolution, with the fonts' design metrics, so that line breaks and
// page counts are the same offscreen, under Xvfb, on any screen and in
// print. At 96 dots per inch one layout unit is one unit of the text formats.

#include <QImage>
#include <QStringList>

class QTextDocument;

namespace richtext
{

class FixedLayoutDevice
{
public:
    static constexpr int Dpi = 96;

    FixedLayoutDevice();
    QPaintDevice *device() { return &m_image; }

    // Lays the document out on this device from now on.
    void attach(QTextDocument *document);

    // The families the document names that fontconfig draws with neither
    // that family nor its metric-compatible counterpart; each is also
    // reported once as a warning. Empty when the layout can be trusted.
    static QStringList unmatchedFonts(const QTextDocument *document);

private:
    QImage m_image;
};

} // namespace richtext
