// The main window's menu bar and toolbar: the items of the practice
// commands, the window's own commands over the dialogs their parts
// registered, and the submenus built from folders.

#include "app/comandi_assistenza.h"
#include "app/main_form.h"
#include "app/servizi_produttore.h"
#include "app/voci_menu.h"

#include "common/apri_file.h"
#include "common/comandi_principali.h"
#include "common/global_settings.h"
#include "platform/system/file_helpers.h"
#include "platform/system/settings.h"
#include "practice/archives/tabelle_archivio.h"
#include "practice/document/menu_documento.h"
#include "practice/hooks/servizi_comandi.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace
{

// Asked for again at each use instead of being kept in a member, so every enabled test and every
// click below reads the registration as it stands at that moment. The struct's entries can be
// empty; callers convert them to bool first or rely on the item being disabled.
const DialoghiPrincipali &dialoghi()
{
    return DialoghiPrincipaliRegistrati();
}

// An item's caption from a file name: "&" would underline the next letter.
QString captionFile(const QString &cNome)
{
    // Four characters are the dot and a three-letter extension: "Vendita.RTF" gives "Vendita", and
    // "Rossi&C.PDF" gives "Rossi&&C", which the menu shows as "Rossi&C". An extension of another
    // length would be cut in the wrong place, so the patterns given to AggiungiMenu must stay at
    // three letters.
    QString cCaption = cNome.left(cNome.size() - 4);
    return cCaption.replace(u'&', QLatin1String("&&"));
}

} // namespace

// Null in two cases: the window has no document menu, or that menu reports no active practice.
// Callers have to test the result. The const_cast is there because this method is const while
// DocumentMenu::of is handed a plain window pointer; nothing is changed here.
TPratica *TMainForm::praticaAttiva() const
{
    DocumentMenu *menu = DocumentMenu::of(const_cast<TMainForm *>(this));
    return menu ? menu->activePractice() : nullptr;
}

// Makes an item that carries its command as data: the code and the parameter are stored as
// properties on the action, and every such item ends in the same slot, which receives the action
// itself. A new practice command therefore needs a code here and no new slot. The menu owns the
// action; m_vociPratica only watches it through a QPointer, which turns null when the menu deletes
// it.
QAction *TMainForm::voce(QMenu *menu, const QString &cCaption, int nCodice,
                         const QString &cParametro)
{
    QAction *action = menu->addAction(cCaption);
    action->setProperty(voci_menu::Codice, nCodice);
    action->setProperty(voci_menu::Parametro, cParametro);
    connect(action, &QAction::triggered, this, [this, action] { btnCallTrafficatorClick(action); });
    m_vociPratica << action;
    return action;
}

// Makes an item for the window's own commands, which need no practice code. The test is stored
// beside the action in m_vociComando, so availability can be asked again later; esegui is copied
// into the connection. Both functions outlive the caller, so they must capture by value, or
// capture only the window.
QAction *TMainForm::comando(QMenu *menu, const QString &cCaption, std::function<bool()> disponibile,
                            std::function<void()> esegui)
{
    QAction *action = menu->addAction(cCaption);
    connect(action, &QAction::triggered, this, [esegui] { esegui(); });
    m_vociComando.append({action, std::move(disponibile)});
    // The test is called through the stored entry because the parameter has just been moved from
    // and may be empty; calling an empty std::function throws.
    action->setEnabled(m_vociComando.last().second());
    return action;
}

