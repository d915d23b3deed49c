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
// extension ("doc", "docx", "odt", "pdf", "rtf"). An existing output is
// replaced only when the conversion succeeds. False with the reason in
// `error` when LibreOffice is missing, fails or runs out of time.
bool convertDocument(const QString &input, const QString &output, QString *error = nullptr,
                     int timeoutMs = 180000);

// The number of pages LibreOffice lays the document out on, or -1 (with the
// reason in `error`) when it cannot tell.
int documentPageCount(const QString &file, QString *error = nullptr);

} // namespace office
