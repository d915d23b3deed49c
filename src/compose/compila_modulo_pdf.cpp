/*
 * Fills a PDF template from a positions table and saves the result under the temporary folder.
 * CompilaModuloPDF checks the columns, loads the template, then walks the whole table once for
 * each page, turning a record into a form field when the result is editable and into a drawn text
 * box when it is not. The helpers read the record the table stands on, so the moves of that loop
 * decide what they see. The field counter and the last alignment named run on from page to page.
 */
#include "compose/compila_modulo_pdf.h"

#include "compose/ruoli_campi_f24.h"

#include "common/apri_file.h"
#include "common/impostazioni_globali.h"
#include "common/messaggi.h"
#include "platform/pdf/pdf_editor.h"
#include "platform/system/settings.h"

#include <QDir>

#include <vector>

namespace
{

const QString kCourier = QStringLiteral("Courier New");

// The alignment a GIUSTIFICA names (0 left, 1 centred, 2 right), or -1 for
// a text that names none.
int allineamento(const QString &cGiustifica)
{
    if (cGiustifica == QLatin1String("DESTRA"))
        return 2;
    if (cGiustifica == QLatin1String("SINISTRA"))
        return 0;
    if (cGiustifica == QLatin1String("CENTRO"))
        return 1;
    return -1;
}

QString testo(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsString();
}

double numero(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsFloat();
}

// The point size of a drawn text: 10, or 7 for FONTSIZE -1; with shrinking,
// lowered from 9 until the text is narrower than its box, never below 1.
double dimensioneTesto(const QString &cTesto, double nDim, int nFontSize, bool lDaScandire)
{
    // In Courier a character is about 0.6 of the size wide, so 20 characters in a 30 mm box take
    // 42.3 mm at 10 points, 33.9 at 8 and 29.6 at 7: with shrinking the result is 7.
    double size = nFontSize == -1 ? 7 : 10;
    // An exact fit is accepted here, while the loop below wants the text strictly narrower. A
    // 7-point text that is too wide also restarts from 9, but ends below 7, since 7 has already
    // failed.
    if (!lDaScandire || nDim >= pdf::textWidthMm(kCourier, true, size, cTesto))
        return size;
    size = 9;
    // The limit on the size ends the loop for a text that no size can fit; it then comes back at
    // 1, still wider than its box.
    while (nDim <= pdf::textWidthMm(kCourier, true, size, cTesto) && size > 1)
        --size;
    return size;
}

pdf::TextBox casellaDiTesto(TDataSet &ds, int nAllinea, bool lDaScandire)
{
    pdf::TextBox box;
    box.text = testo(ds, "STRINGA");
    box.align = nAllinea;
    box.bold = true;
    const double nDim = numero(ds, "DIM");
    box.size = dimensioneTesto(
        box.text, nDim, ds.FieldByName(QStringLiteral("FONTSIZE"))->AsInteger(), lDaScandire);
    const double h = pdf::textHeightMm(kCourier, true, box.size);
    // RIGA is close to the middle of the box, not its top: with RIGA 100 and a text 4 mm high the
    // box runs from 97.7 to 102.7.
    box.rect = QRectF(numero(ds, "COLONNA"), numero(ds, "RIGA") - (h / 2 + 0.3), nDim, h + 1);
    return box;
}

// Millimetres added to COLONNA and RIGA to get the left and top edge of a form field; drawn texts
// do not use them.
struct Correzioni {
    double colonna, riga;
};

// The field of a record: named by its number in the call and the form's
// number, or for the F24 by VARIABILE (shared by the copies) with the kind,
// comb and length its table gives.
pdf::FormField campoDelModulo(TDataSet &ds, int nPagina, bool lF24, int nNumero, int n,
                              Correzioni correzioni)
{
    pdf::FormField field;
    field.page = nPagina;
    // The fifth field of form number 12 is CAMPO5_12. For the F24 this name is replaced below.
    field.name = QStringLiteral("CAMPO%1_%2").arg(n).arg(nNumero);
    if (lF24) {
        const QString variabile = testo(ds, "VARIABILE");
        const int tipo = ds.FieldByName(QStringLiteral("TIPO"))->AsInteger();
        const int quanti = ds.FieldByName(QStringLiteral("QUANTI"))->AsInteger();
        field.name = variabile.isEmpty() ? QStringLiteral("CAMPO%1").arg(n) : variabile;
        // A radio position without VARIABILE counts as kind 1 and so does not become a check box.
        // The tests on tipo below still see the 4 of the table.
        const int tipoCampo = variabile.isEmpty() && tipo == 4 ? 1 : tipo;
        // Our kit has no radio buttons: a radio position is a check box.
        if (tipoCampo == 3 || tipoCampo == 4)
            field.kind = pdf::FormField::CheckBox;
        if (tipo == 3)
            field.checkStyle = pdf::FormField::Check;
        // A positive QUANTI is both the longest input and the number of comb cells; zero leaves
        // the field without either setting.
        if (quanti > 0 && tipo != 4) {
            field.maxLength = quanti;
            field.comb = true;
        }
    }
    field.rect = QRectF(numero(ds, "COLONNA") + correzioni.colonna,
                        numero(ds, "RIGA") + correzioni.riga, numero(ds, "DIM"), 5);
    // A record that names no alignment gives -1, which becomes left here; drawn texts take over
    // the previous alignment instead.
    field.quadding = std::max(0, allineamento(testo(ds, "GIUSTIFICA")));
    field.standardFont = QStringLiteral("Courier-Bold");
    // In a PDF form, size 0 asks the viewer to choose a size that fits the field.
    field.fontSize = 0;
    field.value = testo(ds, "STRINGA");
    // Any content ticks a check box, even a single space, as the text is not trimmed.
    field.checked = !field.value.isEmpty();
    return field;
}

bool mancaColonna(TDataSet &ds, const QStringList &colonne, const QString &cFileModello)
{
    // Stops at the first column that is missing, so the user gets one message even when several
    // are absent.
    for (const QString &colonna : colonne)
        if (!ds.FindField(colonna)) {
            MessaggioErrore(
                QStringLiteral("Nella tabella delle posizioni del modello \"%1\" manca il campo %2")
                    .arg(QDir::toNativeSeparators(cFileModello), colonna));
            return true;
        }
    return false;
}

} // namespace

