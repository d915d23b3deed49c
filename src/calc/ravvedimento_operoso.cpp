#include "calc/ravvedimento_operoso.h"

#include "calc/interessi_legali.h"
#include "common/formato_italiano.h"
#include "practice/pratica.h"

#include <optional>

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

// The registration-tax sanction is T / denominatore x percentuale %.
struct FasciaRegistro {
    int denominatore;
    int percentuale;
};

// A missing date counts as the earliest of all.
bool prima(const QDate &data, const QDate &limite)
{
    return data.isNull() || data < limite;
}

std::optional<FasciaRegistro> fasciaRegistro(int gg, int anno, int dueAnni, const QDate &scadenza,
                                             const QDate &versamento)
{
    const bool versatoPrimaDel2015 = prima(versamento, QDate(2015, 1, 1));
    const bool scadutoEntroGennaio2011 = prima(scadenza, QDate(2011, 2, 1));
    if (gg <= 30)
        return FasciaRegistro{10, 60};
    if (gg <= 90)
        return FasciaRegistro{versatoPrimaDel2015 && scadutoEntroGennaio2011 ? 12 : 10, 120};
    if (gg <= anno)
        return FasciaRegistro{scadutoEntroGennaio2011 ? 10 : 8, 120};
    if (versatoPrimaDel2015)
        return std::nullopt;
    return FasciaRegistro{gg <= dueAnni ? 7 : 6, 120};
}

struct SanzioneBollo {
    double importo;
    QString suffisso;
};

SanzioneBollo sanzioneBollo(double b, int gg, int anno, int dueAnni)
{
    if (gg <= 14)
        return {b * 0.66 * gg / 100, QStringLiteral(" x 0,66% x %1 giorni").arg(gg)};
    const struct {
        int finoA;
        double percentuale;
        const char16_t *suffisso;
    } fasce[] = {{30, 10, u" x 10%"},
                 {90, 11.11, u" x 11,11%"},
                 {anno, 12.5, u" x 12,5%"},
                 {dueAnni, 14.28, u" x 14,28%"}};
    for (const auto &f : fasce) {
        if (gg <= f.finoA)
            return {b * f.percentuale / 100, QString::fromUtf16(f.suffisso)};
    }
    return {b * 16.66 / 100, QStringLiteral(" x 16,66%")};
}

QString importoInTesto(double importo)
{
    return QStringLiteral("€ ") + formatFloatItalian(importo, 2, true);
}

} // namespace

TRavvedimentoOperoso::TRavvedimentoOperoso(TPratica &pratica, int nTipo)
    : pratica(pratica), nTipo(nTipo)
{
}

TRavvedimentoOperoso::~TRavvedimentoOperoso()
{
    FormDestroy();
}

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
        if (TField *data = pratica.ClientDataSetDATI.FindField(radice + QString::number(nTipo)))
            data->OnChange = nullptr;
    }
}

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
        if (scadenza.isValid() && versamento.isValid())
            Campo(kGiorni)->SetAsInteger(int(scadenza.daysTo(versamento)));
        else
            Campo(kGiorni)->Clear();
    } catch (...) {
        agganciaDate(true);
        CalcolaRavvedimento();
        throw;
    }
    agganciaDate(true);
    CalcolaRavvedimento();
}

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

    pratica.ClientDataSetDATI.Edit();
    for (const char *risultato : kRisultati)
        Campo(QLatin1String(risultato))->Clear();
    if (gg <= 0)
        return;

    if (const auto fascia = fasciaRegistro(gg, anno, dueAnni, scadenza, versamento)) {
        TField *sanzione = Campo(QStringLiteral("RAVVOPESANZIONI"));
        TField *descrizione = Campo(QStringLiteral("DESCSANZIONI"));
        sanzione->SetAsFloat(t / fascia->denominatore * fascia->percentuale / 100);
        descrizione->SetAsString(
            importoInTesto(t) +
            QStringLiteral(" x (1/%1 x %2%) ").arg(fascia->denominatore).arg(fascia->percentuale));
        // Up to 30 days the sanction is at least a tenth of the 200.00
        // minimum, whatever the tax.
        const qint64 minimo = 20 * 10000;
        if (gg <= 30 && sanzione->AsDecimalUnits() < minimo) {
            sanzione->SetAsDecimalUnits(minimo);
            descrizione->SetAsString(QStringLiteral("€ 200 (Sanzione minima) x 1/10"));
        }
    }

    if (b > 0) {
        const SanzioneBollo sanzione = sanzioneBollo(b, gg, anno, dueAnni);
        Campo(QStringLiteral("RAVVOPESANZIONIBOLLO"))->SetAsFloat(sanzione.importo);
        Campo(QStringLiteral("DESCSANZIONIBOLLO"))
            ->SetAsString(importoInTesto(b) + sanzione.suffisso);
    }

    const std::vector<PeriodoInteresseLegale> periodi = LeggiInteressiLegali();
    const std::vector<int> giorni = GiorniPerPeriodo(periodi, scadenza, versamento);
    double interesseT = 0;
    double interesseB = 0;
    QString periodiInTesto;
    for (size_t i = 0; i < periodi.size(); ++i) {
        interesseT += t * periodi[i].tasso / 100 * giorni[i] / 365;
        interesseB += b * periodi[i].tasso / 100 * giorni[i] / 365;
        if (giorni[i] == 0)
            continue;
        if (!periodiInTesto.isEmpty())
            periodiInTesto += QStringLiteral(" + ");
        periodiInTesto += QStringLiteral("%1/365 x %2%")
                              .arg(giorni[i])
                              .arg(formatFloatItalian(periodi[i].tasso, 2));
    }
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
