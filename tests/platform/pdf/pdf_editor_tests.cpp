/*
 * Runs the PDF editor on small documents made on the spot and checks the saved file instead of the
 * editor's own state. A typical test writes its input into a temporary folder, lets the editor
 * append, delete, stamp or add fields, saves, has the qpdf program check the output, and then
 * reopens it with the qpdf library or PdfDocument. The helpers before the tests turn links,
 * outline items and named destinations into plain page numbers, so that an expectation reads as a
 * list of numbers. Those numbers count from 1 in the saved document, after deletions and merges
 * have moved the pages.
 */
#include "pdf_readback.h"
#include "sample_report.h"
#include "synthetic_pdf.h"

#include "platform/pdf/pdf_editor.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;

namespace
{

// GoogleTest builds a new fixture for each test, so each one has its own folder and two tests can
// both write "merged.pdf" without meeting.
class PdfEditorTest : public ::testing::Test
{
protected:
    // The folder and its files go away with the fixture; an editor or document must not need them
    // after that.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A document of `n` pages whose page i shows "Pn-i".
    QString numbered(const char *name, int n)
    {
        std::vector<SyntheticPage> pages;
        // The text carries the original page number, which lets a test tell after an edit which
        // page has moved where: "B-2" found on page 2 of a merged file is still the second page of
        // B.
        for (int i = 1; i <= n; ++i)
            pages.emplace_back("BT /F1 10 Tf 72 720 Td (" + std::string(name) + "-" +
                               std::to_string(i) + ") Tj ET");
        const QString file = path(name) + QStringLiteral(".pdf");
        writeSyntheticPdf(file, pages);
        return file;
    }

    // A document of three pages ("name-1".."name-3") that other programs
    // would write with the ways of leading to a page: named destinations
    // in the name tree ("cap2", "cap3") and in the older dictionary
    // ("vecchio"), links by page, by name and by action, a web link, an
    // outline by name and by page, and an open action.
    QString navigable(const char *name)
    {
        // Starts from the plain numbered pages and adds the navigation to them. Measured by target
        // page, page 1 gets four links (2, 3, 2 and the web), page 3 gets one link back to 2, the
        // outline leads to 2 and 3, and the document opens at 2. Page 2 is thus reached in every
        // one of these ways, which makes it the page worth deleting.
        const QString file = numbered(name, 3);
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // An indirect object unparses to its reference ("5 0 R", say), not to its content, so the
        // result can be pasted into the dictionary texts below.
        const auto ref = [&](int n) { return pages[size_t(n - 1)].getObjectHandle().unparse(); };
        // The parser needs the document to bind such references to its objects. Making the result
        // indirect gives it an identity that other objects can point to, as the outline items need
        // for their parent and sibling links.
        const auto parse = [&](const std::string &text) {
            return pdf.makeIndirectObject(QPDFObjectHandle::parse(&pdf, text));
        };
        auto root = pdf.getRoot();
        // The entries of a name tree have to be in sorted order for lookups to work: keep "cap2"
        // before "cap3" when adding names here.
        root.replaceKey("/Names", QPDFObjectHandle::parse(&pdf, "<< /Dests << /Names [(cap2) [" +
                                                                    ref(2) + " /Fit] (cap3) [" +
                                                                    ref(3) + " /Fit]] >> >>"));
        // In this older form the destinations are keyed by PDF names, not strings, which is why
        // the third link below says /vecchio and not (vecchio).
        root.replaceKey("/Dests",
                        QPDFObjectHandle::parse(&pdf, "<< /vecchio [" + ref(2) + " /Fit] >>"));
        root.replaceKey("/OpenAction", QPDFObjectHandle::parse(&pdf, "[" + ref(2) + " /Fit]"));
        const std::string link = "/Type /Annot /Subtype /Link /Rect [0 0 10 10] ";
        // Four links in a fixed order: straight to page 2, by string to page 3, by name to page 2,
        // and to the web. linkPages reports them as 2, 3, 2, 0.
        pages[0].getObjectHandle().replaceKey(
            "/Annots",
            QPDFObjectHandle::newArray(
                {parse("<< " + link + "/Dest [" + ref(2) + " /Fit] >>"),
                 parse("<< " + link + "/Dest (cap3) >>"), parse("<< " + link + "/Dest /vecchio >>"),
                 parse("<< " + link + "/A << /S /URI /URI (https://x.it) >> >>")}));
        // The only link of page 3 goes through a GoTo action, so its destination sits under /A /D
        // and not under /Dest.
        pages[2].getObjectHandle().replaceKey(
            "/Annots",
            QPDFObjectHandle::newArray({parse("<< " + link + "/A << /S /GoTo /D (cap2) >> >>")}));
        auto outlines = parse("<< /Type /Outlines /Count 2 >>");
        auto two = parse("<< /Title (Due) /Dest (cap2) >>");
        auto three = parse("<< /Title (Tre) /Dest [" + ref(3) + " /Fit] >>");
        // The loop copies only handles; both copies still refer to the same dictionaries, so the
        // parent is set on the real items.
        for (auto item : {two, three})
            item.replaceKey("/Parent", outlines);
        // Outline items form a doubly linked list hung from the root by its first and last item.
        // All of these links must agree, or a reader walking the list loses items.
        two.replaceKey("/Next", three);
        three.replaceKey("/Prev", two);
        outlines.replaceKey("/First", two);
        outlines.replaceKey("/Last", three);
        root.replaceKey("/Outlines", outlines);
        const QByteArray out = QFile::encodeName(file);
        QPDFWriter writer(pdf, out.constData());
        writer.write();
        return file;
    }

