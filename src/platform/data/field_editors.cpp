/*
 * Two line edits that keep a typed value beside their text: a date that may be empty, and an
 * amount with thousands points. While the user types, the value changes and a signal goes out only
 * when the text can be read as a complete value; half-typed text leaves the old value in place. On
 * losing focus the text is rewritten from the value in its full form. Both listen to textEdited,
 * which setText does not raise, so setting a value from the program emits no change signal and
 * cannot loop back through a bound field.
 */
#include "platform/data/field_editors.h"

#include "platform/data/value_convert.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QWidgetAction>

#include <algorithm>

namespace
{

// True for empty text and also for leftover slashes such as "//", which the date edit takes as no
// date.
bool hasNoDigits(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// "15031960" and "150360" are typed for 15/03/1960 and 15/03/60.
QString withSlashes(const QString &text)
{
    // Exactly 6 or 8 digits match; 7 digits stay as they are and then fail to parse for want of a
    // slash.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6}([0-9]{2})?$"));
    if (!digits.match(text).hasMatch())
        return text;
    return text.left(2) + u'/' + text.mid(2, 2) + u'/' + text.mid(4);
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Room for the widest text of `sample` and the line edit's frame.
QSize editorSize(const QLineEdit *edit, const QString &sample, int extra)
{
    // The qualified call bypasses the virtual one: the editors' sizeHint() overrides call this
    // function, and a plain sizeHint() would recurse without end.
    const QSize base = edit->QLineEdit::sizeHint();
    const int width = edit->fontMetrics().horizontalAdvance(sample) + extra + 16;
    return {std::max(width, 60), base.height()};
}

} // namespace

NullableDateEdit::NullableDateEdit(QWidget *parent) : QLineEdit(parent)
{
    // The pattern also admits unfinished dates, as typing passes through them, and checks only
    // shape: 99/99/9999 gets through here and is refused by parse().
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,8}|[0-9]{0,2}(/[0-9]{0,2}(/[0-9]{0,4})?)?")),
        this));
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    QAction *calendar =
        addAction(QIcon::fromTheme(QStringLiteral("x-office-calendar"),
                                   QIcon::fromTheme(QStringLiteral("office-calendar"))),
                  QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Calendario (F4)"));
    connect(calendar, &QAction::triggered, this, &NullableDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, &NullableDateEdit::textTyped);
}

// Reads day/month with an optional year, the current one when left out. `date` is written only on
// success, so callers can rely on it being unchanged after false.
bool NullableDateEdit::parse(const QString &text, QDate &date)
{
    const QStringList parts = withSlashes(text.trimmed()).split(u'/');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    bool okDay = false, okMonth = false, okYear = true;
    const int day = parts[0].toInt(&okDay), month = parts[1].toInt(&okMonth);
    int year = QDate::currentDate().year();
    if (parts.size() == 3) {
        year = parts[2].toInt(&okYear);
        // A two-digit year falls in the hundred years that start 50 years before the current one.
        // In 2025 the start is 1975: 80 becomes 1980, while 60 gives 1960, which is before the
        // start, and so becomes 2060. An empty or three-digit year is refused.
        if (parts[2].size() <= 2 && okYear) {
            const int start = QDate::currentDate().year() - 50;
            year += start - start % 100;
            if (year < start)
                year += 100;
        } else if (parts[2].size() != 4)
            okYear = false;
    }
    if (!okDay || !okMonth || !okYear || !QDate::isValid(year, month, day))
        return false;
    date = QDate(year, month, day);
    return true;
}

// Any invalid date is kept as the null QDate, so that comparisons with fDate treat all empty dates
// as equal. Emits nothing; callers that act for the user emit dateChanged themselves.
void NullableDateEdit::setDate(const QDate &date)
{
    fDate = date.isValid() ? date : QDate();
    setText(dateText(fDate));
}

void NullableDateEdit::textTyped(const QString &text)
{
    QDate date;
    // Emptying the text clears the date at once. Otherwise a four-digit year is awaited: on the
    // way to 15/03/1960 the text passes through 15/03/19, which parse() would accept as another
    // year.
    if (text.trimmed().isEmpty())
        date = QDate();
    else if (!parse(text, date) || withSlashes(text.trimmed()).section(u'/', 2).size() < 4)
        return; // not yet a whole date: the field keeps its value
    if (date == fDate)
        return;
    fDate = date;
    emit dateChanged();
}