// Builds all the fixed items and leaves four submenus empty for AggiungiMenu to fill. MenuFinestra
// and btnManuale must already exist, as both are used here. It has to run before
// creaBarraStrumenti and AggiungiMenuAvvio, which use the actions and submenus it assigns.
void TMainForm::creaMenu()
{
    QMenuBar *bar = menuBar();
    QAction *finestra = MenuFinestra->menuAction();
    // Each menu goes in just before the window menu, so the order of the calls is the order on the
    // bar: Modifica, Operazioni, Stampe, Strumenti, then the window menu.
    auto nuovoMenu = [bar, finestra](const QString &cCaption) {
        auto *menu = new QMenu(cCaption, bar);
        bar->insertMenu(finestra, menu);
        return menu;
    };
    // Returns the action it was given, so that creating an item, giving it a key and storing it in
    // its member fit in one expression.
    auto tasto = [](QAction *action, const QKeySequence &key) {
        action->setShortcut(key);
        return action;
    };

    MenuModifica = nuovoMenu(QStringLiteral("&Modifica"));
    btnTaglia = tasto(voce(MenuModifica, QStringLiteral("&Taglia"), 1), Qt::CTRL | Qt::Key_X);
    btnCopia = tasto(voce(MenuModifica, QStringLiteral("&Copia"), 2), Qt::CTRL | Qt::Key_C);
    btnIncolla = tasto(voce(MenuModifica, QStringLiteral("&Incolla"), 3), Qt::CTRL | Qt::Key_V);
    btnDuplica = tasto(voce(MenuModifica, QStringLiteral("Duplica"), 4), Qt::Key_F7);
    MenuModifica->addSeparator();
    btnAppendi = tasto(voce(MenuModifica, QStringLiteral("Appendi"), 5), Qt::CTRL | Qt::Key_Insert);
    btnInserisci =
        tasto(voce(MenuModifica, QStringLiteral("Inserisci"), 6), Qt::SHIFT | Qt::Key_Insert);
    btnElimina = tasto(voce(MenuModifica, QStringLiteral("Elimina"), 7), Qt::CTRL | Qt::Key_Delete);
    MenuModifica->addSeparator();
    // The undo item is hidden but its key works: a hidden item's key would
    // not, so it is the window's and stays out of the menu.
    btnAnnulla = tasto(voce(MenuModifica, QStringLiteral("Annulla"), 10), Qt::CTRL | Qt::Key_Z);
    // Removing an action from a menu does not delete it: the menu is still its parent, and
    // m_vociPratica still lists it with code 10. Only its place in the menu is lost.
    MenuModifica->removeAction(btnAnnulla);
    addAction(btnAnnulla);
    // With the undo item gone, this separator directly follows the one before it; QMenu draws
    // neighbouring separators as one by default.
    MenuModifica->addSeparator();
    btnSpostaSu = voce(MenuModifica, QStringLiteral("Sposta su"), 8);
    btnSpostaGiu = voce(MenuModifica, QStringLiteral("Sposta giù"), 9);

    MenuOperazioni = nuovoMenu(QStringLiteral("&Operazioni"));
    voce(MenuOperazioni, QStringLiteral("Importazione dati da altra pratica ..."), 32);
    voce(MenuOperazioni, QStringLiteral("Importazione dati da Telmor ..."), 48);
    voce(MenuOperazioni, QStringLiteral("Importazione dati da Basquen ..."), 56);
    voce(MenuOperazioni, QStringLiteral("Importazione dati da RUVEL ..."), 16);
    voce(MenuOperazioni,
         QStringLiteral("Importazione dati aventi causa da ZEPRA Studio Tecnico ..."), 14);
    voce(MenuOperazioni,
         QStringLiteral("Importazione dati danti causa da ZEPRA Studio Tecnico ..."), 15);
    // Code 13 is used twice: with the parameter "SOG" here for the subjects, and with an empty
    // parameter further down for the properties. The parameter is all that tells the two commands
    // apart, so it must not be dropped.
    voce(MenuOperazioni, QStringLiteral("Importazione dati soggetti da visura catastale (PDF) ..."),
         13, QStringLiteral("SOG"));
    MenuOperazioni->addSeparator();
    voce(MenuOperazioni, QStringLiteral("Importazione dati immobili da visura catastale (PDF) ..."),
         13);
    voce(MenuOperazioni, QStringLiteral("Importazione dati immobili da visura catastale (XML) ..."),
         47);
    MenuOperazioni->addSeparator();
    voce(MenuOperazioni, QStringLiteral("Carica un diverso modello di proposta di acquisto ..."),
         33);
    voce(MenuOperazioni,
         QStringLiteral("Carica un diverso modello di preliminare di compravendita ..."), 17);

    MenuStampe = nuovoMenu(QStringLiteral("&Stampe"));
    voce(MenuStampe, QStringLiteral("Stampa relazione tecnica (fascicolo della pratica) ..."), 24);
    voce(MenuStampe, QStringLiteral("Componi relazione tecnica (fascicolo della pratica) ..."), 38);
    // Stays empty here. AggiungiMenu recognises this submenu by its pointer and gives it one item
    // per file, all with code 27.
    SubItemComposizioneDocumenti =
        MenuStampe->addMenu(QStringLiteral("Composizione documenti integrativi"));
    MenuStampe->addSeparator();
    SubItemProposta = MenuStampe->addMenu(QStringLiteral("Proposta di acquisto"));
    voce(SubItemProposta, QStringLiteral("Stampa in formato PDF ..."), 18);
    QMenu *word1 = SubItemProposta->addMenu(QStringLiteral("Stampa in formato Microsoft Word"));
    // The captions repeat between the proposal and the contract, so the code alone separates them:
    // A4 is 34 here and 35 there, A3 is 20 here and 30 there. Codes do not follow the order of the
    // menu, and moving an item must not renumber it.
    voce(word1, QStringLiteral("Formato A4 ..."), 34);
    voce(word1, QStringLiteral("Formato A3 ..."), 20);
    voce(SubItemProposta, QStringLiteral("Stampa in formato Open Office ..."), 21);
    voce(SubItemProposta, QStringLiteral("Stampa in formato RTF ..."), 19);
    SubItemPreliminare = MenuStampe->addMenu(QStringLiteral("Preliminare di compravendita"));
    QMenu *contratto = SubItemPreliminare->addMenu(QStringLiteral("Stampa contratto"));
    voce(contratto, QStringLiteral("Formato PDF ..."), 28);
    QMenu *word2 = contratto->addMenu(QStringLiteral("Formato Microsoft Word"));
    voce(word2, QStringLiteral("Formato A4 ..."), 35);
    voce(word2, QStringLiteral("Formato A3 ..."), 30);
    voce(contratto, QStringLiteral("Formato Open Office ..."), 31);
    voce(contratto, QStringLiteral("Formato RTF ..."), 29);
    voce(SubItemPreliminare, QStringLiteral("Stampa calcolo imposte per la registrazione"), 26);
    voce(SubItemPreliminare, QStringLiteral("Stampa modello 69"), 23);
    voce(SubItemPreliminare, QStringLiteral("Stampa modello F23"), 25);
    voce(SubItemPreliminare, QStringLiteral("Stampa modello F24"), 55);
    MenuStampe->addSeparator();
    SubItemCalcoloImposte =
        MenuStampe->addMenu(QStringLiteral("Stampa calcolo imposte trasferimento"));
    btnRiepilogativo = voce(SubItemCalcoloImposte, QStringLiteral("Riepilogativo"), 12);
    voce(SubItemCalcoloImposte, QStringLiteral("Dettagliato"), 54);
    voce(MenuStampe, QStringLiteral("Stampa brogliaccio immobili "), 11);
    voce(MenuStampe, QStringLiteral("Esporta brogliaccio immobili (formato XLS)"), 43);
    // These items are entered twice: voce puts them in m_vociPratica like any other command, and
    // this list groups them so that they can be shown or hidden together. The composition items
    // further down join the same list, which makes eight in all.
    aVociDivisione << voce(MenuStampe, QStringLiteral("Stampa schede degli immobili"), 39)
                   << voce(MenuStampe, QStringLiteral("Stampa dettaglio lotti ..."), 40)
                   << voce(MenuStampe, QStringLiteral("Stampa assegnazione lotti ..."), 44)
                   << voce(MenuStampe,
                           QStringLiteral("Stampa riepilogo immobili non assegnati a lotti"), 49);
    btnStampaQuote = voce(MenuStampe, QStringLiteral("Stampa riepilogo quote trasferite"), 37);
    // One submenu in two menus: under "Strumenti" it works without a practice.
    QMenu *documentazione =
        MenuStampe->addMenu(QStringLiteral("Stampa documentazione da richiedere"));
    voce(documentazione, QStringLiteral("Venditore"), 52);
    voce(documentazione, QStringLiteral("Promittente acquirente"), 53);
    MenuStampe->addSeparator();
    aVociDivisione << voce(MenuStampe, QStringLiteral("Composizione schede degli immobili"), 41)
                   << voce(MenuStampe, QStringLiteral("Composizione dettaglio lotti ..."), 42)
                   << voce(MenuStampe, QStringLiteral("Composizione assegnazione lotti ..."), 45)
                   << voce(MenuStampe,
                           QStringLiteral("Composizione riepilogo immobili non assegnati a lotti"),
                           50);

    // Alt+S is Stampe's.
    MenuStrumenti = nuovoMenu(QStringLiteral("S&trumenti"));
    // The pattern for the dialog items: the first function tells whether the dialog was
    // registered, the second runs it. Here the click passes through a slot of the window, while
    // other items call the registered function directly.
    comando(
        MenuStrumenti, QStringLiteral("Impostazioni generali ..."),
        [] { return bool(dialoghi().EseguiImpostazioni); }, [this] { btnImpostazioniClick(); });
    MenuStrumenti->addSeparator();
    SubItemModificaProposte =
        MenuStrumenti->addMenu(QStringLiteral("Modifica proposte di acquisto"));
    SubItemModificaPreliminari =
        MenuStrumenti->addMenu(QStringLiteral("Modifica preliminari di compravendita"));
    SubItemModificaTestiBase = MenuStrumenti->addMenu(QStringLiteral("Modifica testi base"));
    MenuStrumenti->addSeparator();
    QMenu *tabelle = MenuStrumenti->addMenu(QStringLiteral("Tabelle di sistema"));
    // The click calls the registered function with no test of its own. What protects it is the
    // disabled state set by comando, since a disabled action does not emit triggered.
    comando(
        tabelle, QStringLiteral("Tabella dei codici ufficio .."),
        [] { return bool(dialoghi().EseguiTabellaUffici); },
        [] { dialoghi().EseguiTabellaUffici(); });
    comando(
        tabelle, QStringLiteral("Tabella dei comuni (e zone urbanistiche) ..."),
        [] { return bool(dialoghi().EseguiTabellaComuni); },
        [] { dialoghi().EseguiTabellaComuni(); });
    tabelle->addSeparator();
    // These tables are opened by ordinary functions, not through a registration, so there is
    // nothing to test. They still go through comando, which keeps all such items in one list with
    // one form.
    const auto sempre = [] { return true; };
    comando(tabelle, QStringLiteral("Dichiarazioni delle parti ..."), sempre,
            [] { EseguiTabellaDichiarazioneParti(nullptr, false); });
    comando(tabelle, QStringLiteral("Servitù esistenti (o da costituire) ..."), sempre,
            [] { EseguiTabellaServitu(nullptr, false); });
    comando(tabelle, QStringLiteral("Vincoli..."), sempre, [] { EseguiTabellaVincoli(nullptr); });
    comando(tabelle, QStringLiteral("Altra documentazione ..."), sempre,
            [] { EseguiTabellaAltraDocumentazione(nullptr, false); });
    MenuStrumenti->addSeparator();
    // Kept in a member, like the quick calculation after it, because creaBarraStrumenti puts the
    // same action in the toolbar's own menu.
    btnCalcolaValoreOMI = comando(
        MenuStrumenti, QStringLiteral("Calcola valore OMI ..."),
        [] { return bool(dialoghi().EseguiCalcoloValoreOMI); },
        [this] { btnCalcolaValoreOMIClick(); });
    btnCalcoloRapido = comando(
        MenuStrumenti, QStringLiteral("Calcolo rapido imposte ..."),
        [] { return bool(dialoghi().EseguiWizardCalcolo); },
        [] { dialoghi().EseguiWizardCalcolo(); });
    QMenu *converti = MenuStrumenti->addMenu(QStringLiteral("Converti visure catastali"));
    // This test looks at the practice command services, a different registry from the dialogs used
    // by the items around it.
    comando(
        converti, QStringLiteral("In formato Microsoft Excel (XLS) ..."),
        [] { return bool(ServiziComandiRegistrati().EseguiImportaVisure); },
        [this] { btnConvertiVisureXLSClick(); });
    // The Word variant never did anything: kept hidden, as it was.
    QAction *word = converti->addAction(QStringLiteral("In formato Microsoft Word (DOC) ..."));
    // Made without voce or comando, so it is in neither list, and a pass over those lists cannot
    // enable it again.
    word->setVisible(false);
    word->setEnabled(false);
    MenuStrumenti->addSeparator();
    // The same QMenu object as in Stampe, not a copy: its two items exist once, and any change to
    // them appears in both places. Adding it here does not move ownership, which stays with
    // MenuStampe.
    MenuStrumenti->addMenu(documentazione);
    MenuStrumenti->addSeparator();
    comando(
        MenuStrumenti, QStringLiteral("Database browser ..."),
        [] { return bool(dialoghi().EseguiDBBrowser); }, [this] { btnDatabaseBrowserClick(); });
    comando(
        MenuStrumenti, QStringLiteral("Informazioni di sistema ..."),
        [] { return bool(dialoghi().EseguiInfoSistema); }, [] { dialoghi().EseguiInfoSistema(); });
    MenuStrumenti->addSeparator();
    comando(
        MenuStrumenti, QStringLiteral("Ricerca aggiornamenti su internet ..."),
        [] { return bool(dialoghi().EseguiAutoUpdate); },
        [this] { btnRicercaAggiornamentiInternetClick(); });

    // Appended instead of inserted, so it lands after the window menu and closes the bar.
    MenuAiuto = bar->addMenu(QStringLiteral("&?"));
    MenuAiuto->addAction(btnManuale);
    QMenu *assistenza = MenuAiuto->addMenu(QStringLiteral("Assistenza tecnica"));
    // Two conditions: the dialog must be registered and remote assistance must be available. The
    // second is asked only when the first holds.
    btnAssistenzaRemota = comando(
        assistenza, QStringLiteral("Avvia assistenza remota ..."),
        [] { return bool(dialoghi().EseguiAssistenzaRemota) && AssistenzaRemotaDisponibile(); },
        [] { dialoghi().EseguiAssistenzaRemota(); });
    comando(
        assistenza, QStringLiteral("Apri ticket di assistenza tecnica"),
        [] { return bool(dialoghi().EseguiAssistenza); }, [] { dialoghi().EseguiAssistenza(); });
    // The maker's pages are settings read once, as the captions are.
    const ServiziProduttore servizi = LeggiServiziProduttore();
    // The settings are captured by value because the test stays in m_vociComando long after this
    // method has returned. An empty page address leaves the item disabled, and the copy does not
    // follow later changes to the settings.
    comando(
        assistenza, CaptionFAQ(), [servizi] { return !servizi.cPaginaFAQ.isEmpty(); },
        [] { ApriFAQ(); });
    comando(
        MenuAiuto, QStringLiteral("Ultime novità introdotte ..."),
        [servizi] { return !servizi.cPaginaUltimeNovita.isEmpty(); }, [] { ApriUltimeNovita(); });
    MenuAiuto->addSeparator();
    comando(
        MenuAiuto, QStringLiteral("Informazioni sul programma ..."),
        [] { return bool(dialoghi().EseguiAbout); }, [] { dialoghi().EseguiAbout(); });

    // The bars are the program's: no menu to hide or move them.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
}

