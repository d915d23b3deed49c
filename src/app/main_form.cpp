/*
 * Runs the main window: the desktop of practice windows, its cover, menus and status bar, and the
 * start-up sequence around them. The constructor builds the widgets and then calls FormCreate,
 * which reads the global settings and runs the early steps. The first show continues in FormShow
 * with the later steps, and TimerOpen afterwards opens a document named on the command line. Steps
 * run here go through eseguiPasso, which turns an exception into a message. TerminaProgramma sets
 * lTerminato, which later stages check before they go on.
 */
#include "app/main_form.h"

#include "practice/lots/aspetto_lotti.h"

#include "app/dialoghi_shell.h"
#include "app/keyboard_locks.h"
#include "app/pack_texts.h"
#include "app/separatori.h"
#include "app/splash.h"
#include "app/status_hints.h"
#include "app/version.h"
#include "common/apri_file.h"
#include "common/comandi_principali.h"
#include "common/global_settings.h"
#include "common/menu_cartelle.h"
#include "common/messaggi.h"
#include "common/program_logo.h"
#include "platform/system/file_helpers.h"
#include "practice/document/menu_documento.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

namespace
{

const char MorvelBlue2015[] = "MorvelBlue2015";
// Set on a practice window that was maximized when it was minimized, and
// on every practice window whose state changes are followed.
const char kMassimizzataPrima[] = "massimizzataPrima";
const char kStatoSeguito[] = "statoSeguito";

// What the user is told a start-up step was doing when it failed.
QString descrizionePasso(StartupStep step)
{
    // A step without a case here gets an empty description, and the user would then read only the
    // exception's text after the colon.
    switch (step) {
    case StartupStep::LeggiFileRecenti:
        return QStringLiteral("Lettura dell'elenco dei documenti recenti non riuscita");
    case StartupStep::LeggiUseSkin:
        return QStringLiteral("Lettura dell'opzione dell'aspetto grafico non riuscita");
    case StartupStep::ApplicaSkin:
        return QStringLiteral("Applicazione dell'aspetto grafico non riuscita");
    case StartupStep::AggiornaArchivi:
        return QStringLiteral("Aggiornamento degli archivi delle impostazioni non riuscito");
    case StartupStep::CaricaArchiviCondivisi:
        return QStringLiteral("Caricamento delle tabelle di riferimento non riuscito");
    case StartupStep::LeggiOpzioni:
        return QStringLiteral("Lettura delle opzioni non riuscita");
    case StartupStep::AggiungiMenu:
        return QStringLiteral("Preparazione dei menu di modelli e testi non riuscita");
    case StartupStep::ControlloAggiornamenti:
        return QStringLiteral("Controllo degli aggiornamenti non riuscito");
    case StartupStep::RecuperaCartelleLavoro:
        return QStringLiteral("Ricerca delle pratiche non salvate non riuscita");
    case StartupStep::ApriDocumento:
        return QStringLiteral("Apertura del documento non riuscita");
    case StartupStep::ScriviFileRecenti:
        return QStringLiteral("Salvataggio dell'elenco dei documenti recenti non riuscito");
    }
    return QString();
}

// The steps of the first show, which the user may end the program at.
bool passoDellaPrimaApertura(StartupStep step)
{
    // Relies on the order in which StartupStep declares its values: a value placed between these
    // two also gets the button that leaves the program.
    return step >= StartupStep::AggiornaArchivi && step <= StartupStep::RecuperaCartelleLavoro;
}

} // namespace

