/*
 * Edits the archive tables of the system folder and copies their ticked rows into a practice. One
 * class serves four archives: the constructor picks a row of kDifferenze, and the methods take
 * captions, file, copied fields and the way of ticking from it. FormShow loads the dataset the
 * other methods work on; the file is written back by OK or by Chiudi, depending on where the ticks
 * are kept. A second class edits the urban zones of one municipality and hands the chosen zone
 * back as text in cResult.
 */
#include "practice/archives/tabella_archivio.h"

#include "common/dataset_helpers.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"

#include <vector>

// What differs from one archive to the next, held as data so that TabellaArchivio needs no
// subclasses. The texts are UTF-8 and are decoded where they are used.
struct DifferenzeTabellaArchivio {
    const char *cCaption;
    const char *cFile;
    TClientDataSet TPratica::*tabellaPratica;
    const char *cNuovaRiga; // DESCRIZIONE of a new row; null: an empty row
    const char *cDomandaElimina;
    bool lDomandaSiNo; // yes/no with No preselected; else OK/Annulla
    std::vector<const char *> campiCopiati;
    // Sets fields of the practice's row that the archive doesn't supply; null when there are none.
    // copiaRiga calls it before posting the row.
    void (*valoriAggiunti)(TDataSet &riga);
    // Ticks kept in the archive's SELEZIONATO, and the archive saved on OK;
    // else ticks of the grid alone, the archive saved on closing.
    bool lSpuntaInArchivio;
    QString (*testoDescrizione)(TDataSet &riga);
};

namespace
{

QString campo(TDataSet &riga, const char *cNome)
{
    return riga.FieldByName(QLatin1String(cNome))->AsString();
}

// Adds the note in capitals: "Atto" with the note "bozza" gives "Atto (BOZZA) ", with a blank at
// the end. Without a note the description stands alone.
QString descrizioneDichiarazione(TDataSet &riga)
{
    const QString cNote = campo(riga, "NOTE");
    return campo(riga, "DESCRIZIONE") +
           (cNote.isEmpty() ? QString()
                            : QStringLiteral(" (") + cNote.toUpper() + QStringLiteral(") "));
}

// Puts the note on a line of its own: "Pianta" with the note "copia" gives "[PIANTA]", then
// "copia" below it.
QString descrizioneDocumentazione(TDataSet &riga)
{
    const QString cNote = campo(riga, "NOTE");
    return QStringLiteral("[") + campo(riga, "DESCRIZIONE").toUpper() + QStringLiteral("]") +
           (cNote.isEmpty() ? QString() : QStringLiteral("\n") + cNote);
}

QString descrizioneSemplice(TDataSet &riga)
{
    return campo(riga, "DESCRIZIONE");
}

// The constructor indexes this array with int(tipo), so the rows must stand in the order of
// TipoTabellaArchivio. A row out of place would open another archive's file and fill another table
// of the practice.
const DifferenzeTabellaArchivio kDifferenze[] = {
    {"Tabella dichiarazioni delle parti",
     "DICHIARAZIONEPARTI.CDS",
     &TPratica::ClientDataSetDICHIARAZIONEPARTI,
     "Nuova dichiarazione...",
     "Eliminare la dichiarazione selezionata?",
     false,
     {"DESCRIZIONE"},
     nullptr,
     true,
     descrizioneDichiarazione},
    {"Tabella altra documentazione",
     "ALTRADOCUMENTAZIONE.CDS",
     &TPratica::ClientDataSetALTRO,
     "Nuova documentazione...",
     "Eliminare la documentazione selezionata?",
     false,
     {"DESCRIZIONE", "NOTE"},
     [](TDataSet &riga) { riga.FieldByName(QStringLiteral("STAMPAALLEGATI"))->SetAsBoolean(true); },
     true,
     descrizioneDocumentazione},
    {"Tabella delle servitù",
     "SERVITU.CDS",
     &TPratica::ClientDataSetSERVITU,
     "Nuova servitù...",
     "Eliminare la servitù selezionata?",
     false,
     {"DESCRIZIONE"},
     [](TDataSet &riga) {
         riga.FieldByName(QStringLiteral("TIPOLOGIA"))->SetAsString(QStringLiteral("Esistente"));
     },
     true,
     descrizioneSemplice},
    {"Tabella vincoli",
     "VINCOLI.CDS",
     &TPratica::ClientDataSetVINCOLI,
     nullptr,
     "Eliminare il vincolo selezionato?",
     true,
     {"DESCRIZIONE", "NOTE"},
     nullptr,
     false,
     descrizioneSemplice},
};

const QString kSELEZIONATO = QStringLiteral("SELEZIONATO");
const QString kIDUNICO = QStringLiteral("IDUNICO");
const QString kORDINE = QStringLiteral("ORDINE");

// Either form of the question preselects the refusing button, so a hasty Enter deletes nothing.
bool conferma(const QString &cDomanda, bool lDomandaSiNo)
{
    return lDomandaSiNo ? DomandaSiNo(cDomanda, platform::Button::No)
                        : Conferma(cDomanda, platform::Button::Cancel);
}

} // namespace