    // Gives an empty string for a page without text, so a comparison fails cleanly instead of
    // reading the front of an empty list.
    static QString firstText(const QString &file, int page)
    {
        const auto runs = PdfDocument(file).TextRuns(page);
        return runs.empty() ? QString() : runs.front().text;
    }
};

// Finds the position of a page, from 1, by comparing object and generation numbers, as two handles
// to one page are different C++ objects. The result is 0 when the object is not in the page tree,
// for instance a page that was removed but is still referred to.
int pageNumberOf(QPDF &pdf, QPDFObjectHandle page)
{
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getObjectHandle().getObjGen() == page.getObjGen())
            return int(i) + 1;
    return 0;
}

// qpdf's own structural check of a written file (cross-reference table,
// page tree, streams): empty when it finds nothing wrong.
QString qpdfCheck(const QString &file)
{
    QProcess qpdf;
    // Needs the qpdf program on the path. If it cannot be started, the wait below returns false as
    // well, so a missing program shows up as "qpdf did not finish" and not as a pass.
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    if (!qpdf.waitForFinished(30000))
        return QStringLiteral("qpdf did not finish");
    const QString out =
        QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
    // All three conditions must hold. qpdf also exits with a code other than zero for mere
    // warnings, so a file it had to repair counts as bad; its output is returned so that the
    // failed comparison prints the reason.
    if (qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0 ||
        !out.contains(QStringLiteral("No syntax or stream encoding errors")))
        return out.isEmpty() ? QStringLiteral("qpdf failed") : out;
    return QString();
}

// The page (1-based) a link or an outline item opens, names resolved as
// viewers resolve them; 0 for none.
int targetPage(QPDF &pdf, QPDFObjectHandle item)
{
    // A link or item has its destination either directly or inside its action. A web link has an
    // action without /D, which yields null and falls through to 0 at the end.
    auto dest = item.hasKey("/Dest") ? item.getKey("/Dest") : item.getKey("/A").getKey("/D");
    if (dest.isName() || dest.isString())
        dest = QPDFOutlineDocumentHelper(pdf).resolveNamedDest(dest);
    // A named destination may lead to a dictionary that wraps the real array in /D, so this step
    // has to follow the name lookup.
    if (dest.isDictionary())
        dest = dest.getKey("/D");
    // The first element of a destination array is the page object; what follows only says how to
    // show it.
    return dest.isArray() && dest.getArrayNItems() > 0 ? pageNumberOf(pdf, dest.getArrayItem(0))
                                                       : 0;
}

// Gives one entry per annotation of the page, in file order, with 0 kept for those that open no
// page. The length therefore also tells whether a link was removed or merely lost its target. A
// page without /Annots gives an empty list.
std::vector<int> linkPages(QPDF &pdf, int page)
{
    std::vector<int> out;
    auto annots =
        QPDFPageDocumentHelper(pdf).getAllPages()[size_t(page - 1)].getObjectHandle().getKey(
            "/Annots");
    for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i)
        out.push_back(targetPage(pdf, annots.getArrayItem(i)));
    return out;
}

// Lists title and page of the top-level items in order. Children are not visited; tests that care
// about them call getKids themselves.
std::vector<std::pair<std::string, int>> outlinePages(QPDF &pdf)
{
    std::vector<std::pair<std::string, int>> out;
    // The items resolve names through the helper: it must outlive them.
    QPDFOutlineDocumentHelper outlines(pdf);
    for (auto &item : outlines.getTopLevelOutlines())
        out.emplace_back(item.getTitle(), pageNumberOf(pdf, item.getDestPage()));
    return out;
}

