#pragma once
// "Selezione testo base di riferimento": the base-text library. A new text
// is made as a copy of the selected one; user texts can be deleted, the
// built-in ones cannot. Both rebuild the main window's submenus of base
// texts.

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QMenu;
class QPushButton;

class TSelezioneTestoBase
{
public:
    // The path of the new text; empty while none was made.
    QString cResult;
    // The names of the base texts of TestiPath, without ".RTF".
    QStringList cxListBox1;
    int nSelezionato = -1;

    static bool TestoBaseDiSistema(const QString &cNome);

    void FormShow();
    // "Conferma": true when the dialog closes (the new text was made).
    bool cxButtonOKClick();
    // "Elimina" on the selected entry.
    void Elimina1Click();
};

class TSelezioneTestoBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelezioneTestoBaseForm(QWidget *parent = nullptr);

    TSelezioneTestoBase logica;
    QListWidget *cxListBox1;
    QPushButton *cxButtonOK;
    QPushButton *cxButtonCHIUDI;
    QMenu *PopupMenu1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void mostra();
    void conferma();
};

// Shows the library; cResult is the new text's path, empty when none.
void EseguiSelezioneTestoBase(QString &cResult);
