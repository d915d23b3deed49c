#pragma once
// The window of a long reading: "Pagina n di m" with a bar and the button
// "Annulla". It shows itself only once the reading has taken a moment, so a
// small file reads without it.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProgressDialog;

class ProgressoLettura
{
public:
    explicit ProgressoLettura(const QString &cTitolo);
    ~ProgressoLettura();
    ProgressoLettura(const ProgressoLettura &) = delete;
    ProgressoLettura &operator=(const ProgressoLettura &) = delete;

    // Before page `nPagina` (1-based) of `nPagine`; false once the user has
    // asked to stop.
    bool operator()(int nPagina, int nPagine);

private:
    std::unique_ptr<QProgressDialog> fFinestra;
};

// The pages' runs of a survey PDF (LeggiTestiVisuraPDF) read under this
// window, which closes before anything else is shown. Nothing when the
// user stopped the reading, or when the file was refused: then the reason
// has been shown.
std::optional<QStringList> LeggiPagineVisura(const QString &cFile);