TabellaArchivio::TabellaArchivio(TipoTabellaArchivio tipo, TPratica *pratica, bool lInsert)
    : differenze(kDifferenze[int(tipo)]), fPraticaForm(pratica), lInsert(lInsert)
{
}

QString TabellaArchivio::Caption() const
{
    return QString::fromUtf8(differenze.cCaption);
}

QString TabellaArchivio::file() const
{
    return platform::resolveCaseInsensitive(SystemPath, QLatin1String(differenze.cFile));
}

bool TabellaArchivio::TabellaVincoli() const
{
    // Only the constraints keep their ticks outside the archive, so this flag is enough to
    // recognise them. Another row with the flag false would be taken for the constraints here and
    // in Chiudi.
    return !differenze.lSpuntaInArchivio;
}

bool TabellaArchivio::DettaglioRaggruppato() const
{
    // The address within kDifferenze tells which archive this is, so `differenze` must refer to
    // the array's own row, not to a copy.
    return TabellaVincoli() ||
           &differenze == &kDifferenze[int(TipoTabellaArchivio::AltraDocumentazione)];
}

bool TabellaArchivio::SceltaPerPratica() const
{
    return TabellaVincoli() && fPraticaForm;
}

void TabellaArchivio::FormShow()
{
    ClientDataSetARCHIVIO.LoadFromFile(file());
    if (!ClientDataSetARCHIVIO.Active())
        ClientDataSetARCHIVIO.Open();
    ClientDataSetARCHIVIO.First();
}

bool TabellaArchivio::DettaglioAbilitato()
{
    return !ClientDataSetARCHIVIO.IsEmpty();
}

QString TabellaArchivio::TestoDescrizione()
{
    return differenze.testoDescrizione(ClientDataSetARCHIVIO);
}

void TabellaArchivio::Appendi()
{
    ClientDataSetARCHIVIO.Append();
    if (differenze.cNuovaRiga)
        ClientDataSetARCHIVIO.FieldByName(QStringLiteral("DESCRIZIONE"))
            ->SetAsString(QString::fromUtf8(differenze.cNuovaRiga));
    ClientDataSetARCHIVIO.Post();
}

void TabellaArchivio::Elimina()
{
    if (ClientDataSetARCHIVIO.IsEmpty() ||
        !conferma(QString::fromUtf8(differenze.cDomandaElimina), differenze.lDomandaSiNo))
        return;
    // The tick goes before the row does: after Delete the current row is another one, and its
    // IDUNICO would be erased instead.
    if (!differenze.lSpuntaInArchivio)
        fSpuntate.erase(ClientDataSetARCHIVIO.FieldByName(kIDUNICO)->AsInteger());
    ClientDataSetARCHIVIO.Delete();
}

