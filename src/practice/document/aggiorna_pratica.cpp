/*
 * Upgrades the tables of one practice folder to the current layout, in place. No version is
 * stored: a step recognises an old practice by a missing field, a missing file, a field size or
 * the rows themselves, and otherwise leaves the table alone. Added fields go through
 * aggiungiCampi, missing tables through seManca, and a few steps also convert rows, above all the
 * lots. AggiornaPratica runs the steps in a fixed order because later ones load tables that
 * earlier ones create; an exception in one ends the run.
 */
#include "practice/document/aggiorna_pratica.h"

#include "platform/system/file_helpers.h"
#include "practice/attachments/allegati.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/ricostruisci_tabella.h"
#include "practice/texts/descrizione_lotto.h"
#include "practice/texts/testi_fiscali.h"

#include <QDir>
#include <QFileInfo>

#include <span>
#include <vector>

namespace
{

QString fileDi(const QString &cPath, const char *tabella)
{
    return FileTabella(cPath, QLatin1String(tabella));
}

bool esiste(const QString &cPath, const char *tabella)
{
    return QFileInfo(fileDi(cPath, tabella)).isFile();
}

TField *campo(TDataSet &d, const char *name)
{
    return d.FieldByName(QLatin1String(name));
}

// The types of fields that the current schema defines.
std::vector<CampoAggiunto> campiSchema(const char *tabella, std::initializer_list<QString> nomi)
{
    // Taking type and size from the schema keeps an upgraded practice identical to a new one for
    // these fields. Steps that spell out their own types do not follow later schema changes.
    const PracticeTableSpec *table = practiceTable(QLatin1String(tabella));
    Q_ASSERT(table);
    std::vector<CampoAggiunto> campi;
    for (const QString &nome : nomi) {
        for (const FieldSpec &field : table->fields) {
            if (nome == QLatin1String(field.name))
                campi.push_back({nome, field.type, field.size});
        }
    }
    // Catches a name the schema does not define. Q_ASSERT does nothing in release builds, so a new
    // list should be run once in a debug build.
    Q_ASSERT(campi.size() == nomi.size());
    return campi;
}

// The common shape of an upgrade: when the table lacks `marker`, the fields
// are appended (each only if missing) and every row copied.
bool aggiungiCampi(const QString &cPath, const char *tabella, const char *marker,
                   std::vector<CampoAggiunto> campi,
                   std::function<void(TDataSet &, TDataSet &)> valori = {})
{
    // These tables keep the default format of Ricostruzione; unlike the settings tables, no binary
    // format is asked for.
    Ricostruzione r;
    r.aggiunti = std::move(campi);
    r.valori = std::move(valori);
    return AggiungiCampiSeManca(fileDi(cPath, tabella), QLatin1String(marker), r);
}

void seManca(const QString &cPath, const char *tabella, void (*crea)(const QString &))
{
    if (!esiste(cPath, tabella))
        crea(cPath);
}

// True when the working folder holds an attachment of row `id` of the table
// whose attachments begin with `prefisso`.
bool haAllegati(const QStringList &files, const QString &prefisso, int id)
{
    for (const QString &name : files)
        if (IdAllegato(name, prefisso) == id)
            return true;
    return false;
}

QString primaRiga(const QString &text)
{
    // Lines in these texts end with CR LF. "LOTTO 1\r\nVia Roma" gives "LOTTO 1", and a text
    // without a break comes back whole.
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"));
    return end < 0 ? text : text.left(end);
}

} // namespace

void AggiornaPraticaNote(const QString &cPath)
{
    // Each table has its own marker, so a practice where only some of the three were upgraded gets
    // just the rest.
    aggiungiCampi(cPath, "ATTI", "NOTE2", {{"NOTE2", ftWideMemo}});
    aggiungiCampi(cPath, "URBANISTICA", "NOTE", {{"NOTE", ftWideMemo}});
    aggiungiCampi(cPath, "CERTIFICAZIONI", "NOTE", {{"NOTE", ftWideMemo}});
}

void AggiornaPraticaDescrizioneFascicolo(const QString &cPath)
{
    aggiungiCampi(cPath, "DATI", "DESCRIZIONEFASCICOLO",
                  {{"DESCRIZIONEFASCICOLO", ftWideString, 75}});
}

