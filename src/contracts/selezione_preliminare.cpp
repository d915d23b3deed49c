/*
 * Lets the user pick a contract model and either puts it in place of the practice's tree or copies
 * it into a new model. TSelezionePreliminare holds the list, the chosen index and the outcome,
 * while TSelezionePreliminareForm only shows them and passes row changes and clicks on. FormShow
 * has to run before the list is filled, because it reads the models. A confirmation that returns
 * false keeps the dialog open, so the user can correct a name or choose again.
 */
#include "contracts/selezione_preliminare.h"

#include "common/file_output.h"
#include "common/menu_cartelle.h"
#include "common/messaggi.h"
#include "contracts/modelli_contratto.h"
#include "platform/system/atomic_file.h"
#include "platform/system/file_helpers.h"
#include "practice/document/aggiorna_pratica.h"
#include "practice/document/pratica.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The model copied over the practice's tree through a part file, so that a
// copy that fails leaves the tree as it was.
bool copiaSuAlbero(const QString &cModello, const QString &cAlbero)
{
    const QString part = platform::partFileFor(cAlbero);
    // QFile::copy refuses an existing target, so a part file left by an interrupted copy would
    // make every later copy fail.
    QFile::remove(part);
    if (!QFile::copy(cModello, part))
        return false;
    // The tree's own file is touched only here, once the part file is complete.
    return platform::commitPart(part, cAlbero);
}

} // namespace

TSelezionePreliminare::TSelezionePreliminare(TPratica *pratica, int nTipo, int nDefault,
                                             bool lNuovoPreliminare)
    : fPraticaForm(pratica), lNuovoPreliminare(lNuovoPreliminare), nTipo(nTipo), nDefault(nDefault)
{
}

void TSelezionePreliminare::FormShow()
{
    // With no models the choice ends at -1, since even index 0 is then out of range.
    fModelli = ElencoModelli(nTipo);
    SetItemIndex(nDefault);
    // The first entry is chosen in any case.
    SetItemIndex(0);
}

QString TSelezionePreliminare::Caption() const
{
    if (lNuovoPreliminare)
        return QStringLiteral("Selezione modello di riferimento");
    return QStringLiteral("Selezione nuovo modello di ") + NomeTipoContratto(nTipo);
}

void TSelezionePreliminare::SetItemIndex(int index)
{
    // Anything outside the list becomes -1, meaning no choice: with three models 0 to 2 are kept,
    // while 3 becomes -1. The list widget itself sends -1 when it has no current row.
    fItemIndex = index >= 0 && index < fModelli.size() ? index : -1;
}

// The path of a model still to be created, with the name exactly as typed. Models that already
// exist are looked up without regard to case instead.
QString TSelezionePreliminare::fileModello(const QString &cNome) const
{
    return platform::joinPath(CartellaModelli(nTipo), cNome + QStringLiteral(".XML"));
}

bool TSelezionePreliminare::cxButtonOKClick()
{
    // This check is what lets applica and creaModello index fModelli without testing again.
    if (fItemIndex < 0)
        return false;
    return lNuovoPreliminare ? creaModello() : applica();
}

