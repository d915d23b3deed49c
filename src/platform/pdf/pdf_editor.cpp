/*
 * Edits a PDF held by qpdf: appends documents, deletes pages, builds outlines, draws over pages
 * and saves the result. Edits change the document in memory at once; saving writes it to a part
 * file that then takes the target's place. Pages and stamps are copied from other QPDF objects,
 * which are kept along with the editor because copied streams still read their data from them at
 * writing time. Appending copies pages first, since names, links and outline items can be pointed
 * at the right copies only when all of those exist.
 */
#include "platform/pdf/pdf_editor.h"

#include "platform/pdf/pdf_destinations.h"
#include "platform/pdf/pdf_structure.h"

#include "platform/report/fixed_resolution_device.h"
#include "platform/report/report_fonts.h"
#include "platform/system/atomic_file.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <functional>
#include <set>

namespace pdf
{

// The order of the members matters: a QPDF opened from memory reads the buffer without copying it,
// and the buffer, declared first, is destroyed last.
struct PdfEditor::Source {
    QByteArray data; // backing store of a document read from memory
    std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
};

namespace
{

using PageMap = std::map<QPDFObjGen, QPDFObjectHandle>;

std::vector<QPDFPageObjectHelper> pagesOf(QPDF &pdf)
{
    return QPDFPageDocumentHelper(pdf).getAllPages();
}

[[noreturn]] void cannotWrite(const QString &path)
{
    throw EPdfError(
        QStringLiteral("Impossibile scrivere il file \"%1\"").arg(QDir::toNativeSeparators(path)));
}

// A PDF/A file keeps its conformance claim when its information changes.
bool declaresPdfA(QPDF &pdf)
{
    auto metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream())
        return false;
    try {
        const auto data = metadata.getStreamData(qpdf_dl_generalized);
        const std::string xmp(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
        return xmp.find("pdfaid:part") != std::string::npos;
    } catch (const std::exception &) {
        // Metadata that cannot be decoded counts as making no claim.
        return false;
    }
}

} // namespace

// Cuts only the PDF/A identification out of the XMP text and leaves the other metadata; metadata
// that cannot be read stays as it is.
void PdfEditor::dropPdfAClaim()
{
    auto metadata = fPdf->getRoot().getKey("/Metadata");
    if (!metadata.isStream())
        return;
    QString xmp;
    try {
        const auto data = metadata.getStreamData(qpdf_dl_generalized);
        xmp = QString::fromUtf8(reinterpret_cast<const char *>(data->getBuffer()),
                                qsizetype(data->getSize()));
    } catch (const std::exception &) {
        return;
    }
    // The identification comes as elements or as attributes of a
    // description, as writers choose.
    static const QRegularExpression claim(QStringLiteral(
        R"(<pdfaid:(\w+)>[^<]*</pdfaid:\1>|<pdfaid:\w+/>|\s+pdfaid:\w+\s*=\s*("[^"]*"|'[^']*'))"));
    // Works on a copy, as remove changes the string in place and the original is needed for the
    // comparison. An attribute such as pdfaid:part="1" goes together with the space before it, an
    // element together with its closing tag of the same name.
    const QString without = QString(xmp).remove(claim);
    // The stream is replaced only when something was cut. The two nulls drop its filter and
    // parameters, because the new data is plain text.
    if (without != xmp)
        metadata.replaceStreamData(without.toStdString(), QPDFObjectHandle::newNull(),
                                   QPDFObjectHandle::newNull());
}

PdfEditor::PdfEditor() : fPdf(std::make_unique<QPDF>())
{
    // Creates the catalog and an empty page tree, which the other methods build on.
    fPdf->emptyPDF();
}

PdfEditor::PdfEditor(const QString &path) : fPdf(std::make_unique<QPDF>())
{
    openWithQpdf(*fPdf, path);
}

PdfEditor::~PdfEditor() = default;

// The reference stays valid when the list grows, since only the pointers move and not the
// documents.
QPDF &PdfEditor::keep(std::unique_ptr<Source> source)
{
    fSources.push_back(std::move(source));
    return *fSources.back()->pdf;
}

int PdfEditor::PageCount() const
{
    return int(pagesOf(*fPdf).size());
}

void PdfEditor::AppendDocument(const QString &path)
{
    auto source = std::make_unique<Source>();
    openWithQpdf(*source->pdf, path);
    QPDF &from = *source->pdf;
    // Marks where the appended pages begin, for undoing them: with 3 pages before and 5 at the
    // failure, pages 4 and 5 are deleted.
    const int before = PageCount();
    QPDFPageDocumentHelper target(*fPdf);
    try {
        QPDFAcroFormDocumentHelper fromForms(from);
        QPDFAcroFormDocumentHelper toForms(*fPdf);
        PageMap copies;
        std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> pages;
        for (auto &page : pagesOf(from)) {
            auto copy = fPdf->copyForeignObject(page.getObjectHandle());
            target.addPage(QPDFPageObjectHelper(copy), false);
            // Gives the copied widgets form fields in this document; the copied page alone would
            // not put them into its form.
            toForms.fixCopiedAnnotations(copy, page.getObjectHandle(), fromForms);
            // Pages are known by object number, so a destination in the source can be matched with
            // the copy of its page.
            copies[page.getObjectHandle().getObjGen()] = copy;
            pages.emplace_back(page.getObjectHandle(), copy);
        }
        // Runs after the loop because a name or link on page 1 may lead to page 9, which had no
        // copy at that point. Names come before links and outline, which need the list of renamed
        // ones.
        const auto renamed = copyNamedDestinations(from, copies);
        for (const auto &[original, copy] : pages)
            retargetLinks(original, copy, copies, renamed);
        appendOutline(from, copies, renamed);
    } catch (const std::exception &) {
        // With the pages go the names, links and items that lead to them.
        DeletePages(before + 1, PageCount() - before);
        throw EPdfError(damagedMessage(path));
    }
    keep(std::move(source));
}

namespace
{

// Makes `kids` the children of `parent`, in order, and sets its count of
// visible descendants (negative for a closed item, as the format wants).
void linkOutlineItems(QPDFObjectHandle parent, const std::vector<QPDFObjectHandle> &kids,
                      bool isRoot)
{
    auto count = parent.getKey("/Count");
    // The sign of the old count tells whether the item was open, so it is read before being
    // overwritten. An item without a count is taken as open.
    const bool open = isRoot || !count.isInteger() || count.getIntValue() >= 0;
    int visible = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        QPDFObjectHandle kid = kids[i];
        kid.replaceKey("/Parent", parent);
        // Links are removed at both ends because an item may come from the middle of another list
        // and still lead to its old neighbours.
        if (i > 0)
            kid.replaceKey("/Prev", kids[i - 1]);
        else
            kid.removeKey("/Prev");
        if (i + 1 < kids.size())
            kid.replaceKey("/Next", kids[i + 1]);
        else
            kid.removeKey("/Next");
        auto below = kid.getKey("/Count");
        // A closed item adds only itself. An open one with 3 visible below and a closed one with
        // -2 make 4 + 1 = 5. The items' own counts must therefore be right before their parent is
        // linked.
        visible +=
            1 + (below.isInteger() && below.getIntValue() > 0 ? below.getIntValueAsInt() : 0);
    }
    if (kids.empty()) {
        // Otherwise an item that lost its last child would still point at it and keep it in the
        // file.
        parent.removeKey("/First");
        parent.removeKey("/Last");
        parent.removeKey("/Count");
        return;
    }
    parent.replaceKey("/First", kids.front());
    parent.replaceKey("/Last", kids.back());
    parent.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? visible : -visible));
}

// Leaves out of the outline under `parent` the items that `drop` chooses;
// their own children take their place. Returns the items kept.
std::vector<QPDFObjectHandle> keepOutlineItems(QPDFObjectHandle parent,
                                               const std::function<bool(QPDFObjectHandle)> &drop,
                                               std::set<QPDFObjGen> &seen)
{
    std::vector<QPDFObjectHandle> kept;
    // An item already seen ends the walk, so a chain that leads back to itself stops.
    for (auto item = parent.getKey("/First");
         item.isDictionary() && seen.insert(item.getObjGen()).second; item = item.getKey("/Next")) {
        auto kids = keepOutlineItems(item, drop, seen);
        if (drop(item)) {
            // With A, B and C, where B holds b1 and b2, dropping B gives A, b1, b2, C.
            kept.insert(kept.end(), kids.begin(), kids.end());
            continue;
        }
        // Changes the item's own child pointers and its children, but not its /Next, which the
        // loop still has to follow. The siblings are relinked by the caller, once the list is
        // complete.
        linkOutlineItems(item, kids, false);
        kept.push_back(item);
    }
    return kept;
}

// Collects one level into a list, so that callers can relink the items without disturbing a walk
// in progress.
std::vector<QPDFObjectHandle> outlineChildren(QPDFObjectHandle parent)
{
    std::vector<QPDFObjectHandle> kids;
    std::set<QPDFObjGen> seen;
    for (auto item = parent.getKey("/First");
         item.isDictionary() && seen.insert(item.getObjGen()).second; item = item.getKey("/Next"))
        kids.push_back(item);
    return kids;
}

// Points a copied destination at the copies of the pages its original
// opens: qpdf copies a page only when asked for it, so a link to a page
// not copied yet reads as nothing in the copy.
void retarget(QPDFObjectHandle original, QPDFObjectHandle copy, const PageMap &copies)
{
    // Original and copy are walked in step, so they must have the same shape. A destination given
    // by name ends here unchanged; its name is handled by rename.
    for (int depth = 0; depth < 4 && copy.getTypeCode() == original.getTypeCode(); ++depth) {
        if (original.isDictionary() && original.hasKey("/D")) {
            original = original.getKey("/D");
            copy = copy.getKey("/D");
            continue;
        }
        if (original.isArray() && original.getArrayNItems() > 0 &&
            copy.getArrayNItems() == original.getArrayNItems()) {
            const auto page = original.getArrayItem(0);
            // An entry that is not an indirect object, such as a page number, has no identity to
            // look up and is left alone.
            const auto it = page.isIndirect() ? copies.find(page.getObjGen()) : copies.end();
            if (it != copies.end())
                copy.setArrayItem(0, it->second);
        }
        return;
    }
}

// Gives an outline item or link the new name of a renamed destination.
void rename(QPDFObjectHandle item, const std::map<std::string, std::string> &renamed)
{
    const auto target = targetOf(item);
    const auto it = renamed.find(destinationName(target));
    if (it == renamed.end())
        return;
    // Written as a string even where the old one was a name object, since the renamed destination
    // is stored in the name tree, which is keyed by strings.
    const auto name = QPDFObjectHandle::newUnicodeString(it->second);
    // The same order as in targetOf: without a /Dest the name came from the go-to action, so /A is
    // there.
    if (item.hasKey("/Dest"))
        item.replaceKey("/Dest", name);
    else
        item.getKey("/A").replaceKey("/D", name);
}

} // namespace

