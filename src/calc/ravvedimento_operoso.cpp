/*
 * Computes the late-payment sanctions and interest on one document's registration tax and stamp
 * duty, and writes them with their descriptions into the DATI fields that end in its number.
 * FormShow hooks the two date fields; a change of either stores the days of delay and then runs
 * CalcolaRavvedimento, which can also be called alone and works from the stored days and dates.
 * The hooks are off while the days and results are written, so that these writes start no nested
 * computation, and are put back on failure too.
 */
#include "calc/ravvedimento_operoso.h"

#include "calc/fasce_ravvedimento.h"
#include "calc/interessi_legali.h"
#include "common/formato_italiano.h"
#include "practice/document/pratica.h"

namespace
{

const QString kScadenza = QStringLiteral("RAVVOPEDDISCA");
const QString kVersamento = QStringLiteral("RAVVOPEDDIVER");
const QString kGiorni = QStringLiteral("RAVVOPEGG");

// The results, emptied before every computation: an amount that no longer
// applies must not leave its description behind.
const char *const kRisultati[] = {
    "RAVVOPESANZIONI", "RAVVOPEINTERESSI", "RAVVOPESANZIONIBOLLO", "RAVVOPEINTERESSIBOLLO",
    "DESCSANZIONI",    "DESCINTERESSI",    "DESCSANZIONIBOLLO",    "DESCINTERESSIBOLLO"};

// A band's percentage as the descriptions write it: "60", "12,5", "11,11".
QString percentuale(double valore)
{
    QString testo = formatFloatItalian(valore, 2);
    // Each cut looks at the last character left: "60,00" loses two zeros and then the comma,
    // "12,50" one zero, "11,11" nothing. At most two zeros go, so the 0 of 60 stays.
    if (testo.endsWith(QLatin1Char('0')))
        testo.chop(1);
    if (testo.endsWith(QLatin1Char('0')))
        testo.chop(1);
    if (testo.endsWith(QLatin1Char(',')))
        testo.chop(1);
    return testo;
}

QString importoInTesto(double importo)
{
    return conValuta(formatFloatItalian(importo, 2, true));
}

} // namespace

// Keeps a reference only: the practice must outlive this object, whose destructor still reads its
// dataset.
TRavvedimentoOperoso::TRavvedimentoOperoso(TPratica &pratica, int nTipo)
    : pratica(pratica), nTipo(nTipo)
{
}

// The date handlers capture this object; left on the fields, they would call it after its end.
TRavvedimentoOperoso::~TRavvedimentoOperoso()
{
    FormDestroy();
}

// With nTipo 2 the root RAVVOPEGG names the field RAVVOPEGG2.
TField *TRavvedimentoOperoso::Campo(const QString &cRadice) const
{
    return pratica.ClientDataSetDATI.FieldByName(cRadice + QString::number(nTipo));
}

void TRavvedimentoOperoso::agganciaDate(bool lAggancia)
{
    for (const QString &radice : {kScadenza, kVersamento}) {
        TField *data = Campo(radice);
        if (lAggancia)
            data->OnChange = [this](TField &sender) { FieldDATAChange(sender); };
        else
            data->OnChange = nullptr;
    }
}

void TRavvedimentoOperoso::FormShow()
{
    agganciaDate(true);
    CalcolaRavvedimento();
}

void TRavvedimentoOperoso::FormDestroy()
{
    // Also when DATI was closed or lost the fields meanwhile: this runs
    // while the dialog goes away.
    if (!pratica.ClientDataSetDATI.Active())
        return;
    for (const QString &radice : {kScadenza, kVersamento}) {
        // Looks the field up without Campo, because a missing one is to be skipped here.
        if (TField *data = pratica.ClientDataSetDATI.FindField(radice + QString::number(nTipo)))
            data->OnChange = nullptr;
    }
}

// Relies on the hook of the payment date: its change empties the days, and the computation that
// follows empties the results.
void TRavvedimentoOperoso::cxButtonSVUOTAClick()
{
    pratica.ClientDataSetDATI.Edit();
    Campo(kVersamento)->Clear();
}

void TRavvedimentoOperoso::FieldDATAChange(TField &)
{
    agganciaDate(false);
    try {
        pratica.ClientDataSetDATI.Edit();
        const QDate scadenza = Campo(kScadenza)->AsDate();
        const QDate versamento = Campo(kVersamento)->AsDate();
        // Due on 10 March and paid on 25 March gives 15 days; an early payment gives a negative
        // number, which the computation takes as no delay.
        if (scadenza.isValid() && versamento.isValid())
            Campo(kGiorni)->SetAsInteger(int(scadenza.daysTo(versamento)));
        else
            Campo(kGiorni)->Clear();
    } catch (...) {
        // Even on failure the results are brought in line with what the fields now hold, before
        // the exception goes on.
        agganciaDate(true);
        CalcolaRavvedimento();
        throw;
    }
    agganciaDate(true);
    CalcolaRavvedimento();
}

// Leaves both dates hooked even when they were not before the call; the destructor takes the hooks
// off again.
void TRavvedimentoOperoso::CalcolaRavvedimento()
{
    agganciaDate(false);
    try {
        calcola();
    } catch (...) {
        agganciaDate(true);
        throw;
    }
    agganciaDate(true);
}

