/*
 * Checks a survey's size on disk and reads its pages under two running budgets, one for decoded
 * content and one for text runs. Both are shared by the whole document, so many modest pages can
 * exhaust them as one huge page can.
 */
#include "imports/surveys/limite_visure.h"

#include "platform/pdf/pdf_document.h"

#include <QFileInfo>

// QFileInfo gives a missing file the size 0, so it passes here and fails later, on reading.
bool VisuraTroppoGrande(const QString &cFile)
{
    return QFileInfo(cFile).size() > DimensioneMassimaVisura;
}

TestiVisuraPDF LeggiTestiVisuraPDF(const QString &cFile, const std::function<bool(int, int)> &avanza)
{
    TestiVisuraPDF testi;
    try {
        pdf::PdfDocument documento(cFile);
        const int pagine = documento.PageCount();
        qint64 contenuto = 0;
        size_t run = 0;
        for (int p = 1; p <= pagine; ++p) {
            if (avanza && !avanza(p, pagine)) {
                testi.pagine.clear();
                testi.annullata = true;
                return testi;
            }
            // The content is measured before it is parsed, so that a bomb
            // is never held in memory.
            contenuto += documento.ContentSize(p, ContenutoMassimoVisura - contenuto);
            if (contenuto > ContenutoMassimoVisura)
                throw pdf::EPdfTooLarge(pdf::tooLargeMessage(cFile));
            const auto runs = documento.TextRuns(p, RunMassimeVisura - run);
            run += runs.size();
            testi.pagine << pdf::textRunLines(runs);
        }
    } catch (const pdf::EPdfTooLarge &e) {
        testi.pagine.clear();
        testi.errore = e.message();
    } catch (const std::exception &) {
        // Pages read before the failure are dropped too, so a partial survey is not returned.
        testi.pagine.clear();
    }
    return testi;
}
