#pragma once
// Runs a report drawn by code and writes it as a PDF file.

#include "platform/report/base_report.h"
#include "platform/report/document_info.h"

namespace report
{

class TRvSystem
{
public:
    using Hook = TBaseReport::Hook;

    PageSetup setup;
    DocumentInfo info;
    bool pdfA = false;

    // BeforePrint runs once before the first page, OnPrint draws the body;
    // the page hooks are those of TBaseReport.
    Hook BeforePrint, OnPrint, OnNewPage, OnPrintHeader, OnPrintFooter;

    // Draws the report and writes it to `fileName`. Raises EPdfError when
    // the file cannot be written; no partial file is left behind.
    void Execute(const QString &fileName);

    // Number of pages of the last execution.
    int PageCount() const { return fPageCount; }

private:
    int fPageCount = 0;
};

// Writes recorded pages as a PDF file (without the document information);
// a page without an orientation of its own has the setup's.
void writePdf(const QString &fileName, const PageSetup &setup,
              const std::vector<RecordedPage> &pages, bool pdfA, const QString &title,
              const std::vector<Orientation> &orientations = {});

} // namespace report