void TRavvedimentoOperoso::calcola()
{
    const int gg = Campo(kGiorni)->AsInteger();
    const QDate scadenza = Campo(kScadenza)->AsDate();
    const QDate versamento = Campo(kVersamento)->AsDate();
    const double t = Campo(QStringLiteral("IMPOSTAREGTOT"))->AsFloat();
    const double b = Campo(QStringLiteral("IMPOSTADIBOLLO"))->AsFloat();
    // A missing due date counts as a year that is not a leap year, and so
    // does the one after it.
    const int anno = scadenza.isValid() ? scadenza.daysInYear() : 365;
    const int dueAnni =
        anno + (scadenza.isValid() ? QDate(scadenza.year() + 1, 1, 1).daysInYear() : 365);

    // Nothing here posts the row, so the results stay pending in the edit.
    pratica.ClientDataSetDATI.Edit();
    for (const char *risultato : kRisultati)
        Campo(QLatin1String(risultato))->Clear();
    // Comes after the clearing, so that a delay that has gone leaves no old amounts.
    if (gg <= 0)
        return;

    const std::vector<FasciaRavvedimento> fasce = LeggiFasceRavvedimento();
    // Treats a band with denominator 0 as no band, which also keeps the divisions below from
    // dividing by zero. The pointers refer into `fasce`, which lives to the end of the method.
    const auto fasciaDi = [&](TributoRavvedimento tributo) {
        const FasciaRavvedimento *f =
            FasciaDelRitardo(fasce, tributo, gg, anno, dueAnni, scadenza, versamento);
        return f && f->denominatore > 0 ? f : nullptr;
    };
    if (const FasciaRavvedimento *fascia = fasciaDi(TributoRavvedimento::Registro)) {
        TField *sanzione = Campo(QStringLiteral("RAVVOPESANZIONI"));
        TField *descrizione = Campo(QStringLiteral("DESCSANZIONI"));
        // A tax of 1.000,00 in a band of 1/10 of 30 % gives 1000 / 10 * 30 / 100 = 30,00.
        sanzione->SetAsFloat(t / fascia->denominatore * fascia->percentuale / 100);
        descrizione->SetAsString(importoInTesto(t) + QStringLiteral(" x (1/%1 x %2%) ")
                                                         .arg(fascia->denominatore)
                                                         .arg(percentuale(fascia->percentuale)));
        // The band's least sanction is the reduced share of the law's
        // minimum, which the description names.
        const qint64 minimo = qRound64(fascia->minimo * 100) * 100;
        // Compared in units of 1/10000, with the minimum rounded to the cent: 2,50 is 25000, so a
        // sanction of 1,80, which is 18000, is raised to it. With denominator 10 the description
        // then names 25 x 1/10.
        if (minimo > 0 && sanzione->AsDecimalUnits() < minimo) {
            sanzione->SetAsDecimalUnits(minimo);
            descrizione->SetAsString(conValuta(QStringLiteral("%1 (Sanzione minima) x 1/%2"))
                                         .arg(percentuale(fascia->minimo * fascia->denominatore))
                                         .arg(fascia->denominatore));
        }
    }

    if (b > 0) {
        if (const FasciaRavvedimento *fascia = fasciaDi(TributoRavvedimento::Bollo)) {
            // With 15 % over 15 the share is 1 %: on 64,00 and 5 days, in a daily band, 64 * 1 * 5
            // / 100 = 3,20. The description shows the share to two decimals while the amount uses
            // it in full.
            const double quota = fascia->percentuale / fascia->denominatore;
            Campo(QStringLiteral("RAVVOPESANZIONIBOLLO"))
                ->SetAsFloat(b * quota * (fascia->perGiorno ? gg : 1) / 100);
            QString suffisso = QStringLiteral(" x %1%").arg(percentuale(quota));
            if (fascia->perGiorno)
                suffisso += QStringLiteral(" x %1 giorni").arg(gg);
            Campo(QStringLiteral("DESCSANZIONIBOLLO"))->SetAsString(importoInTesto(b) + suffisso);
        }
    }

    const std::vector<PeriodoInteresseLegale> periodi = LeggiInteressiLegali();
    const std::vector<int> giorni = GiorniPerPeriodo(periodi, scadenza, versamento);
    double interesseT = 0;
    double interesseB = 0;
    QString periodiInTesto;
    for (size_t i = 0; i < periodi.size(); ++i) {
        // Simple interest over a fixed 365 days, in leap years too: 1.000,00 at 5 % for 73 days
        // gives 1000 * 5 / 100 * 73 / 365 = 10,00. The sums stay unrounded until they are stored.
        interesseT += t * periodi[i].tasso / 100 * giorni[i] / 365;
        interesseB += b * periodi[i].tasso / 100 * giorni[i] / 365;
        // A period without days has added 0 above and is left out of the description.
        if (giorni[i] == 0)
            continue;
        if (!periodiInTesto.isEmpty())
            periodiInTesto += QStringLiteral(" + ");
        periodiInTesto += QStringLiteral("%1/365 x %2%")
                              .arg(giorni[i])
                              .arg(formatFloatItalian(periodi[i].tasso, 2));
    }
    // Reads the text of the periods by reference, so it may be called only after the loop has
    // built it. The amount is stored even when 0, the description only for a positive one.
    const auto interessi = [&](const char *importo, const char *descrizione, double base,
                               double interesse) {
        Campo(QLatin1String(importo))->SetAsFloat(interesse);
        if (interesse > 0)
            Campo(QLatin1String(descrizione))
                ->SetAsString(importoInTesto(base) + QStringLiteral(" x (") + periodiInTesto +
                              QStringLiteral(")"));
    };
    interessi("RAVVOPEINTERESSI", "DESCINTERESSI", t, interesseT);
    if (b > 0)
        interessi("RAVVOPEINTERESSIBOLLO", "DESCINTERESSIBOLLO", b, interesseB);
}