void PdfEditor::DeletePages(int first, int count)
{
    // Taken once before anything is removed, so the numbers keep their meaning during the loop:
    // deleting 2 and 3 takes the pages that were 2 and 3 at the start. Numbers outside the
    // document are skipped.
    auto pages = pagesOf(*fPdf);
    QPDFPageDocumentHelper helper(*fPdf);
    QPDFAcroFormDocumentHelper forms(*fPdf);
    std::set<QPDFObjGen> fields, removed;
    for (int i = first; i < first + count; ++i) {
        if (i < 1 || i > int(pages.size()))
            continue;
        // Widgets are looked up while the page is still in place. The top-level field is recorded
        // because that is what removeFormFields takes out of the form.
        for (auto &widget : forms.getWidgetAnnotationsForPage(pages[size_t(i - 1)]))
            fields.insert(forms.getFieldForAnnotation(widget)
                              .getTopLevelField()
                              .getObjectHandle()
                              .getObjGen());
        removed.insert(pages[size_t(i - 1)].getObjectHandle().getObjGen());
        helper.removePage(pages[size_t(i - 1)]);
    }
    if (removed.empty())
        return;
    if (!fields.empty())
        forms.removeFormFields(fields);

    // Whatever still led to a removed page (a named destination, a link, an
    // outline item, the open action) would keep the page, content and all,
    // in the file written.
    NamedDestinations names(*fPdf);
    // Compares object numbers, which a removed page keeps after it has left the page tree.
    const auto opensRemoved = [&](QPDFObjectHandle item) {
        const auto page = names.pageOf(targetOf(item));
        return page.isIndirect() && removed.count(page.getObjGen()) > 0;
    };
    for (auto &page : pagesOf(*fPdf)) {
        auto annots = page.getObjectHandle().getKey("/Annots");
        if (!annots.isArray())
            continue;
        // Kept annotations go into a new array, which replaces the old one only when something was
        // dropped, so other pages stay untouched.
        auto kept = QPDFObjectHandle::newArray();
        for (auto &annot : annots.getArrayAsVector())
            if (!opensRemoved(annot))
                kept.appendItem(annot);
        if (kept.getArrayNItems() != annots.getArrayNItems())
            page.getObjectHandle().replaceKey("/Annots", kept);
    }
    auto root = fPdf->getRoot();
    if (opensRemoved(root.getKey("/OpenAction")))
        root.removeKey("/OpenAction");
    forgetRemovedPages(root.getKey("/StructTreeRoot"), removed);
    auto outlines = root.getKey("/Outlines");
    if (outlines.isDictionary()) {
        std::set<QPDFObjGen> seen;
        const auto kept = keepOutlineItems(outlines, opensRemoved, seen);
        // An outline that lost all its items is removed rather than left empty.
        if (kept.empty())
            root.removeKey("/Outlines");
        else
            linkOutlineItems(outlines, kept, true);
    }
    // Names go last, because the checks above need them to see where an item that uses a name
    // leads. They are collected first, since removing one changes the map being walked.
    std::vector<std::string> gone;
    for (const auto &[name, destination] : names.all())
        if (opensRemoved(destination))
            gone.push_back(name);
    for (const auto &name : gone)
        names.remove(name);
}

