/*
 * Reads the ALLEGATI.XML index of a working folder and reshapes its rows for the report.
 * CapitoliAllegati, FotografieAllegati and ElencoAllegatiRelazione each load it through apriIndice
 * and walk it once, so they share no state and a missing index gives an empty result. Grouping by
 * chapter relies on the order that apriIndice sets. The codes built by codice have the form that
 * FilePDFAllegato takes apart to find the files.
 */
#include "compose/allegati_relazione.h"

#include "platform/data/client_dataset.h"
#include "practice/attachments/allegati.h"

#include <QDir>
#include <QFileInfo>

namespace
{

const QString kFotografie = QStringLiteral("$DOC$");
const QString aCapo = QStringLiteral("\r\n");

QString campo(const TDataSet &d, const char *cNome)
{
    return d.FieldByName(QLatin1String(cNome))->AsString();
}

// Opens the index by chapter, paragraph and identity; false when the
// working folder has none.
bool apriIndice(TClientDataSet &indice, const QString &cCartella)
{
    const QString cFile = QDir(cCartella).filePath(QStringLiteral("ALLEGATI.XML"));
    if (!QFileInfo::exists(cFile))
        return false;
    indice.LoadFromFile(cFile);
    // The index definition is rebuilt after loading, so the row order does not depend on what the
    // file carried. The callers need the rows of one CAPITOLO to be adjacent.
    indice.IndexDefs.Clear();
    indice.IndexDefs.Add(QStringLiteral("PrimaryIndex"),
                         QStringLiteral("CAPITOLO;PARAGRAFO;IDUNICO"), ixPrimary | ixUnique);
    indice.SetIndexName(QStringLiteral("PrimaryIndex"));
    indice.First();
    return true;
}

QString numeroRiga(const TDataSet &riga)
{
    return campo(riga, "CAPITOLO") + u'.' + campo(riga, "PARAGRAFO");
}

// The id is padded by NumeroAllegato; FilePDFAllegato relies on TIPO being five characters long,
// as "$DOC$" is.
QString codice(const TDataSet &riga)
{
    return campo(riga, "TIPO") +
           NumeroAllegato(riga.FieldByName(QStringLiteral("ID"))->AsInteger());
}

void aggiungiFotografia(CapitoloAllegati &capitolo, const TDataSet &riga)
{
    QString cDidascalia = QStringLiteral("Fotografia ") + numeroRiga(riga);
    if (!campo(riga, "DESCRIZIONE").isEmpty())
        cDidascalia += QStringLiteral(" - ") + campo(riga, "DESCRIZIONE");
    // Caption and full-page flag are added together, so the same position in both lists belongs to
    // the same row.
    capitolo.slDescFotografie << cDidascalia;
    capitolo.slPaginaIntera << campo(riga, "PAGINAINTERA");
}

} // namespace

bool CapitoloAllegati::Fotografie() const
{
    // The first code decides for the whole chapter; a chapter without codes is not a photo
    // chapter.
    return !slCodAllegati.isEmpty() && slCodAllegati.first().startsWith(kFotografie);
}

std::vector<CapitoloAllegati> CapitoliAllegati(const QString &cCartella)
{
    std::vector<CapitoloAllegati> capitoli;
    TClientDataSet indice;
    if (!apriIndice(indice, cCartella))
        return capitoli;
    QString cCapitolo;
    for (; !indice.Eof(); indice.Next()) {
        // A change of CAPITOLO starts a new chapter: rows A.1, A.2, B.1 give two. The test for an
        // empty vector opens the first one even if its CAPITOLO is blank, so back() below is
        // always valid.
        if (capitoli.empty() || campo(indice, "CAPITOLO") != cCapitolo) {
            cCapitolo = campo(indice, "CAPITOLO");
            capitoli.push_back({});
            capitoli.back().cTitoloAllegati =
                cCapitolo + QStringLiteral(". ") + campo(indice, "TIPODESCRIZIONE").toUpper();
        }
        CapitoloAllegati &c = capitoli.back();
        QString cRiga = numeroRiga(indice);
        if (!campo(indice, "DESCRIZIONE").isEmpty())
            cRiga += QStringLiteral(" - ") + campo(indice, "DESCRIZIONE");
        c.cDescrizioneAllegati += (c.cDescrizioneAllegati.isEmpty() ? QString() : aCapo) + cRiga;
        // Rows that share a code add it once but still add a caption each, so slCodAllegati can be
        // shorter than slDescFotografie.
        if (!c.slCodAllegati.contains(codice(indice)))
            c.slCodAllegati << codice(indice);
        aggiungiFotografia(c, indice);
    }
    return capitoli;
}

CapitoloAllegati FotografieAllegati(const QString &cCartella)
{
    CapitoloAllegati fotografie;
    TClientDataSet indice;
    if (!apriIndice(indice, cCartella))
        return fotografie;
    for (; !indice.Eof(); indice.Next()) {
        if (campo(indice, "TIPO") != kFotografie)
            continue;
        // Here a code is added for every photo row, repeats included, so codes, captions and page
        // flags line up by position. Title and description stay empty.
        fotografie.slCodAllegati << codice(indice);
        aggiungiFotografia(fotografie, indice);
    }
    return fotografie;
}

void ElencoAllegatiRelazione(const QString &cCartella, bool lFotoInUnaRiga, QString &cResult)
{
    QStringList righe;
    TClientDataSet indice;
    bool lFotografieElencate = false;
    if (apriIndice(indice, cCartella)) {
        for (; !indice.Eof(); indice.Next()) {
            if (campo(indice, "TIPO") != kFotografie || !lFotoInUnaRiga) {
                righe << numeroRiga(indice) + QStringLiteral(" - ") + campo(indice, "DESCRIZIONE");
            } else if (!lFotografieElencate) {
                // The first photo row writes the shared line, with its own chapter, at its place
                // in the order; later photo rows add nothing.
                lFotografieElencate = true;
                righe << campo(indice, "CAPITOLO") +
                             QStringLiteral(". - Documentazione fotografica");
            }
        }
    }
    cResult = righe.join(aCapo);
}

QStringList FilePDFAllegato(const QString &cCartella, const QString &cCodice)
{
    // "$DOC$007" splits into prefix "$DOC$" and id 7; digits that do not parse give id 0.
    const QString cPrefisso = cCodice.left(5);
    const int nId = cCodice.mid(5).toInt();
    QStringList pdf;
    for (const QString &cFile : FileAllegati(cCartella, nId, cPrefisso))
        if (cFile.endsWith(QStringLiteral(".PDF"), Qt::CaseInsensitive))
            pdf << cFile;
    return pdf;
}
