/*
 * Rewrites the valuation detail of the current property and renumbers the properties in cadastral
 * order. Both detail commands check their source values first, then narrow the detail to the
 * property, ask before overwriting and only then delete the old rows, so a refusal changes
 * nothing. Each new row is appended, filled, totalled and posted in that order. The sort collects
 * a text key for each property in an ordered map and writes the positions back by id.
 */
#include "practice/properties/valutazione_immobili.h"

#include "common/clessidra.h"
#include "practice/rows/congelamento.h"

#include "common/conversioni.h"
#include "common/dataset_helpers.h"
#include "common/messaggi.h"
#include "common/tabelle_valori.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/hooks/calcoli_pratica.h"

#include <QLocale>

#include <map>

namespace
{

const QString kIDIMMOBILE = QStringLiteral("IDIMMOBILE");

QString testoSovrascrittura()
{
    return QStringLiteral("Attenzione proseguendo con l'operazione verrà sovrascritto l'attuale "
                          "dettaglio dell'immobile. Continuare?");
}

// The valuation detail of one property, seen through a range on its
// IDIMMOBILE for as long as the command works on it. A detail that had no
// range before gets none back.
class DettaglioImmobile
{
public:
    // Whether a range was already set is read before SetRange sets one; read later, it would be
    // true every time and the destructor would never cancel.
    DettaglioImmobile(TClientDataSet &dettaglio, int nIdImmobile)
        : fDettaglio(dettaglio), fId(nIdImmobile), fRanged(dettaglio.Ranged())
    {
        fDettaglio.SetRange({fId}, {fId});
    }
    // Runs on each way out of a command, early returns included. A range found at the start is not
    // put back: the detail stays on this property.
    ~DettaglioImmobile()
    {
        if (!fRanged)
            fDettaglio.CancelRange();
    }
    // A copy would have a destructor of its own and could cancel the range while the first object
    // still works under it.
    DettaglioImmobile(const DettaglioImmobile &) = delete;
    DettaglioImmobile &operator=(const DettaglioImmobile &) = delete;

    bool vuoto() { return fDettaglio.IsEmpty(); }
    void svuota()
    {
        // The loop relies on the range: IsEmpty and First see only this property's rows. Without
        // it the detail of all the properties would be deleted.
        while (!fDettaglio.IsEmpty()) {
            fDettaglio.First();
            fDettaglio.Delete();
        }
    }
    // A new row of this property, with the unit and order a new row takes
    // when the dataset's own insert events have not given them.
    void appendi()
    {
        // Counted before Append and within the range: an empty detail gives order 1, and with one
        // row already posted the next takes 2.
        const int nRighe = fDettaglio.RecordCount();
        fDettaglio.Append();
        // The id ties the row to its property; without it the row would not belong to the range
        // the command works in.
        fDettaglio.FieldByName(kIDIMMOBILE)->SetAsInteger(fId);
        TField *ordine = fDettaglio.FieldByName(QStringLiteral("ORDINE"));
        if (ordine->IsNull())
            ordine->SetAsInteger(nRighe + 1);
        TField *unita = fDettaglio.FieldByName(QStringLiteral("UNITAMISURA"));
        if (unita->IsNull())
            unita->SetAsString(QStringLiteral("mq"));
    }
    TClientDataSet &dataSet() { return fDettaglio; }

private:
    TClientDataSet &fDettaglio;
    int fId;
    bool fRanged;
};

// The row's total from its surface and value per unit: square metres
// multiply, any other unit is a percentage. The row is posted.
void calcolaTotale(TDataSet &dettaglio)
{
    // A stored row has to enter edit first, while one just appended is already being inserted and
    // goes on as it is.
    if (dettaglio.State() == dsBrowse)
        dettaglio.Edit();
    const double nSuperficie = dettaglio.FieldByName(QStringLiteral("SUPERFICIE"))->AsFloat();
    const double nValore = dettaglio.FieldByName(QStringLiteral("VALOREMQ"))->AsFloat();
    const bool lMetri =
        dettaglio.FieldByName(QStringLiteral("UNITAMISURA"))->AsString() == QLatin1String("mq");
    // 80 mq at 1500 give 120000, while 40 in any other unit on a value of 200000 gives 40 percent
    // of it, 80000.
    dettaglio.FieldByName(QStringLiteral("VALORETOTALE"))
        ->SetAsFloat(lMetri ? nSuperficie * nValore : nSuperficie / 100 * nValore);
    dettaglio.Post();
}

void staccaGestoriDettaglio(TDataSet &dettaglio, GestoriCampiStaccati &staccati)
{
    // These are the three inputs of calcolaTotale, which the commands call themselves once the row
    // is filled.
    for (const char *campo : {"UNITAMISURA", "SUPERFICIE", "VALOREMQ"})
        staccati.stacca(dettaglio, QLatin1String(campo));
}

bool proprietaCorrente(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    return immobili.Active() && !immobili.IsEmpty() &&
           pratica.ClientDataSetDETTAGLIOVALUTAZIONE.Active();
}

int tipoContratto(TPratica &pratica)
{
    return pratica.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger();
}

struct CampoChiave {
    const char *cNome;
    bool lNumero; // numbers are right-aligned, so that "9" comes before "10"
};

// The order of the entries is the sort priority: a later field counts only when all the earlier
// ones are equal. In a field of width 5, 9 becomes four spaces and "9", 10 three spaces and "10",
// and a space sorts before a digit.
const CampoChiave kChiave[] = {{"COMUNE", false}, {"CATASTO", false}, {"SEZIONE", false},
                               {"ZONA", true},    {"FOGLIO", true},   {"MAPPALE", true},
                               {"SUB", true}};

} // namespace

