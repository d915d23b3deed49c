#pragma once
// "Impostazioni generali": the letterhead and the professional's data, the
// calculation and printing options, the update frequency, the report logo
// and the folder of the practices. ImpostazioniDati holds what the dialog
// does over the three settings tables; TImpostazioniForm only shows it.

#include "platform/data/client_dataset.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>

class QTabWidget;
class QLineEdit;
class TMainForm;

// What the dialog changes outside itself. Either hook may be empty.
struct FinestreImpostazioni {
    // The new folder of the practices becomes that of the main window's
    // open and save dialogs.
    std::function<void(const QString &cCartella)> ImpostaCartellaDialoghi;
    // UseSkin changed: the main window and every open practice take it.
    std::function<void()> ApplicaSkin;
    // Shows the logo (the practices' picture viewer).
    std::function<void(const QImage &immagine)> VisualizzaImmagine;
};

// The picture stored as logo from a chosen file: a BMP as it is, a JPEG
// drawn on a bitmap 500 pixels wide when it is at least that wide, its
// height in proportion. Empty for a file of another kind or unreadable.
QByteArray LogoDaFile(const QString &cFile);

class ImpostazioniDati
{
public:
    explicit ImpostazioniDati(FinestreImpostazioni finestre = {});

    TClientDataSet ClientDataSetINTESTAZIONE;
    TClientDataSet ClientDataSetAUTOUPDATE;
    TClientDataSet ClientDataSetOPZIONI;
    // The text of the folder edit; DataPath when the dialog opens.
    QString cCartellaPratiche;

    // Loads the three tables of SystemPath; a missing table or field raises
    // EDatabaseError.
    void Apri();
    // The folder button: a folder chooser for an administrator, else the
    // reason why the folder cannot be changed.
    void SfogliaCartella();
    void InserisciImmagine();
    void EliminaImmagine();
    void VisualizzaImmagine();
    // "Chiudi": a changed folder becomes DataPath (and the program key's
    // value, when the key exists). The tables are saved by Salva.
    void Chiudi();
    // Closing by any means: posts, merges and saves the three tables.
    void Salva();

private:
    FinestreImpostazioni m_finestre;
    bool m_salvato = false;
};

class TImpostazioniForm : public QDialog
{
    Q_OBJECT

public:
    explicit TImpostazioniForm(ImpostazioniDati &dati, QWidget *parent = nullptr);

    QTabWidget *cxPageControl1;
    QLineEdit *cxButtonEditCARTELLA;

protected:
    void done(int result) override;

private:
    ImpostazioniDati &m_dati;
};

// The hooks over the main window: its file dialogs, its skin controller
// (whose palette reaches every open practice) and a plain picture viewer.
FinestreImpostazioni FinestreImpostazioniPrincipali(TMainForm &mainForm);

// Shows the dialog over the three tables; a table that cannot be opened is
// told and no dialog opens.
void EseguiImpostazioni(const FinestreImpostazioni &finestre);
