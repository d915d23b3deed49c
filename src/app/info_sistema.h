#pragma once
// "Informazioni di sistema": the facts about the computer that the technical
// support needs, shown in a list and written as text for the tickets.

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// One row of the list; a row with both texts empty separates two groups.
struct RigaInfoSistema {
    QString cCaption;
    QString cValore;
    bool separatore() const { return cCaption.isEmpty() && cValore.isEmpty(); }
    bool operator==(const RigaInfoSistema &) const = default;
};

// Where the facts come from: the root of the system files, the screen and
// the folders. FontiInfoSistemaCorrenti() describes this machine.
struct FontiInfoSistema {
    QString cRadice = QStringLiteral("/");
    QSize schermo;
    QString cCartellaTemporanea;
    QString cBinPath;
    QString cCommonPath;
    QChar cSeparatoreDecimale;
    QChar cSeparatoreMigliaia;
};
FontiInfoSistema FontiInfoSistemaCorrenti();

// The rows in the order the dialog shows them.
QList<RigaInfoSistema> RigheInfoSistema(const FontiInfoSistema &fonti);

// The rows as text, caption + ": " + value per line, without the separators
// and the user's temporary folder. Each line ends with CR LF, or with
// "%0D%0A" when lLink is set (the body of a mail link).
QString TestoRigheInfoSistema(const QList<RigaInfoSistema> &righe, bool lLink);
// The same for this machine.
void TestoInfoSistema(bool lLink, QString &cTesto);

// A separator as the list shows it: the character and its name, or its code.
QString DescrizioneSeparatore(QChar cSeparatore);

class TInfoSistemaForm : public QDialog
{
    Q_OBJECT

public:
    explicit TInfoSistemaForm(const FontiInfoSistema &fonti, QWidget *parent = nullptr);

    QTreeWidget *ListViewINFO;
    // The name of the operating system as the program knows it.
    QString cOSVersion;

private:
    void ListViewINFODblClick(QTreeWidgetItem *item);
};

void EseguiInfoSistema();
