#include "compose/testi_righe.h"

#include "common/date_lettere.h"
#include "platform/data/dataset.h"
#include "practice/text_output.h"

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

int intero(const TDataSet &d, const char *cNome)
{
    const TField *f = d.FindField(QLatin1String(cNome));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// " registrat" + ending + " a ..." and the transcription of a deed; the
// succession's registration is written only when there is one, the
// notarial deed's always.
QString registrazione(const TDataSet &atti, const QString &cDesinenza, bool lSempre)
{
    QString cTesto;
    const QString cPresso = campo(atti, "REGISTRATOPRESSO");
    if (lSempre || !cPresso.isEmpty()) {
        cTesto += (lSempre ? QStringLiteral(", registrat") : QStringLiteral(" registrat")) +
                  cDesinenza + QStringLiteral(" a ") + cPresso + QStringLiteral(" in data ") +
                  dataInLettere(atti, "REGISTRATODATA") + QStringLiteral(" al n. ") +
                  campo(atti, "REGISTRATONUM");
        appendIfSet(cTesto, QStringLiteral(", vol. "), campo(atti, "REGISTRATOVOLUME"));
    }
    const QString cTrascritto = campo(atti, "TRASCRITTOPRESSO");
    if (!cTrascritto.isEmpty())
        cTesto += QStringLiteral(" e trascritt") + cDesinenza +
                  QStringLiteral(" presso la Conservatoria dei RR.II. di ") + cTrascritto +
                  QStringLiteral(" in data ") + dataInLettere(atti, "TRASCRITTODATA") +
                  QStringLiteral(" al n. ") + campo(atti, "TRASCRITTONUM");
    return cTesto;
}

} // namespace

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
    QString cTesto = nDivendo < 1 || nDivore < 1
                         ? QStringLiteral("- ")
                         : QStringLiteral("- Per la quota pari a ") + QString::number(nDivendo) +
                               u'/' + QString::number(nDivore) + u' ' + campo(atti, "DIRITTO") +
                               QStringLiteral(", tramite ");
    const QString cTipologia = campo(atti, "TIPOLOGIA");
    if (cTipologia == QLatin1String("Dichiarazione di successione") ||
        cTipologia == QLatin1String("Riunione di usufrutto")) {
        cTesto += cTipologia.toLower();
        appendIfSet(cTesto, QStringLiteral(" "), campo(atti, "NOTE"));
        cTesto += registrazione(atti, QStringLiteral("a"), false);
    } else {
        const QString cTipo =
            cTipologia == QLatin1String("Altro") ? campo(atti, "DESCRIZIONE") : cTipologia;
        cTesto += cTipo.toLower() + QStringLiteral(" a rogito Notaio ") +
                  campo(atti, "NOTAIONOME") + QStringLiteral(" di ") + campo(atti, "NOTAIOCOMUNE") +
                  QStringLiteral(" in data ") + dataInLettere(atti, "NOTAIODATA") +
                  QStringLiteral(", repertorio ") + campo(atti, "NOTAIOREP") +
                  QStringLiteral(", raccolta ") + campo(atti, "NOTAIORAC") +
                  registrazione(atti, QStringLiteral("o"), true);
    }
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
