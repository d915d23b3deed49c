/*
 * Composes cell texts and answers highlight and edit questions from the current row of the dataset
 * passed in, without moving its cursor. The sentence builders read fields through testo, which
 * turns a null into an empty string, and several add their pieces through parte, which drops the
 * lead-in words together with a missing value. An empty result therefore means there is nothing to
 * show.
 */
#include "practice/fields/testi_campi.h"

#include "common/formato_italiano.h"
#include "platform/data/dataset.h"

namespace
{

// A field's text as the lists show it: dates in the short date format.
QString testo(const TDataSet &dataSet, const char *cCampo)
{
    const TField *field = dataSet.FieldByName(QLatin1String(cCampo));
    // Null is handled before the type is looked at, so callers need only isEmpty() to recognise a
    // missing value, dates included.
    if (field->IsNull())
        return {};
    if (field->DataType() == ftDate || field->DataType() == ftDateTime)
        return dateToTextItalian(field->AsDateTime().date());
    return field->AsString();
}

// " " + cPrima + the field's text, when the field has one.
QString parte(const TDataSet &dataSet, const char *cPrima, const char *cCampo)
{
    const QString valore = testo(dataSet, cCampo);
    // cPrima brings its own leading space, so the pieces can be joined without separators
    // whichever of them are missing.
    return valore.isEmpty() ? QString() : QLatin1String(cPrima) + valore;
}

bool variabileDiSistema(const TDataSet &variabili)
{
    return variabili.FieldByName(QStringLiteral("SISTEMA"))->AsBoolean();
}

} // namespace

QColor ColoreEvidenza()
{
    return QColor(240, 202, 166);
}

QString TestoAcconto(const TDataSet &acconti)
{
    return QStringLiteral("Acconto del ") + testo(acconti, "DATA") +
           QStringLiteral(", pagamento a mezzo ") + testo(acconti, "MEZZO");
}

QString TestoRegistrazioneAtto(const TDataSet &atti)
{
    const QString numero = testo(atti, "REGISTRATONUM");
    const QString volume = testo(atti, "REGISTRATOVOLUME");
    QString risultato =
        parte(atti, " a ", "REGISTRATOPRESSO") + parte(atti, " il ", "REGISTRATODATA");
    // Tested before "Registrato" is prepended; otherwise a deed without registration data would
    // show that word alone.
    if (risultato.isEmpty() && numero.isEmpty() && volume.isEmpty())
        return {};
    risultato.prepend(QStringLiteral("Registrato"));
    // Number 12 and volume 3 give " al Num. 12 / Vol. 3"; volume 3 alone gives " al Vol. 3", since
    // the slash needs both.
    if (!numero.isEmpty() || !volume.isEmpty()) {
        risultato += QStringLiteral(" al");
        if (!numero.isEmpty())
            risultato += QStringLiteral(" Num. ") + numero;
        if (!numero.isEmpty() && !volume.isEmpty())
            risultato += QStringLiteral(" /");
        if (!volume.isEmpty())
            risultato += QStringLiteral(" Vol. ") + volume;
    }
    return risultato;
}

QString TestoTrascrizioneAtto(const TDataSet &atti)
{
    const QString risultato =
        parte(atti, " a ", "TRASCRITTOPRESSO") + parte(atti, " il ", "TRASCRITTODATA");
    return risultato.isEmpty() ? QString() : QStringLiteral("Trascritto") + risultato;
}

QString TestoTipologiaAtto(const TDataSet &atti)
{
    const QString tipologia = testo(atti, "TIPOLOGIA");
    const QString descrizione = testo(atti, "DESCRIZIONE");
    // The match on "Altro" is case-sensitive, and without a description the cell falls back to
    // "Altro" itself.
    return tipologia == QLatin1String("Altro") && !descrizione.isEmpty() ? descrizione : tipologia;
}

QString TestoDescrizioneAltro(const TDataSet &altro)
{
    const QString descrizione = testo(altro, "DESCRIZIONE");
    if (descrizione.isEmpty())
        return {};
    const QString note = testo(altro, "NOTE");
    // "planimetria" with the note "copia" becomes "[PLANIMETRIA]" and "copia" below it; only the
    // description is put in capitals.
    return u'[' + descrizione.toUpper() + u']' + (note.isEmpty() ? QString() : u'\n' + note);
}

QString TestoDocumentoIdentita(const TDataSet &soggetti)
{
    const QString tipo = testo(soggetti, "TIPODOCCCF");
    const QString numero = testo(soggetti, "NUMDOCCCF");
    // Kind and number are both required: with either missing, the authority and the dates are not
    // shown either.
    if (tipo.isEmpty() || numero.isEmpty())
        return {};
    QString risultato = tipo + QStringLiteral(" n. ") + numero;
    const QString autorita = testo(soggetti, "AUTDOCCCF");
    const QString data = testo(soggetti, "DATADOCCCF");
    // Authority and issue date appear only as a pair. The participle agrees with the kind:
    // masculine for "passaporto" in any letter case, feminine for the rest. The expiry date is
    // added independently of this pair.
    if (!autorita.isEmpty() && !data.isEmpty())
        risultato +=
            (tipo.toLower() == QLatin1String("passaporto") ? QStringLiteral(" rilasciato da ")
                                                           : QStringLiteral(" rilasciata da ")) +
            autorita + QStringLiteral(" in data ") + data;
    return risultato + parte(soggetti, " con scadenza il ", "DATASCADENZACCF");
}

void ClientDataSetSOGGETTITIPODOCCFGetText(TField &sender, QString &text, bool)
{
    text = TestoDocumentoIdentita(*sender.DataSet());
}

bool EvidenziaCellaVariabile(const TDataSet &variabili, const QString &cCampo)
{
    // Defined as the negation of the edit rule, so that a highlighted cell is exactly one that
    // cannot be edited.
    return !CellaVariabileModificabile(variabili, cCampo);
}

bool CellaVariabileModificabile(const TDataSet &variabili, const QString &cCampo)
{
    if (!variabileDiSistema(variabili))
        return true;
    return cCampo.compare(QLatin1String("DESCRIZIONE"), Qt::CaseInsensitive) != 0 &&
           cCampo.compare(QLatin1String("NOME"), Qt::CaseInsensitive) != 0;
}

bool EvidenziaValoreStimato(const TDataSet &immobili, bool lFocused)
{
    return !lFocused && immobili.FieldByName(QStringLiteral("DETTAGLIOVALORESTIMATO"))->AsBoolean();
}

QString TestoPiedeValoreStimato(double nTotale)
{
    return formatFloatItalian(nTotale, 2, true);
}

QString TestoNumeroRiga(int nRecNo, int nRiga, int nRigaFocused)
{
    // With record 5 focused on row 3, row 1 shows 5 + 1 - 3 = 3, without moving the dataset to
    // that row.
    return QString::number(nRecNo + nRiga - nRigaFocused);
}

bool RiepilogoInGrassetto(int nLivello)
{
    return nLivello == 0;
}