// Collects both kinds of named destinations into one map, so a test sees at once which names
// survive and where they lead. Each value is expected to be a plain array with the page first, as
// navigable writes it. A name present in both places would show the page from the older
// dictionary, which is read last.
std::map<std::string, int> namedPages(QPDF &pdf)
{
    std::map<std::string, int> out;
    auto tree = pdf.getRoot().getKey("/Names").getKey("/Dests");
    if (tree.isDictionary())
        for (auto [name, dest] : QPDFNameTreeObjectHelper(tree, pdf))
            out[name] = pageNumberOf(pdf, dest.getArrayItem(0));
    auto old = pdf.getRoot().getKey("/Dests");
    if (old.isDictionary())
        for (const auto &key : old.getKeys())
            out[key.substr(1)] = pageNumberOf(pdf, old.getKey(key).getArrayItem(0));
    return out;
}

// Counts page objects anywhere in the file, not the entries of the page tree. A removed page that
// some link, name or outline item still holds on to would raise this number while the page count
// looks right.
int pageObjectCount(QPDF &pdf)
{
    int pages = 0;
    for (auto &obj : pdf.getAllObjects())
        pages += obj.isDictionary() && obj.getKey("/Type").isNameAndEquals("/Page") ? 1 : 0;
    return pages;
}

QString fieldName(QPDFFormFieldObjectHelper f)
{
    return QString::fromStdString(f.getFullyQualifiedName());
}

} // namespace

// The five pages are A-1, A-2, B-1, B-2, B-3. The second argument of DeletePages is a number of
// pages, not a last page: from 2, two pages go, and A-1, B-2, B-3 remain.
TEST_F(PdfEditorTest, AppendsDocumentsAndDeletesPages)
{
    PdfEditor editor(numbered("A", 2));
    editor.AppendDocument(numbered("B", 3));
    ASSERT_EQ(editor.PageCount(), 5);
    editor.DeletePages(2, 2); // A-2 and B-1
    const QString out = path("merged.pdf");
    editor.Save(out);
    EXPECT_EQ(qpdfCheck(out), QString());
    PdfDocument merged(out);
    ASSERT_EQ(merged.PageCount(), 3);
    EXPECT_EQ(firstText(out, 1), QStringLiteral("A-1"));
    EXPECT_EQ(firstText(out, 2), QStringLiteral("B-2"));
    EXPECT_EQ(firstText(out, 3), QStringLiteral("B-3"));
}

TEST_F(PdfEditorTest, OutlineOpensItsPagesAndSetsThePageMode)
{
    PdfEditor editor(numbered("O", 4));
    // Each entry is a title, a page and its children. The last one points to page 9 of a document
    // with 4 and must be dropped without harm to the others, hence two top-level items below.
    editor.SetOutline(
        {{QStringLiteral("Relazione tecnica"), 1, {{QStringLiteral("Planimetria"), 2, {}}}},
         {QStringLiteral("Allegati è"), 4, {}},
         {QStringLiteral("Fuori"), 9, {}}});
    editor.SetPageMode(PageMode::UseOutlines);
    const QString out = path("outline.pdf");
    editor.Save(out);
    EXPECT_EQ(qpdfCheck(out), QString());

    QPDF pdf;
    pdf.processFile(QFile::encodeName(out).constData());
    EXPECT_EQ(pdf.getRoot().getKey("/PageMode").getName(), "/UseOutlines");
    QPDFOutlineDocumentHelper outlines(pdf);
    auto top = outlines.getTopLevelOutlines();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].getTitle(), "Relazione tecnica");
    EXPECT_EQ(top[1].getTitle(), "Allegati è");
    EXPECT_EQ(pageNumberOf(pdf, top[0].getDestPage()), 1);
    EXPECT_EQ(pageNumberOf(pdf, top[1].getDestPage()), 4);
    ASSERT_EQ(top[0].getKids().size(), 1u);
    EXPECT_EQ(top[0].getKids()[0].getTitle(), "Planimetria");
    EXPECT_EQ(pageNumberOf(pdf, top[0].getKids()[0].getDestPage()), 2);
    // The count of the outline root includes visible descendants: two top-level items plus the
    // open child make 3.
    EXPECT_EQ(pdf.getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 3);
}

