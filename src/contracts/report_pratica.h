#pragma once
// The frame that the practice reports share: the letterhead and options
// they load, the names of their output files, the page frame of their PDF,
// the run that writes and opens the PDF, and the composition on the
// progress window's hidden document, saved in the word-processor format of
// the settings.

#include "common/routine_stampe.h"
#include "platform/data/dataset.h"
#include "platform/report/report_system.h"
#include "platform/richtext/wp_document.h"

#include <QString>

class TPratica;

// What every report reads of the system folder's settings tables.
struct ImpostazioniReport {
    QString cRagioneSociale; // INTESTAZIONE.RAGIONESOCIALE
    QString cFontName;       // OPZIONI.FASCICOLOFONTNAME
    QString cTipoWP;         // OPZIONI.TIPOWP: "1" PNL, "2" DOC, "3" RTF
};

// Loads both tables; a missing or damaged one raises EDatabaseError.
ImpostazioniReport CaricaImpostazioniReport();

// The inner margin of the reports' tab stops (a "5" in their layouts).
inline constexpr double kMargineTab = 1.0;

// The name of a practice report in the working folder: today's date for
// file names, the title part (". Schede immobili") and the extension in
// capitals, an earlier file of that name replaced.
QString NomeReportPratica(const TPratica &pratica, const QString &cTitolo,
                          const QString &cEstensione);

// Creator "Lantica", the title, author and producer "Morvel".
report::DocumentInfo InformazioniReportPratica(const QString &cTitolo);

// The page frame: the title and the letterhead over a line at the top, "Pagina
// n di m" over a line at the foot, both two points smaller than the body;
// the body goes on 10 mm below the top margin.
void CorniceReportPratica(report::TBaseReport &r, const QString &cTitolo,
                          const QString &cRagioneSociale);

// The printing width: the page less both margins.
double AreaStampa(const report::TBaseReport &r);

// An amount or area of a scale-2 field: grouped thousands, two decimals.
QString Importo(double nValore);

// The composition of a practice report on a new progress window, which it
// frees when it ends: the document is A4 portrait with margins of 850
// twips, in the report's font at 11 points, and the texts go in at the input
// position.
class ComposizioneReport
{
public:
    ComposizioneReport(const QString &cLavoro, const QString &cFontName);
    ~ComposizioneReport();
    ComposizioneReport(const ComposizioneReport &) = delete;
    ComposizioneReport &operator=(const ComposizioneReport &) = delete;

    richtext::WpDocument &Documento();
    int &Posizione() { return fPosizione; }

    // Text at the input position, which moves past it.
    void Testo(const QString &cTesto);
    // An underlined heading.
    void Titolo(const QString &cTesto);
    // Empty paragraphs of 10 points.
    void RigheVuote(int nRighe);
    void SaltoPagina();
    // Moves the input position to the end of the document, past a table.
    void Fine();
    // The progress window's phase: "Fase n di m" before each unit of work.
    void Fase(int nUnita);

    // Saves the document under the report's name in the format TIPOWP
    // chooses and opens it; any other TIPOWP shows "Errore durante la
    // creazione documento" and writes nothing.
    void Salva(const TPratica &pratica, const QString &cTitolo, const QString &cTipoWP);

private:
    int fPosizione = 0;
    int fFase = 1;
};

// A dataset that a report walks: its controls are disabled and its
// position kept until the report leaves, also by an exception.
class ScorrimentoReport
{
public:
    explicit ScorrimentoReport(TDataSet &dataSet);
    ~ScorrimentoReport();
    ScorrimentoReport(const ScorrimentoReport &) = delete;
    ScorrimentoReport &operator=(const ScorrimentoReport &) = delete;

private:
    TDataSet &fDataSet;
    TBookmark fPosizione;
};
