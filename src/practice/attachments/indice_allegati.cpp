/*
 * Writes the printable attachments of a practice as numbered entries into ALLEGATI.XML.
 * CaricaIndiceAllegati goes through kCapitoli in order, and Indice collects the entries in a
 * dataset in memory while keeping the running numbers. For each table inizioTabella restarts the
 * paragraphs, capitolo moves the letter on just before the first entry, and voce adds the entries;
 * salva writes the file at the end. A table without entries therefore uses up no letter.
 */
#include "practice/attachments/indice_allegati.h"

#include "common/date_lettere.h"
#include "practice/attachments/allegati.h"
#include "practice/document/pratica.h"
#include "practice/texts/estremi_atto.h"

#include <QDir>

namespace
{

QString testo(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsString();
}

// The date in words; empty for an empty date.
QString data(const TDataSet &d, const char *campo)
{
    const TField *f = d.FieldByName(QLatin1String(campo));
    return f->IsNull() ? QString() : DataInLettere(f->AsDateTime().date());
}

// A null field and an invalid date both count as no date, and the descriptions then leave out the
// date part.
bool haData(const TDataSet &d, const char *campo)
{
    const TField *f = d.FieldByName(QLatin1String(campo));
    return !f->IsNull() && f->AsDateTime().date().isValid();
}

// The date of the permit decides the form. With both dates the text reads "Permesso n. 12 del ...
// (domanda in data ..., prot.345)", with the application's date alone "Permesso, prot.345 del
// ...", and with neither it is just the type, even if the numbers are filled in.
QString descrizioneUrbanistica(const TDataSet &d)
{
    QString t = testo(d, "TIPOPRATICAEDILIZIA");
    const bool domanda = haData(d, "DATAPRATICAEDILIZIA");
    if (haData(d, "DATADOCAUTORIZZATIVO")) {
        t += QStringLiteral(" n. ") + testo(d, "NUMERODOCAUTORIZZATIVO") + QStringLiteral(" del ") +
             data(d, "DATADOCAUTORIZZATIVO");
        if (domanda)
            t += QStringLiteral(" (domanda in data ") + data(d, "DATAPRATICAEDILIZIA") +
                 QStringLiteral(", prot.") + testo(d, "NUMEROPRATICAEDILIZIA") + u')';
    } else if (domanda) {
        t += QStringLiteral(", prot.") + testo(d, "NUMEROPRATICAEDILIZIA") +
             QStringLiteral(" del ") + data(d, "DATAPRATICAEDILIZIA");
    }
    return t;
}

QString descrizioneAtto(const TDataSet &d)
{
    const QString tipologia = testo(d, "TIPOLOGIA");
    // The brackets are needed: + binds tighter than ?:, so without them the two trailing parts
    // would be missing for "Altro".
    return (tipologia == QLatin1String("Altro") ? testo(d, "DESCRIZIONE") : tipologia) +
           EstremiNotarili(d) + EstremiRegistrazione(d);
}

QString descrizioneCertificazione(const TDataSet &d)
{
    QString t = testo(d, "TIPOLOGIA");
    if (!testo(d, "REDATTORE").isEmpty())
        t += QStringLiteral(", redatto da ") + testo(d, "REDATTORE");
    if (haData(d, "DATA"))
        t += QStringLiteral(" in data ") + data(d, "DATA");
    return t;
}

// One table of the index. The member pointer lets a single loop serve them all; a null descrizione
// marks the parties, whose entries are made per file and worded in the loop.
struct Capitolo {
    TClientDataSet TPratica::*tabella;
    const char *prefisso;
    const char *titolo;
    QString (*descrizione)(const TDataSet &);
};

// The order here sets the chapter letters: if no party has a file and a site visit is marked for
// printing, "Sopralluoghi e rilievi" becomes chapter A.
const Capitolo kCapitoli[] = {
    {&TPratica::ClientDataSetSOGGETTI, "$SOG$", "Soggetti", nullptr},
    {&TPratica::ClientDataSetSOPRALLUOGHI, "$SOP$", "Sopralluoghi e rilievi",
     [](const TDataSet &d) { return testo(d, "NOTE"); }},
    {&TPratica::ClientDataSetIPOCATASTALE, "$IPO$", "Situazione ipo-catastale",
     [](const TDataSet &d) { return testo(d, "DESCRIZIONE"); }},
    {&TPratica::ClientDataSetURBANISTICA, "$URB$", "Situazione urbanistica",
     descrizioneUrbanistica},
    {&TPratica::ClientDataSetATTI, "$ATT$", "Atti di provenienza", descrizioneAtto},
    {&TPratica::ClientDataSetCERTIFICAZIONI, "$CER$", "Certificazioni", descrizioneCertificazione},
    {&TPratica::ClientDataSetALTRO, "$ALT$", "Altra documentazione",
     [](const TDataSet &d) { return testo(d, "DESCRIZIONE"); }},
    {&TPratica::ClientDataSetDOCFOTO, "$DOC$", "Documentazione fotografica",
     [](const TDataSet &d) { return testo(d, "NOTE"); }},
};

class Indice
{
public:
    Indice()
    {
        fIndice.FieldDefs.Add("CAPITOLO", ftWideString, 1);
        fIndice.FieldDefs.Add("PARAGRAFO", ftInteger);
        fIndice.FieldDefs.Add("IDUNICO", ftAutoInc);
        fIndice.FieldDefs.Add("TIPO", ftWideString, 5);
        fIndice.FieldDefs.Add("TIPODESCRIZIONE", ftWideString, 30);
        fIndice.FieldDefs.Add("DESCRIZIONE", ftWideMemo);
        fIndice.FieldDefs.Add("PAGINAINTERA", ftWideString, 1);
        fIndice.FieldDefs.Add("ID", ftInteger);
        fIndice.CreateDataSet();
        fIndice.SetLogChanges(false);
    }

