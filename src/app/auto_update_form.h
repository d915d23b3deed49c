#pragma once
// The window of "Auto aggiornamento": three pages over AutoUpdateDati.

#include "app/auto_update.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class TAutoUpdateForm : public QDialog
{
    Q_OBJECT

public:
    TAutoUpdateForm(AutoUpdateDati &dati, QWidget *parent = nullptr);

    AutoUpdateDati &dati;
    QStackedWidget *pagine;
    QLabel *lblStato, *lblStato2, *lblIstruzioneAvanti, *lblIstruzioneNovita;
    QGroupBox *grpStatoDownload;
    QProgressBar *barDownload;
    QLabel *lblDownload, *lblFileSalvato;
    QPushButton *btnNovita, *btnAvanti, *btnAnnulla;

    void reject() override;
    void done(int result) override;

private:
    void aggiorna();
};

// Text with [B]...[/B] marks as the rich text of a label.
QString TestoConGrassetto(const QString &cTesto);

// Shows the dialog; the result is the downloaded file, "NOUPDATE",
// "ANNULLAOP" or empty.
void EseguiAutoUpdate(bool lAutomatico, QString &cResult);
