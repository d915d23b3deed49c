#pragma once
// The reading of a cadastral survey printed as PDF: the text runs of its
// pages, one line per run ("x,y,colour,size,"font","text""), become the rows
// of buildings and land parcels that the survey lists. The columns of the
// cadastre's print layouts are recognised by the x position of each run.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One row of the survey's work table (IMMOBILIVISURA) as the reader fills it.
struct RigaVisura {
    QString CATASTO; // "CF" building, "CT" land
    QString COMUNE;
    // The municipality's cadastral code, when the survey gives it: it tells
    // apart municipalities of the same name.
    QString CODICECOMUNE;
    QString SEZIONE;
    QString FOGLIO;
    QString MAPPALE;
    QString SUB;
    QString ZONA;
    QString CATEGORIA;
    QString CLASSE;
    QString CONSISTENZA;           // as printed; land: the area as HHH.AA.CC
    std::optional<double> RENDITA; // buildings' income, land's reddito dominicale
    std::optional<double> RAL;     // land's reddito agrario
    QString UBICAZIONE;            // address; land: quality of cultivation
    QString NCIVICO;
    QString PIANO;
    QString OSSERVAZIONI;
    // 1 joined to the row before; none left empty (not joined either).
    std::optional<int> GRAFFATO = 0;
    QString UBICAZIONE2;
    QString CONSISTENZA2;
    std::optional<double> RENDITA2;
    std::optional<double> RAL2;
    QString PORZIONE;
    QString PORZIONE2;
};

struct OpzioniVisura {
    // "Dividi particelle in porzioni": a parcel's second quality line keeps
    // its own area and incomes.
    bool lDividiPorzioni = true;
    // The land-register code of "MUNICIPALITY SECTION" (the SEZCT table);
    // empty when unknown.
    std::function<QString(const QString &cNome)> SiglaSezione;
};

// True when the text, with every "." read as the decimal comma, is a
// number from lo to hi (both included).
bool PosizioneNellIntervallo(const QString &cTesto, double lo, double hi);

// The last comma-separated field of a line, double quotes removed: the
// text of the run when it holds no comma.
QString UltimoCampo(const QString &cLinea);

// The lines of the pages' texts (each page's runs joined by CR LF), empty
// ones dropped, with every numeric x and y rewritten with two decimals and
// a point ("114.50"), so that the first characters of a line place it.
QStringList LineeVisura(const QStringList &testiPagine);

// The rows the survey's lines list, in reading order.
QList<RigaVisura> LeggiRigheVisura(const QStringList &linee, const OpzioniVisura &opzioni);

inline const QString TestoGraffato = QStringLiteral("Graffato al precedente progressivo");
