/*
 * Lets the user open a dataset file, edit its records in a grid and write them back to the same
 * file. DBBrowser holds the dataset and the rules for the file; TDBBrowserForm shows that dataset
 * and turns buttons, keys and closing into calls on it. One file is open at a time, so both
 * opening another and closing the window go through ChiudiFile. A pending edit is posted before
 * each write and the change log is merged after it, while a failed write travels as EDatabaseError
 * up to the code that shows it.
 */
#include "app/db_browser.h"

#include "base/database_error.h"
#include "common/formato_italiano.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "platform/data/data_grid.h"
#include "platform/ui/dialog_service.h"
#include "practice/fields/gestori_form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const QString CaptionBrowser = QStringLiteral("Database Browser");

// The folder part of a path, with its final separator: for a SystemPath
// without one, the folder that holds the system folder.
QString CartellaDi(const QString &cPath)
{
    // "/dati/System" gives "/dati/", while "/dati/System/" is kept whole. Without any separator
    // lastIndexOf returns -1, left takes 0 characters and the result is empty.
    const QString path = QDir::fromNativeSeparators(cPath);
    return QDir::toNativeSeparators(path.left(path.lastIndexOf(u'/') + 1));
}

QString TestoErrore(const EDatabaseError &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

DBBrowser::DBBrowser(const QString &cCartellaIniziale)
    : Caption(CaptionBrowser),
      m_cCartella(cCartellaIniziale.isEmpty() ? CartellaDi(SystemPath) : cCartellaIniziale)
{
    ClientDataSetBROWSER.Name = QStringLiteral("ClientDataSetBROWSER");
}

bool DBBrowser::Apri()
{
    platform::FileRequest request;
    request.folder = m_cCartella;
    request.filters = {QStringLiteral("XML (*.XML)"), QStringLiteral("CDS (*.CDS)")};
    const QString cFile = platform::dialogs().openFile(request);
    if (cFile.isEmpty())
        return false;
    try {
        // The old file goes first because the same dataset is reused. If it cannot be written, the
        // new file is not opened and the old one stays with its edits.
        ChiudiFile();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(TestoErrore(e));
        return false;
    }
    try {
        ClientDataSetBROWSER.FileName = cFile;
        ClientDataSetBROWSER.Open();
    } catch (const EDatabaseError &e) {
        ClientDataSetBROWSER.FileName.clear();
        MessaggioErrore(TestoErrore(e));
        // True even though nothing was opened: the old file is already closed, and the window must
        // rebuild its columns to show that.
        return true;
    }
    Caption = CaptionBrowser + QStringLiteral(" [") + QFileInfo(cFile).fileName() +
              QStringLiteral(" - ") +
              formatFloatItalian(ClientDataSetBROWSER.RecordCount(), 0, true) +
              QStringLiteral(" records]");
    return true;
}

void DBBrowser::Salva()
{
    if (!ClientDataSetBROWSER.Active())
        return;
    PostaModifica();
    // Merged only once written, so that a failed write leaves the data
    // marked as changed for the next attempt.
    ClientDataSetBROWSER.SaveToFile(ClientDataSetBROWSER.FileName, dfBinary);
    ClientDataSetBROWSER.MergeChangeLog();
    // Reached only after a write that did not raise, so a failed save leaves the flag as it was.
    // ChiudiFile writes too but does not touch it.
    lResult = true;
}

void DBBrowser::ChiudiFile()
{
    if (!ClientDataSetBROWSER.Active())
        return;
    // Posted before ChangeCount is read, so that an edit still pending in the grid is counted. An
    // unchanged file is closed without being rewritten.
    PostaModifica();
    if (ClientDataSetBROWSER.ChangeCount() > 0) {
        ClientDataSetBROWSER.SaveToFile(ClientDataSetBROWSER.FileName, dfBinary);
        ClientDataSetBROWSER.MergeChangeLog();
    }
    ClientDataSetBROWSER.Close();
}

void DBBrowser::InserisciRecord()
{
    if (ClientDataSetBROWSER.Active())
        ClientDataSetBROWSER.Insert();
}

bool DBBrowser::AccodaDopoUltimo()
{
    TClientDataSet &data = ClientDataSetBROWSER;
    // With 5 records, Down on record 4 returns false and the key goes on to the grid; on record 5
    // a new one is appended. During an insertion the answer is false too, so the key does not
    // start a second one on top of it.
    if (!data.Active() || data.State() == dsInsert || data.RecNo() < data.RecordCount())
        return false;
    data.Append();
    return true;
}

bool DBBrowser::InModifica() const
{
    return ClientDataSetBROWSER.State() == dsEdit || ClientDataSetBROWSER.State() == dsInsert;
}

void DBBrowser::PostaModifica()
{
    if (InModifica())
        ClientDataSetBROWSER.Post();
}

bool DBBrowser::AnnullaModifica()
{
    if (!InModifica())
        return false;
    ClientDataSetBROWSER.Cancel();
    return true;
}

void DBBrowser::EliminaRecord()
{
    if (!ClientDataSetBROWSER.Active() || ClientDataSetBROWSER.IsEmpty())
        return;
    if (Conferma(QStringLiteral("Eliminare il record selezionato?"), platform::Button::OK))
        ClientDataSetBROWSER.Delete();
}

TDBBrowserForm::TDBBrowserForm(const QString &cCartellaIniziale, QWidget *parent)
    : QDialog(parent), Browser(cCartellaIniziale), DBGrid1(new DataGrid(this)),
      ButtonAPRI(new QPushButton(QStringLiteral("Apri"), this)),
      ButtonSALVA(new QPushButton(QStringLiteral("Salva"), this)),
      ButtonCHIUDI(new QPushButton(QStringLiteral("Chiudi"), this))
{
    setWindowTitle(Browser.Caption);
    resize(760, 480);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(&Browser.ClientDataSetBROWSER);
    DBGrid1->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {ButtonAPRI, ButtonSALVA, ButtonCHIUDI}) {
        // Push buttons in a QDialog are auto-default and would answer Enter pressed elsewhere in
        // the window.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);

    connect(ButtonAPRI, &QPushButton::clicked, this, &TDBBrowserForm::ButtonAPRIClick);
    connect(ButtonSALVA, &QPushButton::clicked, this, &TDBBrowserForm::ButtonSALVAClick);
    connect(ButtonCHIUDI, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &DataGrid::editRefused, this,
            [](const QString &message) { MessaggioErrore(message); });
}

void TDBBrowserForm::ButtonAPRIClick()
{
    DBGrid1->setUpdatesEnabled(false);
    if (Browser.Apri())
        MostraColonne();
    DBGrid1->setUpdatesEnabled(true);
}

void TDBBrowserForm::ButtonSALVAClick()
{
    try {
        Browser.Salva();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(TestoErrore(e));
    }
}

void TDBBrowserForm::MostraColonne()
{
    TClientDataSet &data = Browser.ClientDataSetBROWSER;
    // The columns come from the fields of the file, so they are rebuilt after each opening; a
    // closed dataset gives an empty list.
    DBGrid1->setColumns(data.Active() ? visibleFieldColumns(data) : std::vector<GridColumn>{});
    setWindowTitle(Browser.Caption);
}

void TDBBrowserForm::done(int result)
{
    // The dialog stays open as long as QDialog::done is not called, which is how the answer No
    // keeps the window. After Yes, Close drops the unsaved changes and the base call follows.
    try {
        Browser.ChiudiFile();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(TestoErrore(e));
        // A file that can never be written (a read-only medium) must not
        // keep the window open for good: leaving is the user's choice.
        if (!DomandaSiNo(QStringLiteral("Le modifiche non sono state salvate. Chiudere "
                                        "comunque il Database Browser perdendole?"),
                         platform::Button::No))
            return;
        Browser.ClientDataSetBROWSER.Close();
    }
    QDialog::done(result);
}

bool TDBBrowserForm::eventFilter(QObject *watched, QEvent *event)
{
    // The keys of a cell being edited belong to its editor.
    const QWidget *focus = QApplication::focusWidget();
    const bool editing = focus && focus != DBGrid1 && DBGrid1->isAncestorOf(focus);
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress && !editing) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt does not support exceptions leaving an event handler, so a failed post or delete is
        // shown here and the key counts as handled.
        try {
            if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
                Browser.InserisciRecord();
                return true;
            }
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
                Browser.EliminaRecord();
                return true;
            }
            // Down and Escape are consumed only when the browser acted on them. Otherwise they
            // fall through to their usual effect in the grid or the dialog.
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier &&
                Browser.AccodaDopoUltimo())
                return true;
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
                Browser.AnnullaModifica())
                return true;
        } catch (const EDatabaseError &e) {
            MessaggioErrore(TestoErrore(e));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDBBrowserForm::showEvent(QShowEvent *event)
{
    // A window can be shown again after being hidden; the flag keeps the handlers from being
    // installed twice.
    if (!m_lGestori) {
        InstallaGestoriForm(this);
        m_lGestori = true;
    }
    QDialog::showEvent(event);
}

bool EseguiDBBrowser(const QString &cCartellaIniziale)
{
    TDBBrowserForm form(cCartellaIniziale);
    form.Browser.lResult = false;
    form.exec();
    return form.Browser.lResult;
}
