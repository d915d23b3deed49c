/*
 * Lists the base texts of a folder, copies the selected one under a new name and deletes those
 * that are not built in. TSelezioneTestoBase holds the names, the selected index and the result
 * without touching a widget, while TSelezioneTestoBaseForm mirrors that state on screen. The form
 * writes the list's current row into nSelezionato before each action, and mostra refills the list
 * from the logic after loading or deleting. EseguiSelezioneTestoBase runs the dialog modally and
 * hands back the path left in cResult.
 */
#include "compose/selezione_testo_base.h"

#include "common/impostazioni_globali.h"
#include "common/menu_cartelle.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

// The list holds names without their extension, so it is put back here; the lookup ignores case
// because the file on disk may spell name or suffix differently.
QString fileTesto(const QString &cNome)
{
    return platform::resolveCaseInsensitive(TestiPath, cNome + QStringLiteral(".RTF"));
}

// A name that would leave the base-text folder or that the desktop cannot
// hold.
bool nomeValido(const QString &cNome)
{
    // Two dots are refused even without a slash, as in "Atto..bis", while "Atto.bis" passes. An
    // empty name passes too: the caller has to reject it first.
    return !cNome.contains(u'/') && !cNome.contains(u'\\') && !cNome.contains(u':') &&
           !cNome.contains(QLatin1String("..")) && !cNome.startsWith(u'.');
}

void RicostruisciMenu()
{
    AggiornaMenuCartella(TestiPath);
}

} // namespace

// Compares the whole name without extension, case and accents included; Elimina1Click refuses to
// delete a name found here.
bool TSelezioneTestoBase::TestoBaseDiSistema(const QString &cNome)
{
    static const char16_t *const sistema[] = {
        u"Attestazione di conformità catastale",
        u"Delega per l'accesso agli atti urbanistici",
        u"Richiesta certificato di destinazione urbanistica",
        u"Informativa relativa al trattamento dei dati personali",
        u"Attestazione di conformità urbanistica",
    };
    for (const char16_t *nome : sistema)
        if (cNome == QStringView(nome))
            return true;
    return false;
}

void TSelezioneTestoBase::FormShow()
{
    cxListBox1.clear();
    for (const QString &nome : platform::listFolder(TestiPath, QStringLiteral("*.RTF")))
        if (QFileInfo(QDir(TestiPath).filePath(nome)).isFile())
            cxListBox1 << nome.left(nome.size() - 4);
    nSelezionato = cxListBox1.isEmpty() ? -1 : 0;
}

bool TSelezioneTestoBase::cxButtonOKClick()
{
    // The row is -1 when nothing is selected, and it indexes the list further down.
    if (nSelezionato < 0 || nSelezionato >= cxListBox1.size())
        return false;
    platform::InputRequest richiesta;
    richiesta.title = QStringLiteral("Nuovo testo base");
    richiesta.prompt = QStringLiteral("Nome del testo base:");
    const std::optional<QString> risposta = platform::dialogs().inputText(richiesta);
    const QString cNome = risposta ? risposta->trimmed() : QString();
    // A cancelled request and a name of blanks both end here without a message, and the dialog
    // stays open.
    if (cNome.isEmpty())
        return false;
    if (!nomeValido(cNome)) {
        Messaggio(QStringLiteral("Il nome del testo base non può contenere \"/\", \"\\\", \":\" "
                                 "o \"..\" né cominciare con un punto. Impossibile proseguire"));
        return false;
    }
    const QString cTarget = QDir(TestiPath).filePath(cNome + QStringLiteral(".RTF"));
    // Ignores case, so "atto" is refused when "ATTO.RTF" exists; QFile::copy alone would refuse
    // only a target the file system itself takes for the same file.
    if (platform::existsCaseInsensitive(TestiPath, cNome + QStringLiteral(".RTF"))) {
        Messaggio(QStringLiteral("Testo base già esistente. Impossibile proseguire"));
        return false;
    }
    const QString cOrigine = fileTesto(cxListBox1[nSelezionato]);
    if (!QFile::copy(cOrigine, cTarget)) {
        MessaggioErrore(
            QStringLiteral("Impossibile copiare il testo base \"%1\" in \"%2\"")
                .arg(QDir::toNativeSeparators(cOrigine), QDir::toNativeSeparators(cTarget)));
        return false;
    }
    // Set only once the copy exists, so a failed attempt leaves no path for the caller to open.
    cResult = cTarget;
    RicostruisciMenu();
    return true;
}