// The current folder is remembered here because FormShow later moves to BinPath, and a relative
// document name on the command line refers to the folder the program was started from.
TMainForm::TMainForm(const QString &cCartellaProgramma, const QStringList &aParametri,
                     QWidget *parent)
    : QMainWindow(parent), m_cartellaProgramma(cCartellaProgramma),
      m_cartellaAvvio(QDir::currentPath()), m_parametri(aParametri)
{
    // What the window holds from the start, before its creation sequence.
    Splash = new QSplashScreen(SplashLantica());
    // The splash has no parent, so the destructor deletes it. Until then NascondiSplash only
    // closes it, and may do so more than once: from this timer, from a start-up step or when the
    // program ends.
    Splash->show();
    QTimer::singleShot(2000, this, &TMainForm::NascondiSplash);

    mdiArea = new QMdiArea;
    cxGroupBoxNASCONDI = creaCopertura();
    auto *central = new QWidget(this);
    auto *stack = new QGridLayout(central);
    stack->setContentsMargins(0, 0, 0, 0);
    // Desktop and cover share one grid cell, so the cover lies over the whole desktop and follows
    // its size, and hiding it does not move anything.
    stack->addWidget(mdiArea, 0, 0);
    stack->addWidget(cxGroupBoxNASCONDI, 0, 0);
    setCentralWidget(central);

    creaBarraDiStato();
    creaComandiFinestre();
    creaMenu();

    TimerOpen = new QTimer(this);
    TimerOpen->setInterval(100);
    TimerOpen->setSingleShot(true);
    connect(TimerOpen, &QTimer::timeout, this, &TMainForm::TimerOpenTimer);

    OpenDialogMAIN.title = QStringLiteral("Apri documento");
    SaveDialogMAIN.title = QStringLiteral("Salva documento");

    dxSkinController1.SkinName = QLatin1String(MorvelBlue2015);

    RegistraDialoghiShell();
    // The hook captures this window, so the destructor must register an empty function in its
    // place; a later call would otherwise reach a destroyed object.
    RegistraAggiornaMenuCartella(
        [this](const QString &cCartella) { AggiungiMenuCartella(cCartella); });
    // The window fills its own step of the first show, unless another
    // routine was given for it.
    if (!StartupSteps::isFilled(StartupStep::AggiungiMenu)) {
        // The routine captures no window but takes the one its context carries at run time, so the
        // step's slot never holds a pointer to this form. With a main window of another class the
        // cast gives null and nothing is added.
        StartupSteps::fill(StartupStep::AggiungiMenu, [](StartupContext &context) {
            if (auto *form = qobject_cast<TMainForm *>(context.mainWindow))
                form->AggiungiMenuAvvio();
        });
    }

    // Must follow the widgets, the dialogs and the hooks above: it already sets the open dialog's
    // folder and runs start-up steps on this window.
    FormCreate();

    // The File menu came with the recent files; the toolbar holds some of
    // its items.
    creaBarraStrumenti();
    // Focus, the active practice window and the document items all lead to the same refresh. They
    // are connected only once menus and toolbar exist; the direct call to UpdateItems below sets
    // the first state.
    connect(qApp, &QApplication::focusChanged, this, &TMainForm::PianificaUpdateItems);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::PianificaUpdateItems);
    if (DocumentMenu *documenti = DocumentMenu::of(this))
        connect(documenti, &DocumentMenu::itemsUpdated, this, &TMainForm::PianificaUpdateItems);
    UpdateItems();
}

// Child widgets are destroyed after this body, by the base classes. A focus or activation signal
// sent at that point would reach an object that is no longer a TMainForm, hence the explicit
// disconnects.
TMainForm::~TMainForm()
{
    // The menus go before the practice windows: their state is no longer
    // followed.
    disconnect(qApp, &QApplication::focusChanged, this, &TMainForm::PianificaUpdateItems);
    disconnect(mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::PianificaUpdateItems);
    if (DocumentMenu *documenti = DocumentMenu::of(this))
        disconnect(documenti, &DocumentMenu::itemsUpdated, this, &TMainForm::PianificaUpdateItems);
    RegistraAggiornaMenuCartella({});
    // The recent files are written while the window is still whole, since the step receives it
    // through the context.
    StartupContext context = contestoAvvio();
    eseguiPasso(StartupStep::ScriviFileRecenti, context);
    // Null when the window was never shown, because FormShow creates the translator.
    if (m_testiInterfaccia)
        QCoreApplication::removeTranslator(m_testiInterfaccia.get());
    delete Splash;
}

