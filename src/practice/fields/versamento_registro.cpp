/*
 * Chooses between the F23 and F24 rules from the deed's date and finds the party who pays for a
 * side. The date read from the practice goes through VersamentoConF24, the single comparison on
 * which the choice of tax codes also rests. The party search works on the practice's own SOGGETTI
 * dataset, so it moves that cursor and replaces its range.
 */
#include "practice/fields/versamento_registro.h"

#include "platform/system/clock.h"
#include "practice/document/pratica.h"

QDate InizioVersamentoF24()
{
    return QDate(2020, 9, 1);
}

QDate DataAttoDocumento(TPratica &Pratica, int nDocumento)
{
    const TField *data =
        Pratica.ClientDataSetDATI.FieldByName(QStringLiteral("DATASTIPULA%1").arg(nDocumento));
    // A null and an invalid date both fall back to today, so the answer for an undated deed can
    // change from one day to the next.
    if (data->IsNull() || !data->AsDateTime().date().isValid())
        return platform::Clock::today();
    return data->AsDateTime().date();
}

bool VersamentoConF24(const QDate &dataAtto)
{
    // The first day is included: a deed of 1 September 2020 goes on the F24, one of 31 August on
    // the F23.
    return dataAtto >= InizioVersamentoF24();
}

bool VersamentoConF24(TPratica &Pratica, int nDocumento)
{
    return VersamentoConF24(DataAttoDocumento(Pratica, nDocumento));
}

const CodiciTributoRegistro &CodiciTributoF23()
{
    // The values are matched to the struct's members by position, so reordering the members would
    // silently swap codes.
    static const CodiciTributoRegistro codici{
        QStringLiteral("109T"), QString(),           QStringLiteral("671T"), QStringLiteral("731T"),
        QStringLiteral("456T"), QStringLiteral("675T"), QStringLiteral("731T")};
    return codici;
}

const CodiciTributoRegistro &CodiciTributoF24()
{
    // The F24 pays the fixed and the proportional tax under one code, and
    // the interest on the tax and on the stamp duty under another.
    static const CodiciTributoRegistro codici{
        QStringLiteral("1550"), QStringLiteral("1550"), QStringLiteral("1551"),
        QStringLiteral("1554"), QStringLiteral("1552"), QStringLiteral("1553"),
        QStringLiteral("1554")};
    return codici;
}

const CodiciTributoRegistro &CodiciTributoDellAtto(const QDate &dataAtto)
{
    return VersamentoConF24(dataAtto) ? CodiciTributoF24() : CodiciTributoF23();
}

bool SoggettoDelLato(TPratica &Pratica, int nTipo, const std::function<void(TDataSet &)> &Scrivi)
{
    TClientDataSet &soggetti = Pratica.ClientDataSetSOGGETTI;
    soggetti.SetRange({nTipo}, {nTipo});
    soggetti.First();
    const bool presente = !soggetti.Eof();
    if (presente) {
        // Remembered because the search below runs off the end of the range when no party is
        // marked RICHIEDENTE; the cursor then returns here. If several are marked, the first in
        // index order is taken.
        const TBookmark primo = soggetti.GetBookmark();
        while (!soggetti.Eof() && !soggetti.FieldByName(QStringLiteral("RICHIEDENTE"))->AsBoolean())
            soggetti.Next();
        if (soggetti.Eof())
            soggetti.GotoBookmark(primo);
        // Called while the range is still set, so moving the cursor inside it stays among the
        // parties of this side.
        Scrivi(soggetti);
    }
    soggetti.CancelRange();
    return presente;
}

namespace
{

QString nomeDelLato(TPratica &Pratica, int nTipo)
{
    QString nome;
    SoggettoDelLato(Pratica, nTipo, [&nome](TDataSet &s) {
        // A side without parties never gets here and leaves the name empty; simplified() removes
        // the trailing space when NOME is empty.
        nome = (s.FieldByName(QStringLiteral("COGNOME-RAGSOC"))->AsString() + QLatin1Char(' ') +
                s.FieldByName(QStringLiteral("NOME"))->AsString())
                   .simplified();
    });
    return nome;
}

} // namespace

QString DescrizionePaganteF24(TPratica &Pratica)
{
    const QString pagante = nomeDelLato(Pratica, 1), coobbligato = nomeDelLato(Pratica, 2);
    QString testo = pagante.isEmpty()
                        ? QStringLiteral("Contribuente: nessun soggetto tra i danti causa.")
                        : QStringLiteral("Contribuente: %1 (danti causa).").arg(pagante);
    if (!coobbligato.isEmpty())
        testo += QStringLiteral("\nCoobbligato (codice 63): %1 (aventi causa).").arg(coobbligato);
    testo += QStringLiteral("\nPer cambiarli spuntare \"Richiedente/firmatario\" sul soggetto "
                            "che deve comparire.");
    return testo;
}