bool TSelezionePreliminare::applica()
{
    TPratica &pratica = *fPraticaForm;
    // The first piece ends in "al" so that it joins both ways: "al" + "la proposta" reads "alla
    // proposta", while the other text starts with its own space.
    if (!Conferma(QStringLiteral("Attenzione! Tutte le eventuali modifiche apportate al") +
                      (nTipo == 1 ? QStringLiteral("la proposta di acquisto")
                                  : QStringLiteral(" preliminare di compravendita")) +
                      QStringLiteral(" verranno sovrascritte. Proseguire con l'operazione?"),
                  platform::Button::Cancel))
        return false;
    const QString cModello =
        platform::resolveCaseInsensitive(CartellaModelli(nTipo), fModelli[fItemIndex] + ".XML");
    // A model that does not read would leave the practice without its tree:
    // it is tried first, and the tree stays as it was.
    try {
        TClientDataSet prova;
        prova.LoadFromFile(cModello);
    } catch (const std::exception &errore) {
        Messaggio(QStringLiteral("Impossibile leggere il modello \"") + fModelli[fItemIndex] +
                  QStringLiteral("\": ") + QString::fromUtf8(errore.what()));
        return false;
    }
    TClientDataSet &albero = AlberoContratto(pratica, nTipo);
    pratica.DataSourceDOCUMENTO = &albero;
    // The tree is closed while its file is replaced, and loaded again below.
    albero.Close();
    const bool copiato = copiaSuAlbero(cModello, FileAlberoContratto(pratica, nTipo));
    AggiornaPraticaDaStampare(pratica.cArchivioPath);
    // Runs whether or not the copy succeeded, because the tree was closed above; after a failed
    // copy it finds the earlier file still in place.
    CaricaAlberoContratto(pratica, nTipo);
    // The tree on disk is another one now: closing the practice without
    // saving would lose it.
    if (copiato)
        pratica.lPraticaModificata = true;
    else
        Messaggio(QStringLiteral("Impossibile copiare il modello \"") + fModelli[fItemIndex] +
                  QStringLiteral("\": il documento resta quello di prima"));
    cResult = cModello;
    return true;
}

bool TSelezionePreliminare::creaModello()
{
    const std::optional<QString> risposta = platform::dialogs().inputText(
        {QStringLiteral("Nuovo modello"), QStringLiteral("Nome del modello:"), QString(), false});
    // Cancelling and entering only blanks both end as an empty name, and the selection dialog
    // stays open without a message.
    const QString cNome = risposta.value_or(QString()).trimmed();
    if (cNome.isEmpty())
        return false;
    const QString cartella = CartellaModelli(nTipo);
    // The function returns the reason for a refusal; an empty string means that the name can be
    // used.
    if (const QString motivo = NomeModelloNonValido(cNome); !motivo.isEmpty()) {
        Messaggio(motivo);
        return false;
    }
    const QString cNuovo = fileModello(cNome);
    // On a case-sensitive file system "Base.XML" and "BASE.XML" could exist together, and the
    // lookups that ignore case could not tell them apart; such a name is therefore refused.
    if (platform::existsCaseInsensitive(cartella, cNome + QStringLiteral(".XML"))) {
        Messaggio(QStringLiteral("Modello di ") + NomeTipoContratto(nTipo) +
                  QStringLiteral(" già esistente. Impossibile proseguire"));
        return false;
    }
    // QFile::copy never replaces an existing file.
    const QString cRiferimento =
        platform::resolveCaseInsensitive(cartella, fModelli[fItemIndex] + ".XML");
    if (!QFile::copy(cRiferimento, cNuovo)) {
        Messaggio(QStringLiteral("Impossibile creare il modello \"") + cNome +
                  QStringLiteral("\""));
        return false;
    }
    AggiornaMenuCartella(cartella);
    cResult = cNuovo;
    return true;
}

void TSelezionePreliminare::Elimina1Click()
{
    // The menu exists only in new-model mode, but the method is public and checks the mode itself.
    if (!lNuovoPreliminare || fItemIndex < 0)
        return;
    const QString cNome = fModelli[fItemIndex];
    // System models are turned down before the question, so the user is not asked to confirm
    // something that cannot be done.
    if (ModelloDiSistema(cNome)) {
        Messaggio(QStringLiteral("Impossibile eliminare il modello di ") +
                  NomeTipoContratto(nTipo) + QStringLiteral(" selezionato"));
        return;
    }
    if (!Conferma(QStringLiteral("Eliminare il modello di ") + NomeTipoContratto(nTipo) +
                      QStringLiteral(" \"") + cNome + QStringLiteral("\"?"),
                  platform::Button::Cancel))
        return;
    const QString cartella = CartellaModelli(nTipo);
    if (!QFile::remove(platform::resolveCaseInsensitive(cartella, cNome + ".XML"))) {
        Messaggio(QStringLiteral("Impossibile eliminare il modello \"") + cNome +
                  QStringLiteral("\""));
        return;
    }
    // The list changes only after the file is gone, so a failed removal leaves the entry visible.
    fModelli.removeAt(fItemIndex);
    // The index stays on the entry that moved up, or steps back at the end: deleting index 3 of
    // four models gives 2, deleting index 1 keeps 1, and deleting the only model gives -1.
    SetItemIndex(std::min(fItemIndex, int(fModelli.size()) - 1));
    AggiornaMenuCartella(cartella);
}