std::map<std::string, std::string> PdfEditor::copyNamedDestinations(QPDF &from,
                                                                    const PageMap &copies)
{
    NamedDestinations source(from), own(*fPdf);
    std::map<std::string, std::string> renamed;
    for (const auto &[name, destination] : source.all()) {
        std::string free = name;
        // A new name must be free here and must not be one the source uses itself. If both
        // documents have "a" and the source also has "a_2", its "a" becomes "a_3" and "a_2" keeps
        // its name.
        for (int n = 2; own.has(free) || (free != name && source.has(free)); ++n)
            free = name + "_" + std::to_string(n);
        if (free != name)
            renamed[name] = free;
        // copyForeignObject takes only indirect objects, so a destination stored directly is
        // wrapped first.
        auto original =
            destination.isIndirect() ? destination : from.makeIndirectObject(destination);
        auto copy = fPdf->copyForeignObject(original);
        retarget(original, copy, copies);
        own.add(free, copy);
    }
    return renamed;
}

void PdfEditor::retargetLinks(QPDFObjectHandle original, QPDFObjectHandle copy,
                              const PageMap &copies,
                              const std::map<std::string, std::string> &renamed)
{
    // Annotations are paired by position, so lists of different lengths are left as they are.
    auto from = original.getKey("/Annots"), to = copy.getKey("/Annots");
    if (!from.isArray() || !to.isArray() || from.getArrayNItems() != to.getArrayNItems())
        return;
    for (int i = 0; i < from.getArrayNItems(); ++i) {
        // The original tells which page was meant; only the copy is changed.
        retarget(targetOf(from.getArrayItem(i)), targetOf(to.getArrayItem(i)), copies);
        rename(to.getArrayItem(i), renamed);
    }
}

