// Form fields created on a template: the field dictionaries with their
// widget, default appearance and resources, appearance streams, actions and
// the calculation order.

#include "platform/pdf/pdf_editor.h"

#include "base/codepages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>

namespace pdf
{

namespace
{

// A4's 210 mm become 595.276 points.
constexpr double kPointsPerMm = 72 / 25.4;

// Field flags (bit n is 1 << (n - 1)) and annotation flags.
constexpr int kReadOnly = 1 << 0;
constexpr int kMultiline = 1 << 12;
constexpr int kDoNotScroll = 1 << 23;
constexpr int kComb = 1 << 24;
constexpr int kAnnotHidden = 1 << 1;
constexpr int kAnnotPrint = 1 << 2;

// Fixed notation with three decimals and a point in any locale, since PDF syntax knows no
// exponents: 1/3 gives "0.333".
std::string number(double v)
{
    return QString::number(std::round(v * 1000) / 1000, 'f', 3).toStdString();
}

// Sets the fill colour, which text is painted with; red gives "1.000 0.000 0.000 rg".
std::string colourOperator(const QColor &c)
{
    return number(c.redF()) + " " + number(c.greenF()) + " " + number(c.blueF()) + " rg";
}

// A PDF string literal of text in the fields' WinAnsi font.
std::string literal(const QString &text)
{
    // The bytes must be code page 1252 to match the fonts' /WinAnsiEncoding. unparse() adds the
    // delimiters and escapes, so a parenthesis in the text cannot end the string early.
    return QPDFObjectHandle::newString(base::utf8ToCp1252(text.toStdString())).unparse();
}

// Returns the document's form, adding just the entries that are missing, so it can be called for
// each new field and keeps what the document already has. Handles refer to shared objects: what is
// put into the nested dictionaries lands in the document.
QPDFObjectHandle acroForm(QPDF &pdf)
{
    auto root = pdf.getRoot();
    auto form = root.getKey("/AcroForm");
    if (!form.isDictionary()) {
        form = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/AcroForm", form);
    }
    if (!form.getKey("/Fields").isArray())
        form.replaceKey("/Fields", QPDFObjectHandle::newArray());
    auto dr = form.getKey("/DR");
    if (!dr.isDictionary()) {
        dr = QPDFObjectHandle::newDictionary();
        form.replaceKey("/DR", dr);
    }
    if (!dr.getKey("/Font").isDictionary())
        dr.replaceKey("/Font", QPDFObjectHandle::newDictionary());
    auto fonts = dr.getKey("/Font");
    if (!fonts.hasKey("/Helv"))
        fonts.replaceKey("/Helv", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                      "/Encoding /WinAnsiEncoding >>")));
    if (!fonts.hasKey("/ZaDb"))
        fonts.replaceKey("/ZaDb",
                         pdf.makeIndirectObject(QPDFObjectHandle::parse(
                             "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>")));
    // The form-wide default for fields without a /DA: size 0 lets the viewer fit the text, and "0
    // g" is black.
    if (!form.hasKey("/DA"))
        form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
    return form;
}

// The resource names the viewers give the standard fonts; an unknown name
// falls back to Helvetica.
struct StandardFont {
    const char *baseFont, *resource;
};
constexpr StandardFont kStandardFonts[] = {
    {"Courier", "Cour"},
    {"Courier-Bold", "CoBo"},
    {"Courier-BoldOblique", "CoBO"},
    {"Courier-Oblique", "CoOb"},
    {"Helvetica", "Helv"},
    {"Helvetica-Bold", "HeBo"},
    {"Helvetica-BoldOblique", "HeBO"},
    {"Helvetica-Oblique", "HeOb"},
    {"Times-Roman", "TiRo"},
    {"Times-Bold", "TiBo"},
    {"Times-BoldItalic", "TiBI"},
    {"Times-Italic", "TiIt"},
    {"Symbol", "Symb"},
    {"ZapfDingbats", "ZaDb"},
};

const StandardFont &standardFont(const QString &name)
{
    for (const auto &font : kStandardFonts)
        if (name == QLatin1String(font.baseFont))
            return font;
    // Helvetica by position: the index must follow if the table is reordered.
    return kStandardFonts[4];
}

// The field font's resource name, added to the form's resources if needed.
std::string fontResource(QPDF &pdf, QPDFObjectHandle fonts, const StandardFont &font)
{
    // A font already stored under this key is used as it is. The returned key keeps its slash,
    // ready for a Tf operator.
    const std::string key = std::string("/") + font.resource;
    if (!fonts.hasKey(key)) {
        // Symbol and ZapfDingbats have their own built-in encodings; WinAnsi would assign their
        // codes to Latin glyph names they lack.
        const std::string encoding = QByteArray(font.baseFont).startsWith("Symbol") ||
                                             QByteArray(font.baseFont).startsWith("Zapf")
                                         ? ""
                                         : " /Encoding /WinAnsiEncoding";
        fonts.replaceKey(key, pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                  std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                  font.baseFont + encoding + " >>")));
    }
    return key;
}

