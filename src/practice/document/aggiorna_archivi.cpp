/*
 * Brings the settings files of the system folder, and two base texts, up to the layout the program
 * expects. There is no version number: a step looks for a marker (a field, a file or a row) and
 * does its work only when the marker tells it to. Most steps describe new fields and their
 * starting values and hand them to aggiungiCampi, which has the table rebuilt; the others build a
 * table from constants, merge an update file or rename texts. AggiornaArchivi runs them all, and
 * since several rebuild the same file, they must run one after another.
 */
#include "practice/document/aggiorna_archivi.h"

#include "common/global_settings.h"
#include "common/startup_steps.h"
#include "platform/system/file_helpers.h"
#include "practice/document/ricostruisci_tabella.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <iterator>

namespace
{

QString fileDiSistema(const QString &cNome)
{
    // Settings files may differ in letter case on disk, so the name is matched against the folder
    // instead of being joined to it.
    return platform::resolveCaseInsensitive(SystemPath, cNome);
}

TField *campo(TDataSet &d, const char *name)
{
    return d.FieldByName(QLatin1String(name));
}

// A settings table gains `campi` when it lacks `marker`; written in binary.
bool aggiungiCampi(const QString &cNome, const char *marker, std::vector<CampoAggiunto> campi,
                   std::function<void(TDataSet &, TDataSet &)> valori = {}, bool soloPrimo = false)
{
    // The marker is normally one of the fields being added, so the rebuilt table carries it and
    // the next start skips the step. `valori` receives the old and the new table and fills in the
    // starting values; without it the new fields get none from here.
    Ricostruzione r;
    r.aggiunti = std::move(campi);
    r.valori = std::move(valori);
    r.soloPrimoRecord = soloPrimo;
    r.formato = dfBinary;
    return AggiungiCampiSeManca(fileDiSistema(cNome), QLatin1String(marker), r);
}

// Options gaining Boolean switches with one value on every record.
void aggiungiOpzioni(const char *marker, std::vector<CampoAggiunto> campi, bool valore)
{
    // The list is needed twice: it is moved into the rebuild, and the lambda reads it later to
    // know which fields to fill. The lambda therefore captures this separate copy, not the
    // moved-from argument.
    const std::vector<CampoAggiunto> nuovi = campi;
    aggiungiCampi(QStringLiteral("OPZIONI.CDS"), marker, std::move(campi),
                  [nuovi, valore](TDataSet &vecchia, TDataSet &nuova) {
                      for (const CampoAggiunto &c : nuovi) {
                          // A switch the old table already had keeps the user's choice; only the
                          // newly added ones receive `valore`.
                          if (!vecchia.FindField(c.name))
                              nuova.FieldByName(c.name)->SetAsBoolean(valore);
                      }
                  });
}

void sposta(const QString &da, const QString &a)
{
    // A target that exists already keeps both files where they are.
    platform::renameNoReplace(platform::joinPath(TestiPath, da), platform::joinPath(TestiPath, a));
}

} // namespace

void AggiornaArchivioParametri()
{
    // The two libraries are upgraded independently, each tested for the marker in its own file.
    for (const char *libreria : {"PRELIMINARI/PARAMETRI.CDS", "PROPOSTE/PARAMETRI.CDS"}) {
        aggiungiCampi(
            QLatin1String(libreria), "STAMPANUMEROPAGINE", {{"STAMPANUMEROPAGINE", ftBoolean}},
            [](TDataSet &, TDataSet &n) { campo(n, "STAMPANUMEROPAGINE")->SetAsBoolean(false); });
    }
}

void AggiornaArchivioOpzioniFascicolo()
{
    aggiungiCampi(QStringLiteral("OPZIONI.CDS"), "FASCICOLOFONTNAME",
                  {{"FASCICOLOFONTNAME", ftString, 100},
                   {"FASCICOLOALLEGATI", ftBoolean},
                   {"FASCICOLODIVISORI", ftBoolean}},
                  [](TDataSet &v, TDataSet &n) {
                      // The font name is the marker, so the old table cannot have it and it is set
                      // without a test. The two switches below may already exist in some
                      // installations, and then their values must survive.
                      campo(n, "FASCICOLOFONTNAME")->SetAsString(QStringLiteral("Times New Roman"));
                      if (!v.FindField(QStringLiteral("FASCICOLOALLEGATI")))
                          campo(n, "FASCICOLOALLEGATI")->SetAsBoolean(true);
                      if (!v.FindField(QStringLiteral("FASCICOLODIVISORI")))
                          campo(n, "FASCICOLODIVISORI")->SetAsBoolean(true);
                  });
}

