/*
 * Builds message requests and passes them to the dialog service, whose result says which button
 * was pressed. The fixed dialogs share one helper that completes the text with a full stop;
 * MessaggioPulsanti builds its own request, because its text stays as given and its captions can
 * be replaced.
 */
#include "common/messaggi.h"

using namespace platform;

namespace
{

int ask(MessageKind kind, const QString &text, QList<Button> buttons, Button defaultButton)
{
    MessageRequest request;
    request.kind = kind;
    request.text = withFinalStop(text);
    request.buttons = std::move(buttons);
    request.defaultButton = defaultButton;
    return dialogs().message(request);
}

} // namespace

QString withFinalStop(const QString &text)
{
    // Empty text is returned at once, because back() needs at least one character.
    if (text.isEmpty())
        return text;
    const QChar last = text.back();
    if (last == QLatin1Char('.') || last == QLatin1Char('?') || last == QLatin1Char('!'))
        return text;
    return text + QLatin1Char('.');
}

void Messaggio(const QString &cMessaggio)
{
    ask(MessageKind::Information, cMessaggio, {Button::OK}, Button::OK);
}

void MessaggioErrore(const QString &cMessaggio)
{
    dialogs().beep();
    ask(MessageKind::Error, cMessaggio, {Button::OK}, Button::OK);
}

bool Conferma(const QString &cMessaggio, Button nDefault)
{
    // Any result other than mrOk counts as a refusal, so only an explicit OK confirms.
    return ask(MessageKind::Confirmation, cMessaggio, {Button::OK, Button::Cancel}, nDefault) ==
           mrOk;
}

bool DomandaSiNo(const QString &cMessaggio, Button nDefault)
{
    return ask(MessageKind::Confirmation, cMessaggio, {Button::Yes, Button::No}, nDefault) == mrYes;
}

int DomandaSiNoAnnulla(const QString &cMessaggio, Button nDefault)
{
    return ask(MessageKind::Confirmation, cMessaggio, {Button::Yes, Button::No, Button::Cancel},
               nDefault);
}

int MessaggioPulsanti(const QString &cMessaggio, MessageKind nTipo, const QList<Button> &aPulsanti,
                      const QString &cTitolo, const QStringList &aNomi, const QStringList &aCaption)
{
    Q_ASSERT(aNomi.size() == aCaption.size());
    MessageRequest request;
    request.kind = nTipo;
    request.title = cTitolo;
    request.text = cMessaggio;
    request.buttons = aPulsanti;
    // A button is named as its standard caption, without the access letter's
    // mark and with or without its accent ("Si" is "&Sì").
    const auto nome = [](const QString &caption) {
        // Decomposition splits an accented letter into the letter and a separate mark, which can
        // then be removed: "&Sì" becomes "SI", and so does "Si".
        QString base = caption.normalized(QString::NormalizationForm_D);
        base.remove(QLatin1Char('&'));
        base.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
        return base.toUpper();
    };
    for (Button button : aPulsanti) {
        const QString standard = nome(standardCaption(button));
        // The shorter length bounds the loop, so lists of different lengths are not read past
        // their end where the assertion is disabled. A name that matches no button in aPulsanti is
        // ignored.
        for (qsizetype i = 0; i < qMin(aNomi.size(), aCaption.size()); ++i) {
            if (standard == nome(aNomi.at(i)))
                request.captions[button] = aCaption.at(i);
        }
    }
    return dialogs().message(request);
}