TEST_F(PdfEditorTest, DeletedPagesLeaveTheOutlineAndTheFile)
{
    PdfEditor editor(numbered("D", 4));
    editor.SetOutline({{QStringLiteral("Copertina"), 1, {{QStringLiteral("Indice"), 2, {}}}},
                       {QStringLiteral("Allegati"), 4, {}}});
    // Without a second argument one page goes. Old pages 2, 3 and 4 become 1, 2 and 3, so "Indice"
    // must open 1 and "Allegati" 3.
    editor.DeletePages(1);
    const QString out = path("deleted.pdf");
    editor.Save(out);
    EXPECT_EQ(qpdfCheck(out), QString());

    QPDF pdf;
    pdf.processFile(QFile::encodeName(out).constData());
    // The item of the removed page gives way to its child.
    auto top = QPDFOutlineDocumentHelper(pdf).getTopLevelOutlines();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].getTitle(), "Indice");
    EXPECT_EQ(pageNumberOf(pdf, top[0].getDestPage()), 1);
    EXPECT_EQ(top[1].getTitle(), "Allegati");
    EXPECT_EQ(pageNumberOf(pdf, top[1].getDestPage()), 3);
    EXPECT_TRUE(top[0].getKids().empty());
    // Three items less the removed one. The child that moved up must be counted once, as a
    // top-level item.
    EXPECT_EQ(pdf.getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 2);
    // Nothing of the removed page stays in the file.
    int pageObjects = 0;
    for (auto &obj : pdf.getAllObjects())
        pageObjects += obj.isDictionary() && obj.getKey("/Type").isNameAndEquals("/Page") ? 1 : 0;
    EXPECT_EQ(pageObjects, 3);

    // With every outlined page gone the outline goes too.
    PdfEditor again(numbered("E", 2));
    // The only item leads to the page deleted next, so no item is left to keep an outline for.
    again.SetOutline({{QStringLiteral("Unica"), 2, {}}});
    again.DeletePages(2);
    const QString bare = path("bare.pdf");
    again.Save(bare);
    QPDF check;
    check.processFile(QFile::encodeName(bare).constData());
    EXPECT_FALSE(check.getRoot().hasKey("/Outlines"));
}

TEST_F(PdfEditorTest, StampedTextSitsOverThePage)
{
    const QString report = path("report.pdf");
    auto rv = sampleReport();
    rv.Execute(report);
    PdfEditor editor(report);
    // Position in millimetres from the top left of the page, size in points. The checks below
    // convert what they read back from points.
    editor.StampPage(2, {{20, 30, QStringLiteral("COPIA CONFORME"), QStringLiteral("Arial"), 12,
                          true, Qt::red}});
    const QString out = path("stamped.pdf");
    editor.Save(out, report::DocumentInfo{QStringLiteral("Timbro"), {}, {}, {}, {}});
    EXPECT_EQ(qpdfCheck(out), QString());

    // A text may come back as several adjacent runs; they are joined first so that it can be
    // compared as a whole.
    const auto runs = joinAdjacentRuns(PdfDocument(out).TextRuns(2));
    // Points into the list of runs above, which must stay alive and unchanged until the last check
    // on the stamp.
    const TextRun *stamp = nullptr;
    bool footer = false;
    for (const auto &r : runs) {
        if (r.text == QStringLiteral("COPIA CONFORME"))
            stamp = &r;
        footer = footer || r.text == QStringLiteral("Pagina 2 di 3");
    }
    ASSERT_NE(stamp, nullptr);
    // Points to millimetres: a stamp at 20 mm reads back at about 56.7 points, and 56.7 * 25.4 /
    // 72 is 20 again.
    EXPECT_NEAR(stamp->x * 25.4 / 72, 20, 0.5);
    EXPECT_NEAR(stamp->y * 25.4 / 72, 30, 0.5);
    EXPECT_EQ(stamp->colour, 0xFF0000u);
    EXPECT_NEAR(stamp->size, 12, 0.01);
    EXPECT_TRUE(footer) << "the page keeps its own content";
    EXPECT_TRUE(
        findWords(bboxWords(out, 2), {QStringLiteral("COPIA"), QStringLiteral("CONFORME")}));
    // Only page 2 was stamped; the word on page 1 would mean that the stamp went into something
    // both pages share.
    EXPECT_FALSE(findWords(bboxWords(out, 1), {QStringLiteral("COPIA")}));
}

