#pragma once
// The size beyond which a survey file is refused before it is read: the
// readers hold a whole file, and its parsed form, in memory.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

inline constexpr qint64 DimensioneMassimaVisura = 100LL * 1024 * 1024;

inline const QString TestoVisuraTroppoGrande =
    QStringLiteral("Il file selezionato è troppo grande per essere importato");

// True when the file is larger than DimensioneMassimaVisura.
bool VisuraTroppoGrande(const QString &cFile);

// What the PDF reader may unpack of a survey: a survey is a few hundred
// kilobytes of text, so pages that decode to more, or give more runs, are a
// hostile file or no survey.
inline constexpr qint64 ContenutoMassimoVisura = 32LL * 1024 * 1024;
inline constexpr size_t RunMassimeVisura = 200'000;

struct TestiVisuraPDF {
    QStringList pagine; // each page's runs as lines (PdfDocument::GetPageText)
    QString errore;     // why the file was not read, for the user
    bool annullata = false;
};

// Reads the pages' runs within the bounds above. `avanza(pagina, pagine)` is
// asked before each page; when it answers false the reading stops,
// cancelled. A file that does not read as PDF gives no pages and no error.
TestiVisuraPDF LeggiTestiVisuraPDF(const QString &cFile,
                                   const std::function<bool(int, int)> &avanza = {});