// The average advance of a character as a fraction of the size: exact for
// the Courier faces, an estimate that centres digits and capitals otherwise.
double charWidth(const StandardFont &font)
{
    return QByteArray(font.baseFont).startsWith("Courier") ? 0.6 : 0.5;
}

// The marks of the check styles in ZapfDingbats.
constexpr const char *kCheckMarks[] = {"4", "l", "8", "u", "n", "H"};

// Wraps drawing operators in a form XObject whose box starts at 0 0, so the content is laid out
// from the widget's lower left corner wherever the widget sits on the page. The fonts must hold
// each resource name the content uses.
QPDFObjectHandle appearance(QPDF &pdf, double w, double h, const std::string &content,
                            QPDFObjectHandle fonts)
{
    auto stream = QPDFObjectHandle::newStream(&pdf, content);
    auto dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    dict.replaceKey("/Resources", resources);
    return stream;
}

std::string textAppearance(const FormField &f, const QString &value, const std::string &font,
                           double advance, double w, double h)
{
    // Comb layout needs a cell count, so comb without a maximum length is treated as plain text
    // here and below, which also avoids dividing by zero.
    const QString text = f.comb && f.maxLength > 0 ? value.left(f.maxLength) : value;
    double size = f.fontSize;
    if (size <= 0) {
        // Fitted as a viewer fits it: the height, then the width.
        size = std::min(12.0, h * 0.7);
        // A comb character has one cell to fit in; plain text has the width less 2 points on
        // either side. With w = 100, h = 20 and an advance of 0.5, 30 characters shrink the size
        // from 12 to 96 / 15 = 6.4.
        const double room = f.comb && f.maxLength > 0 ? w / f.maxLength : w - 4;
        const int chars = f.comb && f.maxLength > 0 ? 1 : int(text.size());
        if (chars > 0)
            size = std::min(size, room / (chars * advance));
    }
    // Centres a letter height of 0.72 of the size: h = 20 and size 12 give 5.68. The minimum of 1
    // keeps the baseline inside a box lower than the text.
    const double baseline = std::max(1.0, (h - size * 0.72) / 2);
    // The /Tx BMC ... EMC pair marks the part a viewer replaces when the value changes, and q ...
    // Q confines the colour and font to it.
    std::string s =
        "/Tx BMC\nq BT " + font + " " + number(size) + " Tf " + colourOperator(f.colour) + "\n";
    if (f.comb && f.maxLength > 0) {
        // One character centred in each cell.
        const double cell = w / f.maxLength;
        double previous = 0;
        for (int i = 0; i < text.size(); ++i) {
            // Td moves relative to the start of the previous piece, hence the difference from
            // previous and a vertical move for the first character only. Cells of 10 with 6-point
            // characters put them at 2, 12 and 22, written as 2, 10 and 10.
            const double x = cell * i + (cell - size * advance) / 2;
            s += number(x - previous) + " " + (i == 0 ? number(baseline) : "0") + " Td " +
                 literal(text.mid(i, 1)) + " Tj\n";
            previous = x;
        }
    } else {
        const double width = text.size() * size * advance;
        // Quadding 0 is left, 1 centred and anything else right aligned: a text 30 wide in a box
        // of 100 starts at 2, 35 or 68. The max below makes text wider than the box start at the
        // left margin instead of outside it.
        const double x = f.quadding == 0 ? 2 : f.quadding == 1 ? (w - width) / 2 : w - 2 - width;
        s += number(std::max(2.0, x)) + " " + number(baseline) + " Td " + literal(text) + " Tj\n";
    }
    return s + "ET Q\nEMC\n";
}

// An empty script adds no key, so a field without scripts leaves the dictionary empty and
// AddFormField can omit /AA.
void addAction(QPDFObjectHandle actions, const char *key, const QString &script)
{
    if (script.isEmpty())
        return;
    auto action = QPDFObjectHandle::parse("<< /Type /Action /S /JavaScript >>");
    action.replaceKey("/JS", QPDFObjectHandle::newUnicodeString(script.toStdString()));
    actions.replaceKey(key, action);
}

} // namespace

