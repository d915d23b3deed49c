#pragma once
// The paragraph routines that the practice reports and the technical report
// share: a memo text printed as a block-justified paragraph of a code-drawn
// report, and the empty paragraphs and page breaks of a composed document.

#include "platform/report/base_report.h"
#include "platform/richtext/wp_document.h"

#include <QString>

// The text without the line breaks (CR LF) it ends with.
QString TogliACapoFinali(const QString &cTesto);

// Prints the text, without its trailing line breaks, block-justified from
// the left margin + nRientro (mm) to the right edge of the printing width,
// one line at a time: a page with fewer than 3 lines left gives way to a new
// one before the line. The report is left on the line after the paragraph.
void StampaParagrafo(report::TBaseReport &report, const QString &cTesto, double nRientro);

// Inserts nRighe empty paragraphs of nSize points at nPosizione, which
// follows them; the font size in force before is put back.
void InserisciRigheVuote(richtext::WpDocument &control, int &nPosizione, int nRighe, int nSize);

// Inserts a page break at nPosizione, which moves past it.
void InserisciSaltoPagina(richtext::WpDocument &control, int &nPosizione);
