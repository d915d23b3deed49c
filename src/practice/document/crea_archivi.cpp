/*
 * Builds the files of a practice's working folder: one XML table per schema entry, a few of them
 * with starting rows, plus copies of two contract models and the conformity statement found under
 * SystemPath. Each table's columns come from its PracticeTableSpec, looked up by name, so the
 * schema alone decides fields and order. Writing goes through a dataset local to the call; for
 * DATI, SOGGETTI and IMMOBILI a caller may instead pass its own dataset, which is prepared in
 * memory. Model and statement copies pass through copiaFile, whose failures are ignored here, so a
 * practice can be created without them.
 */
#include "practice/document/crea_archivi.h"

#include "base/database_error.h"
#include "common/global_settings.h"
#include "platform/data/client_dataset.h"
#include "platform/system/atomic_file.h"
#include "platform/system/file_helpers.h"
#include "practice/texts/descrizione_immobili.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The header's extern declaration, included above, gives these const arrays external linkage;
// without it they would be local to this unit.
const char16_t TestoAttestazioneUrbanistica[] =
    u"L'immobile è conforme ai titoli abilitativi edilizi indicati e non è interessato da "
    u"domande di concessione in sanatoria.";
const char16_t NomeFileAttestazione[] = u"Attestazione di conformità.rtf";

namespace
{

// The name must be one that practiceTable() knows: the result is dereferenced, and the assertion
// is checked only in builds that keep Q_ASSERT.
const PracticeTableSpec &tabella(const char *name)
{
    const PracticeTableSpec *table = practiceTable(QLatin1String(name));
    Q_ASSERT(table);
    return *table;
}

// Copies through a temporary file beside the target, so that a target is
// either absent, the old file or the complete copy.
bool copiaFile(const QString &from, const QString &to, bool replace)
{
    // Tested before anything is touched, so a missing source leaves the target as it was.
    if (!QFileInfo(from).isFile())
        return false;
    const QString partial = platform::partFileFor(to);
    // QFile::copy refuses an existing destination, so a leftover from an interrupted copy would
    // otherwise block this one.
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    // QFile::copy carries the source's permissions over; a read-only model would give the practice
    // a file its owner could not edit.
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
    if (replace)
        return platform::commitPart(partial, to);
    // A target that already exists makes this rename fail; the old file wins and the temporary
    // copy is removed.
    const bool done = platform::renameNoReplace(partial, to);
    if (!done)
        QFile::remove(partial);
    return done;
}

using Righe = void (*)(TClientDataSet &);

// Writes the table empty, or with the rows `righe` appends, as a UTF-8 XML
// packet replacing the file of that name.
void scriviTabella(const QString &cCartella, const char *name, Righe righe = nullptr)
{
    // The fields must be defined before CreateDataSet builds the table from them, and rows can
    // only be appended once it exists.
    TClientDataSet dataSet;
    DefinisciCampi(dataSet.FieldDefs, tabella(name));
    dataSet.CreateDataSet();
    if (righe)
        righe(dataSet);
    // The name is written exactly as given, "VINCOLI" becoming VINCOLI.XML; unlike FileTabella,
    // this does not look for another spelling already in the folder.
    dataSet.SaveToFile(platform::joinPath(cCartella, QLatin1String(name) + QStringLiteral(".XML")),
                       dfXMLUTF8);
}

// The dataset decides the mode. With one, the folder, the name's file and `righe` play no part, so
// a caller's DATI dataset starts without the initial record.
void definisciOScrivi(TClientDataSet *dataSet, const QString &cCartella, const char *name,
                      Righe righe = nullptr)
{
    if (!dataSet) {
        scriviTabella(cCartella, name, righe);
        return;
    }
    // Definitions are replaced only while the dataset is closed; rows it held in memory are not
    // carried over.
    dataSet->Close();
    DefinisciCampi(dataSet->FieldDefs, tabella(name));
    dataSet->CreateDataSet();
    if (!dataSet->Active())
        dataSet->Open();
}

// The kind of practice starts as 1 here, since CreaPratica takes no kind; a caller wanting another
// of the kinds must set it afterwards.
void recordDati(TClientDataSet &d)
{
    d.Append();
    d.FieldByName(QStringLiteral("TIPOCONTRATTO"))->SetAsInteger(1);
    d.FieldByName(QStringLiteral("NUMEROCOPIEDOC2"))->SetAsInteger(2);
    d.FieldByName(QStringLiteral("SOGGETTAREGISTRO2"))->SetAsBoolean(true);
    d.FieldByName(QStringLiteral("ATTESTAZIONEURBANISTICA"))->SetAsBoolean(false);
    d.FieldByName(QStringLiteral("ATTESTAZIONEURBANISTICATESTO"))
        ->SetAsString(QString::fromUtf16(TestoAttestazioneUrbanistica));
    d.Post();
}

// Two rows that differ only in TIPO and ORDINE (1 and 1, then 2 and 2). They share their NOME, so
// NOME alone does not identify a row.
void righeVariabili(TClientDataSet &d)
{
    for (int tipo = 1; tipo <= 2; ++tipo) {
        d.Append();
        d.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(tipo);
        d.FieldByName(QStringLiteral("ORDINE"))->SetAsInteger(tipo);
        d.FieldByName(QStringLiteral("DESCRIZIONE"))
            ->SetAsString(QStringLiteral("Composizione dell'unità immobiliare"));
        d.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("IMMOBILE-COMPOSIZIONE"));
        d.FieldByName(QStringLiteral("TESTO"))->SetAsString(EsempioComposizioneImmobile());
        d.FieldByName(QStringLiteral("SISTEMA"))->SetAsBoolean(true);
        d.Post();
    }
}

