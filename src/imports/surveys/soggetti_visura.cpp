/*
 * Reads the people named in a survey into a work list, lets their ticks be changed, and appends
 * the ticked ones to the practice's parties. LeggiSoggetti has to run first, since it creates the
 * fields that the other methods reach by name. From then on the list is the shared state:
 * Selezionatutto and InvertiSelezione write SELEZIONE, and ButtonOKClick reads it to decide which
 * rows to copy.
 */
#include "imports/surveys/soggetti_visura.h"

#include "imports/surveys/limite_visure.h"
#include "imports/surveys/progresso_lettura.h"
#include "imports/surveys/righe_visura.h"

#include "common/clessidra.h"
#include "common/messaggi.h"
#include "common/municipality_lookup.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/aggiorna_archivi.h"

namespace
{

void Scrivi(TDataSet &d, const char *campo, const QVariant &valore)
{
    d.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
}

QString Testo(TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsString();
}

// An empty name, a closed municipalities table or any outcome other than Found gives an empty
// province, so the caller can store the result without a test.
QString ProvinciaDi(const QString &cComune)
{
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    if (cComune.isEmpty() || !comuni.Active())
        return {};
    const MunicipalityMatch trovato = findMunicipality(comuni, cComune);
    if (trovato.outcome != MunicipalityMatch::Found)
        return {};
    QString provincia;
    comuni.withRecordAt(trovato.row, [&] { provincia = Testo(comuni, "PROVINCIA"); });
    return provincia;
}

} // namespace

// Closing the list and clearing its definitions first lets a second reading start from an empty
// list instead of adding the same fields again.
void TImportaSoggettiVisure::CreaListaSoggetti()
{
    TClientDataSet &lista = ClientDataSetSOGGETTIVISURA;
    lista.Close();
    lista.FieldDefs.Clear();
    const struct {
        const char *nome;
        TFieldType tipo;
        int size;
    } campi[] = {
        {"COGNOME", ftWideString, 100},
        {"NOME", ftWideString, 100},
        {"IDUNICO", ftAutoInc, 0},
        {"TIPO", ftInteger, 0},
        {"DDINAS", ftDate, 0},
        {"LDINAS", ftWideString, 100},
        {"CODICEFISCALE", ftWideString, 16},
        {"SELEZIONE", ftBoolean, 0},
    };
    for (const auto &c : campi)
        lista.FieldDefs.Add(QLatin1String(c.nome), c.tipo, c.size);
    lista.IndexDefs.Clear();
    // IDUNICO closes the key because the index is unique: two people both called ROSSI MARIO get
    // different automatic numbers, so both rows can be posted.
    lista.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("COGNOME;NOME;IDUNICO"),
                        ixPrimary | ixUnique);
    lista.CreateDataSet();
    lista.SetIndexName(QStringLiteral("PrimaryIndex"));
}

bool TImportaSoggettiVisure::LeggiSoggetti()
{
    const Clessidra clessidra;
    // The size is checked before CreaListaSoggetti, so a refused file leaves an earlier list as it
    // was.
    if (VisuraTroppoGrande(cFileName)) {
        MessaggioErrore(TestoVisuraTroppoGrande);
        return false;
    }
    CreaListaSoggetti();
    std::optional<QStringList> pagine = LeggiPagineVisura(cFileName);
    if (!pagine)
        return false;
    // Backquotes become apostrophes before the lines are parsed, so a name printed as D`ANGELO is
    // stored as D'ANGELO.
    for (QString &pagina : *pagine)
        pagina.replace(u'`', u'\'');
    TClientDataSet &lista = ClientDataSetSOGGETTIVISURA;
    for (const SoggettoVisura &s : LeggiSoggettiVisura(LineeVisura(*pagine))) {
        lista.Append();
        // Each person starts on side 1, which the form shows as DANTI CAUSA; SELEZIONE is not
        // written here.
        Scrivi(lista, "TIPO", 1);
        Scrivi(lista, "COGNOME", s.COGNOME);
        Scrivi(lista, "NOME", s.NOME);
        Scrivi(lista, "LDINAS", s.LDINAS);
        // Without a valid birth date the field is left unset, and ButtonOKClick passes it on that
        // way.
        if (s.DDINAS.isValid())
            Scrivi(lista, "DDINAS", s.DDINAS);
        Scrivi(lista, "CODICEFISCALE", s.CODICEFISCALE);
        lista.Post();
    }
    if (lista.IsEmpty()) {
        Messaggio(
            QStringLiteral("Nessun dato relativo a soggetti è disponibile nel file selezionato"));
        return false;
    }
    lista.First();
    Messaggio(QStringLiteral("Sono stati importati n. ") + QString::number(lista.RecordCount()) +
              QStringLiteral(" soggetti.\r\n\r\nVerranno ora mostrati i dati rilevati al fine di "
                             "effettuare il controllo, la selezione e l'inserimento dei dati"));
    return true;
}