void AggiornaPraticaDaStampare(const QString &cPath)
{
    for (const char *tabella : {"PRELIMINARE", "PROPOSTA"}) {
        TClientDataSet vecchia;
        const QString file = fileDi(cPath, tabella);
        CaricaTabella(vecchia, file);
        // Leaves only this table out; the other one is still tested.
        if (vecchia.FindField(QStringLiteral("DASTAMPARE")))
            continue;
        // Older trees numbered their root anywhere; renumbered from 1 in
        // stored order, the root (stored first) becomes 1 and every article
        // hangs from it.
        bool riparenta = false;
        // PADRE 0 identifies the root. Suppose its number is 5 and its articles have PADRE 5:
        // after renumbering the root is 1, so those references would point at the wrong row. A
        // root already numbered 1 needs no correction.
        if (vecchia.Locate(QStringLiteral("PADRE"), 0))
            riparenta = campo(vecchia, "IDUNICO")->AsInteger() > 1;
        Ricostruzione r;
        r.aggiunti = {{"DASTAMPARE", ftBoolean}};
        // Lets the rebuild give the rows new numbers from 1 instead of keeping the old ones.
        r.mantieniAutoInc = false;
        r.valori = [riparenta](TDataSet &, TDataSet &nuova) {
            campo(nuova, "DASTAMPARE")->SetAsBoolean(true);
            // The test for PADRE above 0 spares the root, whose 0 must stay for it to be
            // recognised.
            if (riparenta && campo(nuova, "PADRE")->AsInteger() > 0)
                campo(nuova, "PADRE")->SetAsInteger(1);
        };
        RicostruisciTabella(vecchia, file, r);
    }
    seManca(cPath, "ALTRO", CreaArchivioAltro);
}

void AggiornaPraticaDescrizioneAtti(const QString &cPath)
{
    aggiungiCampi(cPath, "ATTI", "DESCRIZIONE", {{"DESCRIZIONE", ftWideString, 50}});
}

void AggiornaPraticaZone(const QString &cPath)
{
    aggiungiCampi(cPath, "IMMOBILI", "IDZONA", {{"IDZONA", ftInteger}, {"ZONATESTO", ftWideMemo}});
    seManca(cPath, "DICHIARAZIONEPARTI", CreaArchivioDichiarazioneParti);
    seManca(cPath, "SERVITU", CreaArchivioServitu);
}

void AggiornaPraticaValoreDichiarato(const QString &cPath)
{
    aggiungiCampi(cPath, "IMMOBILI", "USAVALOREDICHIARATO", {{"USAVALOREDICHIARATO", ftBoolean}});
}

void AggiornaPraticaDocumentoSoggetti(const QString &cPath)
{
    aggiungiCampi(cPath, "SOGGETTI", "TIPODOCCCF",
                  campiSchema("SOGGETTI", {"TIPODOCCCF", "NUMDOCCCF", "AUTDOCCCF", "DATADOCCCF",
                                           "DATASCADENZACCF"}));
}

void AggiornaPraticaAgevolazione(const QString &cPath)
{
    TClientDataSet vecchia;
    const QString file = fileDi(cPath, "SOGGETTI");
    CaricaTabella(vecchia, file);
    TField *agevolazione = vecchia.FindField(QStringLiteral("AGEVOLAZIONE"));
    // The marker here is a field size, not a missing field: only the 47-character version is
    // replaced. After the rebuild the size is 100, so the next run returns here.
    if (!agevolazione || agevolazione->Size() != 47)
        return;
    Ricostruzione r;
    // The same name is both removed and added, which is how a field changes its size in a rebuild.
    r.rimossi = {QStringLiteral("AGEVOLAZIONE")};
    r.aggiunti = {{"AGEVOLAZIONE", ftString, 100}};
    RicostruisciTabella(vecchia, file, r);
}