// Puts existing actions on the bar instead of making new ones, so a button follows its menu item's
// enabled state and runs the same command. creaMenu must come first to assign them; the document
// menu must also be there already, or its buttons are left out.
void TMainForm::creaBarraStrumenti()
{
    // The pictures come from the icon theme installed with the program.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
    // Gives a picture only to an action that has none, so one set elsewhere is kept. It accepts
    // null and returns what it received, which lets it wrap the argument of addAction. The icon
    // belongs to the shared action, so the menu item gets it too.
    auto icona = [](QAction *action, const char *cNome) {
        if (action && action->icon().isNull())
            action->setIcon(QIcon::fromTheme(QLatin1String(cNome)));
        return action;
    };

    BarraStrumenti = new QToolBar(QStringLiteral("Barra degli strumenti"), this);
    BarraStrumenti->setObjectName(QStringLiteral("BarraStrumenti"));
    BarraStrumenti->setMovable(false);
    BarraStrumenti->setFloatable(false);
    BarraStrumenti->setContextMenuPolicy(Qt::PreventContextMenu);
    // This is the action a main window offers in its own popup menu to hide a toolbar; disabled,
    // it cannot be used to lose the bar.
    BarraStrumenti->toggleViewAction()->setEnabled(false);
    BarraStrumenti->setIconSize(QSize(22, 22));
    addToolBar(Qt::TopToolBarArea, BarraStrumenti);

    DocumentMenu *documenti = DocumentMenu::of(this);
    if (documenti) {
        QAction *nuovo = documenti->SubItemNuovo->menuAction();
        icona(nuovo, "document-new");
        BarraStrumenti->addAction(nuovo);
        // The action of a submenu has no command of its own, so the button must open the list on a
        // plain click, not only from its arrow or after a long press. The button exists only once
        // the action has been added, hence the order.
        if (auto *pulsante = qobject_cast<QToolButton *>(BarraStrumenti->widgetForAction(nuovo)))
            pulsante->setPopupMode(QToolButton::InstantPopup);
        BarraStrumenti->addSeparator();
        BarraStrumenti->addAction(icona(documenti->btnApri, "document-open"));
        BarraStrumenti->addAction(icona(documenti->btnSalva, "document-save"));
        BarraStrumenti->addSeparator();
    }
    BarraStrumenti->addAction(icona(btnTaglia, "edit-cut"));
    BarraStrumenti->addAction(icona(btnCopia, "edit-copy"));
    BarraStrumenti->addAction(icona(btnIncolla, "edit-paste"));
    BarraStrumenti->addSeparator();
    BarraStrumenti->addAction(icona(btnAppendi, "list-add"));
    BarraStrumenti->addAction(icona(btnInserisci, "format-indent-more"));
    BarraStrumenti->addAction(icona(btnElimina, "list-remove"));
    BarraStrumenti->addAction(icona(btnDuplica, "window-new"));
    BarraStrumenti->addSeparator();
    BarraStrumenti->addAction(icona(btnSpostaSu, "go-up"));
    BarraStrumenti->addAction(icona(btnSpostaGiu, "go-down"));
    BarraStrumenti->addSeparator();
    // A small menu for the toolbar alone. It borrows the two calculation actions, which remain
    // owned by MenuStrumenti, and is itself deleted with the toolbar.
    auto *strumenti = new QMenu(QStringLiteral("Strumenti"), BarraStrumenti);
    strumenti->addAction(btnCalcolaValoreOMI);
    strumenti->addAction(btnCalcoloRapido);
    icona(strumenti->menuAction(), "accessories-calculator");
    BarraStrumenti->addAction(strumenti->menuAction());
    if (auto *pulsante =
            qobject_cast<QToolButton *>(BarraStrumenti->widgetForAction(strumenti->menuAction())))
        pulsante->setPopupMode(QToolButton::InstantPopup);
    BarraStrumenti->addSeparator();
    BarraStrumenti->addAction(icona(btnManuale, "help-browser"));
    BarraStrumenti->addAction(icona(btnAssistenzaRemota, "preferences-desktop-remote-desktop"));
    // The same condition as at the top, tested a second time because the exit button belongs at
    // the far end, after the buttons that do not depend on the document menu.
    if (documenti) {
        BarraStrumenti->addSeparator();
        BarraStrumenti->addAction(icona(documenti->btnEsci, "system-log-out"));
    }
}