void righeOpzioniStampa(TClientDataSet &d)
{
    d.Append();
    d.FieldByName(QStringLiteral("TITOLO1"))->SetAsString(QStringLiteral("RELAZIONE TECNICA"));
    d.FieldByName(QStringLiteral("SOTTOTITOLO1"))->SetAsString(QStringLiteral("$TIPOATTO$"));
    d.FieldByName(QStringLiteral("TITOLO2"))->SetAsString(QStringLiteral("$DANTICAUSA$"));
    d.FieldByName(QStringLiteral("TITOLO3"))->SetAsString(QStringLiteral("$AVENTICAUSA$"));
    // The placeholders are stored unexpanded, and they nest: filling in the titles gives
    // "RELAZIONE TECNICA ($TIPOATTO$ $DANTICAUSA$ - $AVENTICAUSA$)", which still holds
    // placeholders to resolve.
    d.FieldByName(QStringLiteral("INTESTAZIONE"))
        ->SetAsString(QStringLiteral("$TITOLO1$ ($SOTTOTITOLO1$ $TITOLO2$ - $TITOLO3$)"));
    d.FieldByName(QStringLiteral("SALTOPAGINALOTTO"))->SetAsBoolean(true);
    d.FieldByName(QStringLiteral("FIRMAACCETTAZIONELOTTO"))->SetAsBoolean(true);
    d.Post();
}

void righeGridLayout(TClientDataSet &d)
{
    d.Append();
    d.FieldByName(QStringLiteral("IDGRID"))->SetAsInteger(1);
    d.FieldByName(QStringLiteral("SETTAGGI"))->SetAsString(QStringLiteral("111011111011"));
    d.Post();
}

// Acts only when nCopia is exactly 1; any other value leaves the folder without the model.
void copiaModello(const QString &cCartella, int nCopia, const char *libreria, const char *modello,
                  const char *target)
{
    if (nCopia != 1)
        return;
    const QString source = platform::resolveCaseInsensitive(
        SystemPath, QLatin1String(libreria) + QLatin1Char('/') + QLatin1String(modello));
    const QString destination = platform::joinPath(cCartella, QLatin1String(target));
    // The rename in copiaFile only notices the exact name. On a case-sensitive disk a
    // "preliminare.xml" would escape it and leave two names differing only in case, of which
    // SalvaPratica packs just one.
    if (platform::existsCaseInsensitive(cCartella, QLatin1String(target)))
        return;
    copiaFile(source, destination, false);
}

} // namespace

QString FileTabella(const QString &cCartella, const QString &cTabella)
{
    return platform::resolveCaseInsensitive(cCartella, cTabella + QStringLiteral(".XML"));
}

void DefinisciCampi(TFieldDefs &defs, const PracticeTableSpec &table)
{
    // Clearing first lets the same definitions be filled again without duplicate fields.
    defs.Clear();
    for (const FieldSpec &field : table.fields)
        defs.Add(QLatin1String(field.name), field.type, field.size);
}

void DefinisciCampiDati(TFieldDefs &defs)
{
    DefinisciCampi(defs, tabella("DATI"));
}
void DefinisciCampiSoggetti(TFieldDefs &defs)
{
    DefinisciCampi(defs, tabella("SOGGETTI"));
}
void DefinisciCampiImmobili(TFieldDefs &defs)
{
    DefinisciCampi(defs, tabella("IMMOBILI"));
}

// A null dataset selects writing DATI.XML; recordDati runs only in that case.
void CreaArchivioDati(TClientDataSet *dataSet, const QString &cCartella)
{
    definisciOScrivi(dataSet, cCartella, "DATI", recordDati);
}
void CreaArchivioSoggetti(TClientDataSet *dataSet, const QString &cCartella)
{
    definisciOScrivi(dataSet, cCartella, "SOGGETTI");
}
void CreaArchivioImmobili(TClientDataSet *dataSet, const QString &cCartella)
{
    definisciOScrivi(dataSet, cCartella, "IMMOBILI");
}