void AggiornaPraticaNoteFascicolo(const QString &cPath)
{
    {
        TClientDataSet dati;
        CaricaTabella(dati, fileDi(cPath, "DATI"));
        // The last name in the list below doubles as the marker for all fifteen fields.
        if (!dati.FindField(QStringLiteral("NOTEIPOCATASTALI4"))) {
            Ricostruzione r;
            for (const char *name :
                 {"IMMOBILIDESCRIZIONECONFINI", "IMMOBILISTATO", "IMMOBILIIMPIANTI",
                  "IMMOBILIPARTICOMUNI", "NOTEURBANISTICA", "NOTEATTIPROVENIENZA", "NOTESERVITU",
                  "NOTEDICHIARAZIONEPARTI", "NOTECERTIFICAZIONI", "NOTEVINCOLI", "NOTEDOCFOTO",
                  "NOTEALTRADOCUMENTAZIONE", "NOTESOPRALLUOGHI", "NOTEFINALI", "NOTEIPOCATASTALI4"})
                r.aggiunti.push_back({QLatin1String(name), ftWideMemo});
            RicostruisciTabella(dati, fileDi(cPath, "DATI"), r);
        }
    }
    aggiungiCampi(cPath, "IMMOBILI", "CALVALORECATASTALE", {{"CALVALORECATASTALE", ftBoolean}},
                  [](TDataSet &, TDataSet &nuova) {
                      campo(nuova, "CALVALORECATASTALE")->SetAsBoolean(true);
                  });
    aggiungiCampi(
        cPath, "SOGGETTI", "COMMITTENTE", {{"COMMITTENTE", ftBoolean}},
        [](TDataSet &vecchia, TDataSet &nuova) {
            // Practices without RICHIEDENTE get false; the others carry that flag over to
            // COMMITTENTE.
            TField *richiedente = vecchia.FindField(QStringLiteral("RICHIEDENTE"));
            campo(nuova, "COMMITTENTE")->SetAsBoolean(richiedente && richiedente->AsBoolean());
        });

    // The folder is read once and the list shared by the five tables below. QDir leaves hidden
    // files out unless asked, and a hidden attachment still counts.
    const QStringList files = QDir(cPath).entryList(QDir::Files | QDir::Hidden);
    const struct {
        const char *tabella;
        const char *prefisso;
    } allegati[] = {{"IPOCATASTALE", "$IPO$"},
                    {"URBANISTICA", "$URB$"},
                    {"ATTI", "$ATT$"},
                    {"CERTIFICAZIONI", "$CER$"},
                    {"ALTRO", "$ALT$"}};
    for (const auto &a : allegati) {
        const QString prefisso = QLatin1String(a.prefisso);
        aggiungiCampi(
            cPath, a.tabella, "STAMPAALLEGATI", {{"STAMPAALLEGATI", ftBoolean}},
            [&files, prefisso](TDataSet &vecchia, TDataSet &nuova) {
                // Attachments are tied to a row by its number, so the id comes from the old row.
                // Rows that have files in the folder start with printing of attachments on, the
                // rest with it off.
                const int id = campo(vecchia, "IDUNICO")->AsInteger();
                campo(nuova, "STAMPAALLEGATI")->SetAsBoolean(haAllegati(files, prefisso, id));
            });
    }
    seManca(cPath, "VINCOLI", CreaArchivioVincoli);
    seManca(cPath, "DOCFOTO", CreaArchivioDocFoto);
    seManca(cPath, "SOPRALLUOGHI", CreaArchivioSopralluoghi);
    // Copies the attestation only when the folder has none under any letter case, so a text
    // already in the practice is not overwritten.
    if (!platform::existsCaseInsensitive(cPath, QString::fromUtf16(NomeFileAttestazione)))
        CopiaAttestazione(cPath);
}

void AggiornaPraticaOpzioniStampa(const QString &cPath)
{
    seManca(cPath, "OPZIONISTAMPA", CreaArchivioOpzioniStampa);
}

void AggiornaPraticaAttestazione(const QString &cPath)
{
    aggiungiCampi(
        cPath, "DATI", "ATTESTAZIONEURBANISTICA",
        {{"ATTESTAZIONEURBANISTICA", ftBoolean}, {"ATTESTAZIONEURBANISTICATESTO", ftWideMemo}},
        [](TDataSet &, TDataSet &nuova) {
            // The standard text is filled in although the switch starts off, so turning it on
            // later finds a text ready.
            campo(nuova, "ATTESTAZIONEURBANISTICA")->SetAsBoolean(false);
            campo(nuova, "ATTESTAZIONEURBANISTICATESTO")
                ->SetAsString(QString::fromUtf16(TestoAttestazioneUrbanistica));
        });
}