// Rebuilds a submenu from scratch, so it can be called again whenever the folder changes. Sender
// does more than receive the items: its identity decides whether they are practice commands or
// open an editor, and which closing "new" item is added. A menu other than the four known ones
// would get items for the preliminary editor and no closing item.
void TMainForm::AggiungiMenu(QMenu *Sender, const QString &cPath, const QString &cExt,
                             const QString &cExt2)
{
    // Deletes the actions that this menu owns and that no other widget shows. Their QPointers
    // become null, which is what the two clean-ups below look for; without them the lists would
    // grow by dead entries at each rebuild.
    Sender->clear();
    // The items of the submenu went with it.
    m_vociPratica.removeIf([](const QPointer<QAction> &action) { return action.isNull(); });
    m_vociComando.removeIf([](const auto &voce) { return voce.first.isNull(); });
    QStringList aFile = platform::listFolder(cPath, QStringLiteral("*.") + cExt);
    if (!cExt2.isEmpty()) {
        aFile << platform::listFolder(cPath, QStringLiteral("*.") + cExt2);
        // The two listings were simply joined, so they are merged by name here, ignoring case:
        // "Beta.RTF", "Delta.RTF" and "alfa.PDF" become alfa, Beta, Delta. A case-sensitive order
        // would put alfa last. With one extension the order is the one listFolder returns.
        std::sort(aFile.begin(), aFile.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    }
    for (const QString &cNome : std::as_const(aFile)) {
        const QString cFile = platform::joinPath(cPath, cNome);
        // A folder may also be named like "Vecchi.RTF" and match the pattern; only real files
        // become items.
        if (!QFileInfo(cFile).isFile())
            continue;
        QAction *action = nullptr;
        // Composing a document acts on the active practice, so these items go through voce. The
        // others edit a file on disk and need no practice.
        if (Sender == SubItemComposizioneDocumenti) {
            action = voce(Sender, captionFile(cNome), 27);
        } else {
            action = Sender->addAction(captionFile(cNome));
            // Base texts have their own editor; proposals and preliminaries share the other one.
            const bool lTesti = Sender == SubItemModificaTestiBase;
            const auto disponibile =
                lTesti
                    ? std::function<bool()>([] { return bool(dialoghi().EseguiModificaTestiBase); })
                    : std::function<bool()>(
                          [] { return bool(dialoghi().EseguiModificaPreliminare); });
            // The path and the flag are captured by value: both are local to this turn of the
            // loop, while the click comes much later.
            connect(action, &QAction::triggered, this, [lTesti, cFile] {
                if (lTesti)
                    dialoghi().EseguiModificaTestiBase(cFile);
                else
                    dialoghi().EseguiModificaPreliminare(cFile);
            });
            // Asked once only. The test is not added to m_vociComando, so a dialog registered
            // afterwards enables these items at the next rebuild of the submenu.
            action->setEnabled(disponibile());
        }
        // Set on both kinds of item, with the full path. For the composition items it is the only
        // place that tells which file was chosen, since they all share code 27 and the caption has
        // lost its extension.
        action->setProperty(voci_menu::Descrizione, cFile);
    }

    // The closing item goes through comando, so its test is kept, unlike those of the file items.
    // It is deleted and made again with the rest of the submenu.
    const auto nuovo = [this, Sender](const QString &cCaption, std::function<bool()> disponibile,
                                      std::function<void()> esegui) {
        Sender->addSeparator();
        comando(Sender, cCaption, std::move(disponibile), std::move(esegui));
    };
    const auto modelli = [] { return bool(ServiziComandiRegistrati().EseguiSelezionePreliminare); };
    // The number passed on separates the two kinds of model: 2 for a preliminary, 1 for a
    // proposal. The composition submenu matches no branch and ends with its files.
    if (Sender == SubItemModificaPreliminari)
        nuovo(QStringLiteral("Crea nuovo preliminare ..."), modelli,
              [this] { btnNuovoPreliminareClick(2); });
    else if (Sender == SubItemModificaProposte)
        nuovo(QStringLiteral("Crea nuova proposta ..."), modelli,
              [this] { btnNuovoPreliminareClick(1); });
    else if (Sender == SubItemModificaTestiBase)
        nuovo(
            QStringLiteral("Crea nuovo testo base ..."),
            [] { return bool(dialoghi().EseguiSelezioneTestoBase); },
            [this] { btnCreaNuovoTestoBaseClick(); });
}

// Needs the submenus from creaMenu and the folder paths already set. The model folders are looked
// up ignoring case, so "Preliminari" on disk is found as well.
void TMainForm::AggiungiMenuAvvio()
{
    AggiungiMenu(SubItemModificaPreliminari,
                 platform::resolveCaseInsensitive(SystemPath, QStringLiteral("PRELIMINARI")),
                 QStringLiteral("XML"));
    AggiungiMenu(SubItemModificaProposte,
                 platform::resolveCaseInsensitive(SystemPath, QStringLiteral("PROPOSTE")),
                 QStringLiteral("XML"));
    // One folder feeds two submenus: only RTF files can be edited as base texts, while PDF files
    // too can be part of a composition.
    AggiungiMenu(SubItemModificaTestiBase, TestiPath, QStringLiteral("RTF"));
    AggiungiMenu(SubItemComposizioneDocumenti, TestiPath, QStringLiteral("RTF"),
                 QStringLiteral("PDF"));
}

// Rebuilds only what lists the given folder; for any other folder it does nothing.
void TMainForm::AggiungiMenuCartella(const QString &cCartella)
{
    const QString cercata = QDir(cCartella).canonicalPath();
    // Canonical paths make two spellings of one folder equal, with links and ".." resolved. A
    // folder that does not exist has an empty canonical path, so the empty test is needed: without
    // it, two missing folders would count as the same.
    const auto stessa = [&cercata](const QString &cPath) {
        return !cercata.isEmpty() && QDir(cPath).canonicalPath() == cercata;
    };
    const QString preliminari =
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("PRELIMINARI"));
    const QString proposte =
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("PROPOSTE"));
    // Separate tests instead of an else chain: if two of the paths lead to the same folder, each
    // submenu that shows it is rebuilt.
    if (stessa(preliminari))
        AggiungiMenu(SubItemModificaPreliminari, preliminari, QStringLiteral("XML"));
    if (stessa(proposte))
        AggiungiMenu(SubItemModificaProposte, proposte, QStringLiteral("XML"));
    // Both submenus read this folder and must be rebuilt together, with the same extensions as in
    // AggiungiMenuAvvio, or the lists would differ from those made at start-up.
    if (stessa(TestiPath)) {
        AggiungiMenu(SubItemModificaTestiBase, TestiPath, QStringLiteral("RTF"));
        AggiungiMenu(SubItemComposizioneDocumenti, TestiPath, QStringLiteral("RTF"),
                     QStringLiteral("PDF"));
    }
}