void TMainForm::eseguiPasso(StartupStep step, StartupContext &context)
{
    // A damaged settings table stops only the step that reads it: the user
    // is told which step and which file. At the first show, before any work
    // is open, the user may also end the program there and mend the table.
    try {
        StartupSteps::run(step, context);
    } catch (const std::exception &error) {
        const QString cErrore =
            descrizionePasso(step) + QStringLiteral(":\r\n") + QString::fromUtf8(error.what());
        // Outside the first show the user is only told; the caller then carries on as if the step
        // had ended.
        if (!passoDellaPrimaApertura(step)) {
            MessaggioErrore(cErrore);
            return;
        }
        const int nScelta = MessaggioPulsanti(
            withFinalStop(cErrore) +
                QStringLiteral("\r\n\r\nIl programma può proseguire senza, ma quello che "
                               "ne dipende non sarà disponibile."),
            platform::MessageKind::Error, {platform::Button::OK, platform::Button::Abort},
            QStringLiteral("Errore"), {QStringLiteral("Ok"), QStringLiteral("Interrompi")},
            {QStringLiteral("&Prosegui"), QStringLiteral("&Esci dal programma")});
        // This returns normally even after the user chose to leave: TerminaProgramma only sets the
        // flag and posts the closing. A caller with more steps to run must therefore test
        // lTerminato, as the loop in FormShow does.
        if (nScelta == platform::mrAbort)
            TerminaProgramma();
    }
}

// The two hooks capture this window, so a context must not be kept beyond its life; the callers
// here build one on the stack when they need it.
StartupContext TMainForm::contestoAvvio()
{
    StartupContext context;
    context.mainWindow = this;
    context.hideSplash = [this] { NascondiSplash(); };
    context.endProgram = [this] { TerminaProgramma(); };
    return context;
}

// The cover is returned without a parent; it gets one when the constructor puts it in the central
// layout.
QWidget *TMainForm::creaCopertura()
{
    auto *cover = new QWidget;
    cover->setObjectName(QStringLiteral("cxGroupBoxNASCONDI"));
    cover->setAutoFillBackground(true);
    cover->setBackgroundRole(QPalette::Dark);

    auto *logo = new QLabel(cover);
    logo->setPixmap(LogoProgramma(160));
    logo->setAlignment(Qt::AlignCenter);
    auto *name = new QLabel(QStringLiteral("Lantica"), cover);
    QFont font = name->font();
    font.setPixelSize(40);
    font.setBold(true);
    name->setFont(font);
    name->setAlignment(Qt::AlignCenter);
    name->setForegroundRole(QPalette::WindowText);

    auto *layout = new QVBoxLayout(cover);
    layout->addStretch(1);
    layout->addWidget(logo);
    layout->addWidget(name);
    layout->addStretch(1);
    return cover;
}

void TMainForm::creaBarraDiStato()
{
    StatusBarHint = new QLabel;
    StatusBarVersion = new QLabel;
    StatusBarVersion->setFixedWidth(65);
    StatusBarVersion->setAlignment(Qt::AlignCenter);

    auto *progressPanel = new QWidget;
    // The panel keeps its 155 pixels while the bar inside is hidden, so the neighbouring panels do
    // not shift when progress appears.
    progressPanel->setFixedWidth(155);
    auto *progressLayout = new QVBoxLayout(progressPanel);
    progressLayout->setContentsMargins(2, 2, 2, 2);
    cxProgressBar1 = new QProgressBar(progressPanel);
    cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    cxProgressBar1->setTextVisible(false);
    cxProgressBar1->setMaximumHeight(14);
    cxProgressBar1->hide();
    progressLayout->addWidget(cxProgressBar1);

    StatusBarLocks = new QWidget;
    auto *locksLayout = new QHBoxLayout(StatusBarLocks);
    locksLayout->setContentsMargins(4, 0, 4, 0);
    StatusBarCaps = new QLabel(QStringLiteral("MAIU"), StatusBarLocks);
    StatusBarNum = new QLabel(QStringLiteral("NUM"), StatusBarLocks);
    locksLayout->addWidget(StatusBarCaps);
    locksLayout->addWidget(StatusBarNum);

    // The stretch of 1 gives the hint all the width the fixed panels leave. Permanent widgets
    // stand to its right in the order they are added.
    statusBar()->addWidget(StatusBarHint, 1);
    statusBar()->addPermanentWidget(StatusBarVersion);
    statusBar()->addPermanentWidget(progressPanel);
    statusBar()->addPermanentWidget(StatusBarLocks);

    // The desktop sends no event when a lock key changes state while another
    // program has the focus, so the panel looks again now and then.
    auto *locksTimer = new QTimer(this);
    connect(locksTimer, &QTimer::timeout, this, &TMainForm::aggiornaTastiBloccati);
    locksTimer->start(300);
    // Shows the state at once; the timer's first look comes only after 300 milliseconds.
    aggiornaTastiBloccati();
}

