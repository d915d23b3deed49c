#include "calc/valore_catastale.h"

#include "base/decimal_rounding.h"
#include "calc/guardie_dataset.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "common/numeri_lettere.h"
#include "common/tabelle_valori.h"
#include "practice/document/pratica.h"

#include <QStringList>

#include <cmath>

namespace
{

const QString kNudaProprieta = QStringLiteral("NUDA PROPRIETA'");
const QString kUsufrutto = QStringLiteral("USUFRUTTO");
const QString kPienaProprieta = QStringLiteral("PIENA PROPRIETA'");

// The smallest whole number of euro not below the value.
double arrotondaEuroSuperiore(double nValore)
{
    double euro = Arrotonda(0, nValore);
    if (euro < nValore)
        euro += 1;
    return euro;
}

// What the right is worth of the value with the usufruct coefficient of the
// age: the bare ownership what is left after the usufruct, any other right
// the usufruct; the value itself when no coefficient covers the age (-1).
double valoreConCoefficiente(const QString &cDiritto, double coeff, double nValore)
{
    if (!(coeff > -1))
        return nValore;
    const double usufrutto = coeff / 100 * nValore;
    return cDiritto == kNudaProprieta ? nValore - usufrutto : usufrutto;
}

} // namespace

double ArrotondaCentesimoSuperiore(double nValore)
{
    if (!(nValore > 0))
        return nValore;
    // On the digits of the value at six decimals: any millionth left over
    // the cents raises them by one, and the tolerance of a computed value is
    // already absorbed by that rounding.
    const std::string text = base::roundedDecimal(nValore, 6);
    const size_t point = text.find('.');
    const std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    decimals.resize(6, '0');
    long double cents = std::stold(whole) * 100 + std::stoi(decimals.substr(0, 2));
    if (std::stoi(decimals.substr(2)) > 0)
        cents += 1;
    return Arrotonda(2, double(cents / 100));
}

double ValoreDiritto(const QString &cDiritto, int nEta, double nValore)
{
    return ArrotondaCentesimoSuperiore(
        valoreConCoefficiente(cDiritto, CoefficienteUsufrutto(nEta), nValore));
}

double ValoreCatastaleQuota(const QString &cCategoria, double nDivendo, double nRendita,
                            double nDivore, const QString &cDiritto, int nEta, bool lPrimaCasa)
{
    RigaMoltiplicatore riga;
    double moltiplicatore = 0;
    double rivalutazione = 0;
    if (TrovaMoltiplicatore(cCategoria, riga)) {
        moltiplicatore = lPrimaCasa ? riga.MULTIPC : riga.MULTIALTRO;
        rivalutazione = riga.RIVALUTA;
    }
    double valore = 0;
    if (moltiplicatore > 0 && nDivore > 0)
        valore = double(static_cast<long double>(nRendita) * moltiplicatore * rivalutazione *
                        (static_cast<long double>(nDivendo) / nDivore));
    if (cDiritto == kNudaProprieta || cDiritto == kUsufrutto)
        valore = valoreConCoefficiente(cDiritto, CoefficienteUsufrutto(nEta), valore);
    valore = ArrotondaCentesimoSuperiore(valore);
    if (ArrotondaImmobiliEuro)
        valore = arrotondaEuroSuperiore(valore);
    return valore;
}

void CalcolaValoreImmobile(const QString &cCampi, TDataSet &dataSet)
{
    const QStringList campi = cCampi.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A hint with fewer names is a mistake of the page that carries it.
    Q_ASSERT(campi.size() >= 10);
    if (campi.size() < 10)
        return;
    const auto campo = [&](int i) { return dataSet.FieldByName(campi[i]); };
    if (!campo(9)->AsBoolean())
        return;
    const QString diritto = campo(3)->AsString();
    double valore = 0;
    if (diritto == kPienaProprieta || diritto == kNudaProprieta || diritto == kUsufrutto) {
        const QString catasto = campo(0)->AsString();
        const bool primaCasa = campo(7)->AsString() == QStringLiteral("PRIMA CASA");
        const auto calcola = [&](const QString &categoria) {
            return ValoreCatastaleQuota(categoria, campo(4)->AsFloat(), campo(2)->AsFloat(),
                                        campo(5)->AsFloat(), diritto, campo(6)->AsInteger(),
                                        primaCasa);
        };
        if (catasto == QStringLiteral("CF"))
            valore = calcola(campo(1)->AsString());
        else if (catasto == QStringLiteral("CT"))
            valore = calcola(QStringLiteral("TERRENI"));
    }
    dataSet.Edit();
    campo(8)->SetAsFloat(valore);
}

void MenuItemASSEGNAVALCATClick(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    if (!immobili.Active() || immobili.IsEmpty())
        return;
    // The walk writes the estimated value through the page's own fields, so
    // that their change handlers keep the total; the row handlers are
    // detached, since the page's property is the same at the end.
    ScorrimentoStaccato staccato(immobili);
    immobili.DisableControls();
    TBookmark posizione = immobili.GetBookmark();
    const auto ripristina = [&] {
        immobili.GotoBookmark(posizione);
        immobili.FreeBookmark(posizione);
        immobili.EnableControls();
    };
    try {
        const int risposta = MessaggioPulsanti(
            QStringLiteral("Impostare il valore stimato uguale al valore catastale?"),
            platform::MessageKind::Information,
            {platform::Button::Yes, platform::Button::OK, platform::Button::Cancel},
            QStringLiteral("Informazione"),
            {QStringLiteral("Si"), QStringLiteral("Ok"), QStringLiteral("Annulla")},
            {QStringLiteral("Tutti"), QStringLiteral("Solo se zero"), QStringLiteral("No")});
        if (risposta == platform::mrYes || risposta == platform::mrOk) {
            const bool soloSeZero = risposta == platform::mrOk;
            for (immobili.First(); !immobili.Eof(); immobili.Next()) {
                if (immobili.FieldByName(QStringLiteral("DETTAGLIOVALORESTIMATO"))->AsBoolean())
                    continue;
                TField *stimato = immobili.FieldByName(QStringLiteral("VALORESTIMATO"));
                if (soloSeZero && !stimato->IsNull() && stimato->AsDecimalUnits() != 0)
                    continue;
                immobili.Edit();
                stimato->SetAsDecimalUnits(
                    immobili.FieldByName(QStringLiteral("VALORECATASTALE"))->AsDecimalUnits());
                immobili.Post();
            }
        }
    } catch (...) {
        ripristina();
        throw;
    }
    ripristina();
}
