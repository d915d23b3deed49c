#pragma once
// A dialog service for tests: it answers from a queue, in order, and records
// everything it was asked. An unexpected question is recorded as unanswered
// and gets the answer a user pressing Escape would give.

#include "platform/ui/dialog_service.h"

#include <QList>

namespace platform
{

class ScriptedDialogService : public DialogService
{
public:
    struct Asked {
        enum Kind { Message, Beep, Input, OpenFile, OpenFiles, SaveFile, Folder };
        Kind kind = Message;
        MessageRequest message;
        InputRequest input;
        FileRequest file;
        bool answered = false;
        // The values an input box's validation refused, in the order entered.
        QStringList refused;

        // The message's button captions, in display order.
        QStringList captions() const;
    };

    // Queue the next answers.
    void press(Button button);
    void pressEscape();
    // An input box with a validation takes queued texts until one is
    // accepted or the box is cancelled.
    void enterText(const QString &text);
    void choose(const QStringList &paths);
    void choose(const QString &path) { choose(QStringList{path}); }
    // Cancels an input box or a file chooser.
    void cancel();

    const QList<Asked> &asked() const { return m_asked; }
    QList<Asked> messages() const;
    qsizetype pendingAnswers() const { return m_answers.size(); }
    bool allAnswered() const;

    int message(const MessageRequest &request) override;
    void beep() override;
    std::optional<QString> inputText(const InputRequest &request) override;
    QString openFile(const FileRequest &request) override;
    QStringList openFiles(const FileRequest &request) override;
    QString saveFile(const FileRequest &request) override;
    QString chooseFolder(const FileRequest &request) override;

private:
    struct Answer {
        enum Kind { Press, Escape, Text, Paths, Cancel };
        Kind kind = Escape;
        Button button = Button::OK;
        QString text;
        QStringList paths;
    };

    std::optional<Answer> takeAnswer();
    // The next answer when it is of that kind; `answered` tells whether it
    // answered the question at all.
    std::optional<Answer> takeAnswerOf(Answer::Kind kind, bool &answered);
    QStringList answerChooser(Asked::Kind kind, const FileRequest &request);

    QList<Answer> m_answers;
    QList<Asked> m_asked;
};

} // namespace platform