// One field of each sort is written, then read back by qpdf as another program would see it. Four
// fields are on page 1 and TOTALE alone is on page 2, a split on which the later counts rest.
TEST_F(PdfEditorTest, FormFieldsReadBackWithNamesRectanglesAndActions)
{
    PdfEditor editor(numbered("F", 2));
    FormField text;
    text.name = QStringLiteral("COGNOME");
    text.rect = QRectF(20, 30, 80, 8);
    text.value = QStringLiteral("Rossi");
    FormField comb;
    comb.name = QStringLiteral("CODICEFISCALE");
    comb.rect = QRectF(20, 50, 96, 8);
    // The value has exactly 16 characters, one for each cell, and 96 mm over 16 cells gives cells
    // 6 mm wide.
    comb.maxLength = 16;
    comb.comb = true;
    comb.value = QStringLiteral("RSSMRA80A01H501U");
    FormField total;
    total.name = QStringLiteral("TOTALE");
    total.page = 2;
    total.rect = QRectF(120, 200, 40, 8);
    total.readOnly = true;
    // The script is compared character by character after the round trip, so its quotes and commas
    // also test the escaping of strings.
    total.calculate = QStringLiteral("AFNumber_Calculate(\"SUM\", new Array(\"A\",\"B\"));");
    total.format = QStringLiteral("AFNumber_Format(2, 0, 0, 0, \"\", true);");
    FormField hidden;
    hidden.name = QStringLiteral("NASCOSTO");
    hidden.rect = QRectF(0, 0, 10, 5);
    hidden.hidden = true;
    FormField check;
    check.kind = FormField::CheckBox;
    check.name = QStringLiteral("PRIMACASA");
    check.rect = QRectF(20, 70, 5, 5);
    check.checked = true;
    for (const auto &f : {text, comb, total, hidden, check})
        editor.AddFormField(f);
    const QString out = path("form.pdf");
    editor.Save(out);
    EXPECT_EQ(qpdfCheck(out), QString());

    QPDF pdf;
    pdf.processFile(QFile::encodeName(out).constData());
    QPDFAcroFormDocumentHelper forms(pdf);
    auto fields = forms.getFormFields();
    ASSERT_EQ(fields.size(), 5u);
    // Fields are looked up by name, so the order in which qpdf lists them does not matter. emplace
    // ignores a name it already has, which is why the size check below also proves that the five
    // names differ.
    std::map<QString, QPDFFormFieldObjectHelper> byName;
    for (auto &f : fields)
        byName.emplace(fieldName(f), f);
    ASSERT_EQ(byName.size(), 5u);

    constexpr double pt = 72 / 25.4;
    auto rect = byName.at(QStringLiteral("COGNOME"))
                    .getObjectHandle()
                    .getKey("/Rect")
                    .getArrayAsRectangle();
    // The field is given in millimetres from the top, while PDF measures points from the bottom of
    // a page 792 points high. The left edge is 20 mm = 56.69 points; the top edge is 792 - 85.04 =
    // 706.96; the bottom edge lies 22.68 points below that.
    EXPECT_NEAR(rect.llx, 20 * pt, 0.01);
    EXPECT_NEAR(rect.ury, 792 - 30 * pt, 0.01);
    EXPECT_NEAR(rect.urx - rect.llx, 80 * pt, 0.01);
    EXPECT_NEAR(rect.ury - rect.lly, 8 * pt, 0.01);
    EXPECT_EQ(byName.at(QStringLiteral("COGNOME")).getValueAsString(), "Rossi");
    EXPECT_EQ(byName.at(QStringLiteral("COGNOME")).getDefaultAppearance(),
              "/Helv 10.000 Tf 0.000 0.000 0.000 rg");

    auto combField = byName.at(QStringLiteral("CODICEFISCALE"));
    // PDF numbers flag bits from 1: comb is bit 25, hence the shift by 24. Read-only, checked
    // further down, is bit 1.
    EXPECT_TRUE(combField.getFlags() & (1 << 24));
    EXPECT_EQ(combField.getObjectHandle().getKey("/MaxLen").getIntValue(), 16);

    auto totalField = byName.at(QStringLiteral("TOTALE"));
    EXPECT_TRUE(totalField.getFlags() & 1);
    // In the additional actions /C holds the calculation and /F the formatting. Swapped, both
    // scripts would still be there but run at the wrong moment.
    EXPECT_EQ(
        QString::fromStdString(
            totalField.getObjectHandle().getKey("/AA").getKey("/C").getKey("/JS").getUTF8Value()),
        total.calculate);
    EXPECT_EQ(
        QString::fromStdString(
            totalField.getObjectHandle().getKey("/AA").getKey("/F").getKey("/JS").getUTF8Value()),
        total.format);
    EXPECT_EQ(pageNumberOf(pdf, totalField.getObjectHandle().getKey("/P")), 2);
    // /CO is the order in which viewers recalculate. It must list the one field with a
    // calculation, as the same object and not a copy of it.
    auto order = pdf.getRoot().getKey("/AcroForm").getKey("/CO");
    ASSERT_TRUE(order.isArray());
    ASSERT_EQ(order.getArrayNItems(), 1);
    EXPECT_EQ(order.getArrayItem(0).getObjGen(), totalField.getObjectHandle().getObjGen());

    // These are the annotation flags, not the field flags read above; the value 2 is the hidden
    // bit.
    EXPECT_EQ(
        byName.at(QStringLiteral("NASCOSTO")).getObjectHandle().getKey("/F").getIntValue() & 2, 2);
    auto checkField = byName.at(QStringLiteral("PRIMACASA"));
    EXPECT_TRUE(checkField.isCheckbox());
    // The value has to name a state that the normal appearance really has, or the box would be
    // checked but drawn empty.
    EXPECT_EQ(checkField.getObjectHandle().getKey("/V").getName(), "/Yes");
    EXPECT_TRUE(checkField.getObjectHandle().getKey("/AP").getKey("/N").getKey("/Yes").isStream());

    // The default appearance of the text fields selects /Helv, and viewers look that name up here
    // when they redraw a value.
    auto dr = pdf.getRoot().getKey("/AcroForm").getKey("/DR").getKey("/Font");
    EXPECT_EQ(dr.getKey("/Helv").getKey("/BaseFont").getName(), "/Helvetica");
    EXPECT_EQ(QPDFPageDocumentHelper(pdf)
                  .getAllPages()[0]
                  .getObjectHandle()
                  .getKey("/Annots")
                  .getArrayNItems(),
              4);

    // The appearances show the values without the viewer's help.
    const QString words = pageText(out, 1);
    EXPECT_TRUE(words.contains(QStringLiteral("Rossi")));

    // Appending the template twice keeps both sets of fields, renamed
    // apart; deleting a page takes its fields away.
    PdfEditor merged(out);
    // Twice the file gives 4 pages and 10 fields. Deleting page 2 removes the TOTALE of the first
    // copy only, so 9 remain, and the set proves that their names are all different.
    merged.AppendDocument(out);
    merged.DeletePages(2);
    const QString twice = path("twice.pdf");
    merged.Save(twice);
    EXPECT_EQ(qpdfCheck(twice), QString());
    QPDF again;
    again.processFile(QFile::encodeName(twice).constData());
    auto all = QPDFAcroFormDocumentHelper(again).getFormFields();
    EXPECT_EQ(all.size(), 9u);
    std::set<QString> names;
    for (auto &f : all)
        names.insert(fieldName(f));
    EXPECT_EQ(names.size(), 9u);
}