void TMainForm::creaComandiFinestre()
{
    BtnFinestreOrizzontali =
        new QAction(QStringLiteral("Finestre affiancate orizzontalmente"), this);
    brnFinestreVerticali = new QAction(QStringLiteral("Finestre affiancate verticalmente"), this);
    btnFinestreCascata = new QAction(QStringLiteral("Finestre in cascata"), this);
    connect(BtnFinestreOrizzontali, &QAction::triggered, this,
            &TMainForm::BtnFinestreOrizzontaliClick);
    connect(brnFinestreVerticali, &QAction::triggered, this, &TMainForm::brnFinestreVerticaliClick);
    connect(btnFinestreCascata, &QAction::triggered, this, &TMainForm::btnFinestreCascataClick);

    // F1 works anywhere in the window; the menus place the same action.
    btnManuale = new QAction(QStringLiteral("Help"), this);
    btnManuale->setShortcut(QKeySequence(Qt::Key_F1));
    btnManuale->setShortcutContext(Qt::WindowShortcut);
    connect(btnManuale, &QAction::triggered, this, &TMainForm::btnManualeClick);
    // A shortcut works only while its action belongs to a widget; attached to the window itself,
    // F1 does not depend on a menu holding the action.
    addAction(btnManuale);

    // The desktop forgets a maximized window's state when it is minimized;
    // each practice window keeps it, for the window list to bring it back.
    connect(mdiArea, &QMdiArea::subWindowActivated, mdiArea, [](QMdiSubWindow *window) {
        // The signal carries null when no practice window is active. The property marks a window
        // already followed, so activating it again does not connect it a second time.
        if (!window || window->property(kStatoSeguito).toBool())
            return;
        window->setProperty(kStatoSeguito, true);
        // With the window as context object, the connection ends together with it.
        QObject::connect(window, &QMdiSubWindow::windowStateChanged, window,
                         [window](Qt::WindowStates prima, Qt::WindowStates ora) {
                             // Only a change to minimized writes the mark: from maximized it
                             // becomes true, from normal size false. Other changes leave it as it
                             // was, and btnWindowsGetData reads it to restore the window.
                             if (ora & Qt::WindowMinimized)
                                 window->setProperty(kMassimizzataPrima,
                                                     bool(prima & Qt::WindowMaximized));
                         });
    });
    btnWindows = new QMenu(QStringLiteral("Finestre aperte"), this);
    // The list is rebuilt at each opening, so titles and the active window are current without
    // following every change.
    connect(btnWindows, &QMenu::aboutToShow, this, &TMainForm::btnWindowsGetData);

    MenuFinestra = menuBar()->addMenu(QStringLiteral("Fi&nestra"));
    MenuFinestra->addAction(BtnFinestreOrizzontali);
    MenuFinestra->addAction(brnFinestreVerticali);
    MenuFinestra->addAction(btnFinestreCascata);
    MenuFinestra->addMenu(btnWindows);
}

void TMainForm::FormCreate()
{
    const QLocale system = QLocale::system();
    ControllaSeparatori(system.decimalPoint(), system.groupSeparator());

    // Windows9x, Amministratore, the folders; TempPath is created here.
    LeggiImpostazioniGlobali(m_cartellaProgramma);

    StartupContext context = contestoAvvio();
    eseguiPasso(StartupStep::LeggiFileRecenti, context);

    // A folder that is missing or not set leaves the open dialog's starting folder as it was.
    if (!DataPath.isEmpty() && QFileInfo(DataPath).isDir())
        OpenDialogMAIN.folder = DataPath;

    // Maximized; the restored size is the whole screen too, which is also what
    // a desktop without a window manager shows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);

    // Both steps belong to the constructor's sequence, so they have run before the window is first
    // shown.
    eseguiPasso(StartupStep::LeggiUseSkin, context);
    eseguiPasso(StartupStep::ApplicaSkin, context);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again, for example after the window was hidden. The flag is set before
    // FormShow because the steps may open dialogs with their own event loop, and a second show
    // event arriving there must not start the sequence anew.
    if (m_mostrata)
        return;
    m_mostrata = true;
    FormShow();
}

