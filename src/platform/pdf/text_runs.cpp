/*
 * Interprets a page's content stream and collects the text it shows as runs with position, size,
 * colour and font. The parser delivers one object at a time; operands pile up until their operator
 * arrives and changes the graphics state, moves the text matrices or shows a string. Showing text
 * advances the text matrix glyph by glyph, and the matrix at the start and end of a run gives its
 * place and length in points from the page's top left. Forms pass through the same extractor, with
 * the caller's state saved around them.
 */
#include "platform/pdf/text_runs.h"

#include "platform/pdf/pdf_font.h"

#include <qpdf/QPDFObjGen.hh>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace pdf
{

namespace
{

// A point (x, y) maps to (a*x + c*y + e, b*x + d*y + f). In a product the left matrix acts first:
// a translation by 10 times a doubling moves by 20.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // this x m, in the row-vector convention of PDF
    Matrix operator*(const Matrix &m) const
    {
        return {a * m.a + b * m.c, a * m.b + b * m.d,       c * m.a + d * m.c,
                c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    static Matrix translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
};

// This is what q saves and Q restores; the text matrices are kept apart because those operators
// leave them alone. The font is only borrowed from the extractor's caches.
struct TextState {
    Matrix ctm;
    uint32_t fill = 0;
    int fillComponents = 1; // of the fill colour space: 1 grey, 3 RGB, 4 CMYK, 0 other
    const PdfFont *font = nullptr;
    double fontSize = 0, charSpacing = 0, wordSpacing = 0, scale = 1, leading = 0, rise = 0;
};

// Packs the colour as 0xRRGGBB after clamping each part to 0..1: (1, 0.5, 0) gives 0xFF8000.
uint32_t rgb(double r, double g, double b)
{
    const auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Too few numbers or an unknown space give black. CMYK is converted by plain multiplication: (0,
// 1, 1, 0.5) leaves red at 1 * 0.5 and the rest at 0, so 0x800000.
uint32_t colourOf(const std::vector<double> &v, int components)
{
    if (components == 1 && v.size() >= 1)
        return rgb(v[0], v[0], v[0]);
    if (components == 3 && v.size() >= 3)
        return rgb(v[0], v[1], v[2]);
    if (components == 4 && v.size() >= 4)
        return rgb((1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]), (1 - v[2]) * (1 - v[3]));
    return 0;
}

class RunExtractor : public QPDFObjectHandle::ParserCallbacks
{
public:
    RunExtractor(std::vector<TextRun> &runs, const Matrix &toPage, size_t maxRuns)
        : fRuns(runs), fToPage(toPage), fMaxRuns(maxRuns)
    {
    }

    // The top of the resource stack is where names are looked up while this stream is parsed. A
    // page's /Contents may be an array of streams, which is why it takes a different parser call
    // from a form.
    void run(QPDFObjectHandle contents, QPDFObjectHandle resources, bool isPage)
    {
        fResources.push_back(resources);
        if (isPage)
            QPDFObjectHandle::parseContentStream(contents, this);
        else
            contents.parseAsContents(this);
        fResources.pop_back();
    }

    void handleObject(QPDFObjectHandle obj) override
    {
        // Operands come before their operator in PDF, so they are held until it arrives and then
        // cleared, lest the next operator take them for its own.
        if (!obj.isOperator()) {
            fOperands.push_back(obj);
            return;
        }
        operate(obj.getOperatorValue());
        fOperands.clear();
    }
    void handleEOF() override {}

private:
    // A missing or non-numeric operand counts as 0, so malformed operators need no checks of their
    // own.
    double num(size_t i)
    {
        return i < fOperands.size() && fOperands[i].isNumber() ? fOperands[i].getNumericValue() : 0;
    }
    std::vector<double> numbers()
    {
        std::vector<double> v;
        for (auto &o : fOperands)
            if (o.isNumber())
                v.push_back(o.getNumericValue());
        return v;
    }
    Matrix matrixOperands() { return {num(0), num(1), num(2), num(3), num(4), num(5)}; }

    QPDFObjectHandle resource(const char *category, const std::string &name)
    {
        auto dict = fResources.back().isDictionary() ? fResources.back().getKey(category)
                                                     : QPDFObjectHandle::newNull();
        return dict.isDictionary() ? dict.getKey(name) : QPDFObjectHandle::newNull();
    }

    const PdfFont *font(const std::string &name)
    {
        auto obj = resource("/Font", name);
        if (!obj.isDictionary())
            return nullptr;
        // An indirect font is keyed by its object id, so it is built once even when forms give it
        // other names. The unique_ptr keeps its address fixed while text states point to it.
        auto &slot = obj.isIndirect() ? fFonts[obj.getObjGen()] : fDirectFonts[name];
        if (!slot)
            slot = std::make_unique<PdfFont>(obj);
        return slot.get();
    }

    // A result of 0, as for a Separation space, makes later sc and scn operators yield black.
    int componentsOf(const std::string &space)
    {
        if (space == "/DeviceGray" || space == "/G" || space == "/CalGray")
            return 1;
        if (space == "/DeviceRGB" || space == "/RGB" || space == "/CalRGB")
            return 3;
        if (space == "/DeviceCMYK" || space == "/CMYK")
            return 4;
        auto cs = resource("/ColorSpace", space);
        if (cs.isName())
            return componentsOf(cs.getName());
        if (cs.isArray() && cs.getArrayNItems() >= 2 &&
            cs.getArrayItem(0).isNameAndEquals("/ICCBased")) {
            auto n = cs.getArrayItem(1).getDict().getKey("/N");
            return n.isInteger() ? n.getIntValueAsInt() : 0;
        }
        return 0;
    }

    void operate(const std::string &op)
    {
        TextState &s = fState;
        if (op == "q") {
            fStack.push_back(s);
        } else if (op == "Q") {
            // A Q with no matching q is ignored.
            if (!fStack.empty()) {
                s = fStack.back();
                fStack.pop_back();
            }
        } else if (op == "cm") {
            // The new matrix goes on the left because it applies to coordinates before the current
            // one does.
            s.ctm = matrixOperands() * s.ctm;
        } else if (op == "BT") {
            fTm = fTlm = Matrix();
        } else if (op == "Tf") {
            s.font = fOperands.size() >= 2 && fOperands[0].isName() ? font(fOperands[0].getName())
                                                                    : nullptr;
            s.fontSize = num(1);
        } else if (op == "Td") {
            // The move starts from the beginning of the current line, not from where the last
            // glyph ended: from (72, 700), 0 -14 Td leads to (72, 686) under an unscaled line
            // matrix.
            fTm = fTlm = Matrix::translate(num(0), num(1)) * fTlm;
        } else if (op == "TD") {
            // 0 -14 TD sets the leading to 14, so that a following T* goes down by the same step.
            s.leading = -num(1);
            fTm = fTlm = Matrix::translate(num(0), num(1)) * fTlm;
        } else if (op == "Tm") {
            fTm = fTlm = matrixOperands();
        } else if (op == "T*") {
            nextLine();
        } else if (op == "Tc") {
            s.charSpacing = num(0);
        } else if (op == "Tw") {
            s.wordSpacing = num(0);
        } else if (op == "Tz") {
            s.scale = num(0) / 100;
        } else if (op == "TL") {
            s.leading = num(0);
        } else if (op == "Ts") {
            s.rise = num(0);
        } else if (op == "Tj") {
            if (!fOperands.empty() && fOperands[0].isString())
                show({fOperands[0]});
        } else if (op == "TJ") {
            if (!fOperands.empty() && fOperands[0].isArray())
                show(fOperands[0].getArrayAsVector());
        } else if (op == "'") {
            nextLine();
            if (!fOperands.empty() && fOperands[0].isString())
                show({fOperands[0]});
        } else if (op == "\"") {
            s.wordSpacing = num(0);
            s.charSpacing = num(1);
            nextLine();
            if (fOperands.size() >= 3 && fOperands[2].isString())
                show({fOperands[2]});
        } else if (op == "g") {
            s.fillComponents = 1;
            s.fill = colourOf(numbers(), 1);
        } else if (op == "rg") {
            s.fillComponents = 3;
            s.fill = colourOf(numbers(), 3);
        } else if (op == "k") {
            s.fillComponents = 4;
            s.fill = colourOf(numbers(), 4);
        } else if (op == "cs") {
            s.fillComponents = !fOperands.empty() && fOperands[0].isName()
                                   ? componentsOf(fOperands[0].getName())
                                   : 0;
            // Selecting a space resets the colour to its initial value, which is black for the
            // grey, RGB and CMYK device spaces.
            s.fill = 0;
        } else if (op == "sc" || op == "scn") {
            s.fill = colourOf(numbers(), s.fillComponents);
        } else if (op == "Do") {
            if (!fOperands.empty() && fOperands[0].isName())
                drawForm(fOperands[0].getName());
        }
    }

    void nextLine() { fTm = fTlm = Matrix::translate(0, -fState.leading) * fTlm; }

    void drawForm(const std::string &name)
    {
        auto xobj = resource("/XObject", name);
        // The page itself takes one place on the resource stack, so forms nest at most eight deep.
        if (!xobj.isStream() || !xobj.getDict().getKey("/Subtype").isNameAndEquals("/Form") ||
            fResources.size() > 8)
            return;
        const auto key = xobj.getObjGen();
        // Only forms being drawn at this moment are in the set: one that draws itself is stopped,
        // while drawing it twice in a row works.
        if (fOpenForms.count(key))
            return;
        fOpenForms.insert(key);
        const TextState saved = fState;
        const Matrix tm = fTm, tlm = fTlm;
        auto matrix = xobj.getDict().getKey("/Matrix");
        if (matrix.isArray() && matrix.getArrayNItems() == 6) {
            Matrix m;
            double *fields[] = {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f};
            for (int i = 0; i < 6; ++i)
                *fields[i] = matrix.getArrayItem(i).isNumber()
                                 ? matrix.getArrayItem(i).getNumericValue()
                                 : 0;
            fState.ctm = m * fState.ctm;
        }
        auto res = xobj.getDict().getKey("/Resources");
        std::vector<QPDFObjectHandle> operands;
        // The form's operators fill and clear the same operand list, so the caller's is set aside
        // until the form ends.
        operands.swap(fOperands);
        // A form without resources of its own uses those of the stream that draws it.
        run(xobj, res.isDictionary() ? res : fResources.back(), false);
        operands.swap(fOperands);
        fState = saved;
        fTm = tm;
        fTlm = tlm;
        fOpenForms.erase(key);
    }

    void show(std::vector<QPDFObjectHandle> items)
    {
        const TextState &s = fState;
        // Offsets ahead of the first string only move the text position:
        // the run starts where its first glyph is drawn.
        const auto moveBack = [&](double adjustment) {
            // Adjustments are in thousandths of the font size and positive ones go left: 250 at
            // size 12 and full scale moves back 3 units.
            fTm = Matrix::translate(-adjustment / 1000 * s.fontSize * s.scale, 0) * fTm;
        };
        size_t first = 0;
        for (; first < items.size() && items[first].isNumber(); ++first)
            moveBack(items[first].getNumericValue());
        items.erase(items.begin(), items.begin() + std::ptrdiff_t(first));
        TextRun run = startRun();
        bool split = false;
        for (auto &item : items) {
            if (item.isNumber()) {
                // With the sign turned, a positive shift is a gap: -300 in the file becomes 0.3 of
                // the font size, enough for a blank.
                const double shift = -item.getNumericValue() / 1000;
                // Writers that put a line's cells into one operation (cairo,
                // and so browsers and PDF printers) move them apart by
                // offsets far wider than a blank: each cell is a run of its
                // own, as the words of pdftotext, so that columns read the
                // same whoever wrote the file.
                if (s.font && shift * 1000 > 2 * s.font->blankWidth() && !run.text.isEmpty()) {
                    // The run ends before the move and the next starts after it, so the gap
                    // belongs to neither. With a blank width of 250, an offset of -600 splits here
                    // while -300 does not.
                    endRun(std::move(run));
                    moveBack(item.getNumericValue());
                    run = startRun();
                    split = true;
                    continue;
                }
                // A gap of a fifth of the size or more is how writers space
                // words inside one operation: it reads as a blank.
                if (shift >= 0.2 && !run.text.isEmpty() && !run.text.endsWith(u' '))
                    run.text += u' ';
                moveBack(item.getNumericValue());
                continue;
            }
            if (!item.isString() || !s.font)
                continue;
            for (const auto &g : s.font->glyphs(item.getStringValue())) {
                run.text += s.font->text(g.code);
                // A width of 500 at size 12 with 0.5 of character spacing advances 6.5 units. Word
                // spacing is added for space glyphs only, and the horizontal scale applies to the
                // whole sum.
                const double advance = (s.font->width(g.code) / 1000 * s.fontSize + s.charSpacing +
                                        (g.isSpace ? s.wordSpacing : 0)) *
                                       s.scale;
                fTm = Matrix::translate(advance, 0) * fTm;
            }
        }
        // An operation that was never split yields a run even without text; after a split, an
        // empty last piece is left out.
        if (!split || !run.text.isEmpty())
            endRun(std::move(run));
    }

    Matrix runMatrix() const
    {
        // The order is fixed: rise in text space, then the text matrix, then the drawing matrix,
        // then the page. The font size is not part of it, so startRun multiplies it in.
        return Matrix::translate(0, fState.rise) * fTm * fState.ctm * fToPage;
    }

    TextRun startRun()
    {
        const TextState &s = fState;
        const Matrix start = runMatrix();
        TextRun run;
        run.x = start.e;
        run.y = start.f;
        run.colour = s.fill;
        // The length of the vertical unit vector gives the scale even for rotated text: size 1
        // under the text matrix 12 0 0 12 is reported as 12, if nothing else scales.
        run.size = std::round(s.fontSize * std::hypot(start.c, start.d) * 100) / 100;
        if (s.font)
            run.font = s.font->name();
        return run;
    }

    void endRun(TextRun &&run)
    {
        // Control characters (some writers map the blank glyph to a tab)
        // would break the run lines: they read as blanks.
        for (QChar &c : run.text)
            if (c.unicode() < 0x20)
                c = u' ';
        // By now the text matrix stands after the last glyph, so the distance from the start is
        // the run's length in whatever direction it is written.
        const Matrix end = runMatrix();
        run.advance = std::hypot(end.e - run.x, end.f - run.y);
        // Exactly fMaxRuns runs are accepted; the next one throws and ends the extraction.
        if (fRuns.size() >= fMaxRuns)
            throw TooManyRuns();
        fRuns.push_back(std::move(run));
    }

    std::vector<TextRun> &fRuns;
    const Matrix fToPage;
    const size_t fMaxRuns;
    TextState fState;
    std::vector<TextState> fStack;
    // The first moves with each glyph, while the second stays at the start of the line, for the
    // operators that begin a new one.
    Matrix fTm, fTlm;
    std::vector<QPDFObjectHandle> fOperands;
    std::vector<QPDFObjectHandle> fResources;
    std::map<QPDFObjGen, std::unique_ptr<PdfFont>> fFonts;
    std::map<std::string, std::unique_ptr<PdfFont>> fDirectFonts;
    std::set<QPDFObjGen> fOpenForms;
};

// From user space to points from the top left of the page as it is shown:
// the crop box's corner first, then the page's rotation (clockwise).
Matrix pageMatrix(QPDFPageObjectHelper &page)
{
    const auto box = page.getCropBox(false, false).getArrayAsRectangle();
    auto rotateObj = page.getAttribute("/Rotate", false);
    // The remainder keeps its sign in C++, so -90 stays -90 here and becomes 270 below.
    int rotate = rotateObj.isInteger() ? rotateObj.getIntValueAsInt() % 360 : 0;
    if (rotate < 0)
        rotate += 360;
    switch (rotate) {
    // Turned clockwise, the box's lower left corner becomes the top left, so it maps to (0, 0).
    case 90: // x' = y - lly, y' = x - llx
        return {0, 1, 1, 0, -box.lly, -box.llx};
    case 180: // x' = urx - x, y' = y - lly
        return {-1, 0, 0, 1, box.urx, -box.lly};
    case 270: // x' = ury - y, y' = urx - x
        return {0, -1, -1, 0, box.ury, box.urx};
    // Angles that are not multiples of 90 also land here and count as no rotation.
    default: // x' = x - llx, y' = ury - y
        return {1, 0, 0, -1, -box.llx, box.ury};
    }
}

} // namespace

std::vector<TextRun> extractTextRuns(QPDFPageObjectHelper page, size_t maxRuns)
{
    std::vector<TextRun> runs;
    RunExtractor extractor(runs, pageMatrix(page), maxRuns);
    // Resources may be inherited from a parent in the page tree, so they are fetched as an
    // attribute, while /Contents belongs to the page itself.
    extractor.run(page.getObjectHandle().getKey("/Contents"),
                  page.getAttribute("/Resources", false), true);
    return runs;
}

} // namespace pdf