void TSelezioneTestoBase::Elimina1Click()
{
    if (nSelezionato < 0 || nSelezionato >= cxListBox1.size())
        return;
    const QString cNome = cxListBox1[nSelezionato];
    if (TestoBaseDiSistema(cNome)) {
        Messaggio(QStringLiteral("Impossibile eliminare il testo base selezionato"));
        return;
    }
    if (!Conferma(QStringLiteral("Eliminare il testo base \"%1\"?").arg(cNome),
                  platform::Button::Cancel))
        return;
    const QString cFile = fileTesto(cNome);
    if (!QFile::remove(cFile)) {
        MessaggioErrore(QStringLiteral("Impossibile eliminare il testo base \"%1\"")
                            .arg(QDir::toNativeSeparators(cFile)));
        return;
    }
    cxListBox1.removeAt(nSelezionato);
    // Keeps the row, which now holds the following entry, unless it was the last: removing index 2
    // of three gives min(2, 1) = 1, and removing the only entry gives -1, no selection.
    nSelezionato = std::min<int>(nSelezionato, int(cxListBox1.size()) - 1);
    RicostruisciMenu();
}

TSelezioneTestoBaseForm::TSelezioneTestoBaseForm(QWidget *parent)
    : QDialog(parent), cxListBox1(new QListWidget(this)),
      cxButtonOK(new QPushButton(QStringLiteral("Conferma"), this)),
      cxButtonCHIUDI(new QPushButton(QStringLiteral("Chiudi"), this)), PopupMenu1(new QMenu(this))
{
    setObjectName(QStringLiteral("SelezioneTestoBaseForm"));
    setWindowTitle(QStringLiteral("Selezione testo base di riferimento"));
    cxListBox1->setObjectName(QStringLiteral("cxListBox1"));
    cxButtonOK->setObjectName(QStringLiteral("cxButtonOK"));
    cxButtonCHIUDI->setObjectName(QStringLiteral("cxButtonCHIUDI"));
    QAction *elimina = PopupMenu1->addAction(QStringLiteral("Elimina"));
    elimina->setObjectName(QStringLiteral("Elimina1"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonCHIUDI);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxListBox1, 1);
    layout->addLayout(pulsanti);
    setFixedSize(420, 360);
    cxButtonOK->setDefault(true);
    // Without this policy the list would not emit the signal that opens the menu.
    cxListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in viewport coordinates, so the viewport does the
    // mapping.
    connect(cxListBox1, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PopupMenu1->exec(cxListBox1->viewport()->mapToGlobal(at)); });
    connect(elimina, &QAction::triggered, this, [this] {
        logica.nSelezionato = cxListBox1->currentRow();
        logica.Elimina1Click();
        mostra();
    });
    connect(cxButtonOK, &QPushButton::clicked, this, &TSelezioneTestoBaseForm::conferma);
    connect(cxListBox1, &QListWidget::itemDoubleClicked, this, &TSelezioneTestoBaseForm::conferma);
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, [this] {
        logica.cResult.clear();
        reject();
    });
}

void TSelezioneTestoBaseForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The folder is read again at each showing, and must be read before mostra copies the names
    // into the widget.
    logica.FormShow();
    mostra();
}

void TSelezioneTestoBaseForm::mostra()
{
    cxListBox1->clear();
    cxListBox1->addItems(logica.cxListBox1);
    // Refilling the widget loses its current row, so it is set again from the logic; -1 leaves
    // none current.
    cxListBox1->setCurrentRow(logica.nSelezionato);
}

void TSelezioneTestoBaseForm::conferma()
{
    logica.nSelezionato = cxListBox1->currentRow();
    // On false the dialog stays open, so the user can try another name or entry.
    if (logica.cxButtonOKClick())
        accept();
}

void EseguiSelezioneTestoBase(QString &cResult)
{
    TSelezioneTestoBaseForm form;
    form.exec();
    // Copied whether the dialog was confirmed or closed, so whatever the caller's variable held
    // before is overwritten.
    cResult = form.logica.cResult;
}