// Positions are those of the page as it is shown: from the top left of its
// crop box, after its rotation.
TEST_F(PdfEditorTest, StampsStandUprightOnRotatedPages)
{
    for (const int rotate : {0, 90, 180, 270}) {
        SyntheticPage page("BT /F1 10 Tf 72 720 Td (Pagina) Tj ET");
        page.rotate = rotate;
        // The crop box starts away from the corner of the page on purpose. A stamp placed without
        // regard to it would be off by 20 points, about 7 mm, far beyond the 0.5 mm allowed below.
        page.cropBox = {20, 30, 592, 772};
        const QString file = path("rotated.pdf");
        writeSyntheticPdf(file, {page});
        PdfEditor editor(file);
        editor.StampPage(1, {{20, 30, QStringLiteral("TIMBRO")}});
        const QString out = path("rotated-stamped.pdf");
        editor.Save(out);
        // The glyphs join into one run only when they follow each other
        // left to right on one baseline, that is when the text is upright.
        const auto runs = joinAdjacentRuns(PdfDocument(out).TextRuns(1));
        ASSERT_EQ(runs.size(), 2u) << rotate;
        EXPECT_EQ(runs[0].text, QStringLiteral("Pagina"));
        EXPECT_EQ(runs[1].text, QStringLiteral("TIMBRO")) << rotate;
        // The expected position is the same for all four angles, because it is measured on the
        // page as shown.
        EXPECT_NEAR(runs[1].x * 25.4 / 72, 20, 0.5) << rotate;
        EXPECT_NEAR(runs[1].y * 25.4 / 72, 30, 0.5) << rotate;
    }
}

// Page 2 goes and page 3 becomes page 2. "cap2" and "vecchio" led to the deleted page and
// disappear; "cap3" now means 2. Of the four links on page 1 (2, 3, 2, web) only the second and
// the last stay, read as 2 and 0.
TEST_F(PdfEditorTest, DeletedPagesTakeAlongEverythingThatLedToThem)
{
    PdfEditor editor(navigable("N"));
    editor.DeletePages(2);
    const QString out = path("navigable.pdf");
    editor.Save(out);
    EXPECT_EQ(qpdfCheck(out), QString());

    QPDF pdf;
    pdf.processFile(QFile::encodeName(out).constData());
    EXPECT_EQ(pageObjectCount(pdf), 2);
    EXPECT_EQ(namedPages(pdf), (std::map<std::string, int>{{"cap3", 2}}));
    // Page 1 keeps its link to the former page 3 and its web link.
    EXPECT_EQ(linkPages(pdf, 1), (std::vector<int>{2, 0}));
    // The single link of the former page 3 went to "cap2" through an action, so this page ends up
    // with none.
    EXPECT_EQ(linkPages(pdf, 2), std::vector<int>{});
    EXPECT_EQ(outlinePages(pdf), (std::vector<std::pair<std::string, int>>{{"Tre", 2}}));
    EXPECT_FALSE(pdf.getRoot().hasKey("/OpenAction"));
}