void PdfEditor::appendOutline(QPDF &from, const PageMap &copies,
                              const std::map<std::string, std::string> &renamed)
{
    auto theirs = from.getRoot().getKey("/Outlines");
    if (!theirs.isDictionary())
        return;
    auto root = fPdf->getRoot();
    auto outlines = root.getKey("/Outlines");
    if (!outlines.isDictionary()) {
        // Made indirect because each top item refers back to it as its parent.
        outlines = fPdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
        root.replaceKey("/Outlines", outlines);
    }
    auto items = outlineChildren(outlines);
    const auto added = outlineChildren(theirs);
    // Copying the first item brings its siblings and their children along.
    std::function<void(QPDFObjectHandle, QPDFObjectHandle)> fix = [&](QPDFObjectHandle original,
                                                                      QPDFObjectHandle copy) {
        retarget(targetOf(original), targetOf(copy), copies);
        rename(copy, renamed);
        const auto kids = outlineChildren(original), copiedKids = outlineChildren(copy);
        // Both outlines are walked side by side; the shorter list of children sets the end.
        for (size_t i = 0; i < kids.size() && i < copiedKids.size(); ++i)
            fix(kids[i], copiedKids[i]);
    };
    for (const auto &item : added) {
        // qpdf remembers what it has copied from a document, so later items give the copies
        // already made with the first and not second ones.
        auto copy = fPdf->copyForeignObject(item);
        fix(item, copy);
        items.push_back(copy);
    }
    // Linking the joined list ties the last old item to the first new one. It also moves the
    // copied items from their source's root to this document's.
    if (items.empty())
        root.removeKey("/Outlines");
    else
        linkOutlineItems(outlines, items, true);
}

