#pragma once
// The main window: the frame that holds the practice windows, with the
// status bar, the cover panel shown while no practice is open, and the
// start-up sequence of the program.

#include "common/skin.h"
#include "common/startup_steps.h"
#include "platform/ui/dialog_service.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSplashScreen;
class QTimer;
class PackTextsTranslator;

class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // Creates the window for the program living in cCartellaProgramma, with
    // the command-line parameters (program name excluded).
    TMainForm(const QString &cCartellaProgramma, const QStringList &aParametri,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    QMdiArea *mdiArea;
    QWidget *cxGroupBoxNASCONDI;
    QProgressBar *cxProgressBar1;
    QLabel *StatusBarHint;
    QLabel *StatusBarVersion;
    QWidget *StatusBarLocks;
    QLabel *StatusBarCaps;
    QLabel *StatusBarNum;
    QMenu *btnWindows;
    QAction *BtnFinestreOrizzontali;
    QAction *brnFinestreVerticali;
    QAction *btnFinestreCascata;
    QAction *btnManuale;
    QMenu *MenuStrumenti;
    QAction *btnCalcoloRapido;
    QMenu *MenuFinestra;
    QTimer *TimerOpen;
    QSplashScreen *Splash;
    // A child of the window, so that the skin switch finds it.
    SkinController dxSkinController1{this};
    QColor cxStyleTREELIST;
    QColor cxStyleTREELISTODD;
    QColor cxStyleTREELISTEVEN;
    platform::FileRequest OpenDialogMAIN;
    platform::FileRequest SaveDialogMAIN;

    // True once the program has decided to end without running.
    bool lTerminato = false;

    StartupContext contestoAvvio();

public slots:
    void BtnFinestreOrizzontaliClick();
    void brnFinestreVerticaliClick();
    void btnFinestreCascataClick();
    void btnManualeClick();
    void btnCalcoloRapidoClick();
    void TimerOpenTimer();
    void NascondiSplash();
    void TerminaProgramma();

signals:
    void programmaTerminato();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    // Runs a start-up step; a failure is told and the start-up goes on.
    void eseguiPasso(StartupStep step, StartupContext &context);
    void FormShow();
    void ShowHint(const QString &hint);
    void btnWindowsGetData();
    void affianca(Qt::Orientation orientation);
    void aggiornaTastiBloccati();
    QWidget *creaCopertura();
    void creaBarraDiStato();
    void creaComandiFinestre();

    QString m_cartellaProgramma;
    // The current folder when the program was started: the start-up moves
    // into BinPath, and a relative command-line path is the user's.
    QString m_cartellaAvvio;
    QStringList m_parametri;
    QString cFileNameParametro;
    bool m_mostrata = false;
    std::unique_ptr<PackTextsTranslator> m_testiInterfaccia;
};
