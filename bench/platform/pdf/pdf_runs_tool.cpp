// Prints the text runs of every page of a PDF file, one line per run.

#include "platform/pdf/pdf_document.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s file.pdf\n", argv[0]);
        return 2;
    }
    try {
        pdf::PdfDocument doc(QString::fromLocal8Bit(argv[1]));
        for (int page = 1; page <= doc.PageCount(); ++page) {
            const QByteArray text = doc.GetPageText(page).toUtf8();
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        }
    } catch (const pdf::EPdfError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