void AggiornaArchivioIntestazioneResidenza()
{
    aggiungiCampi(QStringLiteral("INTESTAZIONE.CDS"), "LDINAS",
                  {{"LDINAS", ftWideString, 80},
                   {"LDIRES", ftWideString, 80},
                   {"PDIRES", ftWideString, 2},
                   {"CAPDIRES", ftWideString, 5},
                   {"IDIRES", ftWideString, 80},
                   {"NCIVICODIRES", ftWideString, 10}});
}

void AggiornaArchivioOpzioniSkin()
{
    aggiungiOpzioni("USESKIN", {{"USESKIN", ftBoolean}}, true);
}

void AggiornaArchivioIntestazioneDocumento()
{
    // The empty function means no starting values; the last argument sets soloPrimoRecord for the
    // rebuild.
    aggiungiCampi(QStringLiteral("INTESTAZIONE.CDS"), "TIPODOCCCF",
                  {{"TIPODOCCCF", ftWideString, 30},
                   {"NUMDOCCCF", ftWideString, 20},
                   {"AUTDOCCCF", ftWideString, 35},
                   {"DATADOCCCF", ftDate}},
                  {}, true);
}

void UnisciAggiornamentoComuni(TClientDataSet &comuni, const QString &cNomeFile)
{
    const QString file = fileDiSistema(cNomeFile);
    if (!QFileInfo(file).isFile())
        return;
    // Deletes the update file when the function is left by any path, including an exception, so an
    // update is tried once and not again at every start.
    RimuoviFileAllaFine rimuovi{file};

    TClientDataSet aggiornamento;
    CaricaTabella(aggiornamento, file);
    // The file's own index definitions are replaced by a single unique one on CODICE, which also
    // makes the loop below run in code order.
    aggiornamento.IndexDefs.Clear();
    aggiornamento.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("CODICE"),
                                ixPrimary | ixUnique);
    aggiornamento.SetIndexName(QStringLiteral("PrimaryIndex"));

    const QString savedIndex = comuni.IndexFieldNames();
    // FindKey searches the active index, so the municipalities must be ordered by CODICE while the
    // merge runs. The caller's order is kept in savedIndex and put back after the loop.
    comuni.SetIndexFieldNames(QStringLiteral("CODICE"));
    for (aggiornamento.First(); !aggiornamento.Eof(); aggiornamento.Next()) {
        const QString codice = campo(aggiornamento, "CODICE")->AsString();
        // A known code is edited in place and an unknown one appended, so municipalities absent
        // from the update stay as they are.
        if (comuni.FindKey({codice})) {
            comuni.Edit();
        } else {
            comuni.Append();
            campo(comuni, "CODICE")->SetAsString(codice);
        }
        for (const char *name : {"COMUNE", "PROVINCIA", "CAP"}) {
            const QString value = campo(aggiornamento, name)->AsString();
            // An empty text in the update means "no change": a row with only a new CAP leaves
            // COMUNE and PROVINCIA alone.
            if (!value.isEmpty())
                campo(comuni, name)->SetAsString(value);
        }
        // SOPPRESSO is copied without a test for empty, unlike the texts above, so an empty value
        // in the update clears the one stored.
        campo(comuni, "SOPPRESSO")->setValue(campo(aggiornamento, "SOPPRESSO")->value());
        comuni.Post();
    }
    comuni.SetIndexFieldNames(savedIndex);
}

