/*
 * Builds one line of Italian text from the current record of a dataset, starting with "- " and
 * joining its parts in a fixed order. The public functions get their values through the small
 * field readers at the top and take the dataset as const. Optional fragments bring their own
 * leading space or punctuation, so a part that is left out leaves no gap.
 */
#include "compose/testi_righe.h"

#include "common/date_lettere.h"
#include "platform/data/dataset.h"
#include "practice/texts/estremi_atto.h"
#include "practice/texts/scrittura_testi.h"

namespace
{

QString campo(const TDataSet &d, const char *cNome)
{
    return fieldText(d, QLatin1String(cNome));
}

QString dataInLettere(const TDataSet &d, const char *cCampo)
{
    return DataInLettere(fieldDate(d, QLatin1String(cCampo)));
}

// A field that is missing from the dataset or null counts as 0, which RigaAtto takes as no share
// given.
int intero(const TDataSet &d, const char *cNome)
{
    const TField *f = d.FindField(QLatin1String(cNome));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

// The text carries its own leading space, so callers append it directly and an empty date adds
// nothing, not even a blank.
QString InData(const TDataSet &d, const char *cCampo)
{
    const QString cData = dataInLettere(d, cCampo);
    return cData.isEmpty() ? QString() : QStringLiteral(" in data ") + cData;
}

QString RigaSopralluogo(const TDataSet &sopralluoghi)
{
    return QStringLiteral("- ") + campo(sopralluoghi, "NOTE") + InData(sopralluoghi, "DATA");
}

QString RigaIpocatastale(const TDataSet &ipocatastale)
{
    QString cTesto =
        QStringLiteral("- ") + campo(ipocatastale, "DESCRIZIONE") + InData(ipocatastale, "DATA");
    appendIfSet(cTesto, QStringLiteral(": "), campo(ipocatastale, "NOTE"));
    return cTesto;
}

QString RigaUrbanistica(const TDataSet &urbanistica)
{
    QString cTesto = QStringLiteral("- ") + campo(urbanistica, "TIPOPRATICAEDILIZIA");
    const QString cDataDomanda = dataInLettere(urbanistica, "DATAPRATICAEDILIZIA");
    const QString cProtocollo = campo(urbanistica, "NUMEROPRATICAEDILIZIA");
    const QString cDataTitolo = dataInLettere(urbanistica, "DATADOCAUTORIZZATIVO");
    // The date of the authorising document decides the form. With it the line reads "- type n. 12
    // del ... (domanda in data ..., prot.345)", the bracket only when the application is dated
    // too; with the application date alone it reads "- type, prot.345 del ...". With neither date
    // both numbers are left out, even when they are filled.
    if (!cDataTitolo.isEmpty()) {
        cTesto += QStringLiteral(" n. ") + campo(urbanistica, "NUMERODOCAUTORIZZATIVO") +
                  QStringLiteral(" del ") + cDataTitolo;
        if (!cDataDomanda.isEmpty())
            cTesto += QStringLiteral(" (domanda in data ") + cDataDomanda +
                      QStringLiteral(", prot.") + cProtocollo + u')';
    } else if (!cDataDomanda.isEmpty()) {
        cTesto += QStringLiteral(", prot.") + cProtocollo + QStringLiteral(" del ") + cDataDomanda;
    }
    appendIfSet(cTesto, QStringLiteral(": "), campo(urbanistica, "NOTE"));
    return cTesto;
}

QString RigaAtto(const TDataSet &atti)
{
    const int nDivendo = intero(atti, "DIVENDO"), nDivore = intero(atti, "DIVORE");
    // A share needs both parts at 1 or more: 1 and 2 give "- Per la quota pari a 1/2 ", then
    // DIRITTO and ", tramite ". A 0 or null in either drops the whole prefix.
    QString cTesto = nDivendo < 1 || nDivore < 1
                         ? QStringLiteral("- ")
                         : QStringLiteral("- Per la quota pari a ") + QString::number(nDivendo) +
                               u'/' + QString::number(nDivore) + u' ' + campo(atti, "DIRITTO") +
                               QStringLiteral(", tramite ");
    const QString cTipologia = campo(atti, "TIPOLOGIA");
    // A declaration takes NOTE after its type, other deeds take the EstremiNotarili text;
    // EstremiRegistrazione follows in both cases.
    if (AttoDichiarazione(atti)) {
        cTesto += cTipologia.toLower();
        appendIfSet(cTesto, QStringLiteral(" "), campo(atti, "NOTE"));
    } else {
        // The comparison is on the stored spelling, before toLower; "Altro" gives way to the free
        // description.
        const QString cTipo =
            cTipologia == QLatin1String("Altro") ? campo(atti, "DESCRIZIONE") : cTipologia;
        cTesto += cTipo.toLower() + EstremiNotarili(atti);
    }
    cTesto += EstremiRegistrazione(atti);
    appendIfSet(cTesto, QStringLiteral(": "), campo(atti, "NOTE2"));
    return cTesto;
}

namespace
{

// "- description (note)", the note and its brackets left out when empty.
QString rigaConNota(const TDataSet &righe, const char *cNota)
{
    QString cTesto = QStringLiteral("- ") + campo(righe, "DESCRIZIONE");
    const QString cNote = campo(righe, cNota);
    if (!cNote.isEmpty())
        cTesto += QStringLiteral(" (") + cNote + u')';
    return cTesto;
}

} // namespace

QString RigaVincolo(const TDataSet &vincoli)
{
    return rigaConNota(vincoli, "NOTE");
}

QString RigaServitu(const TDataSet &servitu)
{
    return rigaConNota(servitu, "MANUTENZIONE");
}

QString RigaCertificazione(const TDataSet &certificazioni)
{
    QString cTesto = QStringLiteral("- ") + campo(certificazioni, "TIPOLOGIA");
    appendIfSet(cTesto, QStringLiteral(", redatto da "), campo(certificazioni, "REDATTORE"));
    cTesto += InData(certificazioni, "DATA");
    appendIfSet(cTesto, QStringLiteral(": "), campo(certificazioni, "NOTE"));
    return cTesto;
}