bool TabellaArchivio::Spuntata()
{
    if (ClientDataSetARCHIVIO.IsEmpty())
        return false;
    if (differenze.lSpuntaInArchivio)
        return ClientDataSetARCHIVIO.FieldByName(kSELEZIONATO)->AsBoolean();
    return fSpuntate.count(ClientDataSetARCHIVIO.FieldByName(kIDUNICO)->AsInteger()) > 0;
}

void TabellaArchivio::InvertiSpunta()
{
    // Ticks choose rows for a practice, so without one they can't be changed.
    if (ClientDataSetARCHIVIO.IsEmpty() || !fPraticaForm)
        return;
    const bool lSpuntata = !Spuntata();
    if (differenze.lSpuntaInArchivio) {
        ClientDataSetARCHIVIO.Edit();
        ClientDataSetARCHIVIO.FieldByName(kSELEZIONATO)->SetAsBoolean(lSpuntata);
        ClientDataSetARCHIVIO.Post();
        return;
    }
    const int nId = ClientDataSetARCHIVIO.FieldByName(kIDUNICO)->AsInteger();
    if (lSpuntata)
        fSpuntate.insert(nId);
    else
        fSpuntate.erase(nId);
}

void TabellaArchivio::salva()
{
    DataSetAttivo(&ClientDataSetARCHIVIO);
    // Merges the pending edits into the data first, so that the file is saved without a change
    // log.
    ClientDataSetARCHIVIO.MergeChangeLog();
    ClientDataSetARCHIVIO.SaveToFile(file(), dfBinary);
}

void TabellaArchivio::Chiudi()
{
    // The other tables' Annulla drops what was edited.
    if (TabellaVincoli() && !fPraticaForm)
        salva();
}

// Copies fields by name, so each name in campiCopiati must exist in both datasets. The posted row
// stays current in the destination, and copiaSpuntate relies on that to set its ORDINE.
void TabellaArchivio::copiaRiga(TClientDataSet &destinazione)
{
    destinazione.Append();
    for (const char *cCampo : differenze.campiCopiati)
        destinazione.FieldByName(QLatin1String(cCampo))
            ->SetAsVariant(ClientDataSetARCHIVIO.FieldByName(QLatin1String(cCampo))->AsVariant());
    if (differenze.valoriAggiunti)
        differenze.valoriAggiunti(destinazione);
    destinazione.Post();
}

// Needs a practice: fPraticaForm is dereferenced without a test, and OK checks it beforehand. The
// walk moves the archive's current row because Spuntata looks at that row alone.
void TabellaArchivio::copiaSpuntate()
{
    TClientDataSet &destinazione = fPraticaForm->*differenze.tabellaPratica;
    TField *ordine = destinazione.FieldByName(kORDINE);
    for (ClientDataSetARCHIVIO.First(); !ClientDataSetARCHIVIO.Eof();
         ClientDataSetARCHIVIO.Next()) {
        if (!Spuntata())
            continue;
        int nOrdine = 0;
        // Inserted rows go before the practice's current row; appended
        // ones last, with their own IDUNICO as order.
        const bool lPrima = lInsert && !destinazione.IsEmpty();
        // The place is taken before copiaRiga, since appending moves the destination away from the
        // row the new one must precede.
        if (lPrima)
            nOrdine = SpostaOrdine(destinazione, kORDINE, 1);
        copiaRiga(destinazione);
        // IDUNICO is not among the copied fields, so it is read from the destination's new row
        // once that is posted. A row with IDUNICO 12 gets ORDINE 12.
        if (!lPrima)
            nOrdine = destinazione.FieldByName(kIDUNICO)->AsInteger();
        destinazione.Edit();
        ordine->SetAsInteger(nOrdine);
        destinazione.Post();
    }
}