QString ProduttoreModuliPDF()
{
    using namespace platform::registry;
    // Trimming makes an address of blanks count as none, which avoids empty parentheses after the
    // name.
    const QString sito = platform::Settings()
                             .readString(QLatin1String(MakerKey), QLatin1String(MakerWebSite))
                             .trimmed();
    const QString societa = QStringLiteral("Morvel Srl");
    return sito.isEmpty() ? societa : societa + QStringLiteral(" (") + sito + QLatin1Char(')');
}

QString CartellaModuliPDF()
{
    return QDir(TempPath).filePath(QStringLiteral("TEMPPDF"));
}

bool CompilaModuloPDF(TDataSet &Posizioni, const QString &cFileModello, const QString &cNome,
                      int nNumero, bool lEditabile, int nPagine, bool lApri)
{
    const bool lF24 = cNome == QLatin1String("MODELLOF24");
    const bool lF23 = cNome == QLatin1String("MODELLOF23");
    QStringList colonne{QStringLiteral("STRINGA"),    QStringLiteral("RIGA"),
                        QStringLiteral("COLONNA"),    QStringLiteral("DIM"),
                        QStringLiteral("GIUSTIFICA"), QStringLiteral("FONTSIZE")};
    // These columns are read only when F24 fields are created, so a drawn F24 is accepted without
    // them.
    if (lEditabile && lF24)
        colonne << QStringLiteral("VARIABILE") << QStringLiteral("TIPO") << QStringLiteral("QUANTI")
                << QStringLiteral("NOMECAMPO");
    if (mancaColonna(Posizioni, colonne, cFileModello))
        return false;

    std::unique_ptr<pdf::PdfEditor> modulo;
    try {
        modulo = std::make_unique<pdf::PdfEditor>(cFileModello);
    } catch (const pdf::EPdfError &e) {
        MessaggioErrore(e.message());
        return false;
    }
    // Only the page selected when the template is loaded, the first.
    modulo->SetPageSize(1, QSizeF(210, 297));

    // The column is optional. Shrinking needs it to be present and false; a table without it keeps
    // the nominal text sizes.
    TField *daScandire = Posizioni.FindField(QStringLiteral("DASCANDIRE"));
    // Fields are 5 mm high, so -2.5 centres an F24 field on RIGA, while -2.0 puts the centre of
    // the others 0.5 mm below it.
    const Correzioni correzioni = lF24 ? Correzioni{-0.5, -2.5} : Correzioni{0, -2.0};
    RuoliCampiF24 ruoli;
    // Not reset between pages, so that numbered fields on different pages get different names.
    int n = 1;
    // Holds until a record names another alignment: DESTRA, blank, CENTRO draw as right, right,
    // centred.
    int nAllinea = 0;
    for (int p = 1; p <= nPagine; ++p) {
        std::vector<pdf::TextBox> caselle;
        Posizioni.First();
        while (!Posizioni.Eof()) {
            if (lEditabile) {
                pdf::FormField field = campoDelModulo(Posizioni, p, lF24, nNumero, n, correzioni);
                if (lF24 && !testo(Posizioni, "VARIABILE").isEmpty())
                    ruoli.Imposta(field, Posizioni);
                modulo->AddFormField(field);
                ++n;
            } else {
                const int a = allineamento(testo(Posizioni, "GIUSTIFICA"));
                if (a >= 0)
                    nAllinea = a;
                caselle.push_back(
                    casellaDiTesto(Posizioni, nAllinea, daScandire && !daScandire->AsBoolean()));
            }
            // From the second page on, the F23 leaves out its last three records. With 50 records,
            // and RecNo counting from 1, record 47 has just been placed, the move goes to 50 and
            // Next ends the page.
            if (lF23 && p >= 2 && Posizioni.RecordCount() - Posizioni.RecNo() == 3)
                Posizioni.MoveBy(3);
            Posizioni.Next();
        }
        modulo->DrawTextBoxes(p, caselle);
    }

    const QString cartella = CartellaModuliPDF();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(cartella)) {
        MessaggioErrore(QStringLiteral("Impossibile creare la cartella \"%1\"")
                            .arg(QDir::toNativeSeparators(cartella)));
        return false;
    }
    // The same form and number lead to the same path on every run, for example MODELLOF24_12.PDF.
    const QString cFile =
        QDir(cartella).filePath(cNome + QLatin1Char('_') + QString::number(nNumero) + ".PDF");
    report::DocumentInfo info;
    info.author = QStringLiteral("Morvel Srl");
    info.creator = QStringLiteral("Lantica");
    info.producer = ProduttoreModuliPDF();
    try {
        modulo->Save(cFile, info);
    } catch (const pdf::EPdfError &e) {
        MessaggioErrore(e.message());
        return false;
    }
    // True means that the file was saved; whether it could be opened does not change the result.
    if (lApri)
        ApriFile(cFile);
    return true;
}
