/*
 * Produces one sheet per property record of the practice, either as a PDF or as a word-processor
 * document. StampaSchede loads the settings and picks the path, and both paths end in schede,
 * which walks the practice's own property dataset. scheda and testoQuote take no record as
 * argument: they read whichever one that dataset stands on, so they depend on the loop for their
 * input. The ScritturaReport passed down decides the output format, which keeps the content of a
 * sheet in a single place.
 */
#include "contracts/schede_immobili.h"

#include "base/database_error.h"
#include "common/clessidra.h"
#include "common/formato_italiano.h"
#include "common/messaggi.h"
#include "contracts/paragrafo_immobile.h"
#include "contracts/report_pratica_resa.h"
#include "practice/document/pratica.h"
#include "practice/shares/modifica_quote_divisione.h"
#include "practice/shares/quote.h"
#include "practice/texts/scrittura_testi.h"

using namespace report;

namespace
{

const QString titoloFile = QStringLiteral(". Schede immobili");

// Fixed-point units of a ten-thousandth turned into a number: 1234500 units give 123.45.
double valore(const TDataSet &d, const char *campo)
{
    return double(fieldUnits(d, QLatin1String(campo))) / 10000.0;
}

// The valuation lines of the property, in their order.
std::vector<RigaValutazioneScheda> righeValutazione(TPratica &pratica, int nIdImmobile)
{
    std::vector<RigaValutazioneScheda> righe;
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // A closed dataset gives the same empty list as a property without lines, and scheda then
    // prints the single estimate instead of the table.
    if (!dettaglio.Active())
        return righe;
    TClientDataSet cursore;
    // The clone has its own position, index and range, so reading the lines does not move the
    // practice's dataset.
    cursore.CloneCursor(&dettaglio, true);
    cursore.SetIndexFieldNames(QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    // The range binds only the first index field: for property 7 it keeps every line with
    // IDIMMOBILE 7, sorted by ORDINE and, where that is equal, by IDUNICO.
    cursore.SetRange({nIdImmobile}, {nIdImmobile});
    for (cursore.First(); !cursore.Eof(); cursore.Next()) {
        RigaValutazioneScheda riga;
        riga.cDescrizione = fieldText(cursore, QStringLiteral("DESCRIZIONE"));
        // The comparison is exact: "MQ" or an empty unit leaves the flag false.
        riga.lMetriQuadri =
            fieldText(cursore, QStringLiteral("UNITAMISURA")) == QLatin1String("mq");
        riga.nSuperficie = valore(cursore, "SUPERFICIE");
        riga.nValoreMq = valore(cursore, "VALOREMQ");
        riga.nValoreTotale = valore(cursore, "VALORETOTALE");
        righe.push_back(riga);
    }
    return righe;
}

} // namespace

QString TStampaSchedeImmobiliForm::testoQuote()
{
    const TDataSet &immobili = fPraticaForm.ClientDataSetIMMOBILI;
    // The stored text serves only as a marker here: equal parts are returned as they are, while
    // any other text is rebuilt from QUOTE and the subjects of the practice.
    if (fieldText(immobili, QStringLiteral("QUOTETESTO")) == PartiUguali)
        return PartiUguali;
    QString testo;
    TestoQuote(fPraticaForm.ClientDataSetSOGGETTI, fieldText(immobili, QStringLiteral("QUOTE")),
               testo);
    return testo;
}

void TStampaSchedeImmobiliForm::scheda(ScritturaReport &s)
{
    const TDataSet &immobili = fPraticaForm.ClientDataSetIMMOBILI;
    ParagrafoImmobile(s, immobili, immobili.RecNo(), QStringLiteral(". "), false);
    if (!fieldText(immobili, QStringLiteral("QUOTETESTO")).isEmpty()) {
        s.Titolo(QStringLiteral("QUOTE"), Rientro::Corpo);
        s.Lascia(Spazio::DopoTitoloQuote);
        s.Testo(testoQuote(), Rientro::Corpo);
        s.Lascia(Spazio::DopoQuote);
    }
    s.Titolo(QStringLiteral("VALUTAZIONE"), Rientro::Corpo);
    s.Lascia(Spazio::DopoTitoloValutazione);
    const auto righe =
        righeValutazione(fPraticaForm, fieldText(immobili, QStringLiteral("IDUNICO")).toInt());
    if (!righe.empty()) {
        s.Valutazione(righe);
        s.Lascia(Spazio::DopoTabellaValutazione);
    } else {
        // Without valuation lines the sheet states one estimated value. Only "CT" is worded as
        // land; any other value, an empty one included, is worded as a building.
        const bool terreno = fieldText(immobili, QStringLiteral("CATASTO")) == QLatin1String("CT");
        s.Testo((terreno ? QStringLiteral("Porzione di terreno del valore di ")
                         : QStringLiteral("Porzione di fabbricato del valore di ")) +
                    conValuta(Importo(valore(immobili, "VALORESTIMATO"))),
                Rientro::Corpo);
        s.Lascia(Spazio::DopoStima);
    }
    const QString note = fieldText(immobili, QStringLiteral("NOTE"));
    if (!note.isEmpty()) {
        s.Lascia(Spazio::PrimaNote);
        s.Titolo(QStringLiteral("ANNOTAZIONI"), Rientro::Corpo);
        s.Lascia(Spazio::DopoTitoloNote);
        s.Testo(CRLF + note, Rientro::Corpo);
        s.Lascia(Spazio::DopoNote);
    }
}

void TStampaSchedeImmobiliForm::schede(ScritturaReport &s,
                                       const std::function<void(int nImmobili)> &fase)
{
    // A reference, not a clone: scheda reads the current record of this same dataset.
    TClientDataSet &immobili = fPraticaForm.ClientDataSetIMMOBILI;
    if (!immobili.Active())
        return;
    const int n = immobili.RecordCount();
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        // The PDF passes an empty function, and calling one would throw.
        if (fase)
            fase(n);
        scheda(s);
        // Records count from 1: with three properties the page breaks follow the first and the
        // second, so no blank page ends the report.
        if (immobili.RecNo() < n)
            s.NuovaPagina();
    }
}

