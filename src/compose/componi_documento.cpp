// Composing an RTF base text into the practice's working folder.

#include "compose/componi_testi_base.h"

#include "common/apri_file.h"
#include "common/date_lettere.h"
#include "common/file_output.h"
#include "common/format_bar.h"
#include "common/messaggi.h"
#include "compose/segnaposto_irrisolti.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/system/atomic_file.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>

#include <cerrno>

namespace
{

QString nativo(const QString &cFile)
{
    return QDir::toNativeSeparators(cFile);
}

// Inserts the whole of `source`, with its formatting, at the end of `target`.
void accoda(const QTextDocument &source, QTextDocument &target)
{
    QTextCursor cursor(&target);
    cursor.movePosition(QTextCursor::End);
    richtext::insertRtf(cursor, richtext::writeRtf(&source));
}

// Removes the paragraphs at the end that hold no text (the page break and
// the empty line that end each copy), so that the document ends on the
// last copy's own text.
void togliRigheVuoteFinali(QTextDocument &document)
{
    for (QTextBlock last = document.lastBlock();
         last.previous().isValid() && last.text().trimmed().isEmpty();
         last = document.lastBlock()) {
        QTextCursor cursor(&document);
        cursor.setPosition(last.position() - 1);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

// Writes the file whole or not at all; a failure is shown.
bool salva(const QString &cFile, const QByteArray &contenuto)
{
    const QString part = platform::partFileFor(cFile);
    QFile stream(part);
    const bool scritto = stream.open(QIODevice::WriteOnly) &&
                         stream.write(contenuto) == contenuto.size() && stream.flush();
    const int errore = errno;
    stream.close();
    if (scritto && platform::commitPart(part, cFile))
        return true;
    QFile::remove(part);
    MessaggioErrore(QStringLiteral("Impossibile salvare il documento \"%1\": %2")
                        .arg(nativo(cFile), platform::fileErrorReason(cFile, errore, true)));
    return false;
}

} // namespace

bool TComponiTestiBase::leggiTesto()
{
    const QFileInfo info(cFileName);
    const QString file = platform::resolveCaseInsensitive(info.path(), info.fileName());
    QFile stream(file);
    if (!QFileInfo(file).isFile()) {
        MessaggioErrore(QStringLiteral("Il testo base \"%1\" non esiste").arg(nativo(cFileName)));
        return false;
    }
    if (!stream.open(QIODevice::ReadOnly)) {
        MessaggioErrore(QStringLiteral("Il testo base \"%1\" non può essere letto: %2")
                            .arg(nativo(file), platform::fileErrorReason(file, errno, false)));
        return false;
    }
    paginaTesto = richtext::readRtf(&cxRichEditRTF, stream.readAll()).page;
    return true;
}

void TComponiTestiBase::risolviCopia()
{
    for (const QString &nome : VariabiliTestiBase()) {
        // The search goes on after each value, so a value that holds a
        // placeholder is never read again, and one that stays (a name
        // typed in lower case, a value that is missing) is stepped over.
        int posizione = 0;
        for (;;) {
            QTextCursor trovato = cxRichEditRTF.find(nome, posizione);
            if (trovato.isNull())
                break;
            const QString segnaposto = trovato.selectedText();
            QString valore = RisolviVariabile(segnaposto);
            if (valore == segnaposto) {
                posizione = trovato.selectionEnd();
                continue;
            }
            QTextCursor formato(&cxRichEditRTF);
            formato.setPosition(trovato.selectionStart() + 1);
            valore.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            valore.replace(u'\r', u'\n');
            trovato.insertText(valore, formato.charFormat());
            posizione = trovato.position();
        }
    }
}

QString TComponiTestiBase::ComponiDocumento(bool lApri)
{
    TPratica &pratica = *fPraticaForm;
    cxRichEditTESTOBASE.clear();
    const QString nome = nomeTesto();
    if (nome == QStringView(kInformativaPrivacy)) {
        TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
        soggetti.CancelRange();
        for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
            if (!leggiTesto())
                return {};
            risolviCopia();
            accoda(cxRichEditRTF, cxRichEditTESTOBASE);
        }
        // Each copy ends on a page break and an empty line: the last copy's
        // go, and only lines without text, so an edited notice keeps its
        // signature.
        togliRigheVuoteFinali(cxRichEditTESTOBASE);
    } else {
        if (!leggiTesto())
            return {};
        risolviCopia();
        accoda(cxRichEditRTF, cxRichEditTESTOBASE);
    }

    // A name without the date would begin with ". " and be hidden.
    const QString data = DataPerNomeFile(cxDateEditDATASTAMPA);
    const QString base =
        (data.isEmpty() ? QString() : data + QStringLiteral(". ")) + nome.left(nome.size() - 4);
    const QString cFile = VerificaRegistroDocumenti(platform::joinPath(pratica.cArchivioPath, base),
                                                    QStringLiteral("RTF"), true);
    ApplicaMacroMaiuscole(&cxRichEditTESTOBASE);

    // The base text's own page, A4 with the word processors' usual 2 cm
    // margins when it sets none: without one the file opens as US Letter.
    const richtext::RtfPageSetup pagina =
        paginaTesto.paperWidth > 0 && paginaTesto.paperHeight > 0 ? paginaTesto
                                                                  : richtext::a4Page(20, 20, 20, 20);
    if (!salva(cFile, richtext::writeRtf(&cxRichEditTESTOBASE, &pagina)))
        return {};
    // The working folder is the practice's document: it has to be saved.
    pratica.lPraticaModificata = true;
    cFileName = cFile;
    if (lApri) {
        const std::vector<QString> &nomi = VariabiliTestiBase();
        AvvisaSegnapostoIrrisolti(cxRichEditTESTOBASE.toPlainText(),
                                  QStringList(nomi.begin(), nomi.end()));
        ApriFile(cFile);
    }
    return cFile;
}
