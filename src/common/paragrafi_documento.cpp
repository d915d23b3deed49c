/*
 * Two separate routes share one line break constant. Report paragraphs are drained from a memo
 * buffer line by line, while composed documents receive empty paragraphs and page breaks at a
 * position that the caller passes by reference and gets back advanced.
 */
#include "common/paragrafi_documento.h"

#include "common/penlow_routine.h"

namespace
{

// The lines of a paragraph that must still fit for the next one to be
// printed on the same page.
constexpr int kRigheMinime = 3;

const QString aCapo = QStringLiteral("\r\n");

} // namespace

QString TogliACapoFinali(const QString &cTesto)
{
    QString testo = cTesto;
    // Only whole CR LF pairs go, two characters a turn; a lone LF at the end stays.
    while (testo.endsWith(aCapo))
        testo.chop(2);
    return testo;
}

void StampaParagrafo(report::TBaseReport &report, const QString &cTesto, double nRientro)
{
    report::TMemoBuf memo;
    memo.SetText(TogliACapoFinali(cTesto));
    memo.PrintStart = report.LeftMargin() + nRientro;
    memo.PrintEnd = report.PageWidth() - report.RightMargin();
    memo.justify = report::Justify::Block;
    while (!memo.Empty()) {
        report.KeepTogether(kRigheMinime);
        report.PrintMemo(memo, 1, false);
    }
}

void InserisciRigheVuote(richtext::WpDocument &control, int &nPosizione, int nRighe, int nSize)
{
    // Read before the loop overwrites it. Three rows from position 10 return 13.
    const int size = control.FontSize();
    for (int i = 0; i < nRighe; ++i) {
        control.setSelStart(nPosizione);
        control.setFontSize(nSize);
        nPosizione = InserisciTesto(control, aCapo, nPosizione);
    }
    control.setFontSize(size);
}

void InserisciSaltoPagina(richtext::WpDocument &control, int &nPosizione)
{
    nPosizione = InserisciTesto(control, QStringLiteral("\f"), nPosizione);
}