void TStampaSchedeImmobiliForm::stampaPDF()
{
    TRvSystem rv;
    rv.info = InformazioniReportPratica(QStringLiteral("Schede degli immobili"));
    rv.BeforePrint = [this](TBaseReport &r) { r.SetFont(fImpostazioni.cFontName, 9); };
    rv.OnNewPage = [this](TBaseReport &r) {
        CorniceReportPratica(r, QStringLiteral("SCHEDE DEGLI IMMOBILI"),
                             fImpostazioni.cRagioneSociale);
    };
    rv.OnPrint = [this](TBaseReport &r) {
        ScritturaPDF scrittura(r, 0, 7);
        schede(scrittura, {});
    };
    ScriviEApriReport(rv, NomeReportPratica(fPraticaForm, titoloFile, QStringLiteral("PDF")));
}

void TStampaSchedeImmobiliForm::ComponiSchedeWP()
{
    ComposizioneReport composizione(QStringLiteral("Composizione schede immobili"),
                                    fImpostazioni.cFontName);
    ScritturaComposta scrittura(composizione);
    // n is the total, not the position: five properties give five calls of Fase(5).
    schede(scrittura, [&composizione](int n) { composizione.Fase(n); });
    composizione.Salva(fPraticaForm, titoloFile, fImpostazioni.cTipoWP);
}

void TStampaSchedeImmobiliForm::StampaSchede()
{
    Clessidra clessidra;
    // Both paths read the font name from these settings, so they are loaded before the format is
    // chosen.
    fImpostazioni = CaricaImpostazioniReport();
    if (nFormatoStampa == 1)
        stampaPDF();
    else
        ComponiSchedeWP();
}

void EseguiStampaSchedeImmobili(TPratica &pratica, int nFormato)
{
    TStampaSchedeImmobiliForm form(pratica, nFormato);
    // Only database errors become a message; any other exception goes on to the caller.
    try {
        form.StampaSchede();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
    }
}