void AggiornaPraticaDettaglioValutazione(const QString &cPath)
{
    // This file is the marker for the whole step: when it exists, LOTTI and IMMOBILI are not
    // examined here.
    if (esiste(cPath, "DETTAGLIOVALUTAZIONE"))
        return;
    CreaArchivioDettaglioValutazione(cPath);
    seManca(cPath, "LOTTI", CreaArchivioLotti);
    aggiungiCampi(
        cPath, "IMMOBILI", "VALORESTIMATO",
        campiSchema("IMMOBILI", {"VALORESTIMATO", "DETTAGLIOVALORESTIMATO", "COMUNE", "PROVINCIA",
                                 "CAP", "FRAZIONE", "PIANO", "SCALA", "INTERNO", "DESCRIZIONE"}));
}

void AggiornaPraticaIntestazioneStampa(const QString &cPath)
{
    aggiungiCampi(
        cPath, "OPZIONISTAMPA", "INTESTAZIONE",
        campiSchema("OPZIONISTAMPA", {"INTESTAZIONE", "SALTOPAGINAQUOTE", "SALTOPAGINALOTTO",
                                      "FIRMAACCETTAZIONELOTTO", "LOTTODETTAGLIATO"}),
        [](TDataSet &, TDataSet &nuova) {
            // Of the five new fields, SALTOPAGINAQUOTE and LOTTODETTAGLIATO get no starting value.
            campo(nuova, "INTESTAZIONE")
                ->SetAsString(QStringLiteral("$TITOLO1$ ($SOTTOTITOLO1$ $TITOLO2$ - $TITOLO3$)"));
            campo(nuova, "SALTOPAGINALOTTO")->SetAsBoolean(true);
            campo(nuova, "FIRMAACCETTAZIONELOTTO")->SetAsBoolean(true);
        });
}

void AggiornaPraticaGridLayout(const QString &cPath)
{
    // GRIDLAYOUT also gates the two actions after it, so the removal of orphaned valuation rows
    // runs once per practice and is not in AggiornaPratica's own list.
    if (esiste(cPath, "GRIDLAYOUT"))
        return;
    CreaArchivioGridLayout(cPath);
    aggiungiCampi(cPath, "IMMOBILI", "NOTE", {{"NOTE", ftWideMemo}});
    AggiornaPraticaIdImmobile(cPath);
}

// Deletes the valuation details whose IDIMMOBILE matches no property. Both tables must exist,
// which the valuation step has to ensure beforehand.
void AggiornaPraticaIdImmobile(const QString &cPath)
{
    TClientDataSet immobili;
    CaricaTabella(immobili, fileDi(cPath, "IMMOBILI"));
    // FindKey below looks the number up in the active index, so this order is required.
    immobili.SetIndexFieldNames(QStringLiteral("IDUNICO"));
    TClientDataSet dettaglio;
    const QString file = fileDi(cPath, "DETTAGLIOVALUTAZIONE");
    CaricaTabella(dettaglio, file);
    dettaglio.First();
    while (!dettaglio.Eof()) {
        // Delete leaves the cursor on the following row, so Next is called only for rows that are
        // kept; calling it in both cases would skip a row after each deletion.
        if (immobili.FindKey({campo(dettaglio, "IDIMMOBILE")->AsInteger()}))
            dettaglio.Next();
        else
            dettaglio.Delete();
    }
    dettaglio.MergeChangeLog();
    dettaglio.SaveToFile(file, dfXMLUTF8);
}

