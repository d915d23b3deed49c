#pragma once
// Every modal question, message and file chooser of the program goes through
// one dialog service. The program installs the Qt one; tests install a
// scripted one that answers in order and records what was asked.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform
{

// The kind chooses the icon and the default title.
enum class MessageKind { Warning, Error, Information, Confirmation };

// Button identifiers, in the order in which the buttons appear.
enum class Button {
    Yes = 0,
    No = 1,
    OK = 2,
    Cancel = 3,
    Abort = 4,
    Retry = 5,
    Ignore = 6,
    All = 7,
    NoToAll = 8,
    YesToAll = 9,
    Help = 10,
    Close = 11
};

// What a message returns: the result of the button pressed.
enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

QString standardTitle(MessageKind kind);
// The standard caption, with "&" before the accelerator ("&Sì", "Annulla").
QString standardCaption(Button button);
ModalResult modalResult(Button button);
// Sorted into display order, without repetitions.
QList<Button> inDisplayOrder(QList<Button> buttons);
// The button whose result Escape and the title-bar button give: Cancel when
// present, else No, else OK; none when the dialog has none of the three.
std::optional<Button> escapeButton(const QList<Button> &buttons);
// The result of Escape: that button's, or Cancel when there is none.
int escapeResult(const QList<Button> &buttons);
// OK when present, else Yes, else the first button.
Button implicitDefaultButton(const QList<Button> &buttons);

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString title; // empty: the kind's standard title
    QString text;
    QList<Button> buttons{Button::OK};
    std::optional<Button> defaultButton; // empty: implicitDefaultButton
    QMap<Button, QString> captions;      // replaces standard captions

    QString effectiveTitle() const;
    QString caption(Button button) const;
    Button effectiveDefault() const;
};

struct InputRequest {
    QString title;
    QString prompt;
    QString value;       // initial text
    bool secret = false; // typed characters are not shown (a password)
    // When set, OK closes the box only for a value it accepts; a refused
    // value leaves the box open as it is, without a message.
    std::function<bool(const QString &value)> validate = {};
};

struct FileRequest {
    QString title;
    QString folder;   // initial folder
    QString fileName; // proposed name (save)
    // Filters in the form "Documenti (*.QV1)"; masks match without regard
    // to case.
    QStringList filters;
    QString defaultSuffix; // added to a saved name that has none
};

class DialogService
{
public:
    virtual ~DialogService() = default;

    // Returns the result of the button pressed (Escape: see escapeButton).
    virtual int message(const MessageRequest &request) = 0;
    // The system's warning sound.
    virtual void beep() = 0;
    // Empty when the user cancelled.
    virtual std::optional<QString> inputText(const InputRequest &request) = 0;
    // Empty results mean the user cancelled.
    virtual QString openFile(const FileRequest &request) = 0;
    virtual QStringList openFiles(const FileRequest &request) = 0;
    virtual QString saveFile(const FileRequest &request) = 0;
    virtual QString chooseFolder(const FileRequest &request) = 0;
};

// The service in use: the Qt one unless another was installed.
DialogService &dialogs();
// Installs `service` (not owned) until the returned guard goes away.
class ScopedDialogService
{
public:
    explicit ScopedDialogService(DialogService &service);
    ~ScopedDialogService();
    ScopedDialogService(const ScopedDialogService &) = delete;
    ScopedDialogService &operator=(const ScopedDialogService &) = delete;

private:
    DialogService *m_previous;
};

} // namespace platform
