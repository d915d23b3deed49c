/*
 * Moves rows and attached files from an unpacked document into the open practice.
 * DocumentoEstratto owns the working folder from which the tables are loaded; rows are copied
 * field by field, and each section's old and new IDUNICO go into a map that afterwards renames its
 * files. A section to be overwritten must be emptied before its rows are copied, since emptying
 * removes rows and files alike. GestoriDataSetStaccati has to live around the copying, with
 * Fatto() called at its successful end; CopiaRigheSezione() does not create one itself.
 */
#include "imports/copies/copiatore_documenti.h"

#include "common/file_output.h"
#include "platform/system/file_helpers.h"
#include "practice/attachments/allegati.h"
#include "practice/document/cartelle_lavoro.h"
#include "practice/document/file_pratica.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

bool DocumentoEstratto::Apri(const QString &cFile, QString *error, TPratica *pratica)
{
    // A reused object drops its earlier folder first; fCartella is set again only on success, so
    // after a refusal the object holds no document.
    Elimina();
    QString cartella;
    std::function<void(int)> progress;
    if (pratica && pratica->Vista.Avanzamento)
        progress = [pratica](int n) { pratica->Vista.Avanzamento(n, 100); };
    if (!ApriPratica(cFile, bool(progress), cartella, error, progress))
        return false;
    fCartella = cartella;
    return true;
}

bool DocumentoEstratto::HaTabella(const QString &cTabella) const
{
    return TabellaPresente(fCartella, cTabella);
}

void DocumentoEstratto::Carica(TClientDataSet &dataSet, const QString &cTabella,
                               const QString &cIndice) const
{
    CaricaTabellaDocumento(dataSet, fCartella, cTabella, cIndice);
}

// Can be called repeatedly: the path is cleared at the end, so the destructor does nothing after
// an explicit call.
void DocumentoEstratto::Elimina()
{
    if (fCartella.isEmpty())
        return;
    EliminaCartella(fCartella);
    releaseWorkingFolder(fCartella);
    fCartella.clear();
}

// The new row is left in insert state so that the caller can still change fields before Post. A
// destination field that the source lacks keeps whatever Append gave it.
void CopiaRiga(TDataSet &sorgente, TDataSet &destinazione, const QStringList &aEsclusi)
{
    destinazione.Append();
    for (int k = 0; k < destinazione.FieldCount(); ++k) {
        TField *campo = destinazione.Fields(k);
        if (campo->FieldKind() != fkData || campo->DataType() == ftAutoInc ||
            aEsclusi.contains(campo->FieldName(), Qt::CaseInsensitive))
            continue;
        if (const TField *da = sorgente.FindField(campo->FieldName()))
            campo->SetAsVariant(da->AsVariant());
    }
}

int NumeroAllegatoNelNome(const QString &cNome, const QString &cPrefisso, qsizetype *fine)
{
    if (cPrefisso.isEmpty() || !cNome.startsWith(cPrefisso, Qt::CaseInsensitive))
        return -1;
    qsizetype k = cPrefisso.size();
    while (k < cNome.size() && cNome.at(k) >= u'0' && cNome.at(k) <= u'9')
        ++k;
    // At most nine digits are accepted, because 999999999 still fits an int while ten digits may
    // not. With prefix "FOTO", "FOTO012b.jpg" gives 12 and an end position of 7.
    if (k == cPrefisso.size() || k - cPrefisso.size() > 9)
        return -1;
    if (fine)
        *fine = k;
    return cNome.mid(cPrefisso.size(), k - cPrefisso.size()).toInt();
}

void CopiaAllegati(const QString &cSorgente, const QString &cDestinazione,
                   const QString &cPrefissoDocumento, const QString &cPrefissoPratica,
                   const MappaIdentificativi &mappa)
{
    const QDir sorgente(cSorgente);
    for (const QString &nome : platform::listFolder(cSorgente)) {
        qsizetype fine = 0;
        const int nId = NumeroAllegatoNelNome(nome, cPrefissoDocumento, &fine);
        // Contiene() is needed because Traduci() returns an unknown number unchanged, which could
        // attach the file to an unrelated row of the practice.
        if (nId < 0 || !mappa.Contiene(nId) || !QFileInfo(sorgente.filePath(nome)).isFile())
            continue;
        // If the map turns 12 into 45, "FOTO012b.jpg" becomes the practice prefix followed by
        // "045b.jpg".
        const QString nuovo =
            cPrefissoPratica + NumeroAllegato(mappa.Traduci(nId)) + nome.mid(fine);
        CopiaNelFascicolo(sorgente.filePath(nome), cDestinazione, nuovo);
    }
}

void EliminaAllegati(const QString &cCartella, const QString &cPrefisso)
{
    const QDir cartella(cCartella);
    for (const QString &nome : platform::listFolder(cCartella)) {
        // The prefix alone decides here: unlike in CopiaAllegati(), no number has to follow it.
        // Subfolders are left.
        if (nome.startsWith(cPrefisso, Qt::CaseInsensitive) &&
            QFileInfo(cartella.filePath(nome)).isFile())
            QFile::remove(cartella.filePath(nome));
    }
}