namespace
{

// Links the items under `parent` and returns how many of them there are,
// descendants included (every item is shown open).
int buildOutline(QPDF &pdf, QPDFObjectHandle parent, const std::vector<OutlineItem> &items,
                 const std::vector<QPDFPageObjectHelper> &pages)
{
    std::vector<QPDFObjectHandle> made;
    int total = 0;
    for (const auto &item : items) {
        // An item whose page does not exist is left out together with its children.
        if (item.page < 1 || item.page > int(pages.size()))
            continue;
        auto node = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        node.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(item.title.toStdString()));
        node.replaceKey("/Parent", parent);
        auto dest = QPDFObjectHandle::newArray();
        QPDFPageObjectHelper page = pages[size_t(item.page - 1)];
        dest.appendItem(page.getObjectHandle());
        // A negative top asks for the whole page instead of a position on it.
        if (item.top < 0) {
            dest.appendItem(QPDFObjectHandle::newName("/Fit"));
        } else {
            // The left edge and the zoom stay as the viewer has them.
            const double pageTop = page.getCropBox(false, false).getArrayAsRectangle().ury;
            dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
            dest.appendItem(QPDFObjectHandle::newNull());
            // The top is in millimetres from the upper edge, while PDF counts points upwards. On a
            // page whose upper edge is at 842, a top of 25.4 gives 842 - 72 = 770.
            dest.appendItem(QPDFObjectHandle::newReal(pageTop - item.top * 72 / 25.4, 2));
            dest.appendItem(QPDFObjectHandle::newNull());
        }
        node.replaceKey("/Dest", dest);
        const int below = buildOutline(pdf, node, item.children, pages);
        // A positive count shows the item open; an item without children gets none.
        if (below > 0)
            node.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
        // Links to the last item made, not the last one listed, so items left out leave no gap in
        // the chain.
        if (!made.empty()) {
            made.back().replaceKey("/Next", node);
            node.replaceKey("/Prev", made.back());
        }
        made.push_back(node);
        // Two items, one of them with 3 below it, give 2 + 3 = 5.
        total += 1 + below;
    }
    if (!made.empty()) {
        parent.replaceKey("/First", made.front());
        parent.replaceKey("/Last", made.back());
    }
    return total;
}

} // namespace

