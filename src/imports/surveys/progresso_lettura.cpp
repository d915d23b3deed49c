/*
 * Shows progress while a survey PDF is read and turns the outcome into pages or nothing. The
 * reader calls the window before each page, and its answer decides whether reading goes on.
 */
#include "imports/surveys/progresso_lettura.h"

#include "common/messaggi.h"
#include "imports/surveys/limite_visure.h"

#include <QApplication>
#include <QProgressDialog>

ProgressoLettura::ProgressoLettura(const QString &cTitolo)
    : fFinestra(std::make_unique<QProgressDialog>(QString(), QStringLiteral("Annulla"), 0, 1,
                                                  QApplication::activeWindow()))
{
    fFinestra->setWindowTitle(cTitolo);
    fFinestra->setWindowModality(Qt::WindowModal);
    fFinestra->setMinimumDuration(500);
    // The window closes by its destruction, not by the bar reaching its end.
    fFinestra->setAutoReset(false);
    fFinestra->setAutoClose(false);
}

ProgressoLettura::~ProgressoLettura() = default;

bool ProgressoLettura::operator()(int nPagina, int nPagine)
{
    fFinestra->setMaximum(nPagine);
    fFinestra->setLabelText(QStringLiteral("Pagina %1 di %2").arg(nPagina).arg(nPagine));
    // A modal window handles its events here: the button can be pressed.
    fFinestra->setValue(nPagina - 1);
    return !fFinestra->wasCanceled();
}

std::optional<QStringList> LeggiPagineVisura(const QString &cFile)
{
    TestiVisuraPDF testi;
    {
        ProgressoLettura progresso(QStringLiteral("Lettura della visura"));
        // std::function copies what it is given and this window cannot be copied, so it goes by
        // reference.
        testi = LeggiTestiVisuraPDF(cFile, std::ref(progresso));
    }
    if (testi.annullata)
        return std::nullopt;
    if (!testi.errore.isEmpty()) {
        MessaggioErrore(testi.errore);
        return std::nullopt;
    }
    // A file that does not read as PDF arrives here as an empty list, which callers must tell
    // apart from nothing.
    return testi.pagine;
}
