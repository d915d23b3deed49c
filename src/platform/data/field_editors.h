#pragma once
// Editors for the field binder that a plain Qt widget cannot stand in for:
// a date that may be empty (a date edit always holds some date) and an
// amount in the Italian format, grouped by thousands while it is not being
// edited. Both tell the binder of a new value only when what is typed is a
// whole value (or empty, which clears the field), so a half-typed date is
// never refused by the field.

#include <QDate>
#include <QLineEdit>

class NullableDateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    // Null when the editor is empty or holds no valid date.
    QDate date() const { return fDate; }
    void setDate(const QDate &date);
    // Reads "d/M/yyyy", "d/M/yy" (the hundred years that begin fifty years
    // ago), "d/M" (this year) and the same digits without slashes,
    // "ddMMyyyy" and "ddMMyy"; false for anything else.
    static bool parse(const QString &text, QDate &date);
    // Takes what is typed as the date, as leaving the editor does (a short
    // or missing year is complete then; a text without digits is no date).
    // What is no date leaves the date as it was.
    void commit();
    // Whether what is typed is a date or nothing at all.
    bool acceptable() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void dateChanged();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void textTyped(const QString &text);
    void showCalendar();

    QDate fDate;
};

class AmountEdit : public QLineEdit
{
    Q_OBJECT
    // The amount as the field reads it: "1234,5", empty for none.
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged USER true)
public:
    explicit AmountEdit(QWidget *parent = nullptr);

    QString amount() const { return fAmount; }
    void setAmount(const QString &amount);
    void setDecimals(int decimals);
    int decimals() const { return fDecimals; }
    // "1.234,50" for "1234,5" with two decimals; the text itself when it is
    // not a number.
    static QString formatted(const QString &amount, int decimals);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void amountChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void textTyped(const QString &text);
    void showAmount();

    QString fAmount;
    int fDecimals = 2;
};