void PdfEditor::SetOutline(const std::vector<OutlineItem> &items)
{
    auto root = fPdf->getRoot();
    auto outlines = fPdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    const int count = buildOutline(*fPdf, outlines, items, pagesOf(*fPdf));
    // When no item could be made, an outline the document had before goes as well.
    if (count == 0) {
        root.removeKey("/Outlines");
        return;
    }
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    root.replaceKey("/Outlines", outlines);
}

void PdfEditor::SetPageMode(PageMode mode)
{
    // The order must follow the values of PageMode, which serve as indexes.
    static const char *const names[] = {"/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen"};
    fPdf->getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName(names[int(mode)]));
}

void PdfEditor::overlay(int page, const std::function<void(QPainter &)> &draw)
{
    auto pages = pagesOf(*fPdf);
    if (page < 1 || page > int(pages.size()))
        return;
    QPDFPageObjectHelper target = pages[size_t(page - 1)];
    const auto box = target.getCropBox(false, false).getArrayAsRectangle();
    auto rotateObj = target.getAttribute("/Rotate", false);
    // Brings the angle into 0 to 359, negative ones included: -90 becomes 270 and 450 becomes 90.
    // A missing rotation counts as 0.
    const int rotate =
        rotateObj.isInteger() ? ((rotateObj.getIntValueAsInt() % 360) + 360) % 360 : 0;
    QSizeF shown(box.urx - box.llx, box.ury - box.lly);
    // A page turned by a quarter is seen with width and height swapped, and the overlay is drawn
    // as the reader sees the page.
    if (rotate == 90 || rotate == 270)
        shown.transpose();

    // The overlay is a one-page PDF of the page's visible size drawn by Qt,
    // placed over the page as a form XObject.
    auto source = std::make_unique<Source>();
    {
        // The inner block matters: the PDF is complete only when painter and writer are destroyed,
        // which must happen before the buffer is read below.
        QBuffer buffer(&source->data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(report::FixedResolutionDevice::kDpi);
        // Without margins the painter's origin is the corner of the visible page.
        writer.setPageLayout(QPageLayout(QPageSize(shown, QPageSize::Point), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter(&writer);
        draw(painter);
    }
    QPDF &overlay = *source->pdf;
    overlay.processMemoryFile("stamp", source->data.constData(), size_t(source->data.size()));
    auto form = pagesOf(overlay).front().getFormXObjectForPage();
    auto copied = fPdf->copyForeignObject(form);
    keep(std::move(source));

    // Asks for a copy where the resources are shared or inherited, so that the stamp's entry is
    // not added to another page's dictionary.
    auto resources = target.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        target.getObjectHandle().replaceKey("/Resources", resources);
    }
    if (!resources.getKey("/XObject").isDictionary())
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    int suffix = 0;
    // Stamping a page twice must not replace the first stamp, so the number goes up until the name
    // is free: /Stamp0, then /Stamp1.
    const std::string name = resources.getUniqueResourceName("/Stamp", suffix);
    resources.getKey("/XObject").replaceKey(name, copied);
    // The first true undoes the page's rotation, so the overlay stands upright for the reader; the
    // other two let it shrink or grow to fill the box.
    const std::string placement = target.placeFormXObject(copied, name, box, true, true, true);
    // The page's own content is enclosed between q and Q, so a transformation or colour it leaves
    // behind does not affect the stamp. The first stream goes before it, the second after it.
    target.addPageContents(QPDFObjectHandle::newStream(fPdf.get(), "q\n"), true);
    target.addPageContents(
        QPDFObjectHandle::newStream(fPdf.get(), "\nQ\nq\n" + placement + "\nQ\n"), false);
}

void PdfEditor::StampPage(int page, const std::vector<StampText> &texts)
{
    // Leaves the page without an empty overlay.
    if (texts.empty())
        return;
    overlay(page, [&texts](QPainter &painter) {
        for (const auto &t : texts) {
            QFont font = report::reportFont(t.fontFamily, t.size);
            font.setBold(t.bold);
            painter.setFont(font);
            painter.setPen(t.colour);
            // The point is where the baseline starts, so y is the foot of the letters and not
            // their top.
            painter.drawText(QPointF(report::mmToDots(t.x), report::mmToDots(t.y)), t.text);
        }
    });
}

namespace
{

// Shared by measuring and drawing, so that a width computed beforehand matches the text drawn
// later.
QFont boxFont(const QString &family, bool bold, double size)
{
    QFont font = report::reportFont(family, size);
    font.setBold(bold);
    return font;
}

} // namespace

double textWidthMm(const QString &fontFamily, bool bold, double size, const QString &text)
{
    // Measured on the layout device and not the screen, so the result does not depend on the
    // display.
    const QFontMetricsF metrics(boxFont(fontFamily, bold, size), report::layoutDevice());
    return report::dotsToMm(metrics.horizontalAdvance(text));
}

double textHeightMm(const QString &fontFamily, bool bold, double size)
{
    const QFontMetricsF metrics(boxFont(fontFamily, bold, size), report::layoutDevice());
    // Height of one line from the top of the ascent to the bottom of the descent, without the
    // spacing between lines.
    return report::dotsToMm(metrics.ascent() + metrics.descent());
}

void PdfEditor::DrawTextBoxes(int page, const std::vector<TextBox> &boxes)
{
    if (boxes.empty())
        return;
    overlay(page, [&boxes](QPainter &painter) {
        for (const auto &b : boxes) {
            if (b.text.isEmpty())
                continue;
            const QFont font = boxFont(b.fontFamily, b.bold, b.size);
            const QFontMetricsF metrics(font, report::layoutDevice());
            const double width = report::dotsToMm(metrics.horizontalAdvance(b.text));
            // In a box from 10 to 60 with text 20 wide, the right alignment starts at 40, the
            // centre at 25 and the left at 10. Nothing is wrapped or cut: text wider than the box
            // runs past its edge.
            const double x = b.align == 2   ? b.rect.right() - width
                             : b.align == 1 ? b.rect.center().x() - width / 2
                                            : b.rect.left();
            // The text rests on the bottom of the box: with the bottom at 50 and a descent of 1,
            // the baseline lies at 49 and the tails of letters end at the edge.
            const double baseline = b.rect.bottom() - report::dotsToMm(metrics.descent());
            painter.setFont(font);
            painter.setPen(b.colour);
            painter.drawText(QPointF(report::mmToDots(x), report::mmToDots(baseline)), b.text);
        }
    });
}

void PdfEditor::SetPageSize(int page, const QSizeF &mm)
{
    auto pages = pagesOf(*fPdf);
    if (page < 1 || page > int(pages.size()))
        return;
    // 210 mm become about 595.28 points. The content is not scaled and keeps its distance from the
    // lower left corner.
    constexpr double kPointsPerMm = 72 / 25.4;
    auto object = pages[size_t(page - 1)].getObjectHandle();
    object.replaceKey("/MediaBox",
                      QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                          0, 0, mm.width() * kPointsPerMm, mm.height() * kPointsPerMm)));
    // Boxes from the old size could cut the new page or reach beyond it.
    for (const char *key : {"/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"})
        object.removeKey(key);
}

void PdfEditor::Save(const QString &path, const std::optional<report::DocumentInfo> &info)
{
    // qpdf reads objects from the opened file while it writes, so writing straight over that file
    // would destroy its own input.
    const QString part = platform::partFileFor(path);
    try {
        // qpdf keeps the name's pointer until the write: the bytes must live.
        const QByteArray partName = QFile::encodeName(part);
        QPDFWriter writer(*fPdf, partName.constData());
        writer.write();
        // Added to the part file, so the target does not appear without its information.
        if (info)
            report::writeDocumentInfo(part, *info, declaresPdfA(*fPdf));
    } catch (const EPdfError &) {
        // An error that already has a message for the user is passed on; others become the general
        // message. Either way no part file stays behind.
        QFile::remove(part);
        throw;
    } catch (const std::exception &) {
        QFile::remove(part);
        cannotWrite(path);
    }
    // Up to this point the code has worked on the part file alone, so a failure above leaves what
    // stood at the path as it was.
    if (!platform::commitPart(part, path))
        cannotWrite(path);
}

} // namespace pdf
