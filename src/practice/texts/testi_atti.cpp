/*
 * Composes contract passages by walking the practice's datasets and feeding a TextOutput, one line
 * per record. Row counts are read before each walk, so the last line can be closed differently.
 * Amounts stay whole ten-thousandths through every sum and become double only for the result or
 * the wording. The walks use the live datasets, so a caller that needs its current row or range
 * must set it again afterwards.
 */
#include "practice/texts/testi_atti.h"

#include "common/dataset_helpers.h"
#include "common/date_lettere.h"
#include "common/formato_italiano.h"
#include "common/numeri_lettere.h"
#include "practice/texts/estremi_atto.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

const QString kAltro = QStringLiteral("Altro");

// A deed ends with "." when it is the last one, else with ";" (and the
// paragraph end in RTF; in plain text the next deed begins on a new line).
void fineRiga(TextOutput &out, bool ultima)
{
    if (ultima) {
        out << QStringLiteral(".");
        return;
    }
    out << QStringLiteral(";");
    // No space is needed after the control word, because the next deed starts with "\pard", whose
    // backslash ends it.
    out.rtf(QLatin1String("\\par"));
}

void descriviAtto(TextOutput &out, const TDataSet &atti)
{
    auto f = [&atti](const char *name) { return fieldText(atti, QLatin1String(name)); };
    // toInt gives 0 for empty or non-numeric text, so the share is written only when both parts
    // are positive numbers: 1 and 2 give "- Per la quota pari a 1/2 ".
    const int dividendo = f("DIVENDO").toInt();
    const int divisore = f("DIVORE").toInt();
    if (dividendo > 0 && divisore > 0)
        out << QStringLiteral("- Per la quota pari a %1/%2 ").arg(dividendo).arg(divisore) +
                   f("DIRITTO") + QStringLiteral(", tramite ");

    const QString tipologia = f("TIPOLOGIA");
    if (AttoDichiarazione(atti)) {
        out << tipologia.toLower();
        out.ifSet(QStringLiteral(" "), f("NOTE"));
    } else {
        // For "Altro" the free description stands in for the typology. Only this name is put in
        // lower case; the notary's name and town keep their capitals.
        out << (tipologia == kAltro ? f("DESCRIZIONE") : tipologia).toLower() +
                   EstremiNotarili(atti);
    }
    out << EstremiRegistrazione(atti);
    // NOTE2 is also the field that the command generating text from the properties fills, so its
    // sentence appears here after the colon.
    out.ifSet(QStringLiteral(": "), f("NOTE2"));
}

// The exact sum of IMPORTO over the payments of document n, in decimal
// units; the range stays set.
qint64 unitaAcconti(TPratica &pratica, int n)
{
    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    // SetRange compares with the leading field of the index in force, so the payments must be
    // ordered by document number first.
    acconti.SetRange({n}, {n});
    // Integers keep the sum exact: three payments of 0.10 are 1000 units each and give 3000, where
    // doubles would drift from 0.30.
    qint64 totale = 0;
    for (acconti.First(); !acconti.Eof(); acconti.Next())
        totale += fieldUnits(acconti, QStringLiteral("IMPORTO"));
    return totale;
}

} // namespace

QString DescrizioneProvenienza(TPratica &pratica, bool RichText)
{
    TClientDataSet &atti = pratica.ClientDataSetATTI;
    TextOutput out(RichText);
    const int righe = atti.RecordCount();
    int riga = 0;
    for (atti.First(); !atti.Eof(); atti.Next()) {
        // In RTF this makes the output non-empty even on the first row, but plain() writes nothing
        // there; the test below therefore matters only in plain text, where it avoids a leading
        // blank line.
        out.rtf(QLatin1String("\\pard "));
        if (!out.isEmpty())
            out.plain(CRLF);
        descriviAtto(out, atti);
        fineRiga(out, ++riga == righe);
    }
    return out.text();
}