namespace
{

// Searches the top level of /Fields only, comparing /T as decoded text. The null returned when
// nothing matches tells AddFormField to create the field.
QPDFObjectHandle fieldNamed(QPDFObjectHandle form, const QString &name)
{
    auto fields = form.getKey("/Fields");
    for (int i = 0; i < fields.getArrayNItems(); ++i) {
        auto field = fields.getArrayItem(i);
        if (field.getKey("/T").isString() &&
            QString::fromStdString(field.getKey("/T").getUTF8Value()) == name)
            return field;
    }
    return QPDFObjectHandle::newNull();
}

// Compares object numbers, so from has to be an indirect object: direct ones all share the number
// 0. Does nothing if array is not one.
void replaceInArray(QPDFObjectHandle array, QPDFObjectHandle from, QPDFObjectHandle to)
{
    for (int i = 0; array.isArray() && i < array.getArrayNItems(); ++i)
        if (array.getArrayItem(i).getObjGen() == from.getObjGen())
            array.setArrayItem(i, to);
}

// The keys that belong to a single placement. The others, such as /T, /FT, /V, /DA and /AA, stay
// on the field, which its kids share.
constexpr const char *kWidgetKeys[] = {"/Type", "/Subtype", "/Rect", "/P",
                                       "/F",    "/AP",      "/AS",   "/MK"};

// Makes a field placed once into a field with its widget as its first kid,
// so that further widgets can join it.
void splitWidget(QPDF &pdf, QPDFObjectHandle field)
{
    // A field that already has kids needs no split, so this may be called before each further
    // widget.
    if (field.getKey("/Kids").isArray())
        return;
    auto widget = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    for (const char *key : kWidgetKeys)
        if (field.hasKey(key)) {
            widget.replaceKey(key, field.getKey(key));
            field.removeKey(key);
        }
    widget.replaceKey("/Parent", field);
    field.replaceKey("/Kids", QPDFObjectHandle::newArray({widget}));
    // The page must now list the kid, as the field no longer has a /Rect or appearance. /Fields
    // and /CO go on pointing at the field. This relies on /P having been moved to the widget
    // above.
    replaceInArray(widget.getKey("/P").getKey("/Annots"), field, widget);
}

// Puts the field at its place in the calculation order (at the end when the
// place is past it), taking it from where it was.
void placeInCalculationOrder(QPDFObjectHandle form, QPDFObjectHandle field, int place)
{
    if (!form.getKey("/CO").isArray())
        form.replaceKey("/CO", QPDFObjectHandle::newArray());
    auto order = form.getKey("/CO");
    // Backwards, because erasing shifts the entries that follow.
    for (int i = order.getArrayNItems() - 1; i >= 0; --i)
        if (order.getArrayItem(i).getObjGen() == field.getObjGen())
            order.eraseItem(i);
    // The place counts in the list without the field: moving A to 1 in [A B C] first leaves [B C]
    // and then gives [B A C]. A negative place also means the end.
    if (place < 0 || place >= order.getArrayNItems())
        order.appendItem(field);
    else
        order.insertItem(place, field);
}

} // namespace