    void capitolo() { fCapitolo = QChar(fCapitolo.unicode() + 1); }
    void inizioTabella() { fParagrafo = 0; }
    void voce(const Capitolo &c, const QString &descrizione, const TDataSet &riga)
    {
        // Null for a table without this field, whose entries then get "0".
        const TField *intera = riga.FindField(QStringLiteral("PAGINAINTERA"));
        fIndice.Append();
        fIndice.FieldByName("CAPITOLO")->SetAsString(QString(fCapitolo));
        fIndice.FieldByName("PARAGRAFO")->SetAsInteger(++fParagrafo);
        fIndice.FieldByName("TIPO")->SetAsString(QLatin1String(c.prefisso));
        fIndice.FieldByName("TIPODESCRIZIONE")->SetAsString(QLatin1String(c.titolo));
        fIndice.FieldByName("DESCRIZIONE")->SetAsString(descrizione);
        fIndice.FieldByName("PAGINAINTERA")
            ->SetAsString(intera && intera->AsBoolean() ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
        fIndice.FieldByName("ID")->SetAsInteger(riga.FieldByName("IDUNICO")->AsInteger());
        fIndice.Post();
    }
    void salva(const QString &cPath) { fIndice.SaveToFile(cPath, dfXMLUTF8); }

private:
    TClientDataSet fIndice;
    // One before 'A', since capitolo steps on before the first entry is written.
    QChar fCapitolo = QChar(u'A' - 1);
    int fParagrafo = 0;
};

} // namespace

void CaricaIndiceAllegati(TPratica &pratica)
{
    Indice indice;
    for (const Capitolo &c : kCapitoli) {
        TClientDataSet &d = pratica.*(c.tabella);
        if (!d.Active())
            continue;
        const QString prefisso = QLatin1String(c.prefisso);
        // A range left on the table would keep rows out of the index.
        d.CancelRange();
        indice.inizioTabella();
        bool primo = true;
        for (d.First(); !d.Eof(); d.Next()) {
            if (!c.descrizione) {
                // Parties: one entry per file, the chapter opened by the
                // first party that has one.
                const QList<VoceAllegato> voci = VociAllegati(
                    pratica.cArchivioPath, d.FieldByName("IDUNICO")->AsInteger(), prefisso);
                // The && leaves primo set until a party with files turns up, so parties without
                // files open no chapter.
                if (!voci.isEmpty() && std::exchange(primo, false))
                    indice.capitolo();
                // The last four characters, such as ".pdf", are cut from the name shown. The
                // std::min is needed because chopped must not be given more than the name's
                // length.
                for (const VoceAllegato &v : voci)
                    indice.voce(c,
                                testo(d, "COGNOME-RAGSOC") + u' ' + testo(d, "NOME") +
                                    QStringLiteral(" (") +
                                    v.cNome.chopped(std::min<qsizetype>(4, v.cNome.size())) + u')',
                                d);
                continue;
            }
            if (!d.FieldByName("STAMPAALLEGATI")->AsBoolean())
                continue;
            if (std::exchange(primo, false))
                indice.capitolo();
            indice.voce(c, c.descrizione(d), d);
        }
        // The table is left without range and filter, and its former row is not restored: a caller
        // that needs its current row has to move back there.
        d.SetFiltered(false);
        d.SetFilter(QString());
    }
    indice.salva(QDir(pratica.cArchivioPath).filePath(QStringLiteral("ALLEGATI.XML")));
}
