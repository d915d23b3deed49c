#include "calc/imposte_preliminare.h"

#include "calc/importo_campo.h"
#include "calc/ravvedimento_operoso_form.h"
#include "common/dataset_helpers.h"
#include "common/formato_italiano.h"
#include "common/numeri_lettere.h"
#include "practice/document/pratica.h"
#include "practice/fields/imposte_registrazione.h"
#include "practice/texts/opzioni_stampa.h"

#include <algorithm>
#include <functional>

namespace
{

// Decimal fields hold their value times 10^4; sums are taken on those units
// so that no cent is lost on the way.
constexpr qint64 kUnita = 10000;
constexpr qint64 kBolloFoglio = 16 * kUnita;
constexpr int kPagineFoglio = 4;

// The fixed registration tax from this deed date on; 168.00 before.
const QDate kImpostaFissa200(2014, 1, 1);

// The inputs whose change recomputes their document, for both documents.
const char *const kInput[] = {"DATAPREVISTAATTO", "NUMEROPAGINEDOC", "NUMEROCOPIEDOC",
                              "IMPOSTADIBOLLOALLEGATI", "CAPARRAIMPOSTA"};

// The amounts of the late-payment correction, added into the grand total.
const char *const kRavvedimento[] = {"RAVVOPESANZIONI", "RAVVOPEINTERESSI", "RAVVOPESANZIONIBOLLO",
                                     "RAVVOPEINTERESSIBOLLO"};

TField *campo(const TDataSet &dati, const char *radice, int n)
{
    return dati.FieldByName(QLatin1String(radice) + QString::number(n));
}

long double importo(qint64 unita)
{
    return static_cast<long double>(unita) / kUnita;
}

void agganciaInput(TPratica &pratica, bool aggancia)
{
    std::function<void(TField &)> gestore;
    if (aggancia)
        gestore = [&pratica](TField &sender) { FieldNUMEROPAGINEDOCChange(pratica, sender); };
    for (int n : {1, 2}) {
        for (const char *radice : kInput)
            campo(pratica.ClientDataSetDATI, radice, n)->OnChange = gestore;
    }
    pratica.ClientDataSetACCONTI.FieldByName(QStringLiteral("IMPOSTA"))->OnChange = gestore;
}

// The tax of the advances of document n subject to registration tax (an
// advance no longer subject may still hold its old tax, which is not due),
// read through a cursor of its own: the window's cursor on the advances
// keeps its row, index and range.
qint64 impostaAcconti(TClientDataSet &acconti, int n)
{
    TClientDataSet documento;
    documento.CloneCursor(&acconti, true);
    documento.SetIndexFieldNames(QStringLiteral("TIPO"));
    documento.SetRange({n}, {n});
    TField *soggetto = documento.FieldByName(QStringLiteral("SOGGETTOREGISTRO"));
    TField *imposta = documento.FieldByName(QStringLiteral("IMPOSTA"));
    qint64 somma = 0;
    for (documento.First(); !documento.Eof(); documento.Next()) {
        if (soggetto->AsBoolean())
            somma += imposta->AsDecimalUnits();
    }
    return somma;
}

QString testoImporto(double valore, const TField &scala)
{
    return formatFloatItalian(valore, scala.Size(), true);
}

void calcola(TPratica &pratica, int n)
{
    TClientDataSet &dati = pratica.ClientDataSetDATI;
    DataSetAttivo(&dati);
    DataSetAttivo(&pratica.ClientDataSetACCONTI);
    const qint64 acconti = impostaAcconti(pratica.ClientDataSetACCONTI, n);

    TField *fissa = campo(dati, "IMPOSTAFISSA", n);
    TField *accontiCaparra = campo(dati, "ACCCAPIMPOSTA", n);
    dati.Edit();
    ScriviImporto(*fissa, DataAtto(dati) < kImpostaFissa200 ? 168 : 200);
    ScriviImporto(*accontiCaparra,
                  importo(campo(dati, "CAPARRAIMPOSTA", n)->AsDecimalUnits() + acconti));
    ScriviImporto(*campo(dati, "IMPOSTAREGTOT", n),
                  importo(accontiCaparra->AsDecimalUnits() + fissa->AsDecimalUnits()));
    dati.Post();

    double importoFogli = 0;
    QString descrizione;
    const double bollo = CalcolaBollo(dati, n, false, importoFogli, descrizione);
    TField *bolloCampo = campo(dati, "IMPOSTADIBOLLO", n);
    if (Arrotonda(bolloCampo->Size(), bollo) !=
        Arrotonda(bolloCampo->Size(), bolloCampo->AsFloat())) {
        dati.Edit();
        ScriviImporto(*bolloCampo, bollo);
        dati.Post();
    }

    if (!campo(dati, "RAVVOPEDDIVER", n)->IsNull())
        EseguiRavvedimentoOperoso(pratica, n, false);

    qint64 totale =
        campo(dati, "IMPOSTAREGTOT", n)->AsDecimalUnits() + bolloCampo->AsDecimalUnits();
    for (const char *radice : kRavvedimento)
        totale += campo(dati, radice, n)->AsDecimalUnits();
    if (pratica.MostraTotaliRegistrazione)
        pratica.MostraTotaliRegistrazione({n, testoImporto(importoFogli, *bolloCampo),
                                           testoImporto(double(importo(totale)), *bolloCampo)});
}

} // namespace

double CalcolaBollo(TDataSet &dati, int n, bool lEuro, double &nImportoFogli, QString &cDescrizione)
{
    // A count or an amount below zero would take stamp duty off the total
    // while the description shows none: it counts as nothing.
    const int pagine = std::max(0, campo(dati, "NUMEROPAGINEDOC", n)->AsInteger());
    const int copie = std::max(0, campo(dati, "NUMEROCOPIEDOC", n)->AsInteger());
    TField *allegati = campo(dati, "IMPOSTADIBOLLOALLEGATI", n);
    const qint64 unitaAllegati = std::max<qint64>(0, allegati->AsDecimalUnits());
    const qint64 fogli = pagine / kPagineFoglio + (pagine % kPagineFoglio > 0 ? 1 : 0);
    const qint64 unitaFogli = fogli * kBolloFoglio;
    nImportoFogli = double(importo(unitaFogli));

    const QString euro = lEuro ? conValuta(QString()) : QString();
    cDescrizione = QString::number(fogli) +
                   (fogli == 1 ? QStringLiteral(" foglio ") : QStringLiteral(" fogli ")) +
                   QStringLiteral("x ") + euro + QStringLiteral("16,00");
    if (unitaAllegati > 0)
        cDescrizione = QStringLiteral("(") + cDescrizione + QStringLiteral(" + ") + euro +
                       formatFloatItalian(double(importo(unitaAllegati)), allegati->Size(), true) +
                       QStringLiteral(")");
    cDescrizione +=
        QStringLiteral(" x ") + QString::number(copie) + QStringLiteral(" copie del contratto");
    return double(copie * importo(unitaFogli + unitaAllegati));
}

void CalcolaImpostePreliminare(TPratica &pratica, int n)
{
    agganciaInput(pratica, false);
    try {
        calcola(pratica, n);
    } catch (...) {
        agganciaInput(pratica, true);
        throw;
    }
    agganciaInput(pratica, true);
}