void TMainForm::FormShow()
{
    // Without a program folder nothing below can work, so the sequence stops before any step.
    // TerminaProgramma posts the closing, which lets the show event in progress finish first.
    if (BinPath.isEmpty()) {
        TerminaProgramma();
        return;
    }
    if (!QDir::setCurrent(BinPath)) {
        // errno is copied at once, because building the message may itself change it. The failure
        // is only reported and start-up goes on.
        const int motivo = errno;
        MessaggioErrore(QStringLiteral("Impossibile accedere alla cartella ") + BinPath +
                        QStringLiteral("\r\n") + platform::systemErrorText(motivo));
    }

    // Dates and numbers the Italian way everywhere (dd/MM/yyyy, decimal comma).
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    setWindowTitle(QStringLiteral("Lantica"));
    if (Splash->isVisible())
        Splash->raise();

    // The timer fires from an event loop, not from within this method's own code, so the document
    // is not opened in the middle of these lines.
    if (!m_parametri.isEmpty())
        TimerOpen->start();

    // Falls back in two stages: an empty location becomes "Documenti" under the home folder, and a
    // path that is not an existing folder becomes the home folder itself. With home /home/u and no
    // such subfolder, the result is /home/u.
    CartellaDocumenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (CartellaDocumenti.isEmpty())
        CartellaDocumenti = QDir::homePath() + QStringLiteral("/Documenti");
    if (!QFileInfo(CartellaDocumenti).isDir())
        CartellaDocumenti = QDir::homePath();

    if (!m_testiInterfaccia) {
        // The application keeps only a pointer to the translator; this member owns it, and the
        // destructor uninstalls it.
        m_testiInterfaccia = std::make_unique<PackTextsTranslator>();
        QCoreApplication::installTranslator(m_testiInterfaccia.get());
    }

    // The three tree colours are set before the steps below, so they are in place for whatever a
    // step opens.
    cxStyleTREELIST = ColoreSkin(dxSkinController1.SkinName, QStringLiteral("ContentColor"));
    cxStyleTREELISTODD = ColoreSkin(dxSkinController1.SkinName, QStringLiteral("ContentOddColor"));
    cxStyleTREELISTEVEN =
        ColoreSkin(dxSkinController1.SkinName, QStringLiteral("ContentEvenColor"));
    ImpostaColoriAlberoLotti({cxStyleTREELIST, cxStyleTREELISTODD, cxStyleTREELISTEVEN});

    StartupContext context = contestoAvvio();
    // The steps run in the order of this list. Any of them may end the program, through its
    // context or by the user's choice after an error, and the check after each one keeps the next
    // from starting on a window about to close.
    for (StartupStep step :
         {StartupStep::AggiornaArchivi, StartupStep::CaricaArchiviCondivisi,
          StartupStep::LeggiOpzioni, StartupStep::AggiungiMenu, StartupStep::ControlloAggiornamenti,
          StartupStep::RecuperaCartelleLavoro}) {
        eseguiPasso(step, context);
        if (lTerminato)
            return;
    }

    // Reached only when no step ended the program.
    StatusBarVersion->setText(QLatin1String(TestoVersione));
}

void TMainForm::TimerOpenTimer()
{
    TimerOpen->stop();
    // The update check may have ended the program while the timer ran.
    if (m_parametri.isEmpty() || lTerminato)
        return;
    // Only the first parameter is taken as a document; further ones are not looked at.
    cFileNameParametro = m_parametri.constFirst();
    // An absolute path is used as it stands. A relative one is joined to the starting folder:
    // "atti/a.dat" given in /home/u becomes /home/u/atti/a.dat, although the current folder is
    // BinPath by now.
    const QFileInfo documento(QDir(m_cartellaAvvio), cFileNameParametro);
    if (documento.isFile()) {
        StartupContext context = contestoAvvio();
        context.documentPath = documento.absoluteFilePath();
        eseguiPasso(StartupStep::ApriDocumento, context);
    } else {
        Messaggio(cFileNameParametro + QStringLiteral("\r\nParametro non valido"));
    }
}

void TMainForm::NascondiSplash()
{
    if (Splash)
        Splash->close();
}

// Further calls do nothing, so the signal goes out once. The flag is set first, so that code run
// by the signal already sees the program as ending. The close waits for the event loop because
// this may be called from inside the window's own show event.
void TMainForm::TerminaProgramma()
{
    if (lTerminato)
        return;
    lTerminato = true;
    NascondiSplash();
    emit programmaTerminato();
    QTimer::singleShot(0, this, &QWidget::close);
}