void CreaArchivioPreliminare(const QString &cCartella, int nCopia)
{
    copiaModello(cCartella, nCopia, "PRELIMINARI", "01 - PRELIMINARE DI COMPRAVENDITA.XML",
                 "PRELIMINARE.XML");
}
void CreaArchivioProposta(const QString &cCartella, int nCopia)
{
    copiaModello(cCartella, nCopia, "PROPOSTE", "01 - PROPOSTA DI ACQUISTO.XML", "PROPOSTA.XML");
}

// This table and those below have no dataset variant: a call replaces the file in the folder, rows
// included, with its initial state.
void CreaArchivioVariabili(const QString &c)
{
    scriviTabella(c, "VARIABILI", righeVariabili);
}
void CreaArchivioIpocatastale(const QString &c)
{
    scriviTabella(c, "IPOCATASTALE");
}
void CreaArchivioUrbanistica(const QString &c)
{
    scriviTabella(c, "URBANISTICA");
}
void CreaArchivioAcconti(const QString &c)
{
    scriviTabella(c, "ACCONTI");
}
void CreaArchivioAtti(const QString &c)
{
    scriviTabella(c, "ATTI");
}
void CreaArchivioCertificazioni(const QString &c)
{
    scriviTabella(c, "CERTIFICAZIONI");
}
void CreaArchivioAltro(const QString &c)
{
    scriviTabella(c, "ALTRO");
}
void CreaArchivioDichiarazioneParti(const QString &c)
{
    scriviTabella(c, "DICHIARAZIONEPARTI");
}
void CreaArchivioServitu(const QString &c)
{
    scriviTabella(c, "SERVITU");
}
void CreaArchivioVincoli(const QString &c)
{
    scriviTabella(c, "VINCOLI");
}
void CreaArchivioDocFoto(const QString &c)
{
    scriviTabella(c, "DOCFOTO");
}
void CreaArchivioSopralluoghi(const QString &c)
{
    scriviTabella(c, "SOPRALLUOGHI");
}
void CreaArchivioOpzioniStampa(const QString &c)
{
    scriviTabella(c, "OPZIONISTAMPA", righeOpzioniStampa);
}
void CreaArchivioDettaglioValutazione(const QString &c)
{
    scriviTabella(c, "DETTAGLIOVALUTAZIONE");
}
void CreaArchivioLotti(const QString &c)
{
    scriviTabella(c, "LOTTI");
}
void CreaArchivioGridLayout(const QString &c)
{
    scriviTabella(c, "GRIDLAYOUT", righeGridLayout);
}

void CopiaAttestazione(const QString &cCartella)
{
    const QString name = QString::fromUtf16(NomeFileAttestazione);
    const QString source = platform::resolveCaseInsensitive(SystemPath, name);
    // Other spellings of the name are removed so that a lookup without regard to case finds a
    // single statement. The exact name is skipped because copiaFile replaces it in one step,
    // keeping the old file until the copy is complete.
    for (const QString &variant : platform::caseVariants(cCartella, name)) {
        if (variant != name)
            QFile::remove(platform::joinPath(cCartella, variant));
    }
    copiaFile(source, platform::joinPath(cCartella, name), true);
}

// Null datasets make the first three calls write files. nModelli reaches both model copies as
// nCopia, so 1 brings in both and any other value neither. An EDatabaseError from a table ends the
// sequence, and the files already written stay in the folder for the caller to deal with.
void CreaPratica(const QString &cCartella, int nModelli)
{
    CreaArchivioDati(nullptr, cCartella);
    CreaArchivioImmobili(nullptr, cCartella);
    CreaArchivioSoggetti(nullptr, cCartella);
    CreaArchivioPreliminare(cCartella, nModelli);
    CreaArchivioProposta(cCartella, nModelli);
    CreaArchivioVariabili(cCartella);
    CreaArchivioIpocatastale(cCartella);
    CreaArchivioUrbanistica(cCartella);
    CreaArchivioAcconti(cCartella);
    CreaArchivioAtti(cCartella);
    CreaArchivioCertificazioni(cCartella);
    CreaArchivioAltro(cCartella);
    CreaArchivioDichiarazioneParti(cCartella);
    CreaArchivioServitu(cCartella);
    CreaArchivioVincoli(cCartella);
    CreaArchivioDocFoto(cCartella);
    CreaArchivioSopralluoghi(cCartella);
    CreaArchivioOpzioniStampa(cCartella);
    CreaArchivioDettaglioValutazione(cCartella);
    CreaArchivioLotti(cCartella);
    CreaArchivioGridLayout(cCartella);
    CopiaAttestazione(cCartella);
}