// Turns old lots into two levels: a new row with TIPO 0 for the party, and under it the old lot
// with TIPO 1. Lot 3 of a party might give a new row 8 with PADRE 0, while row 3 gets PADRE 8.
// Rows that hang from 3 need no change, because the old lot keeps its number.
void AggiornaPraticaLotti(const QString &cPath)
{
    TClientDataSet lotti;
    const QString file = fileDi(cPath, "LOTTI");
    CaricaTabella(lotti, file);
    lotti.SetIndexFieldNames(QStringLiteral("IDUNICO"));
    // A row with TIPO 0 exists only after the conversion, so finding one, or no rows at all, means
    // there is nothing to do.
    if (lotti.IsEmpty() || lotti.Locate(QStringLiteral("TIPO"), 0))
        return;
    TClientDataSet soggetti;
    CaricaTabella(soggetti, fileDi(cPath, "SOGGETTI"));
    soggetti.SetIndexFieldNames(QStringLiteral("IDUNICO"));

    // The numbers are collected first because the loop below appends, deletes and moves the
    // cursor, which would upset a walk over the same table.
    std::vector<int> lottiIniziali;
    for (lotti.First(); !lotti.Eof(); lotti.Next()) {
        if (campo(lotti, "TIPO")->AsInteger() == 1)
            lottiIniziali.push_back(campo(lotti, "IDUNICO")->AsInteger());
    }

    // Reads whichever row of `lotti` is current, pending edits included. It must therefore be
    // called after the other fields of that row are set; style 0 is used for the party's row and 1
    // for the lot under it.
    const auto descrizione = [&lotti](int stile) {
        return DescrizioneValoreLotto(
            campo(lotti, "DESCRIZIONEBASE")->AsString(), campo(lotti, "DIVENDO")->AsInteger(),
            campo(lotti, "DIVORE")->AsInteger(), campo(lotti, "VALORE")->AsFloat(),
            campo(lotti, "QUOTA")->AsFloat(), stile);
    };

    for (const int id : lottiIniziali) {
        if (!lotti.FindKey({id}))
            continue;
        // In the old layout IDTIPO of a lot holds the number of its party in SOGGETTI.
        if (!soggetti.FindKey({campo(lotti, "IDTIPO")->AsInteger()})) {
            // The lot's party is gone: the lot goes, its properties move up.
            lotti.Delete();
            // Each pass changes the row it found, which then no longer matches, so searching again
            // from the start reaches every child and ends when none is left.
            while (lotti.Locate(QStringLiteral("PADRE"), id)) {
                lotti.Edit();
                campo(lotti, "PADRE")->SetAsInteger(0);
                lotti.Post();
            }
            continue;
        }
        QString nome = campo(soggetti, "COGNOME-RAGSOC")->AsString();
        // A natural person gets the first name on a second line; for other parties the first field
        // alone is the name.
        if (campo(soggetti, "NATURA")->AsString() == NaturaPersonaFisica)
            nome += QStringLiteral("\r\n") + campo(soggetti, "NOME")->AsString();

        // The values are taken out before Append, which moves to a blank row where the fields no
        // longer show the old lot. The automatic number is left out so that the new row gets its
        // own, and so are fields that are not stored data.
        std::vector<std::pair<TField *, FieldValue>> valori;
        for (int i = 0; i < lotti.FieldCount(); ++i) {
            TField *f = lotti.Fields(i);
            if (f->DataType() != ftAutoInc && f->FieldKind() == fkData)
                valori.emplace_back(f, f->value());
        }
        const QString baseLotto = campo(lotti, "DESCRIZIONEBASE")->AsString();

        lotti.Append();
        for (auto &[f, v] : valori)
            f->setValue(v);
        // The copy has brought over amounts, share and party link from the old lot; only its place
        // in the tree and its texts are replaced.
        campo(lotti, "PADRE")->SetAsInteger(0);
        campo(lotti, "TIPO")->SetAsInteger(0);
        campo(lotti, "DESCRIZIONEBASE")->SetAsString(nome.toUpper());
        campo(lotti, "DESCRIZIONE")->SetAsString(descrizione(0));
        lotti.Post();
        // Read after Post and before the cursor goes back to the old lot, while the new row is
        // still the current one.
        const int padre = campo(lotti, "IDUNICO")->AsInteger();

        lotti.FindKey({id});
        lotti.Edit();
        campo(lotti, "PADRE")->SetAsInteger(padre);
        // Only the first line of the old base text stays on the lot, since the party now has a row
        // of its own.
        campo(lotti, "DESCRIZIONEBASE")->SetAsString(primaRiga(baseLotto));
        // Share and party link now live on the new parent row. They are cleared here before the
        // description is composed, so that it is built from the emptied fields.
        for (const char *name : {"QUOTA", "DIVENDO", "DIVORE", "IDTIPO", "IDPADRE"})
            campo(lotti, name)->Clear();
        campo(lotti, "DESCRIZIONE")->SetAsString(descrizione(1));
        lotti.Post();
    }
    // The file is written once after all lots are converted, so an exception in the loop leaves
    // the stored table in its old form.
    lotti.MergeChangeLog();
    lotti.SaveToFile(file, dfXMLUTF8);
}

