#pragma once
// "Database Browser": any dataset file of the program (a practice table
// ".XML" or a settings table ".CDS") shown in a grid, edited and written
// back to the same file as a binary packet.

#include "platform/data/client_dataset.h"

#include <QDialog>
#include <QString>

class DataGrid;
class QPushButton;

// What the browser does, without its window.
class DBBrowser
{
public:
    explicit DBBrowser(const QString &cCartellaIniziale = {});

    // The file being browsed is its FileName.
    TClientDataSet ClientDataSetBROWSER;
    QString Caption;
    // True once the user has saved.
    bool lResult = false;

    // The folder the open dialog starts in.
    QString CartellaIniziale() const { return m_cCartella; }

    // "Apri": asks for a file; true when one was chosen (opened or not).
    // The previous file is written back first when it was changed; a
    // file that cannot be read is told in Italian and leaves the browser
    // without a file.
    bool Apri();
    // "Salva": the file open, with its changes merged, as a binary packet.
    void Salva();
    // Writes a changed file back and closes it; raises EDatabaseError when
    // the file cannot be written, and the file stays open.
    void ChiudiFile();

    // The grid's own keys: Insert adds a record before the current one,
    // Ctrl+Delete deletes the current one after the question, Escape drops
    // the pending edit or insertion (true when there was one; without one
    // Escape closes the window).
    void InserisciRecord();
    // Down on the last record appends one (true when it did).
    bool AccodaDopoUltimo();
    void EliminaRecord();
    bool AnnullaModifica();

private:
    bool InModifica() const;
    void PostaModifica();

    QString m_cCartella;
};

class TDBBrowserForm : public QDialog
{
    Q_OBJECT

public:
    explicit TDBBrowserForm(const QString &cCartellaIniziale = {}, QWidget *parent = nullptr);

    DBBrowser Browser;
    DataGrid *DBGrid1;
    QPushButton *ButtonAPRI;
    QPushButton *ButtonSALVA;
    QPushButton *ButtonCHIUDI;

    void ButtonAPRIClick();
    void ButtonSALVAClick();

    // Any way of closing writes a changed file back; when that fails the
    // window stays open with the file, so that no edit is lost.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void MostraColonne();
    bool m_lGestori = false;
};

// Shows the browser modally, its open dialog starting in the given folder
// (none: the folder holding SystemPath); true when the user saved.
bool EseguiDBBrowser(const QString &cCartellaIniziale = {});
