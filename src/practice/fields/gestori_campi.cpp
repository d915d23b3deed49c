/*
 * Reacts to changes in the practice's datasets in two ways: it writes computed values into other
 * fields, and it hands the window lists of items to show, hide, rename or enable.
 * CollegaGestoriPratica installs the handlers, and from then on the datasets drive them. Money
 * flows upwards: a change in a valuation row gives its total, posting the row sums the totals into
 * the property's VALORESTIMATO, and that change recomputes nTotaleValoreStimato. The handlers work
 * on the current record, and nOrdinePrivate carries the order of a new row from BeforeInsert to
 * AfterInsert.
 */
#include "practice/fields/gestori_campi.h"

#include "common/dataset_helpers.h"
#include "practice/document/pratica.h"
#include "practice/fields/gestori_form.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/fields/testi_campi.h"
#include "practice/properties/tipologie.h"

namespace
{

constexpr int kDivisione = 4;
// Decimal fields hold their value times 10^4; amounts are kept in cents.
constexpr qint64 kUnitaCentesimo = 100;

// The inputs of VALORETOTALE. The same list hooks FieldDETTAGLIOVALUTAZIONEChange to them and
// tells its guard which fields to cover, so a new input has to be added here.
const QStringList kCampiDettaglio = {QStringLiteral("SUPERFICIE"), QStringLiteral("VALOREMQ"),
                                     QStringLiteral("UNITAMISURA")};

TField *campo(const TDataSet &dataSet, const QString &nome)
{
    return dataSet.FieldByName(nome);
}

// A closed DATI gives 0, which the layouts treat like a practice that is no division.
int tipoContratto(const TPratica &pratica)
{
    const TClientDataSet &dati = pratica.ClientDataSetDATI;
    return dati.Active() ? campo(dati, QStringLiteral("TIPOCONTRATTO"))->AsInteger() : 0;
}

// Without a current property the result is empty, which matches neither "CF" nor "CT".
QString catasto(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    return immobili.Active() && !immobili.IsEmpty()
               ? campo(immobili, QStringLiteral("CATASTO"))->AsString()
               : QString();
}

// Does nothing while AggiornaLayout is not set, so the handlers can run without a window.
void mostra(TPratica &pratica, const QList<ElementoLayout> &elementi)
{
    if (pratica.Vista.AggiornaLayout)
        pratica.Vista.AggiornaLayout(elementi);
}

ElementoLayout elemento(const QString &nome)
{
    ElementoLayout e;
    e.cElemento = nome;
    return e;
}

ElementoLayout visibile(const QString &nome, bool lVisibile, const QString &didascalia = {})
{
    ElementoLayout e = elemento(nome);
    e.lVisibile = lVisibile;
    e.cDidascalia = didascalia;
    return e;
}

ElementoLayout abilitato(const QString &nome, bool lAbilitato)
{
    ElementoLayout e = elemento(nome);
    e.lAbilitato = lAbilitato;
    return e;
}

// Half away from zero, as every amount of the program is rounded.
qint64 dividiArrotondando(__int128 numeratore, __int128 denominatore)
{
    // Integer division drops the fraction towards zero, so half the divisor is added on the side
    // of the sign: 25 by 10 becomes 30 / 10 = 3, and -25 by 10 becomes -30 / 10 = -3. The divisor
    // must be positive.
    const __int128 meta = denominatore / 2;
    return qint64(numeratore >= 0 ? (numeratore + meta) / denominatore
                                  : (numeratore - meta) / denominatore);
}

// The amount's `millesimi` thousandths, in the field's units, to the cent.
qint64 quotaMillesimi(qint64 unita, int millesimi)
{
    // An amount of 1.234,56 is 12345600 units; 5 thousandths of it are 61728000 / 100000, rounded
    // to 617 cents, and times 100 again 61700 units, that is 6,17. The 128-bit product leaves room
    // for large amounts.
    return dividiArrotondando(__int128(unita) * millesimi, 1000 * kUnitaCentesimo) *
           kUnitaCentesimo;
}

// A tax that is not due becomes null rather than 0, so the two can still be told apart.
void impostaOAzzera(TField *imposta, bool soggetto, qint64 unita)
{
    if (soggetto)
        imposta->SetAsDecimalUnits(unita);
    else
        imposta->Clear();
}

// The number after the field's name root: 1 when there is none, or 0.
int numeroDocumento(const QString &nome, const QString &radice)
{
    // "CAPARRAIMPORTO2" leaves "2" and gives 2; a bare "CAPARRAIMPORTO" leaves nothing, which
    // converts to 0 and gives 1.
    const int n = nome.mid(radice.size()).toInt();
    return n == 0 ? 1 : n;
}

// A cursor of its own on the valuation rows of one property.
void dettaglioDi(TClientDataSet &cursore, TPratica &pratica, int idImmobile)
{
    // Moving through the clone leaves the current row of the shown dataset alone. Equal bounds on
    // the first index field keep the rows of one property, sorted by ORDINE and then by IDUNICO.
    cursore.CloneCursor(&pratica.ClientDataSetDETTAGLIOVALUTAZIONE, true);
    cursore.SetIndexFieldNames(QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    cursore.SetRange({idImmobile}, {idImmobile});
}

// Needs a current property: the callers test immobileCorrente first.
int idImmobileCorrente(TPratica &pratica)
{
    return campo(pratica.ClientDataSetIMMOBILI, QStringLiteral("IDUNICO"))->AsInteger();
}

bool immobileCorrente(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    return immobili.Active() && !immobili.IsEmpty();
}

} // namespace

// A cadastre other than "CF" takes the land captions, even when it is empty, while the land items
// themselves need "CT". In a division with "CF" the address group takes the place of
// "Ubicazione:".
QList<ElementoLayout> LayoutCatasto(const QString &cCatasto, int nTipoContratto)
{
    const bool cf = cCatasto == QLatin1String("CF");
    const bool ct = cCatasto == QLatin1String("CT");
    const bool divisione = nTipoContratto == kDivisione;
    return {
        visibile(QStringLiteral("Valore OMI:"), cf),
        visibile(QStringLiteral("Usa sempre valore dichiarato"), cf && !divisione),
        visibile(QStringLiteral("Zona urbanistica:"), ct),
        visibile(QStringLiteral("Qualità:"), ct),
        visibile(QStringLiteral("Reddito agrario:"), ct),
        visibile(QStringLiteral("Ubicazione:"), cf && !divisione),
        visibile(QStringLiteral("IMMOBILI.CONSISTENZA"), true,
                 cf ? QStringLiteral("Consistenza:") : QStringLiteral("Superficie, m²:")),
        // A land parcel's income, which its cadastral value is computed from,
        // is its reddito dominicale: the one editor is named so, and the
        // second editor of that name goes.
        visibile(QStringLiteral("IMMOBILI.RENDITA"), true,
                 cf ? QStringLiteral("Rendita:") : QStringLiteral("Reddito dominicale:")),
        visibile(QStringLiteral("IMMOBILI.RDL"), false),
        visibile(QStringLiteral("GroupINDIRIZZOIMMOBILE"), divisione && cf),
    };
}

// The test names the two kinds without a deed, so an empty or unknown kind shows the deed's data.
// The description can be typed for "Altro" alone.
QList<ElementoLayout> LayoutTipologiaAtto(const QString &cTipologia)
{
    const bool rogito = cTipologia != QLatin1String("Dichiarazione di successione") &&
                        cTipologia != QLatin1String("Riunione di usufrutto");
    return {
        visibile(QStringLiteral("Dati del rogito"), rogito),
        visibile(QStringLiteral("Altri dati (es. \"in morte di ...\"):"), !rogito),
        abilitato(QStringLiteral("ATTI.DESCRIZIONE"), cTipologia == QLatin1String("Altro")),
    };
}

QList<ElementoLayout> LayoutTipoContratto(int nTipoContratto, bool lImmobiliAperti,
                                          const QString &cCatasto)
{
    const bool divisione = nTipoContratto == kDivisione;
    // Kinds 3 and 4 have neither a proposal nor a preliminary contract; kind 0, from a closed
    // DATI, shows both pages.
    const bool documenti = nTipoContratto != 3 && !divisione;
    // LayoutCatasto decides "Ubicazione:" and "Usa sempre valore dichiarato" too. Both conditions
    // must agree, or the items would depend on which layout was applied last.
    const bool fabbricato = !divisione && lImmobiliAperti && cCatasto == QLatin1String("CF");
    return {
        visibile(QStringLiteral("Soggetti"), divisione),
        visibile(QStringLiteral("Valutazione degli immobili"), divisione),
        visibile(QStringLiteral("Lotti e porzioni"), divisione),
        visibile(QStringLiteral("Danti causa"), !divisione),
        visibile(QStringLiteral("Aventi causa"), !divisione),
        visibile(QStringLiteral("Calcolo imposte"), !divisione),
        visibile(QStringLiteral("Proposta di acquisto"), documenti),
        visibile(QStringLiteral("Preliminare compravendita"), documenti),
        visibile(QStringLiteral("GroupINDIRIZZO"), !divisione),
        visibile(QStringLiteral("GroupTIPOLOGIA"), !divisione),
        visibile(QStringLiteral("GroupLUOGOIMMOBILE"), divisione),
        visibile(QStringLiteral("Ubicazione:"), fabbricato),
        visibile(QStringLiteral("cxGridIMMOBILI.COMUNE"), divisione),
        visibile(QStringLiteral("cxGridIMMOBILI.PROVINCIA"), divisione),
        visibile(QStringLiteral("Dati generali degli immobili"), !divisione),
        visibile(QStringLiteral("Richiedente/firmatario"), !divisione),
        visibile(QStringLiteral("Committente/affidatario"), !divisione),
        visibile(QStringLiteral("Valore dichiarato:"), !divisione),
        visibile(QStringLiteral("Usa sempre valore dichiarato"), fabbricato),
        visibile(QStringLiteral("GroupDESCRIZIONEIMMOBILE"), divisione),
        visibile(QStringLiteral("IMMOBILI.DIRITTO"), true,
                 divisione ? QStringLiteral("Diritto:") : QStringLiteral("Diritto trasferito:")),
        visibile(QStringLiteral("IMMOBILI.QUOTETESTO"), true,
                 divisione ? QStringLiteral("Quota:") : QStringLiteral("Quota trasferita:")),
    };
}

// One handler serves two datasets and tells them apart by the name of the changed field. It writes
// CAPARRAIMPOSTAn or IMPOSTA, on which CollegaGestoriPratica puts no change handler, so the write
// does not lead back here.
void FieldSOGGETTAREGISTROChange(TPratica &pratica, TField &sender)
{
    const QString nome = sender.FieldName();
    for (const QString &radice :
         {QStringLiteral("CAPARRASOGGETTAREGISTRO"), QStringLiteral("CAPARRAIMPORTO")}) {
        if (!nome.startsWith(radice))
            continue;
        // The number at the end of the name picks the deposit, so a change of CAPARRAIMPORTO2
        // reads and writes just the fields ending in 2.
        const QString n = QString::number(numeroDocumento(nome, radice));
        TClientDataSet &dati = pratica.ClientDataSetDATI;
        dati.Edit();
        // The amount is read whichever of the two fields changed, so ticking the box later taxes
        // an amount already typed. A deposit of 10.000,00 gives a tax of 50,00.
        const qint64 importo = campo(dati, QStringLiteral("CAPARRAIMPORTO") + n)->AsDecimalUnits();
        impostaOAzzera(campo(dati, QStringLiteral("CAPARRAIMPOSTA") + n),
                       campo(dati, QStringLiteral("CAPARRASOGGETTAREGISTRO") + n)->AsBoolean(),
                       quotaMillesimi(importo, 5));
        return;
    }
    // Beyond the deposits, these two fields of the advances are the ones that count; a change of
    // another field is ignored.
    if (nome != QLatin1String("SOGGETTOREGISTRO") && nome != QLatin1String("IMPORTO"))
        return;
    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    acconti.Edit();
    // Thirty thousandths: an advance of 1.000,00 gives 30,00.
    impostaOAzzera(campo(acconti, QStringLiteral("IMPOSTA")),
                   campo(acconti, QStringLiteral("SOGGETTOREGISTRO"))->AsBoolean(),
                   quotaMillesimi(campo(acconti, QStringLiteral("IMPORTO"))->AsDecimalUnits(), 30));
}

void FieldIMMOBILELOCATOChange(TPratica &pratica)
{
    const bool locato =
        campo(pratica.ClientDataSetDATI, QStringLiteral("IMMOBILELOCATO"))->AsBoolean();
    mostra(pratica, {abilitato(QStringLiteral("Scadenza contratto di locazione:"), locato)});
}

void FieldATTESTAZIONEURBANISTICAChange(TPratica &pratica)
{
    const bool data =
        campo(pratica.ClientDataSetDATI, QStringLiteral("ATTESTAZIONEURBANISTICA"))->AsBoolean();
    mostra(pratica, {abilitato(QStringLiteral("DATI.ATTESTAZIONEURBANISTICATESTO"), data)});
}

void FieldCATASTOChange(TPratica &pratica)
{
    mostra(pratica, LayoutCatasto(catasto(pratica), tipoContratto(pratica)));
}

void FieldCALVALORECATASTALEChange(TPratica &pratica)
{
    ElementoLayout valore = elemento(QStringLiteral("IMMOBILI.VALORECATASTALE"));
    // A cadastral value that is calculated cannot be typed over. Without a current property the
    // editor is not made read-only.
    valore.lSolaLettura =
        immobileCorrente(pratica) &&
        campo(pratica.ClientDataSetIMMOBILI, QStringLiteral("CALVALORECATASTALE"))->AsBoolean();
    mostra(pratica, {valore});
}

void FieldVALORESTIMATOChange(TPratica &pratica)
{
    CalcolaTotaleValoreStimato(pratica);
}

void FieldTIPOLOGIAChange(TPratica &pratica)
{
    TClientDataSet &atti = pratica.ClientDataSetATTI;
    // Without a deed the kind is empty, and LayoutTipologiaAtto then shows the deed's data.
    const QString tipologia = atti.Active() && !atti.IsEmpty()
                                  ? campo(atti, QStringLiteral("TIPOLOGIA"))->AsString()
                                  : QString();
    mostra(pratica, LayoutTipologiaAtto(tipologia));
}

void FieldTIPOCONTRATTOChange(TPratica &pratica)
{
    // The layout depends on the current property's cadastre as well as on the kind of practice, so
    // both are read afresh.
    mostra(pratica, LayoutTipoContratto(tipoContratto(pratica),
                                        pratica.ClientDataSetIMMOBILI.Active(), catasto(pratica)));
}

void FieldDETTAGLIOVALUTAZIONEChange(TPratica &pratica)
{
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    // Stays in place until the method returns and covers the fields whose change leads here, so
    // that the work below does not start the handler again.
    const GestoriCampoStaccati staccati(dettaglio, kCampiDettaglio);
    dettaglio.Edit();
    const qint64 superficie = campo(dettaglio, QStringLiteral("SUPERFICIE"))->AsDecimalUnits();
    const qint64 valore = campo(dettaglio, QStringLiteral("VALOREMQ"))->AsDecimalUnits();
    // Both factors carry four decimals; a percentage row divides by 100 too.
    const bool metri =
        campo(dettaglio, QStringLiteral("UNITAMISURA"))->AsString() == QLatin1String("mq");
    // 80 mq at 1.500,00 are 800000 x 15000000 units, divided by 1000000 into 12000000 cents, that
    // is 120.000,00. For 10 per cent of 50.000,00 the divisor is 100000000 and the result 500000
    // cents, that is 5.000,00. A unit other than "mq" counts as a percentage.
    const __int128 diviso = __int128(10000) * kUnitaCentesimo * (metri ? 1 : 100);
    campo(dettaglio, QStringLiteral("VALORETOTALE"))
        ->SetAsDecimalUnits(dividiArrotondando(__int128(superficie) * valore, diviso) *
                            kUnitaCentesimo);
}

void ClientDataSetDETTAGLIOVALUTAZIONEBeforeInsert(TPratica &pratica)
{
    // A value other than 0 is the place chosen for this insert. AfterInsert consumes it and puts 0
    // back, so it serves one row.
    if (pratica.nOrdinePrivate != 0)
        return;
    // Last among the property's rows: the current row's order + 1 would give
    // two rows one order, which no move can part again.
    int ultimo = 0;
    if (immobileCorrente(pratica)) {
        TClientDataSet righe;
        dettaglioDi(righe, pratica, idImmobileCorrente(pratica));
        TField *ordine = campo(righe, QStringLiteral("ORDINE"));
        // The highest order is searched for rather than the rows counted, because deletions leave
        // gaps: orders 1, 2 and 5 give 6. Without rows the new one gets 1.
        for (righe.First(); !righe.Eof(); righe.Next())
            ultimo = std::max(ultimo, ordine->AsInteger());
    }
    pratica.nOrdinePrivate = ultimo + 1;
}

void ClientDataSetDETTAGLIOVALUTAZIONEAfterInsert(TPratica &pratica)
{
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // Ties the row to its property; the range in dettaglioDi finds rows by this field.
    if (immobileCorrente(pratica))
        campo(dettaglio, QStringLiteral("IDIMMOBILE"))->SetAsInteger(idImmobileCorrente(pratica));
    campo(dettaglio, QStringLiteral("ORDINE"))->SetAsInteger(pratica.nOrdinePrivate);
    {
        // The unit is one of the hooked fields. A total computed for the blank row would store 0,
        // and ValoreStimatoDaDettaglio counts a stored 0 as a value while it skips null. The block
        // ends the guard as soon as the unit is set.
        const GestoriCampoStaccati staccato(dettaglio, {QStringLiteral("UNITAMISURA")});
        campo(dettaglio, QStringLiteral("UNITAMISURA"))->SetAsString(QStringLiteral("mq"));
    }
    // Cleared before the early return below, so that an order left over cannot place the next row.
    pratica.nOrdinePrivate = 0;
    if (!immobileCorrente(pratica))
        return;
    immobili.Edit();
    // Marks the estimated value as coming from the rows; without this flag
    // ValoreStimatoDaDettaglio leaves the value alone.
    campo(immobili, QStringLiteral("DETTAGLIOVALORESTIMATO"))->SetAsBoolean(true);
    DataSetAttivo(&immobili);
}

void ValoreStimatoDaDettaglio(TPratica &pratica)
{
    if (!immobileCorrente(pratica))
        return;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // A value typed by hand, without a detail behind it, is not overwritten.
    if (!campo(immobili, QStringLiteral("DETTAGLIOVALORESTIMATO"))->AsBoolean())
        return;
    TClientDataSet righe;
    dettaglioDi(righe, pratica, idImmobileCorrente(pratica));
    // Taken from the clone, so it follows the clone's rows and not the row shown.
    TField *totale = campo(righe, QStringLiteral("VALORETOTALE"));
    bool somma = false;
    qint64 unita = 0;
    for (righe.First(); !righe.Eof(); righe.Next()) {
        // Null totals are skipped and do not set `somma`, which tells a detail without figures
        // from one that adds up to 0.
        if (totale->IsNull())
            continue;
        somma = true;
        unita += totale->AsDecimalUnits();
    }
    TField *stimato = campo(immobili, QStringLiteral("VALORESTIMATO"));
    // With no total at all the estimate stays as it is, and an equal one spares the property an
    // edit and a post. A null estimate is still written when the sum is 0.
    if (!somma || (!stimato->IsNull() && stimato->AsDecimalUnits() == unita))
        return;
    immobili.Edit();
    // This change runs FieldVALORESTIMATOChange, so the total of the division follows. Rows of
    // 120.000,00 and 5.000,00 give an estimate of 125.000,00.
    stimato->SetAsDecimalUnits(unita);
    immobili.Post();
}

void ClientDataSetIMMOBILIAfterDelete(TPratica &pratica)
{
    // Deleting a property changes no field, so no change handler would take its value out of the
    // total.
    CalcolaTotaleValoreStimato(pratica);
    pratica.ClientDataSetAfterPost(pratica.ClientDataSetIMMOBILI);
}

void ClientDataSetIMMOBILIBeforeScroll(TPratica &pratica)
{
    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    if (!dettaglio.Active() || !immobileCorrente(pratica))
        return;
    TClientDataSet tutte;
    // The clone asks whether the table has rows at all, since a range on the dataset itself could
    // hide those of other properties.
    tutte.CloneCursor(&dettaglio, true);
    if (tutte.IsEmpty())
        return;
    bool vuoto;
    {
        // The guard covers the block in which the range changes and rows are deleted, and ends
        // before the property is edited.
        const ControlliDisabilitati controlli(dettaglio);
        const int id = idImmobileCorrente(pratica);
        dettaglio.SetRange({id}, {id});
        TField *descrizione = campo(dettaglio, QStringLiteral("DESCRIZIONE"));
        TField *totale = campo(dettaglio, QStringLiteral("VALORETOTALE"));
        // Works upwards from the end and stops at the first row with a description or a total. Of
        // the rows filled, blank, filled, blank, blank the last two go, while the blank one in the
        // middle stays. IsEmpty comes first in the condition because the fields need a row to
        // read.
        dettaglio.Last();
        while (!dettaglio.IsEmpty() && descrizione->AsString().isEmpty() &&
               totale->AsDecimalUnits() == 0) {
            // AfterDelete runs for this row as well, so the remaining totals are summed again
            // while the loop goes on.
            dettaglio.Delete();
            dettaglio.Last();
        }
        vuoto = dettaglio.IsEmpty();
    }
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    TField *conDettaglio = campo(immobili, QStringLiteral("DETTAGLIOVALORESTIMATO"));
    // The property changes only when its detail is now empty and it was still marked as having
    // one.
    if (!vuoto || !conDettaglio->AsBoolean())
        return;
    immobili.Edit();
    conDettaglio->SetAsBoolean(false);
    TField *stimato = campo(immobili, QStringLiteral("VALORESTIMATO"));
    // With the detail gone, a positive estimate has no rows behind it.
    if (stimato->AsDecimalUnits() > 0)
        stimato->Clear();
    // Posted here, before the scroll, while the property being left is still the current record.
    immobili.Post();
}

void CalcolaTotaleValoreStimato(TPratica &pratica)
{
    // Reset first, so the early return leaves 0 for other kinds of practice and for a closed
    // dataset.
    pratica.nTotaleValoreStimato = 0;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    if (tipoContratto(pratica) != kDivisione || !immobili.Active())
        return;
    // The stored rows are read in place, and the value being typed counts
    // instead of the stored one: a cursor of its own would post the edit
    // from under its editor.
    TField *stimato = campo(immobili, QStringLiteral("VALORESTIMATO"));
    const TDataSetState stato = immobili.State();
    // RecNo counts from 1 and withRecordAt from 0. A record being inserted is not among the stored
    // rows yet, so -1 leaves none of them out.
    const int corrente = stato == dsEdit ? immobili.RecNo() - 1 : -1;
    qint64 unita = 0;
    for (int riga = 0; riga < immobili.RecordCount(); ++riga) {
        if (riga != corrente)
            immobili.withRecordAt(riga, [&] { unita += stimato->AsDecimalUnits(); });
    }
    // Outside withRecordAt the field gives the value being typed. With 100, 200 and 300 stored and
    // the second changed to 250, the loop adds 400 and this line makes it 650.
    if (stato == dsEdit || stato == dsInsert)
        unita += stimato->AsDecimalUnits();
    pratica.nTotaleValoreStimato = double(unita) / 10000;
}

void CollegaGestoriPratica(TPratica &pratica)
{
    // The handlers keep this pointer, so the practice must stay at its address for as long as they
    // are installed.
    TPratica *p = &pratica;
    auto aggancia = [](TDataSet &dataSet, const QString &nome,
                       std::function<void(TField &)> gestore) {
        // Assigned, not added: running the method again replaces the handlers instead of doubling
        // them. The field must already exist.
        campo(dataSet, nome)->OnChange = std::move(gestore);
    };
    const auto registro = [p](TField &sender) { FieldSOGGETTAREGISTROChange(*p, sender); };

    TClientDataSet &dati = pratica.ClientDataSetDATI;
    aggancia(dati, QStringLiteral("IMMOBILELOCATO"),
             [p](TField &) { FieldIMMOBILELOCATOChange(*p); });
    aggancia(dati, QStringLiteral("ATTESTAZIONEURBANISTICA"),
             [p](TField &) { FieldATTESTAZIONEURBANISTICAChange(*p); });
    aggancia(dati, QStringLiteral("TIPOCONTRATTO"),
             [p](TField &) { FieldTIPOCONTRATTOChange(*p); });
    // The handler derives the deposit from the field name, so the same function object serves both
    // numbers.
    for (const char *n : {"1", "2"}) {
        aggancia(dati, QStringLiteral("CAPARRASOGGETTAREGISTRO") + QLatin1String(n), registro);
        aggancia(dati, QStringLiteral("CAPARRAIMPORTO") + QLatin1String(n), registro);
    }

    TClientDataSet &dettaglio = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
    for (const QString &nome : kCampiDettaglio)
        aggancia(dettaglio, nome, [p](TField &) { FieldDETTAGLIOVALUTAZIONEChange(*p); });
    dettaglio.BeforeInsert = [p](TDataSet &) { ClientDataSetDETTAGLIOVALUTAZIONEBeforeInsert(*p); };
    dettaglio.AfterInsert = [p](TDataSet &) { ClientDataSetDETTAGLIOVALUTAZIONEAfterInsert(*p); };
    // The common handler runs before the sum, which may in turn edit and post the property.
    dettaglio.AfterPost = [p](TDataSet &d) {
        p->ClientDataSetAfterPost(d);
        ValoreStimatoDaDettaglio(*p);
    };
    // A deleted row has to leave the sum just as a changed one has to enter it.
    dettaglio.AfterDelete = dettaglio.AfterPost;
    ImpostaTestiCampi(dettaglio);

    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    aggancia(immobili, QStringLiteral("CATASTO"), [p](TField &) { FieldCATASTOChange(*p); });
    aggancia(immobili, QStringLiteral("CALVALORECATASTALE"),
             [p](TField &) { FieldCALVALORECATASTALEChange(*p); });
    aggancia(immobili, QStringLiteral("VALORESTIMATO"),
             [p](TField &) { FieldVALORESTIMATOChange(*p); });
    immobili.AfterDelete = [p](TDataSet &) { ClientDataSetIMMOBILIAfterDelete(*p); };
    immobili.BeforeScroll = [p](TDataSet &) { ClientDataSetIMMOBILIBeforeScroll(*p); };
    ImpostaTestiCampi(immobili);

    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    aggancia(acconti, QStringLiteral("SOGGETTOREGISTRO"), registro);
    aggancia(acconti, QStringLiteral("IMPORTO"), registro);

    aggancia(pratica.ClientDataSetATTI, QStringLiteral("TIPOLOGIA"),
             [p](TField &) { FieldTIPOLOGIAChange(*p); });
    campo(pratica.ClientDataSetSOGGETTI, QStringLiteral("TIPODOCCCF"))->OnGetText =
        ClientDataSetSOGGETTITIPODOCCFGetText;

    // The valuation rows, the advances and DATI are not in this list and get no scroll handler
    // here.
    for (TClientDataSet *d : {&pratica.ClientDataSetSOGGETTI, &pratica.ClientDataSetIMMOBILI,
                              &pratica.ClientDataSetIPOCATASTALE, &pratica.ClientDataSetURBANISTICA,
                              &pratica.ClientDataSetATTI, &pratica.ClientDataSetCERTIFICAZIONI,
                              &pratica.ClientDataSetALTRO, &pratica.ClientDataSetDOCFOTO,
                              &pratica.ClientDataSetSOPRALLUOGHI})
        d->AfterScroll = [p](TDataSet &d) { ClientDataSetAfterScroll(*p, d); };

    // Change handlers run when a value changes, not for values already loaded, so the total and
    // these layouts are brought up to date by hand.
    CalcolaTotaleValoreStimato(pratica);
    FieldIMMOBILELOCATOChange(pratica);
    FieldTIPOCONTRATTOChange(pratica);
}