void AggiornaArchivioComuni()
{
    // The presence of this update file is what triggers the step; without it COMUNI.CDS is not
    // even loaded.
    const QString nomeAggiornamento = QStringLiteral("AGGCOMUNI105L.CDS");
    const QString aggiornamento = fileDiSistema(nomeAggiornamento);
    if (!QFileInfo(aggiornamento).isFile())
        return;
    RimuoviFileAllaFine rimuovi{aggiornamento};

    TClientDataSet vecchia;
    const QString file = fileDiSistema(QStringLiteral("COMUNI.CDS"));
    CaricaTabella(vecchia, file);
    // TAVOLARE marks the old layout. A table without it is already converted and is left alone,
    // and the update file is then deleted without being merged.
    if (!vecchia.FindField(QStringLiteral("TAVOLARE")))
        return;
    vecchia.SetIndexFieldNames(QStringLiteral("AUTOINC"));

    // The rebuild and the merge go to one new table, written once.
    TClientDataSet nuova;
    Ricostruzione r;
    r.rimossi = {QStringLiteral("TAVOLARE"), QStringLiteral("SEZCT"), QStringLiteral("CODCF"),
                 QStringLiteral("CODCT"), QStringLiteral("CONSERVATORIA")};
    r.formato = dfBinary;
    // The rebuild goes to a file beside the real one. COMUNI.CDS itself is overwritten only by the
    // final SaveToFile, so an exception during the rebuild or the merge leaves it as it was.
    const QString temporaneo = file + QStringLiteral(".nuovo");
    RicostruisciTabella(vecchia, temporaneo, r);
    RimuoviFileAllaFine rimuoviTemporaneo{temporaneo};
    CaricaTabella(nuova, temporaneo);
    UnisciAggiornamentoComuni(nuova, nomeAggiornamento);
    // Folds the logged edits into the data, so that the saved file holds the final rows and not a
    // list of pending changes.
    nuova.MergeChangeLog();
    nuova.SaveToFile(file, dfBinary);
}

void AggiornaArchivioOpzioniAttestazione()
{
    aggiungiOpzioni("STAMPAATTESTAZIONE", {{"STAMPAATTESTAZIONE", ftBoolean}}, true);
}

void AggiornaArchivioOpzioniTipoWP()
{
    aggiungiCampi(
        QStringLiteral("OPZIONI.CDS"), "TIPOWP", {{"TIPOWP", ftWideString, 1}},
        [](TDataSet &, TDataSet &n) { campo(n, "TIPOWP")->SetAsString(QStringLiteral("2")); },
        true);
}

void AggiornaTestiAttestazione()
{
    const QString attestazione = QStringLiteral("Attestazione di conformità.rtf");
    const QString catastale = QStringLiteral("Attestazione di conformità catastale.rtf");
    // The text under its old name is the marker: once it has been renamed, later starts stop here.
    if (!QFileInfo(platform::joinPath(TestiPath, attestazione)).isFile())
        return;
    // The new name must be free before the second rename, so a text already using it is first set
    // aside as "(personale)". If that name is taken too, neither rename happens and all three
    // files stay.
    if (QFileInfo(platform::joinPath(TestiPath, catastale)).isFile())
        sposta(catastale, QStringLiteral("Attestazione di conformità catastale (personale).rtf"));
    sposta(attestazione, catastale);
}

void AggiornaArchivioOpzioniPDFA()
{
    aggiungiOpzioni("STAMPAPDFA", {{"STAMPAPDFA", ftBoolean}}, false);
}

void AggiornaArchivioOpzioniArrotondamento()
{
    aggiungiOpzioni("ARRIMMEURO", {{"ARRIMMEURO", ftBoolean}}, false);
}

void AggiornaModelloPreliminareDeposito()
{
    // The template is an XML table, so it is saved back as XML, unlike the binary settings tables.
    const QString file =
        fileDiSistema(QStringLiteral("PRELIMINARI/01 - Preliminare di compravendita.XML"));
    TClientDataSet modello;
    CaricaTabella(modello, file);
    for (modello.First(); !modello.Eof(); modello.Next()) {
        // The article's title is the marker. A template that has it is left untouched, whatever
        // its text says by now.
        if (campo(modello, "DESCRIZIONE")->AsString() == QStringLiteral("DEPOSITO PREZZO"))
            return;
    }
    modello.Append();
    campo(modello, "PADRE")->SetAsInteger(1);
    campo(modello, "ORDINE")->SetAsInteger(10);
    campo(modello, "TIPONODO")->SetAsInteger(1);
    campo(modello, "DESCRIZIONE")->SetAsString(QStringLiteral("DEPOSITO PREZZO"));
    campo(modello, "TESTO")
        ->SetAsString(
            QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
                           "Times New Roman;}}\\viewkind4\\uc1\\pard"
                           "\\lang1040\\i\\f0\\fs22Art. $ARTICOLO$ - $TITOLO$.\\i0  Per quanto "
                           "concerne la possibilità del deposito "
                           "prezzo ai sensi della legge n. 147/2013 e successive modifiche, la "
                           "parte promissaria acquirente dichiara "
                           "di $DEPOSITO-PREZZO$\\par }"));
    modello.Post();
    modello.MergeChangeLog();
    modello.SaveToFile(file, dfXMLUTF8);
}