// The loop moves the cursor over the whole list, so the current row is bookmarked first and
// restored before the controls are enabled again. SELEZIONE is not part of the index key, so
// posting a tick does not shift the row within the order being walked.
void TImportaSoggettiVisure::Selezionatutto(bool lSeleziona)
{
    TClientDataSet &lista = ClientDataSetSOGGETTIVISURA;
    const TBookmark corrente = lista.GetBookmark();
    lista.DisableControls();
    try {
        for (lista.First(); !lista.Eof(); lista.Next()) {
            lista.Edit();
            Scrivi(lista, "SELEZIONE", lSeleziona);
            lista.Post();
        }
    } catch (...) {
        // Without this an exception would leave the controls disabled, as the normal path enables
        // them only at the end.
        lista.EnableControls();
        throw;
    }
    if (lista.BookmarkValid(corrente))
        lista.GotoBookmark(corrente);
    lista.EnableControls();
}

void TImportaSoggettiVisure::InvertiSelezione()
{
    TClientDataSet &lista = ClientDataSetSOGGETTIVISURA;
    // An empty list has no current row to edit.
    if (lista.IsEmpty())
        return;
    const bool lSelezionato = lista.FieldByName(QStringLiteral("SELEZIONE"))->AsBoolean();
    lista.Edit();
    Scrivi(lista, "SELEZIONE", !lSelezionato);
    lista.Post();
}

// Rows are posted one by one: if one raises an exception, the loop stops and this method does not
// take back those already appended.
void TImportaSoggettiVisure::ButtonOKClick()
{
    if (!ClientDataSetSOGGETTI)
        return;
    TDataSet &soggetti = *ClientDataSetSOGGETTI;
    TClientDataSet &lista = ClientDataSetSOGGETTIVISURA;
    lista.DisableControls();
    try {
        for (lista.First(); !lista.Eof(); lista.Next()) {
            if (!lista.FieldByName(QStringLiteral("SELEZIONE"))->AsBoolean())
                continue;
            const QString codice = Testo(lista, "CODICEFISCALE");
            soggetti.Append();
            Scrivi(soggetti, "NATURA", QStringLiteral("PERSONA FISICA"));
            Scrivi(soggetti, "COGNOME-RAGSOC", Testo(lista, "COGNOME"));
            Scrivi(soggetti, "NOME", Testo(lista, "NOME"));
            // The date travels as a variant, not as text, so a missing one stays missing.
            Scrivi(soggetti, "DDINAS", lista.FieldByName(QStringLiteral("DDINAS"))->AsVariant());
            Scrivi(soggetti, "LDINAS", Testo(lista, "LDINAS"));
            Scrivi(soggetti, "PDINAS", ProvinciaDi(Testo(lista, "LDINAS")));
            Scrivi(soggetti, "CODFIS", codice);
            // The list has no column for the sex; the fiscal code carries it, as it adds 40 to a
            // woman's day of birth.
            Scrivi(soggetti, "SESSO", SessoDaCodiceFiscale(codice));
            Scrivi(soggetti, "CALCCODICE", false);
            Scrivi(soggetti, "NAZIONEDIRES", QStringLiteral("italiana"));
            Scrivi(soggetti, "TIPO", lista.FieldByName(QStringLiteral("TIPO"))->AsInteger());
            soggetti.Post();
        }
    } catch (...) {
        lista.EnableControls();
        throw;
    }
    lista.EnableControls();
}
