#pragma once
// Two small editors of the practice pages that the field binder drives
// through their user property: the kind of practice as a list whose
// position is the value, and a field shown as text that the user does not
// type (it is filled by a dialog or computed).

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

class TipoContrattoBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int tipo READ tipo WRITE setTipo NOTIFY tipoChanged USER true)
public:
    explicit TipoContrattoBox(QWidget *parent = nullptr);
    int tipo() const { return currentIndex() + 1; }
    void setTipo(int tipo) { setCurrentIndex(tipo - 1); }

signals:
    void tipoChanged();
};

class FieldLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString value READ text WRITE setValue USER true)
public:
    explicit FieldLabel(QWidget *parent = nullptr);
    // An amount with this many decimals, in the Italian format and on the
    // right; -1 for a text.
    void setDecimals(int decimals);
    void setValue(const QString &value);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int fDecimals = -1;
};

// A list limited to its items that stores what the rules read: each item
// has the caption shown and the value stored ("0" shown as "Coniuge o
// parente in linea retta"), often the same text. A stored value that is no
// item (typed in an older practice, or by another program) is shown as an
// item of its own until the row changes, so nothing is lost by showing it.
class ElencoLimitato : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString valore READ valore WRITE setValore NOTIFY valoreChanged USER true)
public:
    struct Voce {
        QString valore;
        QString caption;
    };
    explicit ElencoLimitato(QWidget *parent = nullptr);
    // Items written "value=caption" or a bare "value" shown as it is.
    static QList<Voce> leggiVoci(const QStringList &voci);
    void setVoci(const QList<Voce> &voci);
    QString valore() const;
    void setValore(const QString &valore);

signals:
    void valoreChanged();

private:
    int fEstranea = -1; // position of the item of a value that is no item
};

// A long text of a few lines; narrower than a plain editor would ask, so two
// fit side by side on a small screen.
class MemoEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