void AggiornaPraticaCaparre(const QString &cPath)
{
    // Types and sizes come from the schema; the first name is also the marker.
    aggiungiCampi(cPath, "DATI", "CAPARRANUMERO1",
                  campiSchema("DATI", {"CAPARRANUMERO1", "CAPARRANUMERO2", "CAPARRADATA1",
                                       "CAPARRADATA2", "CAPARRABANCA1", "CAPARRABANCA2"}));
}

void AggiornaPraticaNoteSoggetti(const QString &cPath)
{
    aggiungiCampi(cPath, "SOGGETTI", "NOTE", {{"NOTE", ftWideMemo}});
}

void AggiornaPraticaDepositoPrezzo(const QString &cPath)
{
    aggiungiCampi(cPath, "DATI", "DEPOSITOPREZZO", {{"DEPOSITOPREZZO", ftBoolean}});
}

void AggiornaPraticaUnitaMisura(const QString &cPath)
{
    aggiungiCampi(cPath, "DETTAGLIOVALUTAZIONE", "UNITAMISURA", {{"UNITAMISURA", ftWideString, 2}},
                  [](TDataSet &, TDataSet &nuova) {
                      // Details entered before the unit existed are all taken as square metres.
                      campo(nuova, "UNITAMISURA")->SetAsString(QStringLiteral("mq"));
                  });
}

void AggiornaPraticaLottiNascosti(const QString &cPath)
{
    aggiungiCampi(cPath, "LOTTI", "HIDDEN", {{"HIDDEN", ftBoolean}});
}

void AggiornaPraticaRavvedimento(const QString &cPath)
{
    static const QStringList importi = {
        QStringLiteral("IMPOSTADIBOLLO"), QStringLiteral("IMPOSTADIBOLLOALLEGATI"),
        QStringLiteral("ACCCAPIMPOSTA"), QStringLiteral("IMPOSTAFISSA"),
        QStringLiteral("IMPOSTAREGTOT")};
    TClientDataSet dati;
    CaricaTabella(dati, fileDi(cPath, "DATI"));
    // The first date field of the first set marks the whole group, so the two sets are added
    // together or not at all.
    if (dati.FindField(QStringLiteral("RAVVOPEDDISCA1")))
        return;
    Ricostruzione r;
    // Each pass adds one set of sixteen fields, told apart by the suffix: IMPOSTAFISSA gives
    // IMPOSTAFISSA1 and IMPOSTAFISSA2. That makes 32 new fields in all.
    for (const QString &s : {QStringLiteral("1"), QStringLiteral("2")}) {
        for (const QString &name : importi)
            r.aggiunti.push_back({name + s, ftBCD, 2});
        r.aggiunti.push_back({QStringLiteral("RAVVOPEDDISCA") + s, ftDate});
        r.aggiunti.push_back({QStringLiteral("RAVVOPEDDIVER") + s, ftDate});
        r.aggiunti.push_back({QStringLiteral("RAVVOPEGG") + s, ftInteger});
        for (const char *name : {"RAVVOPESANZIONI", "RAVVOPESANZIONIBOLLO", "RAVVOPEINTERESSI",
                                 "RAVVOPEINTERESSIBOLLO"})
            r.aggiunti.push_back({QLatin1String(name) + s, ftBCD, 2});
        for (const char *name :
             {"DESCSANZIONI", "DESCINTERESSI", "DESCSANZIONIBOLLO", "DESCINTERESSIBOLLO"})
            r.aggiunti.push_back({QLatin1String(name) + s, ftWideMemo});
    }
    RicostruisciTabella(dati, fileDi(cPath, "DATI"), r);
}

void AggiornaPraticaLEI(const QString &cPath)
{
    aggiungiCampi(cPath, "SOGGETTI", "LEI", {{"LEI", ftString, 20}});
}

