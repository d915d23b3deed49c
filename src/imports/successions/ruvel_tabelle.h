#pragma once
// What a file of the succession program is read into: its parties,
// properties, notes and note holders in four memory datasets, the numbers
// the parties take in the practice, and the shares of a division project
// built from the note holders. Both readers (the fixed-column text and the
// archive of tables) fill them the same way.

#include "platform/data/client_dataset.h"

#include <QString>

#include <map>
#include <stdexcept>
#include <vector>

// A file that cannot be read; the message is the one the user sees.
class ErroreLetturaRuvel : public std::runtime_error
{
public:
    explicit ErroreLetturaRuvel(const QString &cMessaggio);
    QString messaggio() const { return fMessaggio; }

private:
    QString fMessaggio;
};

// The text every refused reading begins with, followed by the reason.
inline const QString PrefissoLetturaImpossibile =
    QStringLiteral("Impossibile leggere il file selezionato: ");

class TabelleRuvel
{
public:
    TClientDataSet ClientDataSetSOGGETTI, ClientDataSetIMMOBILI, ClientDataSetNOTE,
        ClientDataSetINTESTANOTE;

    // The practice is a division project: shares and notes are kept, and no
    // typology is given to buildings.
    bool lImportaQuote = false;
    // The number before the first party's: the practice's own numbering in a
    // division project, else 0.
    int nBaseNumerazione = 0;

    // The four datasets defined afresh, created empty and opened; the
    // numbering starts again.
    void CreaTabelleImportazione();

    // Appends a party read with the file's number nNumeroFile and kind
    // cTipoSoggetto and fills the fields every reader sets (IDUNICO, TIPO,
    // TIPOSOGGETTO, IMPORT: a renouncing party is not ticked, so that showing
    // the renouncers again does not import them unasked); left in insert for
    // the reader to fill the rest.
    void AggiungiSoggetto(int nNumeroFile, const QString &cTipoSoggetto);
    // The practice-to-be's number of the party the file numbers nNumeroFile;
    // a number of no party read is kept.
    int NumeroNuovo(int nNumeroFile) const;

    // In a division project, and when a note was read, every property with a
    // note gets its shares lines and text from the note's holders.
    void CostruisciQuote();

    // A property's shares lines and text for the practice: each line's party
    // number becomes the one the practice gave the party (`numeri`, from the
    // wizard's number); the lines of parties not imported go, and with them
    // their entries of the text.
    void QuotePerPratica(const QString &cQuote, const std::map<int, int> &numeri,
                         QString &cQuotePratica, QString &cTestoPratica);

    // True when a party or a property was read; both are then on their first
    // row.
    bool Trovati();

    // What the user should check before importing: one line for every
    // property whose income was read negative (an income is never below
    // zero, so the file is most likely wrong there).
    QStringList Avvisi();

private:
    // "COGNOME-RAGSOC NOME" of the party with that number, empty for none.
    QString nomeSoggetto(int nIDUnico);

    std::vector<int> fNumeriFile, fNumeriNuovi;
};

// The right of a shares line for a right code of the file: full ownership
// for "01...", bare ownership for "02...", usufruct for "03", "07" and "08",
// none for any other code.
QString DirittoDaCodice(const QString &cCodice);
