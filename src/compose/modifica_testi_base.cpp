/*
 * Edits one RTF file in a modal window. EseguiModificaTestiBase sets cFileName, then FormShow
 * loads the file and only on success is the window run. Saving writes a part file first and puts
 * it in place of the original once it is complete. The text document's modified flag is the one
 * record of unsaved changes: loading and saving clear it, and modificato() reports it to the base
 * class.
 */
#include "compose/modifica_testi_base.h"

#include "compose/pannello_testo.h"

#include "common/messaggi.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/system/atomic_file.h"
#include "platform/system/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cerrno>

TModificaTestiBaseForm::TModificaTestiBaseForm(QWidget *parent)
    : EditorConModifiche(parent), PannelloTESTO(new TPannelloTesto(this)),
      cxButtonSALVA(new QPushButton(QStringLiteral("Salva"), this)),
      cxButtonCHIUDI(new QPushButton(QStringLiteral("Chiudi"), this))
{
    setObjectName(QStringLiteral("ModificaTestiBaseForm"));
    setWindowTitle(QStringLiteral("Modifica testi base"));
    cxButtonSALVA->setObjectName(QStringLiteral("cxButtonSALVA"));
    cxButtonCHIUDI->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonSALVA);
    pulsanti->addWidget(cxButtonCHIUDI);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PannelloTESTO, 1);
    layout->addLayout(pulsanti);
    resize(820, 620);
    connect(cxButtonSALVA, &QPushButton::clicked, this, [this] { cxButtonSALVAClick(); });
    connect(cxButtonCHIUDI, &QPushButton::clicked, this,
            &TModificaTestiBaseForm::cxButtonCHIUDIClick);
}

bool TModificaTestiBaseForm::FormShow()
{
    const QFileInfo info(cFileName);
    // The resolved name is kept in cFileName, so saving goes to the same file that was read, even
    // when its case differs from the name given.
    cFileName = platform::resolveCaseInsensitive(info.path(), info.fileName());
    QFile in(cFileName);
    if (!in.open(QIODevice::ReadOnly)) {
        MessaggioErrore(QStringLiteral("Il testo base \"%1\" non può essere letto: %2")
                            .arg(QDir::toNativeSeparators(cFileName),
                                 platform::fileErrorReason(cFileName, errno, false)));
        return false;
    }
    richtext::readRtf(PannelloTESTO->cxDBRichEditTESTO->document(), in.readAll());
    // Filling the editor is not a change by the user; with the flag left set, unedited text could
    // count as modified.
    PannelloTESTO->cxDBRichEditTESTO->document()->setModified(false);
    PannelloTESTO->caricaVariabili(QStringLiteral("10"));
    setWindowTitle(QStringLiteral("Modifica testi base [%1]").arg(info.completeBaseName()));
    return true;
}

bool TModificaTestiBaseForm::cxButtonSALVAClick()
{
    const QByteArray rtf = richtext::writeRtf(PannelloTESTO->cxDBRichEditTESTO->document());
    const QString part = platform::partFileFor(cFileName);
    QFile out(part);
    // The write counts only if every byte was accepted. flush() belongs to the test because QFile
    // buffers, and a full disk may show up only there.
    const bool scritto =
        out.open(QIODevice::WriteOnly) && out.write(rtf) == rtf.size() && out.flush();
    // Kept before close(), which may change errno.
    const int errore = errno;
    out.close();
    if (scritto && platform::commitPart(part, cFileName)) {
        // Cleared only after the part file has taken the original's place, so after a failed save
        // the text still counts as modified.
        PannelloTESTO->cxDBRichEditTESTO->document()->setModified(false);
        return true;
    }
    // A failed save leaves no part file behind, and the text stays in the editor for another try.
    QFile::remove(part);
    MessaggioErrore(QStringLiteral("Impossibile salvare il testo base \"%1\": %2")
                        .arg(QDir::toNativeSeparators(cFileName),
                             platform::fileErrorReason(cFileName, errore, true)));
    return false;
}

bool TModificaTestiBaseForm::modificato() const
{
    return PannelloTESTO->cxDBRichEditTESTO->document()->isModified();
}

void EseguiModificaTestiBase(const QString &cFileName)
{
    TModificaTestiBaseForm form;
    form.cFileName = cFileName;
    // exec() blocks until the window closes, so the form can live on the stack.
    if (form.FormShow())
        form.exec();
}