// Both documents use the same three names. Pages of the second one move up by 3, so its "cap2" is
// kept as "cap2_2" on page 5, and its links 2, 3, 2 must read 5, 6, 5. Without the renaming they
// would open pages of the first document.
TEST_F(PdfEditorTest, MergedDocumentsKeepTheirNamedDestinationsAndOutlines)
{
    PdfEditor editor(navigable("A"));
    editor.AppendDocument(navigable("B"));
    const QString out = path("merged.pdf");
    editor.Save(out);
    EXPECT_EQ(qpdfCheck(out), QString());

    QPDF pdf;
    pdf.processFile(QFile::encodeName(out).constData());
    ASSERT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().size(), 6u);
    // The second document's names were taken: its own are renamed, and its
    // links and outline follow them to its own pages.
    EXPECT_EQ(namedPages(pdf), (std::map<std::string, int>{{"cap2", 2},
                                                           {"cap3", 3},
                                                           {"vecchio", 2},
                                                           {"cap2_2", 5},
                                                           {"cap3_2", 6},
                                                           {"vecchio_2", 5}}));
    EXPECT_EQ(linkPages(pdf, 1), (std::vector<int>{2, 3, 2, 0}));
    EXPECT_EQ(linkPages(pdf, 4), (std::vector<int>{5, 6, 5, 0}));
    EXPECT_EQ(linkPages(pdf, 6), std::vector<int>{5});
    EXPECT_EQ(outlinePages(pdf), (std::vector<std::pair<std::string, int>>{
                                     {"Due", 2}, {"Tre", 3}, {"Due", 5}, {"Tre", 6}}));
    EXPECT_EQ(pdf.getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 4);
    EXPECT_EQ(firstText(out, 4), QStringLiteral("B-1"));

    // Removing the second document again leaves the first one as it was.
    PdfEditor again(out);
    // Starts at page 4 and removes three pages, which is all of the second document. Its renamed
    // names and outline items must go with them.
    again.DeletePages(4, 3);
    const QString back = path("back.pdf");
    again.Save(back);
    QPDF first;
    first.processFile(QFile::encodeName(back).constData());
    EXPECT_EQ(pageObjectCount(first), 3);
    EXPECT_EQ(namedPages(first),
              (std::map<std::string, int>{{"cap2", 2}, {"cap3", 3}, {"vecchio", 2}}));
    EXPECT_EQ(outlinePages(first),
              (std::vector<std::pair<std::string, int>>{{"Due", 2}, {"Tre", 3}}));
}

// A document that claims PDF/A must stop doing so once it gets form fields. The claim lives in the
// XMP metadata, as elements or as attributes, and both spellings are tried, each with both ways of
// saving.
TEST_F(PdfEditorTest, FormFieldsTakeThePdfAClaimAway)
{
    report::TRvSystem rv;
    rv.pdfA = true;
    rv.OnPrint = [](report::TBaseReport &r) { r.PrintXY(20, 20, QStringLiteral("Modulo")); };
    const QString pdfA = path("modulo.pdf");
    rv.Execute(pdfA);
    const auto xmpOf = [](const QString &file) {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        // The stream is decoded first, since a compressed one would not contain the text searched
        // for. fromUtf8 copies the bytes, so the string outlives the buffer and the document.
        const auto data = pdf.getRoot().getKey("/Metadata").getStreamData(qpdf_dl_generalized);
        return QString::fromUtf8(reinterpret_cast<const char *>(data->getBuffer()),
                                 qsizetype(data->getSize()));
    };
    ASSERT_TRUE(xmpOf(pdfA).contains(QStringLiteral("pdfaid:part")));

    // Other writers give the identification as attributes.
    const QString attributes = path("attributi.pdf");
    {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(pdfA).constData());
        // The null filter and parameters declare the new data as uncompressed. One attribute uses
        // double quotes and the other single ones, as XML allows both.
        pdf.getRoot()
            .getKey("/Metadata")
            .replaceStreamData(
                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                "rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"1\" "
                "pdfaid:conformance='B'/></rdf:RDF></x:xmpmeta>",
                QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        const QByteArray name = QFile::encodeName(attributes);
        QPDFWriter writer(pdf, name.constData());
        writer.write();
    }
    for (const QString &source : {pdfA, attributes}) {
        SCOPED_TRACE(source.toStdString());
        {
            // The counter-check: saving without any field must keep the claim, so that its loss
            // below can be put down to the field.
            PdfEditor untouched(source);
            const QString same = path("same.pdf");
            untouched.Save(same);
            EXPECT_TRUE(xmpOf(same).contains(QStringLiteral("pdfaid:part")));
        }
        for (bool withInfo : {false, true}) {
            PdfEditor editor(source);
            FormField field;
            field.name = QStringLiteral("FIRMA");
            field.rect = QRectF(20, 40, 60, 8);
            editor.AddFormField(field);
            const QString out = path("campi.pdf");
            report::DocumentInfo info;
            info.title = QStringLiteral("Modulo");
            if (withInfo)
                editor.Save(out, info);
            else
                editor.Save(out);
            EXPECT_EQ(qpdfCheck(out), QString());
            // The colon matters: it matches "pdfaid:part" and "pdfaid:conformance", but not a
            // namespace declaration (xmlns:pdfaid=...), which claims nothing by itself and may
            // stay.
            EXPECT_FALSE(xmpOf(out).contains(QStringLiteral("pdfaid:"))) << withInfo;
            EXPECT_EQ(PdfDocument(out).PageCount(), 1);
        }
    }
}