void ActionAppendiDettaglioNPUSUExecute(TPratica &pratica)
{
    if (!proprietaCorrente(pratica))
        return;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    double nValore = immobili.FieldByName(QStringLiteral("VALORESTIMATO"))->AsFloat();
    // An estimate of zero or less is not used: the user either accepts the cadastral value or
    // stops here, before the detail is touched.
    if (nValore <= 0) {
        if (!DomandaSiNo(QStringLiteral("Il valore stimato dell'immobile selezionato è pari a "
                                        "zero. Utilizzare il valore catastale?"),
                         platform::Button::No))
            return;
        nValore = immobili.FieldByName(QStringLiteral("VALORECATASTALE"))->AsFloat();
    }

    const auto &calcolaEta = CalcoliPraticaRegistrati().EseguiCalcolaEta;
    if (!calcolaEta)
        return;
    // A cancelled age dialog stops here: going on would rewrite the detail
    // with the coefficient of an age of 0.
    bool lConfermato = false;
    // The flag starts false, so an age counts only when the hook confirms it.
    const int nEta = calcolaEta(tipoContratto(pratica), &lConfermato);
    if (!lConfermato || nEta < 0)
        return;

    // The range lasts until the function returns, so the question, the deletion and the new rows
    // all concern this property alone.
    DettaglioImmobile dettaglio(pratica.ClientDataSetDETTAGLIOVALUTAZIONE,
                                immobili.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
    if (!dettaglio.vuoto() && !DomandaSiNo(testoSovrascrittura(), platform::Button::No))
        return;
    // The table is read before the detail goes: a table that cannot be read
    // leaves the detail as it was.
    const double nCoeff = CoefficienteUsufrutto(nEta);

    TClientDataSet &righe = dettaglio.dataSet();
    ControlliDisabilitati controlli(righe);
    dettaglio.svuota();
    // A negative coefficient ends the command with the detail already emptied and no rows added.
    if (nCoeff < 0)
        return;
    // The two shares add up to 100: a coefficient of 40 gives 60 and 40, and on a value of 200000
    // the totals are 120000 and 80000.
    const struct {
        const char *cDescrizione;
        double nSuperficie;
    } kRighe[] = {{"Nuda proprietà", 100 - nCoeff}, {"Usufrutto", nCoeff}};
    for (const auto &riga : kRighe) {
        GestoriCampiStaccati staccati;
        staccaGestoriDettaglio(righe, staccati);
        dettaglio.appendi();
        righe.FieldByName(QStringLiteral("DESCRIZIONE"))
            ->SetAsString(QString::fromUtf8(riga.cDescrizione));
        // Replaces the "mq" that appendi gives by default; calcolaTotale would otherwise multiply
        // the share by the whole value instead of taking a percentage.
        righe.FieldByName(QStringLiteral("UNITAMISURA"))->SetAsString(QStringLiteral("%"));
        righe.FieldByName(QStringLiteral("SUPERFICIE"))->SetAsFloat(riga.nSuperficie);
        righe.FieldByName(QStringLiteral("VALOREMQ"))->SetAsFloat(nValore);
        // Posts the row, so that the next appendi counts it when it works out the order.
        calcolaTotale(righe);
    }
}

void ActionAppendiDettaglioSUPExecute(TPratica &pratica)
{
    if (!proprietaCorrente(pratica))
        return;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    QString cConsistenza = immobili.FieldByName(QStringLiteral("CONSISTENZA"))->AsString();
    if (immobili.FieldByName(QStringLiteral("CATASTO"))->AsString() == QLatin1String("CF")) {
        // The form with the dot goes first: removing "mq" from "120 mq." would leave "120 ." and
        // the number check would see a stray dot.
        for (const QString &unita :
             {QStringLiteral("mq."), QStringLiteral("mq"), QStringLiteral("m²")})
            cConsistenza.remove(unita);
    }
    cConsistenza = cConsistenza.trimmed();
    // Checked before the range and the question, so that a text that is not a number leaves the
    // detail alone.
    if (!VerificaNumero(cConsistenza, false)) {
        Messaggio(QStringLiteral(
            "Il dato indicato nel campo consistenza/superficie non è un valore numerico"));
        return;
    }
    // The Italian locale reads the comma as the decimal sign: "85,5" becomes 85.5.
    const double nSuperficie = QLocale(QLocale::Italian, QLocale::Italy).toDouble(cConsistenza);

    DettaglioImmobile dettaglio(pratica.ClientDataSetDETTAGLIOVALUTAZIONE,
                                immobili.FieldByName(QStringLiteral("IDUNICO"))->AsInteger());
    if (!dettaglio.vuoto() && !DomandaSiNo(testoSovrascrittura(), platform::Button::No))
        return;
    TClientDataSet &righe = dettaglio.dataSet();
    ControlliDisabilitati controlli(righe);
    GestoriCampiStaccati staccati;
    staccaGestoriDettaglio(righe, staccati);
    dettaglio.svuota();
    dettaglio.appendi();
    // Only the surface is written here; the value per unit stays as the new row has it, and the
    // total is computed from that.
    righe.FieldByName(QStringLiteral("SUPERFICIE"))->SetAsFloat(nSuperficie);
    calcolaTotale(righe);
}

QString ChiaveOrdinamentoImmobile(const TDataSet &immobili, bool lDivisione)
{
    QString cChiave;
    for (const CampoChiave &campo : kChiave) {
        if (!lDivisione && qstrcmp(campo.cNome, "COMUNE") == 0)
            continue;
        const TField *field = immobili.FieldByName(QLatin1String(campo.cNome));
        // Longer values are cut and shorter ones padded, so each field fills exactly its width.
        // Otherwise the later fields would shift and keys would be compared at the wrong
        // positions.
        const QString cValore = field->AsString().left(field->Size());
        cChiave += campo.lNumero ? cValore.rightJustified(field->Size(), u' ')
                                 : cValore.leftJustified(field->Size(), u' ');
    }
    const int nId = immobili.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    // The id makes the key unique. Two properties with the same cadastral data would otherwise
    // share one key, and emplace would drop the second from the sort.
    return cChiave + QString::number(nId).rightJustified(10, u' ');
}

void ActionORDINAIMMOBILIExecute(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    if (!immobili.Active())
        return;
    const bool lDivisione = tipoContratto(pratica) == 4;
    const QString cDomanda =
        lDivisione
            ? QStringLiteral("Ordinare gli immobili sulla base di COMUNE, CATASTO, ZONA, FOGLIO, "
                             "MAPPALE e SUBALTERNO?")
            : QStringLiteral("Ordinare gli immobili sulla base di CATASTO, ZONA, FOGLIO, MAPPALE e "
                             "SUBALTERNO?");
    if (!DomandaSiNo(cDomanda, platform::Button::No))
        return;

    Clessidra clessidra;
    AggiornamentoTrattenuto trattenuto(pratica);
    const QString kIDUNICO = QStringLiteral("IDUNICO");
    const QString kORDINE = QStringLiteral("ORDINE");
    // The map keeps its keys in ascending order, so walking through it is already the sort.
    std::map<QString, int> ordinati;
    int nCorrente = -1;
    {
        ControlliDisabilitati controlli(immobili);
        DataSetAttivo(&immobili);
        // The current row is remembered by id, since the passes below move the cursor and change
        // the positions.
        nCorrente = immobili.IsEmpty() ? -1 : immobili.FieldByName(kIDUNICO)->AsInteger();
        // All keys are collected before any order is written: changing ORDINE while stepping with
        // Next could skip or repeat rows if the dataset is sorted on it.
        for (immobili.First(); !immobili.Eof(); immobili.Next())
            ordinati.emplace(ChiaveOrdinamentoImmobile(immobili, lDivisione),
                             immobili.FieldByName(kIDUNICO)->AsInteger());
        // Every order made negative first, so that no two properties share
        // one while they are numbered again.
        for (const auto &[chiave, nId] : ordinati) {
            immobili.Locate(kIDUNICO, nId);
            // Orders 2 and 1 become -2 and -1, so the first property can take 1 while the other
            // still holds -1.
            if (immobili.FieldByName(kORDINE)->AsInteger() > 0) {
                immobili.Edit();
                immobili.FieldByName(kORDINE)->SetAsInteger(
                    -immobili.FieldByName(kORDINE)->AsInteger());
                immobili.Post();
            }
        }
        int nPosizione = 0;
        for (const auto &[chiave, nId] : ordinati) {
            immobili.Locate(kIDUNICO, nId);
            immobili.Edit();
            immobili.FieldByName(kORDINE)->SetAsInteger(++nPosizione);
            immobili.Post();
        }
        // The sort is not a change that the undo command takes back.
        immobili.MergeChangeLog();
        if (nCorrente >= 0)
            immobili.Locate(kIDUNICO, nCorrente);
    }
    // Done after the inner block, so that controlli is gone by the time the view selects the row.
    if (pratica.Vista.SelezionaRigaCorrente)
        pratica.Vista.SelezionaRigaCorrente(immobili);
}
