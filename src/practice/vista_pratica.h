#pragma once
// What the practice commands need of the window that shows a practice: the
// page in view, the attachments grid of that page, the selection of a grid.
// The practice window fills these; without a window (tests, a practice with
// no pages yet) each is empty and the commands behave as on a page that
// names nothing.

#include <QString>

#include <functional>
#include <optional>

class TDataSet;

// The attachment focused in a page's attachments grid: the name shown (the
// file name after the attachment prefix) and the file's full path.
struct AllegatoInVista {
    QString cNome;
    QString cPercorso;
};

struct TVistaPratica {
    // The object name of the page of the page control in view
    // ("cxTabSheetIMMOBILI").
    std::function<QString()> PaginaAttiva;
    std::function<void(const QString &cPagina)> MostraPagina;
    // Paints the window at once, before a long import starts.
    std::function<void()> Ridisegna;
    // The focused row of the attachments grid of the page in view; none
    // when the page has no such grid or the grid is empty.
    std::function<std::optional<AllegatoInVista>()> AllegatoCorrente;
    // Reads the attachments grid of the page in view again.
    std::function<void()> CaricaAllegati;
    // Leaves the current row of the dataset as the only selected one in the
    // grid of the page in view that shows it.
    std::function<void(TDataSet &dataSet)> SelezionaRigaCorrente;

    QString paginaAttiva() const { return PaginaAttiva ? PaginaAttiva() : QString(); }
};