QString SessoDaCodiceFiscale(const QString &cCodiceFiscale)
{
    // In codes given to namesakes the digits may be replaced by letters:
    // L M N P Q R S T U V stand for 0..9 (O is skipped, it reads as zero).
    static const QString omocodia = QStringLiteral("LMNPQRSTUV");
    // The day of birth is the tenth and eleventh characters, indexes 9 and 10. "41" gives 41,
    // above 31, so FEMMINILE; "LR" reads as 0 and 5, day 5, so MASCHILE. "QM" reads as 41, the
    // same as the plain digits.
    int giorno = 0;
    for (int i = 9; i <= 10; ++i) {
        if (i >= cCodiceFiscale.size())
            return QStringLiteral("MASCHILE");
        const QChar c = cCodiceFiscale.at(i).toUpper();
        // The position in the string is the digit's value, and -1 means the character is no
        // substitute letter. A real digit overrides that -1 on the next test; anything else ends
        // in the MASCHILE default.
        int cifra = omocodia.indexOf(c);
        if (c >= u'0' && c <= u'9')
            cifra = c.unicode() - u'0';
        if (cifra < 0)
            return QStringLiteral("MASCHILE");
        giorno = giorno * 10 + cifra;
    }
    return giorno > 31 ? QStringLiteral("FEMMINILE") : QStringLiteral("MASCHILE");
}

void AggiornaArchivioIntestazioneSesso()
{
    aggiungiCampi(
        QStringLiteral("INTESTAZIONE.CDS"), "SESSO", {{"SESSO", ftWideString, 9}},
        [](TDataSet &v, TDataSet &n) {
            // The sex is worked out from the fiscal code of the old row. A table without CODFIS
            // passes an empty code, which gives MASCHILE.
            TField *codice = v.FindField(QStringLiteral("CODFIS"));
            campo(n, "SESSO")
                ->SetAsString(SessoDaCodiceFiscale(codice ? codice->AsString() : QString()));
        },
        true);
}

void AggiornaArchivioOpzioniFirma()
{
    aggiungiOpzioni("STAMPAFIRMAFSPZ",
                    {{"STAMPAFIRMAFSPZ", ftBoolean}, {"STAMPAFIRMAFSPZALLEGATI", ftBoolean}}, true);
}

void AggiornaArchivioInteressiLegali()
{
    const QString nome = QStringLiteral("INTERESSILEGALI.CDS");
    // An existing table is never compared with the list below, so a year added here reaches only
    // installations that have no file yet.
    if (platform::existsCaseInsensitive(SystemPath, nome))
        return;
    // The rates the program shipped with: each from 1 January of its year
    // until the next year listed, the last one with no end.
    static const struct {
        int anno;
        // Hundredths of a percentage point: 250 is 2.50 percent. Integers keep the rates exact.
        int centesimi;
    } tassi[] = {{2008, 300}, {2010, 100}, {2011, 150}, {2012, 250}, {2014, 100}, {2015, 50},
                 {2016, 20},  {2017, 10},  {2018, 30},  {2019, 80},  {2020, 5},   {2021, 1},
                 {2022, 125}, {2023, 500}, {2024, 250}, {2025, 200}, {2026, 160}};
    TClientDataSet tabella;
    tabella.FieldDefs.Add(QStringLiteral("DADATA"), ftDate);
    tabella.FieldDefs.Add(QStringLiteral("ADATA"), ftDate);
    tabella.FieldDefs.Add(QStringLiteral("TASSO"), ftBCD, 2);
    tabella.CreateDataSet();
    const int ultimo = int(std::size(tassi)) - 1;
    for (int i = 0; i <= ultimo; ++i) {
        tabella.Append();
        campo(tabella, "DADATA")->SetAsDate(QDate(tassi[i].anno, 1, 1));
        // A period ends the day before the next one begins: the 2008 row runs to 31 December 2009
        // because the next entry is 2010. The last row gets no ADATA, so the list must stay in
        // ascending order of year.
        if (i < ultimo)
            campo(tabella, "ADATA")->SetAsDate(QDate(tassi[i + 1].anno, 1, 1).addDays(-1));
        // Decimal units are ten-thousandths, hence the factor 100: 250 hundredths become 25000
        // units, which is 2.5.
        campo(tabella, "TASSO")->SetAsDecimalUnits(qint64(tassi[i].centesimi) * 100);
        tabella.Post();
    }
    tabella.MergeChangeLog();
    tabella.SaveToFile(platform::joinPath(SystemPath, nome), dfBinary);
}

