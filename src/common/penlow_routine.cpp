#include "common/penlow_routine.h"

#include "base/little_endian.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QWidget>

#include <cerrno>

using richtext::WpDocument;

namespace
{

bool isRtf(const QString &text)
{
    return text.startsWith(QLatin1String("{\\rtf"));
}

// Sets the border of one cell, or of every row of the column for row 0.
bool applyBorders(WpDocument &control, int table, int row, int column, int mask, int border)
{
    if (mask == 15)
        return control.setTableCellAttribute(table, row, column, richtext::WpCellBorders, border);
    static const struct {
        int bit;
        int attribute;
    } sides[] = {{1, richtext::WpCellBorderTop},
                 {2, richtext::WpCellBorderRight},
                 {4, richtext::WpCellBorderBottom},
                 {8, richtext::WpCellBorderLeft}};
    bool ok = true;
    for (const auto &side : sides) {
        if (mask & side.bit)
            ok = control.setTableCellAttribute(table, row, column, side.attribute, border) && ok;
    }
    return ok;
}

void selectCell(WpDocument &control, int table, int row, int column)
{
    control.setSelStart(control.TableCellStart(table, row, column) - 1);
    control.setSelLength(control.TableCellLength(table, row, column));
}

// False, after the message, when the table has fewer rows (or columns) than
// the one asked for.
bool withinTable(const QString &what, const QString &present, int table, int count, int wanted)
{
    if (count >= wanted)
        return true;
    MessaggioErrore(
        QStringLiteral(
            "Errore di %1 nella tabella %2:\r\n%3 presenti: %4\r\nTentativo inserimento %1 n. %5")
            .arg(what)
            .arg(table)
            .arg(present)
            .arg(count)
            .arg(wanted));
    return false;
}

// The cause follows on a line of its own, as when the program that writes
// DOC files is missing; a cause that is the whole failure with its reason
// is shown as it is.
void showSaveError(const QString &file, const QString &cause)
{
    platform::MessageRequest request;
    request.kind = platform::MessageKind::Error;
    const QString failure = QStringLiteral("Errore nel salvare il file ") + file;
    if (cause.startsWith(failure))
        request.text = cause;
    else
        request.text = cause.isEmpty() ? failure : failure + QStringLiteral("\r\n") + cause;
    request.buttons = {platform::Button::OK};
    platform::dialogs().message(request);
}

} // namespace

QString EstensioneTipoWP(const QString &cTipoWP)
{
    static const struct {
        QChar tipo;
        const char *estensione;
    } formati[] = {{u'1', "PNL"}, {u'2', "DOC"}, {u'3', "RTF"}};
    for (const auto &f : formati)
        if (cTipoWP.startsWith(f.tipo))
            return QString::fromLatin1(f.estensione);
    return {};
}

QByteArray PnlHeaderBytes(const TPnlHeader &header)
{
    QByteArray bytes(32, '\0');
    auto *p = reinterpret_cast<uint8_t *>(bytes.data());
    base::putI32(p, header.Firma);
    p[4] = header.Tipo;
    p[5] = header.Versione;
    base::putI32(p + 6, header.MargineSinistro);
    base::putI32(p + 10, header.MargineSuperiore);
    base::putI32(p + 14, header.MargineDestro);
    base::putI32(p + 18, header.MargineInferiore);
    base::putI32(p + 22, header.AltezzaPagina);
    base::putI32(p + 26, header.LarghezzaPagina);
    p[30] = header.Riservato[0];
    p[31] = header.Riservato[1];
    return bytes;
}

bool ImpostaPaginaA4(WpDocument &control1, WpDocument &control2, WpDocument &control3,
                     bool portrait)
{
    control1.Language = 39;
    control1.setPageWidth(portrait ? 11906 : 16837);
    control1.setPageHeight(portrait ? 16837 : 11906);
    control1.ViewMode = 1;
    for (WpDocument *control : {&control1, &control2, &control3}) {
        control->Top = -5000;
        control->FormatSelection = true;
    }
    return true;
}

int InserisciTesto(WpDocument &control, const QString &text, int position)
{
    control.setSelStart(position);
    control.setSelText(text);
    // The document counts a line break as one position however the text
    // writes it (CR LF, CR or LF): the length of the text would drift by one
    // for every CR LF inside it.
    return control.SelStart();
}

bool InserisciRTFDocumento(WpDocument &control, const QString &text, bool)
{
    if (!isRtf(text))
        return false;
    // The text is Unicode here: it goes in as UTF-8, which the reader takes
    // as it is, so no character is lost to the 8-bit code page.
    return control.insertRtf(text.toUtf8());
}