double TotaleAcconti(TPratica &pratica, int n)
{
    return double(unitaAcconti(pratica, n)) / 10000.0;
}

double SaldoPrezzo(TPratica &pratica, int n)
{
    const TDataSet &dati = pratica.ClientDataSetDATI;
    const qint64 prezzo = fieldUnits(dati, QStringLiteral("PREZZO%1").arg(n));
    const qint64 caparra = fieldUnits(dati, QStringLiteral("CAPARRAIMPORTO%1").arg(n));
    // The subtraction is done in units: a price of 1000.00, a deposit of 100.00 and payments of
    // 900.00 are 10000000 - (1000000 + 9000000) = 0. Paying more than the price gives a negative
    // balance.
    return double(prezzo - (caparra + unitaAcconti(pratica, n))) / 10000.0;
}

void DescrizioneAcconti(TPratica &pratica, int n, bool RichText, QString &cTesto)
{
    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    acconti.SetRange({n}, {n});
    // The caller's text is taken over unescaped, so with RichText it must already be RTF.
    TextOutput out(RichText, cTesto);
    // This break is written even when the document has no payments.
    out.rtf(QLatin1String("\\par ")).plain(CRLF);
    const int righe = acconti.RecordCount();
    int riga = 0;
    for (acconti.First(); !acconti.Eof(); acconti.Next()) {
        const qint64 importo = fieldUnits(acconti, QStringLiteral("IMPORTO"));
        out << QStringLiteral("- ") + conValuta(amountText(importo), CurrencyString) +
                   QStringLiteral(" (Euro ") +
                   ImportoInLettere(true, false, double(importo) / 10000.0) +
                   QStringLiteral("), verranno corrisposti a mezzo ") +
                   fieldText(acconti, QStringLiteral("MEZZO")).toLower() +
                   QStringLiteral(" in data ") +
                   DataInLettere(fieldDate(acconti, QStringLiteral("DATA")));
        out << QStringLiteral(";");
        // Breaks stand only between payments, so the text ends right after the last ";".
        if (++riga < righe)
            out.rtf(QLatin1String("\\par ")).plain(CRLF);
    }
    cTesto = out.text();
}

QString DescrizioneFormalita(TPratica &pratica, bool RichText)
{
    TClientDataSet &ipocatastale = pratica.ClientDataSetIPOCATASTALE;
    ipocatastale.SetRange({3}, {3});
    ipocatastale.SetFilter(QStringLiteral("IPOTECAATTIVA"));
    ipocatastale.SetFiltered(true);
    TextOutput out(RichText);
    // Counted after the range and the filter are in force, since the number chooses between
    // singular and plural and marks the last line.
    const int righe = ipocatastale.RecordCount();
    if (righe == 0) {
        out << QStringLiteral(". ");
    } else {
        out << (righe == 1 ? QStringLiteral(", ad eccezione della seguente formalità:")
                           : QStringLiteral(", ad eccezione delle seguenti formalità:"));
        out.rtf(QLatin1String("\\par ")).plain(CRLF);
        int riga = 0;
        for (ipocatastale.First(); !ipocatastale.Eof(); ipocatastale.Next()) {
            out << QStringLiteral("- ") + fieldText(ipocatastale, QStringLiteral("DESCRIZIONE"));
            out.ifSet(QStringLiteral(", "), fieldText(ipocatastale, QStringLiteral("NOTE")));
            out << (++riga == righe ? QStringLiteral(".") : QStringLiteral(";"));
            // Unlike the payments, the last formality is followed by a break too.
            out.rtf(QLatin1String("\\par ")).plain(CRLF);
        }
    }
    // Neither branch returns early, so the filter is removed on both paths; left on, it would hide
    // the other inspections from later users of this dataset.
    ipocatastale.SetFiltered(false);
    ipocatastale.SetFilter(QString());
    return out.text();
}