// Builds a structure tree by hand in which page 2 is referred to in several ways: as the page of
// an element, as the page of a single piece of content, and through an annotation on it.
TEST_F(PdfEditorTest, DeletedPagesLeaveTheStructureTreeOfATaggedDocument)
{
    const QString file = numbered("T", 3);
    {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData());
        auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        const auto ref = [&](int n) { return pages[size_t(n - 1)].getObjectHandle().unparse(); };
        auto link = pdf.makeIndirectObject(
            QPDFObjectHandle::parse(&pdf, "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /P " +
                                              ref(2) + " /A << /S /URI /URI (https://x.it) >> >>"));
        pages[1].getObjectHandle().replaceKey("/Annots", QPDFObjectHandle::newArray({link}));
        const auto element = [&](const std::string &text) {
            return pdf.makeIndirectObject(QPDFObjectHandle::parse(&pdf, text));
        };
        // Belongs to page 1 but has a second piece on page 2. Only that piece may go, which leaves
        // "[ 0 ]".
        auto first = element("<< /Type /StructElem /S /P /Pg " + ref(1) +
                             " /K [0 << /Type /MCR /Pg " + ref(2) + " /MCID 0 >>] >>");
        // Lies wholly on page 2: one piece of content and, added below, a reference to the link
        // annotation. Both must go.
        auto second = element("<< /Type /StructElem /S /P /Pg " + ref(2) + " /K [1] >>");
        second.getKey("/K").appendItem(QPDFObjectHandle::parse("<< /Type /OBJR >>"));
        second.getKey("/K").getArrayItem(1).replaceKey("/Obj", link);
        // Has no page of its own; only its content names page 3, which must be found as page 2
        // afterwards.
        auto third = element("<< /Type /StructElem /S /Figure /K << /Type /MCR /Pg " + ref(3) +
                             " /MCID 0 >> >>");
        auto root = element("<< /Type /StructTreeRoot >>");
        root.replaceKey("/K", QPDFObjectHandle::newArray({first, second, third}));
        pdf.getRoot().replaceKey("/StructTreeRoot", root);
        pdf.getRoot().replaceKey("/MarkInfo", QPDFObjectHandle::parse("<< /Marked true >>"));
        const QByteArray out = QFile::encodeName(file);
        QPDFWriter writer(pdf, out.constData());
        writer.write();
    }
    PdfEditor editor(file);
    editor.DeletePages(2);
    const QString out = path("tagged.pdf");
    editor.Save(out);
    EXPECT_EQ(qpdfCheck(out), QString());

    QPDF pdf;
    pdf.processFile(QFile::encodeName(out).constData());
    EXPECT_EQ(pageObjectCount(pdf), 2);
    auto kids = pdf.getRoot().getKey("/StructTreeRoot").getKey("/K");
    // All three elements stay in place. The second is merely emptied, without /Pg and /K, so
    // nothing in it still leads to the removed page.
    ASSERT_EQ(kids.getArrayNItems(), 3);
    EXPECT_EQ(kids.getArrayItem(0).getKey("/K").unparse(), "[ 0 ]");
    EXPECT_FALSE(kids.getArrayItem(1).hasKey("/Pg"));
    EXPECT_FALSE(kids.getArrayItem(1).hasKey("/K"));
    EXPECT_EQ(pageNumberOf(pdf, kids.getArrayItem(2).getKey("/K").getKey("/Pg")), 2);
}
