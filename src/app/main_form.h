#pragma once
// The main window: the frame that holds the practice windows, with the
// status bar, the cover panel shown while no practice is open, and the
// start-up sequence of the program.

#include "common/skin.h"
#include "common/passi_avvio.h"
#include "platform/ui/dialog_service.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>

#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSplashScreen;
class QTimer;
class QToolBar;
class TPratica;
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
    QMenu *MenuFinestra;

    // The menu bar and toolbar of the commands.
    QMenu *MenuModifica = nullptr;
    QMenu *MenuOperazioni = nullptr;
    QMenu *MenuStampe = nullptr;
    QMenu *MenuStrumenti = nullptr;
    QMenu *MenuAiuto = nullptr;
    QToolBar *BarraStrumenti = nullptr;
    QAction *btnTaglia = nullptr, *btnCopia = nullptr, *btnIncolla = nullptr, *btnDuplica = nullptr,
            *btnAppendi = nullptr, *btnInserisci = nullptr, *btnElimina = nullptr,
            *btnAnnulla = nullptr, *btnSpostaSu = nullptr, *btnSpostaGiu = nullptr;
    QMenu *SubItemProposta = nullptr;
    QMenu *SubItemPreliminare = nullptr;
    QMenu *SubItemCalcoloImposte = nullptr;
    QAction *btnCalcolaValoreOMI = nullptr, *btnCalcoloRapido = nullptr,
            *btnAssistenzaRemota = nullptr;
    QAction *btnRiepilogativo = nullptr;
    QAction *btnStampaQuote = nullptr;
    // Shown for a division project only.
    QList<QAction *> aVociDivisione;
    // The four submenus built from folders.
    QMenu *SubItemModificaProposte = nullptr;
    QMenu *SubItemModificaPreliminari = nullptr;
    QMenu *SubItemModificaTestiBase = nullptr;
    QMenu *SubItemComposizioneDocumenti = nullptr;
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

    // The practice in the active practice window, if any.
    TPratica *praticaAttiva() const;
    // Fills a submenu with the files of cPath matching "*." + cExt (and
    // "*." + cExt2 when given), named without their last four characters.
    void AggiungiMenu(QMenu *Sender, const QString &cPath, const QString &cExt,
                      const QString &cExt2 = {});
    // The four submenus of models and base texts, from their folders.
    void AggiungiMenuAvvio();
    // The submenus that list the folder, built again.
    void AggiungiMenuCartella(const QString &cCartella);
    // The keys the main window's items carry (and so no practice binds).
    QList<QKeySequence> tastiPrincipali() const;

public slots:
    void BtnFinestreOrizzontaliClick();
    void brnFinestreVerticaliClick();
    void btnFinestreCascataClick();
    void btnManualeClick();
    void TimerOpenTimer();
    void NascondiSplash();
    void TerminaProgramma();
    // Sends the item's command code (and parameter) to the active practice.
    void btnCallTrafficatorClick(QAction *Sender);
    void UpdateItems();
    // UpdateItems once, from the event loop: the focus also moves while a
    // window is being destroyed, when its children are no longer whole.
    void PianificaUpdateItems();
    void btnImpostazioniClick();
    void btnCalcolaValoreOMIClick();
    void btnDatabaseBrowserClick();
    void btnRicercaAggiornamentiInternetClick();
    void btnNuovoPreliminareClick(int nTipo);
    void btnCreaNuovoTestoBaseClick();
    void btnConvertiVisureXLSClick();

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
    void creaMenu();
    void creaBarraStrumenti();
    void collegaTastiPratica();
    QAction *voce(QMenu *menu, const QString &cCaption, int nCodice,
                  const QString &cParametro = {});
    QAction *comando(QMenu *menu, const QString &cCaption, std::function<bool()> disponibile,
                     std::function<void()> esegui);

    // Every item that sends a practice command, with its code.
    QList<QPointer<QAction>> m_vociPratica;
    // Main-window items whose dialog may not be there: each with its test.
    QList<QPair<QPointer<QAction>, std::function<bool()>>> m_vociComando;

    QString m_cartellaProgramma;
    // The current folder when the program was started: the start-up moves
    // into BinPath, and a relative command-line path is the user's.
    QString m_cartellaAvvio;
    QStringList m_parametri;
    QString cFileNameParametro;
    bool m_mostrata = false;
    bool m_updateItemsPianificato = false;
    std::unique_ptr<PackTextsTranslator> m_testiInterfaccia;
};