// Adds one widget to a page and, if the name is new, the field it belongs to. For a name already
// in the form the widget joins that field: type and value come from the field, while position,
// font, colour and comb layout come from f.
void PdfEditor::AddFormField(const FormField &f)
{
    auto pages = QPDFPageDocumentHelper(*fPdf).getAllPages();
    // Pages count from 1. These tests come before the first change, so a refused field leaves the
    // document untouched.
    if (f.page < 1 || f.page > int(pages.size()) || f.name.isEmpty())
        return;
    QPDFPageObjectHelper page = pages[size_t(f.page - 1)];
    // The crop box falls back to the media box when the page has none. f.rect is in millimetres
    // from its top left corner with y downwards, whereas PDF's y runs upwards: a top of 10 mm
    // under a box top of 842 gives 813.654.
    const auto box = page.getCropBox(false, false).getArrayAsRectangle();
    const double llx = box.llx + f.rect.left() * kPointsPerMm;
    const double urx = box.llx + f.rect.right() * kPointsPerMm;
    const double ury = box.ury - f.rect.top() * kPointsPerMm;
    const double lly = box.ury - f.rect.bottom() * kPointsPerMm;
    const double w = urx - llx, h = ury - lly;

    auto form = acroForm(*fPdf);
    auto fonts = form.getKey("/DR").getKey("/Font");
    const StandardFont &font = standardFont(f.standardFont);
    const std::string fontKey = fontResource(*fPdf, fonts, font);

    auto existing = fieldNamed(form, f.name);
    const bool repeated = existing.isDictionary();
    auto widget = fPdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    widget.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    widget.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    widget.replaceKey("/Rect",
                      QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(llx, lly, urx, ury)));
    widget.replaceKey("/P", page.getObjectHandle());
    widget.replaceKey("/F", QPDFObjectHandle::newInteger((f.hidden ? kAnnotHidden : 0) |
                                                         (f.printable ? kAnnotPrint : 0)));

    const bool checkBox =
        repeated ? existing.getKey("/FT").isNameAndEquals("/Btn") : f.kind == FormField::CheckBox;
    QPDFObjectHandle normal;
    if (checkBox) {
        const bool checked = repeated ? !existing.getKey("/V").isNameAndEquals("/Off") : f.checked;
        const char *mark = kCheckMarks[f.checkStyle];
        const double size = std::min(w, h) * 0.8;
        // Centres a mark taken as 0.846 of the size wide and 0.7 high: a 10-point square gives
        // size 8 and the position 1.616, 2.2.
        const std::string drawn = "q BT /ZaDb " + number(size) + " Tf " + colourOperator(f.colour) +
                                  " " + number((w - size * 0.846) / 2) + " " +
                                  number((h - size * 0.7) / 2) + " Td (" + mark + ") Tj ET Q\n";
        // A check box has one appearance per state and /AS selects one by its key, so the names
        // here, in /AS and in /V have to agree.
        normal = QPDFObjectHandle::newDictionary();
        normal.replaceKey("/Yes", appearance(*fPdf, w, h, drawn, fonts));
        normal.replaceKey("/Off", appearance(*fPdf, w, h, "", fonts));
        widget.replaceKey("/AS", QPDFObjectHandle::newName(checked ? "/Yes" : "/Off"));
        // Names the mark as the caption too, for viewers that draw the box themselves.
        widget.replaceKey("/MK", QPDFObjectHandle::parse(std::string("<< /CA (") + mark + ") >>"));
    } else {
        const QString value =
            repeated ? QString::fromStdString(existing.getKey("/V").getUTF8Value()) : f.value;
        normal = appearance(*fPdf, w, h, textAppearance(f, value, fontKey, charWidth(font), w, h),
                            fonts);
    }
    auto ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", normal);
    widget.replaceKey("/AP", ap);

    auto annots = page.getObjectHandle().getKey("/Annots");
    if (!annots.isArray()) {
        annots = QPDFObjectHandle::newArray();
        page.getObjectHandle().replaceKey("/Annots", annots);
    }
    if (repeated) {
        // Gives the field a /Kids array if it lacks one, which the append below needs. The
        // scripts, field flags and calculation place in f are not used on this path; the field
        // keeps its own.
        splitWidget(*fPdf, existing);
        widget.replaceKey("/Parent", existing);
        existing.getKey("/Kids").appendItem(widget);
        annots.appendItem(widget);
        return;
    }

    // The field and its first widget are one dictionary.
    auto field = widget;
    // field and widget are handles to the same object, so these keys join the annotation's.
    // splitWidget separates them again if the name is placed a second time.
    field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(f.name.toStdString()));
    int flags = f.readOnly ? kReadOnly : 0;
    if (checkBox) {
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Btn"));
        field.replaceKey("/V", field.getKey("/AS"));
        field.replaceKey("/DA",
                         QPDFObjectHandle::newString("/ZaDb 0 Tf " + colourOperator(f.colour)));
    } else {
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
        field.replaceKey("/V", QPDFObjectHandle::newUnicodeString(f.value.toStdString()));
        // A font size of 0 is written as such and leaves the fitting to the viewer, matching the
        // fit made in textAppearance.
        field.replaceKey("/DA", QPDFObjectHandle::newString(fontKey + " " + number(f.fontSize) +
                                                            " Tf " + colourOperator(f.colour)));
        field.replaceKey("/Q", QPDFObjectHandle::newInteger(f.quadding));
        if (f.maxLength > 0)
            field.replaceKey("/MaxLen", QPDFObjectHandle::newInteger(f.maxLength));
        // The comb flag has a meaning only together with /MaxLen, which sets the number of cells.
        if (f.comb && f.maxLength > 0)
            flags |= kComb | kDoNotScroll;
        if (f.multiline)
            flags |= kMultiline;
    }
    if (flags)
        field.replaceKey("/Ff", QPDFObjectHandle::newInteger(flags));

    // Inside /AA the keys /F and /V stand for the format and validate scripts, not for the
    // annotation flags and the value they hold on the field itself.
    auto actions = QPDFObjectHandle::newDictionary();
    addAction(actions, "/C", f.calculate);
    addAction(actions, "/F", f.format);
    addAction(actions, "/K", f.keystroke);
    addAction(actions, "/V", f.validate);
    if (actions.getKeys().size() > 0)
        field.replaceKey("/AA", actions);

    // Both lists are needed: /Annots makes the page show the widget, and /Fields makes it part of
    // the form, where fieldNamed finds it next time.
    annots.appendItem(field);
    form.getKey("/Fields").appendItem(field);
    dropPdfAClaim();
    // A script without a set place goes to the end of the order; a place of 0 or more enters the
    // field even without a script.
    if (!f.calculate.isEmpty() || f.calcOrder >= 0)
        placeInCalculationOrder(form, field, f.calcOrder);
}

} // namespace pdf