bool TMainForm::event(QEvent *event)
{
    // QMainWindow would show the tip as a temporary message, which hides the ordinary widgets of
    // the status bar, the hint label among them. Returning true keeps it from doing so.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::ShowHint(const QString &hint)
{
    // A hint that is turned down leaves the previous text in place.
    if (shownInStatusBar(hint))
        StatusBarHint->setText(hint);
}

void TMainForm::aggiornaTastiBloccati()
{
    const std::optional<KeyboardLocks> locks = currentKeyboardLocks();
    // A state that cannot be known is not shown at all.
    StatusBarLocks->setVisible(locks.has_value());
    if (!locks)
        return;
    // The labels work as lamps: a disabled one is drawn grey and means that the lock is off.
    StatusBarCaps->setEnabled(locks->capsLock);
    StatusBarNum->setEnabled(locks->numLock);
}

// Divides the desktop equally among the practice windows in view; hidden and minimized ones keep
// their place and get no share. Qt::Horizontal stacks full-width rows, the other orientation sets
// full-height columns side by side.
void TMainForm::affianca(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : mdiArea->subWindowList()) {
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    }
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        // A maximized window must return to normal size before it can take the geometry given
        // below.
        window->showNormal();
        if (orientation == Qt::Horizontal) {
            // Each edge is computed from the whole height, so rounding neither adds up nor leaves
            // gaps. With height 1000 and three windows the tops are 0, 333 and 666 and the heights
            // 333, 333 and 334; the last row ends exactly at 1000.
            const int top = area.height() * i / count;
            window->setGeometry(0, top, area.width(), area.height() * (i + 1) / count - top);
        } else {
            const int left = area.width() * i / count;
            window->setGeometry(left, 0, area.width() * (i + 1) / count - left, area.height());
        }
    }
}

void TMainForm::BtnFinestreOrizzontaliClick()
{
    affianca(Qt::Horizontal);
}

void TMainForm::brnFinestreVerticaliClick()
{
    affianca(Qt::Vertical);
}

void TMainForm::btnFinestreCascataClick()
{
    mdiArea->cascadeSubWindows();
}

void TMainForm::btnManualeClick()
{
    // The guide is an HTML page shipped beside the program; the browser
    // shows it, as the help viewer did.
    const QString cNome = QStringLiteral("help.html");
    const QString cFile = BinPath + u'/' + cNome;
    // The desktop's own "not found" would not say which file was meant.
    if (!platform::existsCaseInsensitive(BinPath, cNome)) {
        MessaggioErrore(QStringLiteral("Impossibile aprire la guida: il file ") + cFile +
                        QStringLiteral(" non esiste"));
        return;
    }
    // Opens the name as it is found on disk: "Help.HTML" passes the test above too, but on a
    // case-sensitive file system the literal name would not open it.
    ApriFile(platform::resolveCaseInsensitive(BinPath, cNome));
}

void TMainForm::btnWindowsGetData()
{
    // Clearing deletes the entries of the previous opening, and their connections go with them.
    btnWindows->clear();
    QMdiSubWindow *active = mdiArea->activeSubWindow();
    for (QMdiSubWindow *window : mdiArea->subWindowList()) {
        QAction *entry = btnWindows->addAction(window->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(window == active);
        // The window may be destroyed between the opening of the menu and the click; the guarded
        // pointer is then null and the entry does nothing. Since each entry carries its own
        // window, equal titles cause no confusion.
        connect(entry, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (!window)
                return;
            // A minimized window comes back as it was before, maximized
            // included; any other keeps its state.
            if (window->isMinimized()) {
                if (window->property(kMassimizzataPrima).toBool())
                    window->showMaximized();
                else
                    window->showNormal();
            }
            window->show();
            mdiArea->setActiveSubWindow(window);
        });
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Each practice may refuse (the user cancels saving); the others are
    // asked all the same, the most recently opened first.
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
    // A practice whose close was refused is still shown.
    for (QMdiSubWindow *window : windows) {
        // Visibility decides, not the result of close. With practices A, B and C opened in that
        // order, C is asked first; if B refuses, C and A may still close, and the main window
        // stays open with B.
        if (window->isVisible()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