namespace
{

struct VoceRiletta {
    const char *scritta; // as an earlier release of the pages stored it
    const char *valore;  // what the rules read
};

// Rewrites the values of a field that earlier pages stored in their own
// spelling; any other text stays as it was typed. The file is written only
// when a row changed.
void rileggiVoci(const QString &cPath, const char *tabella, const char *nomeCampo,
                 std::span<const VoceRiletta> voci)
{
    // This step has no marker and reads the table on every run, so a missing file or field is
    // simply passed over.
    if (!esiste(cPath, tabella))
        return;
    TClientDataSet d;
    const QString file = fileDi(cPath, tabella);
    CaricaTabella(d, file);
    TField *f = d.FindField(QLatin1String(nomeCampo));
    if (!f)
        return;
    bool modificata = false;
    for (d.First(); !d.Eof(); d.Next()) {
        const QString testo = f->AsString().trimmed();
        for (const VoceRiletta &v : voci) {
            // The comparison ignores case and outer spaces, but the second test uses the exact
            // stored text. " maschile " is therefore rewritten as MASCHILE, while a row that
            // already holds MASCHILE is not touched and does not cause a save.
            if (testo.compare(QString::fromUtf8(v.scritta), Qt::CaseInsensitive) != 0 ||
                f->AsString() == QLatin1String(v.valore))
                continue;
            d.Edit();
            f->SetAsString(QLatin1String(v.valore));
            d.Post();
            modificata = true;
            // One match settles the row; going on would compare the old text with further entries.
            break;
        }
    }
    if (!modificata)
        return;
    d.MergeChangeLog();
    d.SaveToFile(file, dfXMLUTF8);
}

// The pairs with the same text on both sides are not idle: they bring other letter cases, such as
// "maschile", to the exact spelling. The right-hand values are read as Latin-1 and must stay plain
// ASCII, while the left-hand ones are read as UTF-8 and may have accents.
const VoceRiletta kSessi[] = {
    {"Maschio", "MASCHILE"}, {"Femmina", "FEMMINILE"},
    {"MASCHILE", "MASCHILE"}, {"FEMMINILE", "FEMMINILE"},
};
// Both the accented spelling and the one with an apostrophe lead to the apostrophe form.
// "Usufrutto" needs a single entry, because its variants differ only in case.
const VoceRiletta kDiritti[] = {
    {"Piena proprietà", "PIENA PROPRIETA'"},   {"Nuda proprietà", "NUDA PROPRIETA'"},
    {"PIENA PROPRIETA'", "PIENA PROPRIETA'"},  {"NUDA PROPRIETA'", "NUDA PROPRIETA'"},
    {"Usufrutto", "USUFRUTTO"},                {"Diritto di superficie", "SUPERFICIE"},
    {"Diritto di abitazione", "USO/ABITAZIONE"},
};

} // namespace

void AggiornaPraticaVociElenchi(const QString &cPath)
{
    rileggiVoci(cPath, "SOGGETTI", "SESSO", kSessi);
    rileggiVoci(cPath, "IMMOBILI", "DIRITTO", kDiritti);
}

// New steps belong after those whose tables they use. The valuation step creates
// DETTAGLIOVALUTAZIONE and LOTTI, which the grid layout, lots, unit and hidden-lot steps then
// load; likewise OPZIONISTAMPA is created before its heading fields are added, and ALTRO before
// its attachment switch.
void AggiornaPratica(const QString &cPath)
{
    AggiornaPraticaNote(cPath);
    AggiornaPraticaDescrizioneFascicolo(cPath);
    AggiornaPraticaDaStampare(cPath);
    AggiornaPraticaDescrizioneAtti(cPath);
    AggiornaPraticaZone(cPath);
    AggiornaPraticaValoreDichiarato(cPath);
    AggiornaPraticaDocumentoSoggetti(cPath);
    AggiornaPraticaAgevolazione(cPath);
    AggiornaPraticaNoteFascicolo(cPath);
    AggiornaPraticaOpzioniStampa(cPath);
    AggiornaPraticaAttestazione(cPath);
    AggiornaPraticaDettaglioValutazione(cPath);
    AggiornaPraticaIntestazioneStampa(cPath);
    AggiornaPraticaGridLayout(cPath);
    AggiornaPraticaLotti(cPath);
    AggiornaPraticaCaparre(cPath);
    AggiornaPraticaNoteSoggetti(cPath);
    AggiornaPraticaDepositoPrezzo(cPath);
    AggiornaPraticaUnitaMisura(cPath);
    AggiornaPraticaLottiNascosti(cPath);
    AggiornaPraticaRavvedimento(cPath);
    AggiornaPraticaLEI(cPath);
    AggiornaPraticaVociElenchi(cPath);
}