bool ImpostaColonneTabella(WpDocument &control, int table, int column, int width, int mask,
                           int border)
{
    bool ok = true;
    if (width != -1)
        ok = control.setTableCellAttribute(table, 0, column, richtext::WpCellWidth, width);
    if (mask >= 1 && mask <= 15)
        ok = applyBorders(control, table, 0, column, mask, border) && ok;
    return ok;
}

void ScriviCellaTabella(WpDocument &control, int table, int row, int column, int alignment,
                        int mask, int border, const QString &text)
{
    if (!withinTable(QStringLiteral("riga"), QStringLiteral("Righe"), table,
                     control.TableRows(table), row) ||
        !withinTable(QStringLiteral("colonna"), QStringLiteral("Colonne"), table,
                     control.TableColumns(table), column))
        return;
    if (!isRtf(text)) {
        if (alignment == 0 || alignment == 1) {
            control.setSelStart(control.TableCellStart(table, row, column) - 1);
            control.setAlignment(alignment);
            control.setTableCellText(table, row, column, text);
        } else {
            control.setTableCellText(table, row, column, text);
            if (alignment == 2 || alignment == 3) {
                selectCell(control, table, row, column);
                control.setAlignment(alignment);
            }
        }
    } else {
        const int fontSize = control.FontSize();
        const bool fontBold = control.FontBold();
        const QString fontName = control.FontName();
        control.setSelStart(control.TableCellStart(table, row, column) - 1);
        if (!InserisciRTFDocumento(control, text, true))
            MessaggioErrore(QStringLiteral("Errore nel caricamento in memoria"));
        if (alignment >= 0 && alignment <= 3) {
            selectCell(control, table, row, column);
            control.setAlignment(alignment);
        }
        // The fonts are put back for the text that follows. Put back over the
        // selected cell they would replace the RTF's own fonts, and the
        // alignment would undo the one just set, so that one stays.
        control.setSelLength(0);
        control.setFontSize(fontSize);
        control.setFontBold(fontBold);
        control.setFontName(fontName);
    }
    control.setSelLength(0);
    applyBorders(control, table, row, column, mask, border);
}

void SalvaDocumentoWP(const QString &file, uint8_t kind, QWidget *form, WpDocument &control,
                      bool caption, TPnlHeader &header)
{
    const QString suffix = file.right(3).toUpper();
    int format = -1; // the PNL format
    if (suffix == QLatin1String("RTF"))
        format = richtext::WpRtf;
    else if (suffix == QLatin1String("HTM") || suffix == QLatin1String("TML"))
        format = richtext::WpHtml;
    else if (suffix == QLatin1String("TXT"))
        format = richtext::WpPlainText;
    else if (suffix == QLatin1String("DOC"))
        format = richtext::WpDoc;
    else if (suffix == QLatin1String("PDF"))
        format = richtext::WpPdf;

    const int position = control.SelStart();
    auto giveSavePage = [&control] {
        const int values[] = {control.PageWidth(),   control.PageHeight(),  control.PageMarginL(),
                              control.PageMarginT(), control.PageMarginR(), control.PageMarginB()};
        for (int i = 0; i < 6; ++i)
            control.setLoadSaveAttribute(i, values[i]);
    };
    bool ok = false;
    QString cause; // of a header that could not be written
    if (format == richtext::WpPlainText) {
        ok = control.Save(file, 0, format);
    } else if (format != -1) {
        giveSavePage();
        control.setLoadSaveAttribute(38, 1);
        ok = control.Save(file, 0, format);
    } else {
        header.Versione = 1;
        header.MargineSinistro = control.PageMarginL();
        header.MargineSuperiore = control.PageMarginT();
        header.MargineDestro = control.PageMarginR();
        header.MargineInferiore = control.PageMarginB();
        header.AltezzaPagina = control.PageHeight();
        header.LarghezzaPagina = control.PageWidth();
        header.Riservato[0] = header.Riservato[1] = 0;
        header.Firma = 700;
        header.Tipo = kind;
        QFile out(file);
        const QByteArray bytes = PnlHeaderBytes(header);
        ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             out.write(bytes) == bytes.size();
        if (!ok)
            cause = platform::fileErrorReason(file, errno, true);
        out.close();
        if (ok) {
            giveSavePage();
            ok = control.Save(file, -1, richtext::WpOwnFormat);
        }
    }
    control.setSelStart(position);
    if (!ok) {
        showSaveError(file, cause.isEmpty() ? control.errorString() : cause);
        return;
    }
    if (caption && form && format != richtext::WpPdf &&
        qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        form->setWindowTitle(QFileInfo(file).fileName().toUpper());
    header.Risultato = 0;
}