// Takes the short forms that textTyped() held back, such as 15/03 or 150360. Unreadable text is
// dropped and the last good date shown again.
void NullableDateEdit::commit()
{
    QDate date;
    if ((hasNoDigits(text()) || parse(text(), date)) && date != fDate) {
        fDate = date;
        emit dateChanged();
    }
    // Comes after the signal, so a date set by a handler is the one shown.
    setText(dateText(fDate));
}

// Tells whether commit() would take the present text, without changing anything.
bool NullableDateEdit::acceptable() const
{
    QDate date;
    return hasNoDigits(text()) || parse(text(), date);
}

void NullableDateEdit::focusOutEvent(QFocusEvent *event)
{
    // Committed before the base class handles the event, so the value is settled by the time its
    // signals go out.
    commit();
    QLineEdit::focusOutEvent(event);
}

void NullableDateEdit::keyPressEvent(QKeyEvent *event)
{
    // These keys open the calendar and are not passed on to the line edit.
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NullableDateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    QMenu popup(this);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    calendar->setSelectedDate(fDate.isValid() ? fDate : QDate::currentDate());
    auto *action = new QWidgetAction(&popup);
    action->setDefaultWidget(calendar);
    popup.addAction(action);
    // The references captured here stay valid because exec() below returns only once the popup is
    // closed. setDate() is silent, hence the explicit signal.
    connect(calendar, &QCalendarWidget::activated, &popup, [&](const QDate &date) {
        popup.close();
        if (date != fDate) {
            setDate(date);
            emit dateChanged();
        }
    });
    // One click is made to count as a choice; by itself the calendar reports activation for Enter
    // or a double click. A second activation on the same day finds fDate equal and emits nothing.
    connect(calendar, &QCalendarWidget::clicked, calendar, &QCalendarWidget::activated);
    calendar->setFocus();
    popup.exec(mapToGlobal(QPoint(0, height())));
}

QSize NullableDateEdit::sizeHint() const
{
    // The extra width, as much as the editor is high, leaves room for the calendar icon.
    return editorSize(this, QStringLiteral("00/00/00000"), height() > 0 ? height() : 22);
}

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Points are admitted because the formatted text contains them and pasted amounts may too;
    // textTyped() strips them.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9.]*(,[0-9]*)?")), this));
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::textTyped);
}

void AmountEdit::setDecimals(int decimals)
{
    fDecimals = decimals;
    showAmount();
}

// Empty or unreadable amounts are returned unchanged, so nothing the caller passed is hidden.
QString AmountEdit::formatted(const QString &amount, int decimals)
{
    int64_t units = 0;
    if (amount.isEmpty() || !data::decimalFromText(amount.toStdString(), units, decimals))
        return amount;
    QString text = QString::fromStdString(data::decimalToText(units, decimals, ','));
    const bool negative = text.startsWith(u'-');
    int point = text.indexOf(u',');
    if (point < 0)
        point = text.size();
    // Works leftwards from the comma, so an insertion does not shift the places still to come.
    // "-123456,00" has its comma at 7: a point goes in at 4, and the next place, 1, is skipped
    // because it would give "-.123.456,00".
    for (int at = point - 3; at > (negative ? 1 : 0); at -= 3)
        text.insert(at, u'.');
    return text;
}

void AmountEdit::setAmount(const QString &amount)
{
    fAmount = amount;
    showAmount();
}

// With focus the plain amount is shown for editing, without it the grouped form.
void AmountEdit::showAmount()
{
    setText(hasFocus() ? fAmount : formatted(fAmount, fDecimals));
}

void AmountEdit::textTyped(const QString &text)
{
    QString plain = text;
    plain.remove(u'.');
    int64_t units = 0;
    // Empty text passes as an empty amount.
    if (!plain.isEmpty() && !data::decimalFromText(plain.toStdString(), units, fDecimals))
        return; // "-" or "12," alone: not yet an amount
    if (plain == fAmount)
        return;
    fAmount = plain;
    emit amountChanged();
}

void AmountEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Swaps the grouped text for the plain one. It must precede selectAll(), as setText() drops
    // the selection.
    setText(fAmount);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    setText(formatted(fAmount, fDecimals));
}

void AmountEdit::keyPressEvent(QKeyEvent *event)
{
    // The point of the numeric keypad is the decimal separator.
    if (event->text() == QStringLiteral(".")) {
        // Any key that types a point is replaced by a comma, so 12.5 is entered as 12,5; otherwise
        // textTyped() would drop the point and read 125.
        QKeyEvent comma(event->type(), Qt::Key_Comma, event->modifiers(), QStringLiteral(","));
        QLineEdit::keyPressEvent(&comma);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QSize AmountEdit::sizeHint() const
{
    return editorSize(this, QStringLiteral("-000.000.000,00"), 0);
}
