#pragma once
// Documents converted by LibreOffice running headless, in place of the
// office automation of the Windows program: DOC (and ODT, PDF, RTF) output
// and page counts. One conversion runs at a time, each with a user profile
// of its own, and it has succeeded only when the output file exists.

#include <QString>

namespace office
{

// The message shown when LibreOffice Writer is not installed.
QString missingOfficeMessage();

// The program that converts, or an empty text when it is not installed.
QString officeProgram();

// Converts `input` into `output`, the format taken from the output's
// extension ("doc", "docx", "odt", "pdf", "rtf", and the templates "dot" and
// "stw"). An existing output is replaced only when the conversion succeeds.
// False with the reason in `error` when LibreOffice is missing, fails or
// runs out of time.
bool convertDocument(const QString &input, const QString &output, QString *error = nullptr,
                     int timeoutMs = 180000);

// What `composeOnTemplate` does to our text once it is in the template.
struct TemplateBody {
    // Every paragraph at the template's line spacing made exact, without
    // widow or orphan control: the lines stay on the template's ruling.
    bool exactTemplateSpacing = false;
    // Page breaks added at the end until the page count, on LibreOffice's
    // own layout, is a multiple of this (0: none).
    int padPagesToMultipleOf = 0;
};

// A new document made from `templateFile` (its page set-up, headers and
// styles, also where the user changed them) with `bodyRtf` set in where the
// template's text begins, written to `output` in the format of its
// extension. The body's last paragraph is joined to the template's and takes
// its format: a body that ends with an empty paragraph loses that one
// instead, and its last paragraph of text keeps its own. False with the reason in `error`, and `output` untouched, when
// LibreOffice is missing or fails.
bool composeOnTemplate(const QString &templateFile, const QString &bodyRtf, const QString &output,
                       const TemplateBody &options, QString *error = nullptr,
                       int timeoutMs = 180000);

// `source` written as a template in the format of `output`'s extension
// ("dot", "stw"), with its text and pages, after LibreOffice has laid it out
// on an even page as well: the Word export places a header's drawings where
// the layout put them, and those of the even pages' header at 0 when no even
// page was laid out. False with the reason in `error`, and `output`
// untouched, when LibreOffice is missing or fails.
bool writeTemplate(const QString &source, const QString &output, QString *error = nullptr,
                   int timeoutMs = 180000);

// The number of pages LibreOffice lays the document out on, or -1 (with the
// reason in `error`) when it cannot tell.
int documentPageCount(const QString &file, QString *error = nullptr);

} // namespace office