void TabellaArchivio::OK()
{
    if (!differenze.lSpuntaInArchivio) {
        // The constraints: ticks of the grid alone, the archive as it is.
        if (fPraticaForm)
            copiaSpuntate();
        return;
    }
    // Saves the edits even when there is no practice to copy into. The ticks still set at this
    // point are cleared from the file by the second save below.
    salva();
    if (!fPraticaForm)
        return;
    ClientDataSetARCHIVIO.DisableControls();
    // Clears the ticks when OK ends, even if copying throws, so that the next opening starts with
    // none. It can't run earlier, because copiaSpuntate reads the ticks from SELEZIONATO. It also
    // turns the controls back on, to match the DisableControls above.
    struct Ripristino {
        TabellaArchivio &tabella;
        ~Ripristino()
        {
            TClientDataSet &archivio = tabella.ClientDataSetARCHIVIO;
            DataSetAttivo(&archivio);
            TField *selezionato = archivio.FieldByName(kSELEZIONATO);
            for (archivio.First(); !archivio.Eof(); archivio.Next()) {
                if (selezionato->AsBoolean()) {
                    archivio.Edit();
                    selezionato->SetAsBoolean(false);
                    archivio.Post();
                }
            }
            archivio.EnableControls();
            archivio.First();
            tabella.salva();
        }
    } ripristino{*this};
    copiaSpuntate();
}

TabellaZoneUrbanistiche::TabellaZoneUrbanistiche(int nIDComune, const QString &cComune, int nIDZona)
    : nIDComune(nIDComune), cComune(cComune), nIDZona(nIDZona)
{
}

void TabellaZoneUrbanistiche::FormShow()
{
    TClientDataSet &zone = ClientDataSetZONE;
    zone.LoadFromFile(
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("ZONEURBANISTICHE.CDS")));
    if (!zone.Active())
        zone.Open();
    // The filter captures a copy of the number, so it doesn't depend on this object's address.
    const int nComune = nIDComune;
    zone.OnFilterRecord = [nComune](TDataSet &riga, bool &accept) {
        accept = riga.FieldByName(QStringLiteral("IDCOMUNE"))->AsInteger() == nComune;
    };
    zone.SetFiltered(true);
    zone.First();
    // Looks for the zone after the filter is set and the first row is current. A negative nIDZona
    // means no zone to look for, and the first row stays current.
    if (nIDZona >= 0)
        zone.Locate(kIDUNICO, nIDZona);
}

void TabellaZoneUrbanistiche::Appendi()
{
    ClientDataSetZONE.Append();
    // Without the municipality's number the new row would fail the filter and drop out of the
    // zones shown.
    ClientDataSetZONE.FieldByName(QStringLiteral("IDCOMUNE"))->SetAsInteger(nIDComune);
    ClientDataSetZONE.FieldByName(QStringLiteral("ZONA"))
        ->SetAsString(QStringLiteral("Nuova zona..."));
    ClientDataSetZONE.Post();
}

void TabellaZoneUrbanistiche::Elimina()
{
    if (ClientDataSetZONE.IsEmpty() ||
        !Conferma(QStringLiteral("Eliminare la zona urbanistica selezionata?"),
                  platform::Button::Cancel))
        return;
    ClientDataSetZONE.Delete();
}

void TabellaZoneUrbanistiche::OK()
{
    TClientDataSet &zone = ClientDataSetZONE;
    DataSetAttivo(&zone);
    // Built while the filter is still on, so that the current row and the empty test concern this
    // municipality alone. Zone 7 named "B1" gives "7§B1"; with no zones the result is "0§".
    cResult = QString::number(zone.IsEmpty() ? 0 : zone.FieldByName(kIDUNICO)->AsInteger()) +
              QStringLiteral("§") +
              (zone.IsEmpty() ? QString() : zone.FieldByName(QStringLiteral("ZONA"))->AsString());
    // The file holds the zones of every municipality, not only those shown.
    zone.SetFiltered(false);
    zone.MergeChangeLog();
    zone.SaveToFile(
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("ZONEURBANISTICHE.CDS")),
        dfBinary);
}
