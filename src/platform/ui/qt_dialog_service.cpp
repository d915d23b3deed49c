#include "platform/ui/qt_dialog_service.h"

#include "platform/ui/file_dialog_layout.h"
#include "platform/ui/message_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QWindow>

namespace platform
{

namespace
{

// The service's dialogs have no parent: exec() makes them modal to the whole
// program, and a window that follows its children (the main window's items
// follow the focus) never meets one half destroyed. They still stand over
// the window they were asked from.
void standOverActiveWindow(QDialog &dialog)
{
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->windowHandle())
        return;
    dialog.winId();
    dialog.windowHandle()->setTransientParent(active->windowHandle());
}

enum class Chooser { Open, OpenMany, Save, Folder };

// Qt's own file dialog rather than the desktop's: its masks match without
// regard to case, as the program's names do, and it looks the same on
// every desktop.
QStringList runChooser(const FileRequest &request, Chooser chooser)
{
    QFileDialog dialog(nullptr, request.title, request.folder);
    standOverActiveWindow(dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Cerca in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome file:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo file:"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annulla"));
    switch (chooser) {
    case Chooser::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Apri"));
        break;
    case Chooser::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Apri"));
        break;
    case Chooser::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Salva"));
        break;
    case Chooser::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Scegli"));
        break;
    }
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString firstOf(const QStringList &paths)
{
    return paths.isEmpty() ? QString() : paths.constFirst();
}

} // namespace

int QtDialogService::message(const MessageRequest &request)
{
    MessageDialog dialog(request);
    standOverActiveWindow(dialog);
    return dialog.exec();
}

void QtDialogService::beep()
{
    QApplication::beep();
}

namespace
{

// An input box whose OK closes it only for a value the request accepts.
class ValidatedInputDialog : public QInputDialog
{
public:
    ValidatedInputDialog(QWidget *parent, std::function<bool(const QString &)> validate)
        : QInputDialog(parent), m_validate(std::move(validate))
    {
    }

    void done(int result) override
    {
        if (result == QDialog::Accepted && m_validate && !m_validate(textValue()))
            return;
        QInputDialog::done(result);
    }

private:
    std::function<bool(const QString &)> m_validate;
};

} // namespace

std::optional<QString> QtDialogService::inputText(const InputRequest &request)
{
    ValidatedInputDialog dialog(nullptr, request.validate);
    standOverActiveWindow(dialog);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.value);
    if (request.secret)
        dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtDialogService::openFile(const FileRequest &request)
{
    return firstOf(runChooser(request, Chooser::Open));
}

QStringList QtDialogService::openFiles(const FileRequest &request)
{
    return runChooser(request, Chooser::OpenMany);
}

QString QtDialogService::saveFile(const FileRequest &request)
{
    return firstOf(runChooser(request, Chooser::Save));
}

QString QtDialogService::chooseFolder(const FileRequest &request)
{
    return firstOf(runChooser(request, Chooser::Folder));
}

} // namespace platform
