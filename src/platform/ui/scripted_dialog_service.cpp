/*
 * Plays the user for code that opens dialogs. The press, enterText, choose and cancel calls append
 * to m_answers; each later question takes the front one, turns it into a result and adds an Asked
 * record to m_asked. An answer is used up even when it doesn't fit the question, so the queue must
 * follow the order of the questions. Beeps are logged but take nothing from the queue.
 */
#include "platform/ui/scripted_dialog_service.h"

#include <algorithm>

namespace platform
{

QStringList ScriptedDialogService::Asked::captions() const
{
    QStringList result;
    for (Button button : inDisplayOrder(message.buttons))
        result << message.caption(button);
    return result;
}

void ScriptedDialogService::press(Button button)
{
    Answer answer;
    answer.kind = Answer::Press;
    answer.button = button;
    m_answers << answer;
}

void ScriptedDialogService::pressEscape()
{
    // The button only fills the slot: message() reads it for Press answers alone.
    m_answers << Answer{Answer::Escape, Button::OK, {}, {}};
}

void ScriptedDialogService::enterText(const QString &text)
{
    m_answers << Answer{Answer::Text, Button::OK, text, {}};
}

void ScriptedDialogService::choose(const QStringList &paths)
{
    m_answers << Answer{Answer::Paths, Button::OK, {}, paths};
}

void ScriptedDialogService::cancel()
{
    m_answers << Answer{Answer::Cancel, Button::OK, {}, {}};
}

QList<ScriptedDialogService::Asked> ScriptedDialogService::messages() const
{
    QList<Asked> result;
    std::copy_if(m_asked.begin(), m_asked.end(), std::back_inserter(result),
                 [](const Asked &asked) { return asked.kind == Asked::Message; });
    return result;
}

bool ScriptedDialogService::allAnswered() const
{
    // A beep expects no answer, so it can't make this false. With nothing asked yet the result is
    // true.
    return std::all_of(m_asked.begin(), m_asked.end(), [](const Asked &asked) {
        return asked.answered || asked.kind == Asked::Beep;
    });
}

std::optional<ScriptedDialogService::Answer> ScriptedDialogService::takeAnswer()
{
    if (m_answers.isEmpty())
        return std::nullopt;
    return m_answers.takeFirst();
}

int ScriptedDialogService::message(const MessageRequest &request)
{
    Asked asked;
    asked.kind = Asked::Message;
    asked.message = request;
    // The Escape result stands unless a queued press names a button this message has. With OK and
    // Annulla shown, a queued press of No is used up, the message stays unanswered and the caller
    // gets the Escape result.
    int result = escapeResult(request.buttons);
    if (const std::optional<Answer> answer = takeAnswer()) {
        if (answer->kind == Answer::Escape) {
            asked.answered = true;
        } else if (answer->kind == Answer::Press && request.buttons.contains(answer->button)) {
            asked.answered = true;
            result = modalResult(answer->button);
        }
    }
    m_asked << asked;
    return result;
}

void ScriptedDialogService::beep()
{
    Asked asked;
    asked.kind = Asked::Beep;
    m_asked << asked;
}

std::optional<ScriptedDialogService::Answer> ScriptedDialogService::takeAnswerOf(Answer::Kind kind,
                                                                                 bool &answered)
{
    const std::optional<Answer> answer = takeAnswer();
    if (!answer)
        return std::nullopt;
    // Cancelling answers an input or a chooser too, with nothing.
    answered =
        answer->kind == kind || answer->kind == Answer::Cancel || answer->kind == Answer::Escape;
    // A cancel counts as an answer but carries no value, so the caller sees nullopt, just as for
    // an answer of the wrong kind; only `answered` tells the two apart.
    if (answer->kind != kind)
        return std::nullopt;
    return answer;
}

std::optional<QString> ScriptedDialogService::inputText(const InputRequest &request)
{
    Asked asked;
    asked.kind = Asked::Input;
    asked.input = request;
    std::optional<Answer> answer = takeAnswerOf(Answer::Text, asked.answered);
    // Each refused text is logged and the next answer taken, as if the box had stayed open. With
    // "a" and "12" queued and a validation that wants digits, refused holds "a" and the result is
    // "12". Another kind of answer or an empty queue ends the loop with no value.
    while (answer && request.validate && !request.validate(answer->text)) {
        asked.refused << answer->text;
        answer = takeAnswerOf(Answer::Text, asked.answered);
    }
    m_asked << asked;
    if (!answer)
        return std::nullopt;
    return answer->text;
}

QStringList ScriptedDialogService::answerChooser(Asked::Kind kind, const FileRequest &request)
{
    Asked asked;
    asked.kind = kind;
    asked.file = request;
    const std::optional<Answer> answer = takeAnswerOf(Answer::Paths, asked.answered);
    m_asked << asked;
    return answer ? answer->paths : QStringList();
}

QString ScriptedDialogService::openFile(const FileRequest &request)
{
    // value(0) gives an empty string for an empty list, so a cancelled chooser returns an empty
    // path. Paths after the first are dropped.
    return answerChooser(Asked::OpenFile, request).value(0);
}

QStringList ScriptedDialogService::openFiles(const FileRequest &request)
{
    return answerChooser(Asked::OpenFiles, request);
}

QString ScriptedDialogService::saveFile(const FileRequest &request)
{
    return answerChooser(Asked::SaveFile, request).value(0);
}

QString ScriptedDialogService::chooseFolder(const FileRequest &request)
{
    return answerChooser(Asked::Folder, request).value(0);
}

} // namespace platform