TSelezionePreliminareForm::TSelezionePreliminareForm(TSelezionePreliminare &selezione,
                                                     QWidget *parent)
    : QDialog(parent), cxListBox1(new QListWidget(this)), fSelezione(selezione)
{
    setWindowTitle(QStringLiteral("Selezione nuovo modello di preliminare di compravendita"));
    resize(520, 360);
    auto *cxButtonOK = new QPushButton(QStringLiteral("Conferma"), this);
    auto *cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    cxButtonOK->setDefault(true);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cxButtonOK);
    pulsanti->addWidget(cxButtonCHIUDI);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxListBox1);
    layout->addLayout(pulsanti);
    connect(cxButtonOK, &QPushButton::clicked, this, &TSelezionePreliminareForm::conferma);
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxListBox1, &QListWidget::itemDoubleClicked, this,
            &TSelezionePreliminareForm::conferma);
    // Keeps the chosen index in step with the list, so a confirmation acts on the highlighted row.
    connect(cxListBox1, &QListWidget::currentRowChanged, this,
            [this](int row) { fSelezione.SetItemIndex(row); });

    // Must come before mostraElenco, which copies the names and the index that this call sets.
    fSelezione.FormShow();
    setWindowTitle(fSelezione.Caption());
    if (fSelezione.lNuovoPreliminare) {
        auto *PopupMenu1 = new QMenu(this);
        PopupMenu1->addAction(QStringLiteral("Elimina"), this, [this] {
            fSelezione.Elimina1Click();
            // The widget holds a copy of the names, so it is filled again after each use of the
            // command.
            mostraElenco();
        });
        cxListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cxListBox1, &QWidget::customContextMenuRequested, this,
                [this, PopupMenu1](const QPoint &pos) {
                    // For a scroll area such as this list Qt gives the position in viewport
                    // coordinates, so the viewport does the mapping; the list's own mapping would
                    // be off by its frame.
                    PopupMenu1->exec(cxListBox1->viewport()->mapToGlobal(pos));
                });
    }
    mostraElenco();
}

void TSelezionePreliminareForm::mostraElenco()
{
    // Clearing the list emits currentRowChanged with -1, which would reset the chosen index before
    // the last line reads it.
    const QSignalBlocker blocca(cxListBox1);
    cxListBox1->clear();
    cxListBox1->addItems(fSelezione.Modelli());
    cxListBox1->setCurrentRow(fSelezione.ItemIndex());
}

void TSelezionePreliminareForm::conferma()
{
    if (fSelezione.cxButtonOKClick())
        accept();
}

void EseguiSelezionePreliminare(TPratica *pratica, int nTipo, int nDefault, QString &cResult,
                                bool lNuovoPreliminare)
{
    // The form keeps a reference to this object, so it is declared first and destroyed last.
    TSelezionePreliminare selezione(pratica, nTipo, nDefault, lNuovoPreliminare);
    TSelezionePreliminareForm form(selezione);
    form.exec();
    // Copied however the dialog closed, so a cancelled choice overwrites the caller's earlier
    // value with an empty string.
    cResult = selezione.cResult;
}
