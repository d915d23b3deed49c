#pragma once
// The text runs of a page, read from its content stream: one run per
// text-showing operation (Tj, TJ, ' and "), in stream order, except that an
// operation whose offsets move its parts apart by more than two blanks
// gives a run per part (the cells of a line, as some writers put them).

#include "platform/pdf/pdf_document.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdint>
#include <vector>

namespace pdf
{

// Raised by extractTextRuns past its number of runs.
struct TooManyRuns {
};

std::vector<TextRun> extractTextRuns(QPDFPageObjectHelper page, size_t maxRuns = SIZE_MAX);

} // namespace pdf
