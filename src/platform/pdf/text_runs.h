#pragma once
// The text runs of a page, read from its content stream: one run per
// text-showing operation (Tj, TJ, ' and "), in stream order.

#include "platform/pdf/pdf_document.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <vector>

namespace pdf
{

std::vector<TextRun> extractTextRuns(QPDFPageObjectHelper page);

} // namespace pdf