// The count of exceptions in flight is kept so that the destructor can tell a failure of this copy
// from one already under way when the object was made.
GestoriDataSetStaccati::GestoriDataSetStaccati(TPratica &pratica, TDataSet &dataSet,
                                               const QStringList &aCampi)
    : fPratica(pratica), fDataSet(dataSet), fCampi(std::make_unique<GestoriCampiStaccati>()),
      fEccezioni(std::uncaught_exceptions())
{
    for (TDataSet::DataSetEvent *evento :
         {&dataSet.BeforeInsert, &dataSet.AfterInsert, &dataSet.AfterPost, &dataSet.AfterDelete,
          &dataSet.BeforeScroll, &dataSet.AfterScroll})
        fEventi.push_back(std::make_unique<EventoStaccato>(*evento));
    for (const QString &campo : aCampi)
        fCampi->stacca(dataSet, campo);
}

GestoriDataSetStaccati::~GestoriDataSetStaccati()
{
    // This body runs before the members are destroyed, so Cancel happens while the handlers are
    // still detached.
    const TDataSetState stato = fDataSet.State();
    if (std::uncaught_exceptions() > fEccezioni && (stato == dsInsert || stato == dsEdit))
        fDataSet.Cancel();
}

void GestoriDataSetStaccati::Fatto()
{
    // Called directly, because the dataset's own AfterPost is detached while this object lives.
    fPratica.ClientDataSetAfterPost(fDataSet);
}

AvanzamentoImportazione::AvanzamentoImportazione(TPratica &pratica, int nMassimo)
    : fPratica(pratica), fMassimo(nMassimo)
{
    if (fPratica.Vista.Avanzamento)
        fPratica.Vista.Avanzamento(0, fMassimo);
}

AvanzamentoImportazione::~AvanzamentoImportazione()
{
    if (fPratica.Vista.Avanzamento)
        fPratica.Vista.Avanzamento(-1, fMassimo);
}

void AvanzamentoImportazione::Avanza(int nPassi)
{
    // Extra steps stop at the maximum: from 8 of 10, a step of 5 gives 10.
    fPosizione = std::min(fPosizione + nPassi, fMassimo);
    if (fPratica.Vista.Avanzamento)
        fPratica.Vista.Avanzamento(fPosizione, fMassimo);
}

// Does not look at lSvuota; the caller decides whether the section may be emptied. The range is
// lifted and not set again.
void SvuotaSezione(TPratica &pratica, const SezioneDocumento &sezione)
{
    TClientDataSet &destinazione = pratica.*sezione.dataSet;
    destinazione.CancelRange();
    destinazione.EmptyDataSet();
    if (sezione.cPrefissoPratica)
        EliminaAllegati(pratica.cArchivioPath, QLatin1String(sezione.cPrefissoPratica));
}

void CopiaRigheSezione(TPratica &pratica, const SezioneDocumento &sezione, TDataSet &sorgente,
                       const QString &cCartellaDocumento, MappaIdentificativi &mappa,
                       const std::function<void(TDataSet &riga, TDataSet &copia)> &completa)
{
    TClientDataSet &destinazione = pratica.*sezione.dataSet;
    for (sorgente.First(); !sorgente.Eof(); sorgente.Next()) {
        CopiaRiga(sorgente, destinazione);
        // Runs after the field copy and before Post, so it can replace copied values, such as
        // references to other rows.
        if (completa)
            completa(sorgente, destinazione);
        destinazione.Post();
        mappa.Aggiungi(IdUnico(sorgente), IdUnico(destinazione));
    }
    // The files wait until all rows are posted, since their new names need the finished map.
    if (sezione.cPrefissoDocumento && sezione.cPrefissoPratica)
        CopiaAllegati(cCartellaDocumento, pratica.cArchivioPath,
                      QLatin1String(sezione.cPrefissoDocumento),
                      QLatin1String(sezione.cPrefissoPratica), mappa);
}

int IdUnico(const TDataSet &dataSet)
{
    return dataSet.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
}

void CopiaSoggettiDocumento(TPratica &pratica, const DocumentoEstratto &documento, int nScelta,
                            int nTipo, bool lDivisione)
{
    TClientDataSet altri;
    // Loaded before the practice is touched, so a missing or damaged table raises with the
    // existing parties still in place.
    documento.Carica(altri, QStringLiteral("SOGGETTI"));
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    GestoriDataSetStaccati gestori(pratica, soggetti);
    // An active range would hide parties from the deletion loop below.
    soggetti.CancelRange();
    if (nScelta == Sovrascrivi && lDivisione) {
        for (soggetti.First(); !soggetti.Eof();) {
            // Delete already brings up the following row; calling Next as well would skip it.
            if (soggetti.FieldByName(QStringLiteral("TIPO"))->AsInteger() == nTipo)
                soggetti.Delete();
            else
                soggetti.Next();
        }
    }
    for (altri.First(); !altri.Eof(); altri.Next()) {
        CopiaRiga(altri, soggetti);
        // Replaces the side copied from the document, so all its parties land on side nTipo.
        soggetti.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(nTipo);
        soggetti.Post();
    }
    gestori.Fatto();
}
