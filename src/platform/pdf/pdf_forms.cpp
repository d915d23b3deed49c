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

constexpr double kPointsPerMm = 72 / 25.4;

// Field flags (bit n is 1 << (n - 1)) and annotation flags.
constexpr int kReadOnly = 1 << 0;
constexpr int kMultiline = 1 << 12;
constexpr int kDoNotScroll = 1 << 23;
constexpr int kComb = 1 << 24;
constexpr int kAnnotHidden = 1 << 1;
constexpr int kAnnotPrint = 1 << 2;

std::string number(double v)
{
    return QString::number(std::round(v * 1000) / 1000, 'f', 3).toStdString();
}

std::string colourOperator(const QColor &c)
{
    return number(c.redF()) + " " + number(c.greenF()) + " " + number(c.blueF()) + " rg";
}

// A PDF string literal of text in the fields' WinAnsi font.
std::string literal(const QString &text)
{
    return QPDFObjectHandle::newString(base::utf8ToCp1252(text.toStdString())).unparse();
}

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
    if (!form.hasKey("/DA"))
        form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
    return form;
}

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

std::string textAppearance(const FormField &f, double w, double h)
{
    const double size = f.fontSize > 0 ? f.fontSize : std::min(12.0, h * 0.7);
    const double baseline = std::max(1.0, (h - size * 0.72) / 2);
    std::string s =
        "/Tx BMC\nq BT /Helv " + number(size) + " Tf " + colourOperator(f.colour) + "\n";
    if (f.comb && f.maxLength > 0) {
        // One character centred in each cell; the advance of a glyph is
        // taken as half the size, which centres digits and most capitals.
        const double cell = w / f.maxLength;
        double previous = 0;
        const QString text = f.value.left(f.maxLength);
        for (int i = 0; i < text.size(); ++i) {
            const double x = cell * i + (cell - size * 0.556) / 2;
            s += number(x - previous) + " " + (i == 0 ? number(baseline) : "0") + " Td " +
                 literal(text.mid(i, 1)) + " Tj\n";
            previous = x;
        }
    } else {
        const double x = f.quadding == 0   ? 2
                         : f.quadding == 1 ? w / 2 - f.value.size() * size * 0.25
                                           : w - 2 - f.value.size() * size * 0.5;
        s +=
            number(std::max(2.0, x)) + " " + number(baseline) + " Td " + literal(f.value) + " Tj\n";
    }
    return s + "ET Q\nEMC\n";
}

void addAction(QPDFObjectHandle actions, const char *key, const QString &script)
{
    if (script.isEmpty())
        return;
    auto action = QPDFObjectHandle::parse("<< /Type /Action /S /JavaScript >>");
    action.replaceKey("/JS", QPDFObjectHandle::newUnicodeString(script.toStdString()));
    actions.replaceKey(key, action);
}

} // namespace

void PdfEditor::AddFormField(const FormField &f)
{
    auto pages = QPDFPageDocumentHelper(*fPdf).getAllPages();
    if (f.page < 1 || f.page > int(pages.size()) || f.name.isEmpty())
        return;
    QPDFPageObjectHelper page = pages[size_t(f.page - 1)];
    const auto box = page.getCropBox(false, false).getArrayAsRectangle();
    const double llx = box.llx + f.rect.left() * kPointsPerMm;
    const double urx = box.llx + f.rect.right() * kPointsPerMm;
    const double ury = box.ury - f.rect.top() * kPointsPerMm;
    const double lly = box.ury - f.rect.bottom() * kPointsPerMm;
    const double w = urx - llx, h = ury - lly;

    auto form = acroForm(*fPdf);
    auto fonts = form.getKey("/DR").getKey("/Font");
    auto field = fPdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    field.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    field.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(f.name.toStdString()));
    field.replaceKey("/Rect",
                     QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(llx, lly, urx, ury)));
    field.replaceKey("/P", page.getObjectHandle());
    field.replaceKey("/F", QPDFObjectHandle::newInteger(f.hidden ? kAnnotHidden : kAnnotPrint));

    int flags = f.readOnly ? kReadOnly : 0;
    auto normal = QPDFObjectHandle::newDictionary();
    if (f.kind == FormField::CheckBox) {
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Btn"));
        const double size = std::min(w, h) * 0.8;
        const std::string check = "q BT /ZaDb " + number(size) + " Tf " + colourOperator(f.colour) +
                                  " " + number((w - size * 0.846) / 2) + " " +
                                  number((h - size * 0.7) / 2) + " Td (4) Tj ET Q\n";
        normal.replaceKey("/Yes", appearance(*fPdf, w, h, check, fonts));
        normal.replaceKey("/Off", appearance(*fPdf, w, h, "", fonts));
        const auto state = QPDFObjectHandle::newName(f.checked ? "/Yes" : "/Off");
        field.replaceKey("/V", state);
        field.replaceKey("/AS", state);
        field.replaceKey("/MK", QPDFObjectHandle::parse("<< /CA (4) >>"));
        field.replaceKey("/DA",
                         QPDFObjectHandle::newString("/ZaDb 0 Tf " + colourOperator(f.colour)));
    } else {
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
        field.replaceKey("/V", QPDFObjectHandle::newUnicodeString(f.value.toStdString()));
        field.replaceKey("/DA", QPDFObjectHandle::newString("/Helv " + number(f.fontSize) + " Tf " +
                                                            colourOperator(f.colour)));
        field.replaceKey("/Q", QPDFObjectHandle::newInteger(f.quadding));
        if (f.maxLength > 0)
            field.replaceKey("/MaxLen", QPDFObjectHandle::newInteger(f.maxLength));
        if (f.comb && f.maxLength > 0)
            flags |= kComb | kDoNotScroll;
        if (f.multiline)
            flags |= kMultiline;
        normal = appearance(*fPdf, w, h, textAppearance(f, w, h), fonts);
    }
    if (flags)
        field.replaceKey("/Ff", QPDFObjectHandle::newInteger(flags));
    auto ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", normal);
    field.replaceKey("/AP", ap);

    auto actions = QPDFObjectHandle::newDictionary();
    addAction(actions, "/C", f.calculate);
    addAction(actions, "/F", f.format);
    addAction(actions, "/K", f.keystroke);
    addAction(actions, "/V", f.validate);
    if (actions.getKeys().size() > 0)
        field.replaceKey("/AA", actions);

    auto annots = page.getObjectHandle().getKey("/Annots");
    if (!annots.isArray()) {
        annots = QPDFObjectHandle::newArray();
        page.getObjectHandle().replaceKey("/Annots", annots);
    }
    annots.appendItem(field);
    form.getKey("/Fields").appendItem(field);
    dropPdfAClaim();
    if (!f.calculate.isEmpty()) {
        if (!form.getKey("/CO").isArray())
            form.replaceKey("/CO", QPDFObjectHandle::newArray());
        form.getKey("/CO").appendItem(field);
    }
}

} // namespace pdf