void AggiornaArchivioSanzioniRavvedimento()
{
    const QString nome = QStringLiteral("SANZIONIRAVVEDIMENTO.CDS");
    if (platform::existsCaseInsensitive(SystemPath, nome))
        return;
    // The bands the program ships with: the sanctions law up to 31 August
    // 2024 (the earlier reductions for due dates up to 31 January 2011 and
    // payments before 2015), then the reform's for violations from
    // 1 September 2024. FINOGIORNI -1 one year, -2 two years, 0 no limit.
    constexpr int kRegistro = 1, kBollo = 2, kAnno = -1, kDueAnni = -2, kLibero = 0;
    const QDate gennaio2011(2011, 1, 31), riforma(2024, 9, 1), dal2015(2015, 1, 1);
    // A default QDate is invalid and stands for an open end; the `data` helper below leaves such a
    // field empty.
    const QDate aperta;
    struct Periodo {
        QDate dal, al;
    };
    // Adjoining periods are derived from the same date with one day added or taken away, so they
    // neither overlap nor leave a gap: fino2011 ends on 31 January 2011 and finoRiforma starts on
    // 1 February.
    const Periodo fino2011{aperta, gennaio2011}, finoRiforma{gennaio2011.addDays(1), riforma.addDays(-1)},
        dallaRiforma{riforma, aperta}, prima2015{aperta, dal2015.addDays(-1)}, dopo2015{dal2015, aperta},
        sempre{aperta, aperta}, primaRiforma{aperta, riforma.addDays(-1)};
    struct Fascia {
        int tributo;
        Periodo scadenza, versamento;
        // Both the percentage and the minimum are held in hundredths, so 6000 is 60 percent and
        // 2000 is 20.00.
        int finoGiorni, denominatore, centesimiPercento, centesimiMinimo;
        bool perGiorno;
    };
    std::vector<Fascia> fasce;
    // Takes whole percentages and turns them into hundredths. Only the 30-day band gets a minimum;
    // the others pass 0, which leaves MINIMO empty.
    const auto registro = [&](Periodo scadenza, Periodo versamento,
                              std::initializer_list<std::array<int, 3>> bande) {
        for (const auto &[fino, denominatore, percento] : bande)
            fasce.push_back({kRegistro, scadenza, versamento, fino, denominatore, percento * 100,
                             fino == 30 ? 2000 : 0, false});
    };
    // Here the figures are already hundredths of a percent with the reduction worked in, so the
    // denominator is 1: 1250 is 12.50 percent. The 14-day band is the only one marked as per day.
    const auto bollo = [&](Periodo scadenza, int oltreDueAnni) {
        const std::array<int, 2> bande[] = {{14, 66},     {30, 1000},      {90, 1111},
                                            {kAnno, 1250}, {kDueAnni, 1428}, {kLibero, oltreDueAnni}};
        for (const auto &[fino, centesimi] : bande)
            fasce.push_back({kBollo, scadenza, sempre, fino, 1, centesimi, 0, fino == 14});
    };
    const std::array<int, 3> trenta{30, 10, 60};
    // The closing band of the payments before 2015 has denominator 0 and percentage 0. Whoever
    // reads the table must test for that before dividing.
    registro(fino2011, prima2015, {trenta, {90, 12, 120}, {kAnno, 10, 120}, {kLibero, 0, 0}});
    registro(fino2011, dopo2015,
             {trenta, {90, 10, 120}, {kAnno, 10, 120}, {kDueAnni, 7, 120}, {kLibero, 6, 120}});
    registro(finoRiforma, prima2015, {trenta, {90, 10, 120}, {kAnno, 8, 120}, {kLibero, 0, 0}});
    registro(finoRiforma, dopo2015,
             {trenta, {90, 10, 120}, {kAnno, 8, 120}, {kDueAnni, 7, 120}, {kLibero, 6, 120}});
    registro(dallaRiforma, sempre, {trenta, {90, 10, 120}, {kAnno, 8, 120}, {kLibero, 7, 120}});
    bollo(primaRiforma, 1666);
    bollo(dallaRiforma, 1428);

    TClientDataSet tabella;
    tabella.FieldDefs.Add(QStringLiteral("IMPOSTA"), ftInteger);
    for (const char *data : {"DADATA", "ADATA", "VERSDADATA", "VERSADATA"})
        tabella.FieldDefs.Add(QLatin1String(data), ftDate);
    tabella.FieldDefs.Add(QStringLiteral("FINOGIORNI"), ftInteger);
    tabella.FieldDefs.Add(QStringLiteral("DENOMINATORE"), ftInteger);
    tabella.FieldDefs.Add(QStringLiteral("PERCENTUALE"), ftBCD, 2);
    tabella.FieldDefs.Add(QStringLiteral("MINIMO"), ftBCD, 2);
    tabella.FieldDefs.Add(QStringLiteral("PERGIORNO"), ftBoolean);
    tabella.CreateDataSet();
    const auto data = [&](const char *nome, const QDate &valore) {
        if (valore.isValid())
            campo(tabella, nome)->SetAsDate(valore);
    };
    for (const Fascia &f : fasce) {
        tabella.Append();
        campo(tabella, "IMPOSTA")->SetAsInteger(f.tributo);
        data("DADATA", f.scadenza.dal);
        data("ADATA", f.scadenza.al);
        data("VERSDADATA", f.versamento.dal);
        data("VERSADATA", f.versamento.al);
        // A band without a day limit is stored with FINOGIORNI empty, not 0, while -1 and -2 are
        // written as they stand.
        if (f.finoGiorni != kLibero)
            campo(tabella, "FINOGIORNI")->SetAsInteger(f.finoGiorni);
        campo(tabella, "DENOMINATORE")->SetAsInteger(f.denominatore);
        campo(tabella, "PERCENTUALE")->SetAsDecimalUnits(qint64(f.centesimiPercento) * 100);
        if (f.centesimiMinimo)
            campo(tabella, "MINIMO")->SetAsDecimalUnits(qint64(f.centesimiMinimo) * 100);
        // PERGIORNO is filled for the kBollo rows only and stays empty on the others.
        if (f.tributo == kBollo)
            campo(tabella, "PERGIORNO")->SetAsBoolean(f.perGiorno);
        tabella.Post();
    }
    tabella.MergeChangeLog();
    tabella.SaveToFile(platform::joinPath(SystemPath, nome), dfBinary);
}

void AggiornaArchivi()
{
    // On an old installation OPZIONI.CDS can be rebuilt seven times and INTESTAZIONE.CDS three,
    // each time from what the step before wrote.
    EseguiTutti({AggiornaArchivioParametri, AggiornaArchivioOpzioniFascicolo,
                 AggiornaArchivioIntestazioneResidenza, AggiornaArchivioOpzioniSkin,
                 AggiornaArchivioIntestazioneDocumento, AggiornaArchivioComuni,
                 AggiornaArchivioOpzioniAttestazione, AggiornaArchivioOpzioniTipoWP,
                 AggiornaTestiAttestazione, AggiornaArchivioOpzioniPDFA,
                 AggiornaArchivioOpzioniArrotondamento, AggiornaModelloPreliminareDeposito,
                 AggiornaArchivioIntestazioneSesso, AggiornaArchivioOpzioniFirma,
                 AggiornaArchivioInteressiLegali, AggiornaArchivioSanzioniRavvedimento});
}
