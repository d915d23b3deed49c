#pragma once
// One walk over a report's contents, drawn by either rendering: the PDF of
// the code-drawn report or the composed word-processor document. The walk
// says what comes (a paragraph, a heading, the valuation table) and where
// room is left between blocks; how much room each rendering leaves there is
// one table.

#include "contracts/report_pratica.h"
#include "platform/report/base_report.h"

#include <QString>

#include <vector>

// The places between blocks where the renderings leave room.
enum class Spazio {
    PrimaUbicazioneLotto,
    DopoUbicazione,
    PrimaDescrizione,
    DopoTitoloDescrizione,
    DopoDescrizione,
    PrimaDatiCatastali,
    DopoTitoloDatiCatastali,
    DopoFraseCatastale,
    DopoTitoloQuote,
    DopoQuote,
    DopoTitoloValutazione,
    DopoTabellaValutazione,
    DopoStima,
    PrimaNote,
    DopoTitoloNote,
    DopoNote,
};

// Which of the report's two indents a PDF paragraph takes: the location
// line's or the rest's. The composed document has no indents.
enum class Rientro { Ubicazione, Corpo };

// One line of a property's valuation.
struct RigaValutazioneScheda {
    QString cDescrizione;
    bool lMetriQuadri = false; // surface in m², else a percentage
    double nSuperficie = 0, nValoreMq = 0, nValoreTotale = 0;
};

// The four cells of a valuation line; the renderings differ in what comes
// between a percentage and its sign.
QStringList CelleValutazione(const RigaValutazioneScheda &riga, const QString &cSegnoPercento);

class ScritturaReport
{
public:
    virtual ~ScritturaReport() = default;
    virtual void Testo(const QString &cTesto, Rientro rientro) = 0;
    // An underlined heading.
    virtual void Titolo(const QString &cTesto, Rientro rientro) = 0;
    virtual void Lascia(Spazio spazio) = 0;
    // The lines of a valuation and their total ("Sommano").
    virtual void Valutazione(const std::vector<RigaValutazioneScheda> &righe) = 0;
    // Between two properties: the next begins on a new page.
    virtual void NuovaPagina() = 0;
};

// The PDF rendering: paragraphs through the paragraph printer at the
// report's indents (mm), room as line feeds.
class ScritturaPDF : public ScritturaReport
{
public:
    ScritturaPDF(report::TBaseReport &r, double nRientroUbicazione, double nRientroCorpo)
        : fReport(r), fRientroUbicazione(nRientroUbicazione), fRientroCorpo(nRientroCorpo)
    {
    }
    void Testo(const QString &cTesto, Rientro rientro) override;
    void Titolo(const QString &cTesto, Rientro rientro) override;
    void Lascia(Spazio spazio) override;
    void Valutazione(const std::vector<RigaValutazioneScheda> &righe) override;
    void NuovaPagina() override;

private:
    double rientro(Rientro r) const;
    report::TBaseReport &fReport;
    double fRientroUbicazione, fRientroCorpo;
};

// The composed rendering: texts at the input position, room as empty
// paragraphs of 10 points, the valuation as two tables.
class ScritturaComposta : public ScritturaReport
{
public:
    explicit ScritturaComposta(ComposizioneReport &composizione) : fComposizione(composizione) {}
    void Testo(const QString &cTesto, Rientro rientro) override;
    void Titolo(const QString &cTesto, Rientro rientro) override;
    void Lascia(Spazio spazio) override;
    void Valutazione(const std::vector<RigaValutazioneScheda> &righe) override;
    void NuovaPagina() override;

private:
    ComposizioneReport &fComposizione;
};
