/*
 * Builds the practice window, a navigation bar beside a stack of pages, and ties it to the data of
 * one TPratica. The pages are made once from DescrizioniPagine() and kept in fPerPagina, where
 * several page kinds may lead to the same widget. A page switch passes through
 * dxNavBar1LinkClick(), which lets the free function of that name do the data work and then
 * applies the layout it returns. In the other direction the practice reaches the window through
 * callbacks that the constructor fills and the destructor empties. MostraDati() binds the editors
 * once DATI is open, and its first run also installs the shortcuts and opens the first page.
 */
#include "practice/window/pratica_form.h"

#include "practice/attachments/fotografie.h"
#include "practice/attachments/gruppo_allegati.h"
#include "practice/attachments/rilascio_allegati.h"
#include "practice/attachments/scansione.h"
#include "practice/document/comandi_documento.h"
#include "practice/exchange/rilascio_soggetti.h"
#include "practice/fields/gestori_campi.h"
#include "practice/fields/gestori_form.h"
#include "practice/fields/macro_campo.h"
#include "practice/fields/routine_griglia.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/lots/comandi_lotti.h"
#include "practice/lots/pagina_lotti.h"
#include "practice/rows/operazioni_righe.h"
#include "practice/window/barra_navigazione.h"
#include "practice/window/editori_pagina.h"
#include "practice/window/pagina_finestra.h"
#include "practice/window/personalizzazione_layout.h"
#include "practice/window/pulsanti_editor.h"

#include "base/database_error.h"
#include "common/messaggi.h"
#include "platform/data/data_grid.h"
#include "platform/data/data_tree.h"
#include "platform/data/field_editors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace
{

using P = TPaginaPratica;

// Pages that show the same widget: the three party lists, and the two
// documents' pages, which are bound to the fields of the document shown.
P paginaCondivisa(P pagina)
{
    // A page that maps to itself owns its widget. Loops over fPerPagina test p ==
    // paginaCondivisa(p) to visit a widget once: Soggetti gives DantiCausa and is passed over,
    // Lotti gives Lotti and is handled.
    switch (pagina) {
    case P::AventiCausa:
    case P::Soggetti:
        return P::DantiCausa;
    case P::DatiPreliminare:
        return P::DatiProposta;
    case P::TestoPreliminare:
        return P::TestoProposta;
    case P::RegistrazionePreliminare:
        return P::RegistrazioneProposta;
    default:
        return pagina;
    }
}

} // namespace

// The pages must exist before collegaAllegati() and the handlers below it, which look them up with
// pagina(). The callbacks come last, when the widgets they use are in place.
TPraticaForm::TPraticaForm(DocumentCommands &commands, QWidget *parent)
    : QWidget(parent), m_commands(commands)
{
    resize(620, 380);
    move(10, 10);

    fBarra = new NavigationBar(this);
    fPagine = new QStackedWidget(this);
    fPagine->setObjectName(QStringLiteral("cxPageControlMAIN"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fBarra);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    layout->addWidget(fPagine, 1);
    // The bar keeps the width its contents ask for, and extra width goes to the pages, which have
    // the stretch factor.
    fBarra->setFixedWidth(fBarra->sizeHint().width());

    for (const TDescrizionePagina &d : DescrizioniPagine()) {
        const P condivisa = paginaCondivisa(d.pagina);
        if (condivisa != d.pagina) {
            // The owning page must come earlier in DescrizioniPagine() than the pages sharing its
            // widget, because at() throws for a page not yet entered.
            fPerPagina[d.pagina] = fPerPagina.at(condivisa);
            continue;
        }
        auto *page = new PracticePage(d, pratica, fPagine);
        fPagine->addWidget(page);
        fPerPagina[d.pagina] = page;
        connect(page, &PracticePage::menuGruppo, this,
                [this](QAbstractItemView *view, const QPoint &at) { mostraMenu(view, at); });
        // What a field refuses is told, and the editor shows the field again.
        connect(page, &PracticePage::editRefused, this,
                [](const QString &messaggio) { MessaggioErrore(messaggio); });
        for (QAbstractItemView *view : page->elenchi()) {
            // Scroll areas report this position in viewport coordinates, so the viewport does the
            // mapping, not the view.
            connect(view, &QWidget::customContextMenuRequested, this, [this, view](QPoint at) {
                mostraMenu(view, view->viewport()->mapToGlobal(at));
            });
        }
        // A change of tab counts as a new switch to the page, since the tab's index is an input of
        // the switch's data work.
        if (QTabBar *schede = page->schede())
            connect(schede, &QTabBar::currentChanged, this,
                    [this] { dxNavBar1LinkClick(P::IpoCatastale); });
        if (auto *tipo =
                qobject_cast<TipoContrattoBox *>(page->editore(QStringLiteral("TIPOCONTRATTO"))))
            connect(tipo, &TipoContrattoBox::tipoChanged, this, &TPraticaForm::applicaTipo);
    }
    connect(fBarra, &NavigationBar::paginaScelta, this, &TPraticaForm::dxNavBar1LinkClick);
    connect(fBarra, &NavigationBar::gruppoAperto, this, [this](const QString &gruppo) {
        // Taken again at each opening, so the press handler works with the present height and not
        // the one stored at construction.
        pratica.Vista.nAltezzaSchermo = fBarra->altezzaSchermo();
        dxNavBar1GroupPress(pratica, gruppo, true);
    });
    fBarra->piegaSuSchermoPiccolo();
    collegaVista();
    collegaAllegati();

    // Shift+F10 opens the operations menu as the Menu key does.
    auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    menuKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        auto *view = qobject_cast<QAbstractItemView *>(focusWidget());
        // With the focus outside a list, the menu is opened for the main list of the current page.
        if (!view)
            view = pagina(fPagina)->elencoPrincipale();
        // The navigation bar is an item view too; the ancestor test keeps the menu off it. The
        // menu opens at the middle of the current row.
        if (view && fPagine->isAncestorOf(view))
            mostraMenu(view, view->viewport()->mapToGlobal(
                                 view->visualRect(view->currentIndex()).center()));
    });

    pratica.AggiornaDettaglio = [this](TDataSet &d) { aggiornaDettaglio(d); };
    pratica.Vista.MostraPaginaNavigazione = [this](P p) { dxNavBar1LinkClick(p); };
    new DropSoggettiZepra(pagina(P::DantiCausa)->elencoPrincipale(), pratica);
    // A date typed with a short year and not yet left still reaches its
    // field before a save or a page switch.
    pratica.OnScriviEditor = [this] {
        // The focus is asked of the application, so the date editor found may belong to another
        // window; the ancestor test leaves such an editor alone.
        if (auto *date = qobject_cast<NullableDateEdit *>(QApplication::focusWidget());
            date && isAncestorOf(date))
            date->commit();
    };
    // The bar and the valuation detail keep their own Enter and arrows.
    InstallaGestoriForm(this, {fBarra, pagina(P::Valutazione)->elenchi().value(1),
                               pagina(P::TestoProposta)->editorTesto()});
}

TPraticaForm::~TPraticaForm()
{
    // The scan ends first, while the practice's callbacks are still in place.
    fScansione->Termina();
    // These callbacks hold `this`. They are emptied before FormDestroy() so that nothing it does
    // to the practice can call into a window being taken apart.
    pratica.Vista = VistaPratica();
    pratica.AggiornaDettaglio = nullptr;
    pratica.OnScriviEditor = nullptr;
    pratica.MostraTotaliRegistrazione = nullptr;
    m_commands.FormDestroy(pratica);
    // The pages go before the datasets their editors are bound to.
    fPerPagina.clear();
    // Left to itself, QWidget would delete its children after this class's members are gone. The
    // explicit delete brings that forward, and the map is cleared before its pointers go stale.
    delete fPagine;
}

// Fills the callbacks through which the practice's code asks the window for a selection, an editor
// or a refresh. They look up pages and focus when called, so they follow the page then shown.
void TPraticaForm::collegaVista()
{
    VistaPratica &vista = pratica.Vista;
    vista.nAltezzaSchermo = fBarra->altezzaSchermo();
    // A tree or a dataset without a list gives an empty selection; bookmarks come from a DataGrid
    // alone.
    vista.RigheSelezionate = [this](TDataSet &dataSet) {
        auto *grid = qobject_cast<DataGrid *>(elencoDi(dataSet));
        return grid ? grid->selectedBookmarks() : QList<TBookmark>();
    };
    // The macro runs on the first editor bound to the field and the search stops there, so a field
    // shown on two pages does not run it twice.
    vista.EseguiMacroEditore = [this](const QString &cTabellaCampo) {
        for (const auto &[p, page] : fPerPagina)
            if (QWidget *editor = page->editoreCampo(cTabellaCampo)) {
                EseguiMacroCampo(editor);
                return;
            }
    };
    vista.SelezionaRigaCorrente = [this](TDataSet &dataSet) {
        if (QAbstractItemView *view = elencoDi(dataSet))
            ::SelezionaRigaCorrente(*view);
    };
    // Code 1 cuts, 2 copies and other values paste. The target is the widget focused at the moment
    // of the call; if it is none of the three editor kinds, nothing happens.
    vista.AppuntiEditor = [](int nCodice) {
        QWidget *focus = QApplication::focusWidget();
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            nCodice == 1 ? line->cut() : nCodice == 2 ? line->copy() : line->paste();
        else if (auto *text = qobject_cast<QTextEdit *>(focus))
            nCodice == 1 ? text->cut() : nCodice == 2 ? text->copy() : text->paste();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
            nCodice == 1 ? plain->cut() : nCodice == 2 ? plain->copy() : plain->paste();
    };
    // Page 0 is the first tab and other values select the last one: with four tabs, nPagina 1
    // shows tab 3.
    vista.MostraDettaglioSoggetto = [this](int nPagina) {
        // A legal person's page is the one of its seat, the last tab.
        if (QTabWidget *dettaglio = pagina(P::DantiCausa)->dettaglio())
            dettaglio->setCurrentIndex(nPagina == 0 ? 0 : dettaglio->count() - 1);
    };
    vista.AggiornaLayout = [this](const QList<ElementoLayout> &e) { applicaElementi(e); };
    vista.AggiornaAgevolazioni = [this](const QStringList &aVoci, bool lAbilitato) {
        aggiornaAgevolazioni(aVoci, lAbilitato);
    };
    vista.ChiudiGruppo = [this](const QString &cGruppo) { fBarra->chiudiGruppo(cGruppo); };
    pratica.MostraTotaliRegistrazione = [this](const TTotaliRegistrazione &totali) {
        // Both registration pages lead to one widget, so the totals of either document land in the
        // same two labels.
        PracticePage *page = pagina(totali.nTipo == 1 ? P::RegistrazioneProposta
                                                      : P::RegistrazionePreliminare);
        for (const auto &[nome, testo] : {std::pair{"cxTextEditBOLLO", totali.cxTextEditBOLLO},
                                          std::pair{"cxTextEditTOTALE", totali.cxTextEditTOTALE}})
            if (auto *box = qobject_cast<FieldLabel *>(page->editore(QLatin1String(nome))))
                box->setValue(testo);
    };
    // Painting stops at the start call and resumes at the end call. The calls do not nest: a
    // single end call turns painting on again.
    vista.AggiornamentoInCorso = [this](bool lInizio) { fPagine->setUpdatesEnabled(!lInizio); };
    // Focus moving to nothing or to another window is ignored, so nFuoco keeps the last place
    // inside this window while a dialog is open.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            pratica.Vista.nFuoco = fuocoPratica(now);
    });
}

// Must run once per list. Qt reports a key held by two shortcuts in the same context as ambiguous
// and does not emit activated(), so a second run would silence the keys.
void TPraticaForm::installaScorciatoie(QAbstractItemView *vista)
{
    // The row commands' keys belong to the list that has the focus; an
    // editor's own keys (copy and paste of its text) win inside it.
    for (size_t at = 0; at < 10 && at < pratica.ActionList1.size(); ++at) {
        // Covers at most the first ten actions. Command codes start at 1, so the action at index 0
        // is run as code 1.
        const QKeySequence keys = pratica.ActionList1[at].ShortCut;
        if (keys.isEmpty())
            continue;
        auto *shortcut = new QShortcut(keys, vista);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const int code = int(at + 1);
        connect(shortcut, &QShortcut::activated, this, [this, vista, code] {
            // Set here from the list that owns the shortcut, because an editor inside it may hold
            // the actual focus.
            pratica.Vista.nFuoco = fuocoPratica(vista);
            pratica.Trafficator(code, QString());
        });
    }
}

// Sorts a widget into the part of the window it belongs to. The picture is tested first, then the
// nearest enclosing list, then the text editors; what remains, null included, counts as a list.
FuocoPratica TPraticaForm::fuocoPratica(const QWidget *widget) const
{
    if (widget && widget->objectName() == QLatin1String("cxImageDOCFOTO"))
        return FuocoPratica::Foto;
    // Climbs through the parents, so a cell's editor counts as its grid. A QLineEdit inside a list
    // therefore gives the list's value and does not reach the EditorTesto test below.
    for (const QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (!qobject_cast<const QAbstractItemView *>(w))
            continue;
        const QString name = w->objectName();
        if (name == QLatin1String("cxGridVARIABILI"))
            return FuocoPratica::Variabili;
        if (name.contains(QLatin1String("ALLEGATI")))
            return FuocoPratica::Allegati;
        if (name == QLatin1String("cxGridDOCUMENTI"))
            return FuocoPratica::RegistroDocumenti;
        return FuocoPratica::Lista;
    }
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget))
        return FuocoPratica::EditorTesto;
    return FuocoPratica::Lista;
}

// Finds the list showing a dataset, or null. Datasets are compared by address.
QAbstractItemView *TPraticaForm::elencoDi(const TDataSet &dataSet) const
{
    auto mostra = [&dataSet](const PracticePage *page) -> QAbstractItemView * {
        for (QAbstractItemView *view : page->elenchi()) {
            auto *grid = qobject_cast<DataGrid *>(view);
            auto *tree = qobject_cast<DataTree *>(view);
            if ((grid && grid->dataSet() == &dataSet) || (tree && tree->dataSet() == &dataSet))
                return view;
        }
        return nullptr;
    };
    // The current page goes first, so that a dataset listed on several pages gives the list in
    // view.
    if (QAbstractItemView *view = mostra(pagina(fPagina)))
        return view;
    for (const auto &[p, page] : fPerPagina)
        if (QAbstractItemView *view = mostra(page))
            return view;
    return nullptr;
}

// Applies a set of layout elements by name. A name is taken as a grid column if it has the form
// grid.field, otherwise as an element of the pages, and failing that as a caption of the
// navigation bar.
void TPraticaForm::applicaElementi(const QList<ElementoLayout> &elementi)
{
    for (const ElementoLayout &e : elementi) {
        // For "cxGridIMMOBILI.COMUNE" the dot is at 14, so left(14) is the grid's name and mid(15)
        // the field. Such a name ends at the `continue` below even if no column matched.
        const qsizetype punto = e.cElemento.indexOf(u'.');
        if (e.cElemento.startsWith(QLatin1String("cxGrid")) && punto > 0) {
            // A column of a grid: "cxGridIMMOBILI.COMUNE".
            for (const auto &[p, page] : fPerPagina)
                for (QAbstractItemView *view : page->elenchi())
                    if (auto *grid = qobject_cast<DataGrid *>(view);
                        grid && grid->objectName() == e.cElemento.left(punto) && grid->dataSet() &&
                        e.lVisibile)
                        if (const int column = grid->dataModel()->columnOf(e.cElemento.mid(punto + 1));
                            column >= 0)
                            grid->setColumnHidden(column, !*e.lVisibile);
            continue;
        }
        bool trovato = false;
        for (const auto &[p, page] : fPerPagina)
            if (p == paginaCondivisa(p))
                trovato = page->applicaElemento(e) || trovato;
        // The bar can only show or hide, so an element without a visibility value has nothing to
        // do there.
        if (trovato || !e.lVisibile)
            continue;
        // Groups and items are matched by their caption, so renaming one in the bar breaks the
        // link. The search does not stop at a match: equal captions change together.
        for (int g = 0; g < fBarra->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = fBarra->gruppo(g);
            if (group->text(0) == e.cElemento)
                group->setHidden(!*e.lVisibile);
            for (int i = 0; i < group->childCount(); ++i)
                if (group->child(i)->text(0) == e.cElemento)
                    group->child(i)->setHidden(!*e.lVisibile);
        }
    }
}

void TPraticaForm::aggiornaAgevolazioni(const QStringList &aVoci, bool lAbilitato)
{
    auto *combo = qobject_cast<ElencoLimitato *>(
        pagina(P::Immobili)->editoreCampo(QStringLiteral("IMMOBILI.AGEVOLAZIONI")));
    // The cast also gives null for a missing editor or one of another type, and the call then does
    // nothing.
    if (!combo)
        return;
    combo->setVoci(ElencoLimitato::leggiVoci(aVoci));
    combo->setEnabled(lAbilitato);
}

// at() throws for an unregistered page, so this can be used from the end of the constructor's page
// loop until the destructor clears the map.
PracticePage *TPraticaForm::pagina(TPaginaPratica p) const
{
    return fPerPagina.at(p);
}

int TPraticaForm::tipoContratto()
{
    return TipoContratto(pratica);
}

// Gives the number the page's editors are bound with: the page's own document if it has one,
// TagIPOCATASTALE + 1 on the mortgage and cadastral page (tag 2 gives 3), and 1 elsewhere. It
// reads fPagina, which must already name the page meant.
int TPraticaForm::nDocumentoPagina() const
{
    if (const int n = DocumentoPagina(fPagina))
        return n;
    return fPagina == P::IpoCatastale ? pratica.TagIPOCATASTALE + 1 : 1;
}

// Binds the pages to the loaded data and may be called again later; the part guarded by fMostrata
// runs on the first call with DATI open.
void TPraticaForm::MostraDati()
{
    if (!pratica.ClientDataSetDATI.Active())
        return;
    for (auto &[p, page] : fPerPagina)
        if (p == paginaCondivisa(p) && p != fPagina)
            page->collega(DocumentoPagina(p) ? DocumentoPagina(p) : 1);
    // Has to follow the loop. With DatiPreliminare current, the loop binds the shared widget to
    // document 1 as DatiProposta, and this call then binds it to document 2.
    pagina(fPagina)->collega(nDocumentoPagina());
    applicaTipo();
    if (!fMostrata) {
        // Raised before the first page switch below. While it is false, applicaTipo() does not
        // move to another page.
        fMostrata = true;
        applicaImpostazioniGrid();
        // The actions and their keys are the practice's once it is loaded.
        for (auto &[p, page] : fPerPagina)
            if (p == paginaCondivisa(p))
                for (QAbstractItemView *view : page->elenchi())
                    installaScorciatoie(view);
        pagina(P::TestoProposta)->caricaVariabili(pratica.cArchivioPath);
        dxNavBar1LinkClick(P::DatiGenerali);
    }
}

void TPraticaForm::applicaImpostazioniGrid()
{
    auto *valutazione = qobject_cast<DataGrid *>(pagina(P::Valutazione)->elencoPrincipale());
    // Just the valuation list is known by number. Rows stored for other numbers get null and are
    // skipped.
    const VisteGriglia viste = [valutazione](int nIDGrid) -> DataSetModel * {
        return nIDGrid == IdGridVALUTAZIONEIMMOBILI && valutazione ? valutazione->dataModel()
                                                                   : nullptr;
    };
    try {
        SettaImpostazioniGrid(pratica.cArchivioPath, -1, viste);
    } catch (const EDatabaseError &) {
        // A practice without its layouts shows the columns a new one does.
    }
}

// Brings the bar and the pages into line with the practice's kind. It runs when data is shown and
// when the kind's editor reports a change.
void TPraticaForm::applicaTipo()
{
    const int nTipo = tipoContratto();
    // Comes first because the visibility test at the end reads the bar's items.
    fBarra->setTipoContratto(nTipo);
    // The kind and the current property's cadastre reshape the pages.
    FieldTIPOCONTRATTOChange(pratica);
    FieldCATASTOChange(pratica);
    // Passing DATI makes aggiornaDettaglio() go over the groups of the whole set of pages, so they
    // follow what the two field handlers have just changed.
    for (TDataSet *d : {static_cast<TDataSet *>(&pratica.ClientDataSetIMMOBILI),
                        static_cast<TDataSet *>(&pratica.ClientDataSetDATI)})
        aggiornaDettaglio(*d);
    // A page the new kind does not offer gives way to the general data.
    if (fTipo != nTipo) {
        fTipo = nTipo;
        QTreeWidgetItem *item = fBarra->voce(fPagina);
        // An item can be out of reach by its own flag or through its group, so both are tested.
        if (fMostrata && item && (item->isHidden() || item->parent()->isHidden()))
            dxNavBar1LinkClick(P::DatiGenerali);
    }
}

// Makes the switch in two halves: the free function works on the data and may refuse, then this
// method binds, shows and focuses the page. The tab handler and the practice's own callback come
// through here too, not just the bar.
void TPraticaForm::dxNavBar1LinkClick(TPaginaPratica p)
{
    PracticePage *page = pagina(p);
    const int nScheda = page->schede() ? page->schede()->currentIndex() : 0;
    const TLayoutPagina layout = ::dxNavBar1LinkClick(pratica, p, nScheda);
    if (!layout.mostrata) {
        // fPagina has not changed yet, so this puts the bar's mark back on the page still shown.
        fBarra->segnaPagina(fPagina);
        return;
    }
    // Set before binding, because nDocumentoPagina() works from fPagina.
    fPagina = p;
    page->collega(nDocumentoPagina());
    applicaLayout(layout, *page);
    // The switch may have filled the page's list (the deals are rebuilt
    // without a post): its detail follows what the list holds now.
    if (TDataSet *elenco = DataSetPagina(pratica, p))
        aggiornaDettaglio(*elenco);
    // The page comes to the front after binding and layout, so its previous contents are not shown
    // in between.
    fPagine->setCurrentWidget(page);
    fBarra->segnaPagina(p);
    if (p == P::RegistroDocumenti && pratica.Vista.CaricaDocumentazione)
        pratica.Vista.CaricaDocumentazione();
    if (p == P::OpzioniStampa)
        caricaFrontespizio();
    // The main list gets the focus unless the layout names another dataset to select; the grid
    // showing that one then takes it.
    QAbstractItemView *focus = page->elencoPrincipale();
    for (QAbstractItemView *view : page->elenchi()) {
        auto *grid = qobject_cast<DataGrid *>(view);
        if (grid && layout.selezione && grid->dataSet() == layout.selezione) {
            SelezionaRigaCorrente(*grid);
            focus = grid;
        }
    }
    // The lots page places its own focus. Elsewhere a hidden or disabled list gives way to the
    // first editor. isVisible() holds only for the page in front, so this has to come after
    // setCurrentWidget().
    if (PaginaLotti *lotti = page->paginaLotti())
        lotti->mettiFuoco();
    else if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    else if (QWidget *editor = page->primoEditore())
        editor->setFocus(Qt::OtherFocusReason);
}

// Carries the returned layout into the page's widgets. Only the fields belonging to the page's
// kind are read; the others keep their defaults and must not be applied.
void TPraticaForm::applicaLayout(const TLayoutPagina &layout, PracticePage &page)
{
    // A label the page does not have is skipped. The groups below are used without such a test, so
    // their names must exist in the page's description.
    auto testo = [&page](const QString &name, const QString &text) {
        if (QLabel *label = page.etichetta(name))
            label->setText(text);
    };
    switch (layout.pagina) {
    case P::DantiCausa:
    case P::AventiCausa:
    case P::Soggetti:
        // The three party pages share one widget, so its title is taken from the bar's item at
        // each switch.
        page.titolo()->setText(fBarra->voce(layout.pagina)->text(0));
        page.gruppo(QStringLiteral("GroupcxGridSOGGETTI"))->setTitle(layout.cTitoloElenco);
        page.mostraCampo(QStringLiteral("AGEVOLAZIONE"), layout.lAgevolazione);
        page.mostraCampo(QStringLiteral("AGEVOLAZIONE_2"), layout.lAgevolazione);
        // Kind 4 hides this field even when the layout asks for it.
        page.mostraCampo(QStringLiteral("COMMITTENTE"),
                         layout.lCommittente && tipoContratto() != 4);
        page.mostraCampo(QStringLiteral("PARENTELA"), layout.lParentela);
        page.impostaAltezzaDettaglio(layout.nAltezzaDettaglio);
        break;
    case P::DatiProposta:
    case P::DatiPreliminare:
        page.titolo()->setText(QString::fromUtf8(DescrizionePagina(layout.pagina).titolo));
        page.gruppo(QStringLiteral("GroupCAPARRA"))->setTitle(layout.cTitoloCaparra);
        page.gruppo(QStringLiteral("GroupCONTRATTO"))->setTitle(layout.cTitoloContratto);
        testo(QStringLiteral("PREZZO"), layout.cEtichettaPrezzo);
        page.mostraCampo(QStringLiteral("DATASCADENZAPROPOSTA"), layout.lDateProposta);
        page.mostraCampo(QStringLiteral("DATAPREVISTAPRELIMINARE"), layout.lDateProposta);
        page.mostraCampo(QStringLiteral("DEPOSITOPREZZO"), layout.lDepositoPrezzo);
        break;
    case P::RegistrazioneProposta:
    case P::RegistrazionePreliminare:
        page.titolo()->setText(QString::fromUtf8(DescrizionePagina(layout.pagina).titolo));
        page.editore(QStringLiteral("UFFICIO"))->setProperty("Hint", layout.cHintUfficio);
        page.editore(QStringLiteral("AGENZIAF23"))->setProperty("Hint", layout.cHintAgenzia);
        page.gruppo(QStringLiteral("GroupF23"))->setTitle(layout.cTitoloVersamento);
        break;
    case P::CalcoloImposte:
        testo(QStringLiteral("REGISTRO"), layout.cEtichettaImposta);
        break;
    case P::TestoProposta:
    case P::TestoPreliminare:
        page.titolo()->setText(QString::fromUtf8(DescrizionePagina(layout.pagina).titolo));
        page.gruppoAlbero()->setTitle(layout.cTitoloAlbero);
        // Runs at each switch to the text page, so branches the user had closed are open again.
        if (auto *tree = qobject_cast<DataTree *>(page.elencoPrincipale()))
            tree->expandAll();
        break;
    case P::OpzioniStampa:
        page.gruppo(QStringLiteral("GroupOPZIONIDIVISIONE"))->setVisible(layout.lGruppoDivisione);
        break;
    default:
        break;
    }
}

// Works in two passes over the pages that list the dataset: the first shows or hides the detail,
// the second the group boxes. A call with DATI extends the second pass to the whole set of pages.
void TPraticaForm::aggiornaDettaglio(TDataSet &dataSet)
{
    // A page's detail is shown only while its list has a row.
    for (auto &[p, page] : fPerPagina) {
        if (p != paginaCondivisa(p) || DataSetPagina(pratica, p) != &dataSet || !page->dettaglio())
            continue;
        page->dettaglio()->setVisible(dataSet.Active() && !dataSet.IsEmpty());
    }
    const bool lDati = &dataSet == &pratica.ClientDataSetDATI;
    for (const TDescrizionePagina &d : DescrizioniPagine()) {
        TDataSet *elenco = DataSetPagina(pratica, d.pagina);
        if (!lDati && elenco != &dataSet)
            continue;
        // A page without a list counts as having rows, so its groups are not hidden for want of
        // one.
        const bool lRighe = !elenco || (elenco->Active() && !elenco->IsEmpty());
        PracticePage *page = pagina(d.pagina);
        for (const TGruppoPagina &g : d.gruppi) {
            const QString nome = QLatin1String(g.nome);
            // A group without a table of its own describes the list's current row. With an empty
            // list such a group disappears, while one that has its own table stays.
            const bool lDettaglio = !g.tabella && elenco;
            QGroupBox *box = page->gruppo(nome);
            // A group the layout has hidden stays hidden even when the list has rows; without this
            // test a refresh would bring it back.
            box->setVisible((!lDettaglio || lRighe) && !PracticePage::nascostoDalLayout(box));
        }
    }
}

// The name decides; a null view or another name counts as the page's main list.
TFuocoOperazioni TPraticaForm::fuocoDi(const QAbstractItemView *vista) const
{
    if (vista && vista->objectName() == QLatin1String("cxGridDETTAGLIOVALUTAZIONE"))
        return TFuocoOperazioni::Dettaglio;
    if (vista && vista->objectName().contains(QLatin1String("ALLEGATI")))
        return TFuocoOperazioni::Allegati;
    return TFuocoOperazioni::Elenco;
}

// Fills the menu afresh for the list it was opened on. An entry gets its command from the numbered
// actions, the registered calculations or the registered handlers; one that finds none stays in
// the menu, disabled.
void TPraticaForm::PopupMenuOPERAZIONIPopup(QMenu &menu, QAbstractItemView *vista)
{
    menu.clear();
    if (!vista)
        vista = pagina(fPagina)->elencoPrincipale();
    // Stays null for trees and attachment lists, which then count as having no row selected.
    TDataSet *d = nullptr;
    if (auto *grid = qobject_cast<DataGrid *>(vista))
        d = grid->dataSet();
    const bool lRiga = d && d->Active() && !d->IsEmpty();
    // -1 means no entry yet, so no separator opens the menu. Entries of groups 1, 1, 2 get a
    // single separator, before the third.
    int gruppo = -1;
    for (const TVoceMenuOperazioni &v :
         VociOperazioniVisibili(fPagina, fuocoDi(vista), tipoContratto(), lRiga)) {
        if (gruppo >= 0 && v.nGruppo != gruppo)
            menu.addSeparator();
        gruppo = v.nGruppo;
        QAction *action = menu.addAction(QString::fromUtf8(v.caption));
        std::function<void()> esegui;
        if (v.nAzione > 0) {
            // nAzione starts at 1. OnExecute is only tested for presence here; the command itself
            // goes through Trafficator().
            const size_t at = size_t(v.nAzione - 1);
            if (at < pratica.ActionList1.size() && pratica.ActionList1[at].OnExecute) {
                const int code = v.nAzione;
                esegui = [this, code] { pratica.Trafficator(code, QString()); };
            }
        } else if (v.voce == TVoceOperazioni::AssegnaValoreCatastale) {
            if (const auto &assegna = CalcoliPraticaRegistrati().MenuItemASSEGNAVALCATClick)
                esegui = [this, assegna] { assegna(pratica); };
        } else if (auto it = GestoriOperazioniRegistrati().find(v.voce);
                   it != GestoriOperazioniRegistrati().end() && it->second) {
            // Copied, so the menu's action does not depend on the registry entry staying in place.
            const auto gestore = it->second;
            esegui = [this, gestore] { gestore(pratica); };
        }
        if (v.voce == TVoceOperazioni::StampaAllegati) {
            action->setCheckable(true);
            TField *field = d ? d->FindField(QStringLiteral("STAMPAALLEGATI")) : nullptr;
            action->setChecked(field && field->AsBoolean());
        }
        action->setEnabled(bool(esegui));
        if (v.voce == TVoceOperazioni::AttribuisciLotto) {
            auto *lotti = new QMenu(&menu);
            action->setMenu(lotti);
            if (const auto &crea = ComandiLottiRegistrati().CreaMenuLotti)
                crea(pratica, *lotti, 2);
            // Replaces the state set above: this entry opens a submenu and has no command of its
            // own, so it is enabled when the submenu has something in it.
            action->setEnabled(!lotti->isEmpty());
        }
        if (esegui)
            connect(action, &QAction::triggered, this, esegui);
    }
}

void TPraticaForm::mostraMenu(QAbstractItemView *vista, const QPoint &global)
{
    // The menu lives on the stack and exec() waits for it to close, so a chosen command runs
    // before this method returns. An empty menu is not opened.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenuOPERAZIONI"));
    PopupMenuOPERAZIONIPopup(menu, vista);
    if (!menu.isEmpty())
        menu.exec(global);
}

void TPraticaForm::keyPressEvent(QKeyEvent *event)
{
    // F6 goes between the navigation bar and the page.
    if (event->key() == Qt::Key_F6) {
        if (fBarra->hasFocus()) {
            PracticePage *page = pagina(fPagina);
            QWidget *target = page->elencoPrincipale();
            // A list hidden with its page part cannot take the focus, so the first editor is used
            // instead.
            if (!target || !target->isVisible())
                target = page->primoEditore();
            if (target)
                target->setFocus(Qt::ShortcutFocusReason);
        } else {
            fBarra->setFocus(Qt::ShortcutFocusReason);
        }
        // F6 ends here in both directions and is not passed to the base class.
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPraticaForm::closeEvent(QCloseEvent *event)
{
    // A scan in progress ends before the practice can go.
    fScansione->Termina();
    // FormClose() has the last word: if it answers false, the event is ignored and the window
    // stays open.
    if (m_commands.FormClose(pratica))
        event->accept();
    else
        event->ignore();
}

// Connects scanning, file drops, the print mark and the picture menus, and fills the callbacks for
// attachments and photographs. It looks pages up at once, so it must run after they are built.
void TPraticaForm::collegaAllegati()
{
    fScansione = new TScansione(pratica, this);
    // Asked when needed, so it follows the slider of the page then shown; a page without an
    // attachments group gives 50.
    fScansione->QualitaPagina = [this] {
        GruppoAllegati *g = pagina(fPagina)->allegati();
        return g ? g->compressione()->value() : 50;
    };
    // Makes a drop handler for a given target. The inner function keeps its own copy of the
    // target, so it goes on working after this method has returned.
    const auto drop = [this](BersaglioDrop bersaglio) {
        return [this, bersaglio](const QStringList &files) {
            DMTextTargetALLEGATIDETAILDrop(pratica, files, bersaglio);
        };
    };
    for (const auto &[p, page] : fPerPagina) {
        // Without this test the party widget, entered under three pages, would be connected three
        // times, and a double click would flip the print mark three times.
        if (p != paginaCondivisa(p))
            continue;
        if (GruppoAllegati *g = page->allegati()) {
            connect(g, &GruppoAllegati::scansione, this,
                    [this] { fScansione->cxButtonIPOSCANNERClick(); });
            QTreeWidget *elenco = g->elenco();
            elenco->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(elenco, &QWidget::customContextMenuRequested, this, [this, elenco](QPoint at) {
                mostraMenu(elenco, elenco->viewport()->mapToGlobal(at));
            });
            AccettaFileTrascinati(elenco, drop(BersaglioDrop::Dettaglio));
            // The parties grid takes the technical office's parties instead.
            if (p != P::DantiCausa && p != P::RegistroDocumenti && page->elencoPrincipale())
                AccettaFileTrascinati(page->elencoPrincipale(), drop(BersaglioDrop::Elenco));
        }
        for (QAbstractItemView *view : page->elenchi()) {
            auto *grid = qobject_cast<DataGrid *>(view);
            if (!grid)
                continue;
            // A double click on the print mark turns it over.
            connect(grid, &QAbstractItemView::doubleClicked, this, [grid](const QModelIndex &at) {
                TField *field =
                    grid->dataModel() ? grid->dataModel()->fieldAt(at.column()) : nullptr;
                // Double clicks on other columns, or on one without a field, are left alone.
                if (!field || field->FieldName() != QLatin1String("STAMPAALLEGATI"))
                    return;
                // The dataset must be in edit state before a field is set. The change is not
                // posted here and stays pending.
                field->DataSet()->Edit();
                field->SetAsBoolean(!field->AsBoolean());
            });
        }
    }
    PracticePage *foto = pagina(P::Foto);
    if (foto->elencoPrincipale())
        AccettaFileTrascinati(foto->elencoPrincipale(), drop(BersaglioDrop::Elenco));
    if (QLabel *immagine = foto->fotografia())
        AccettaFileTrascinati(immagine, drop(BersaglioDrop::Dettaglio));
    // The picture menu: on the photo page without the viewer, which shows
    // only the cover picture.
    for (const P p : {P::Foto, P::OpzioniStampa}) {
        QLabel *immagine = pagina(p)->fotografia();
        connect(immagine, &QWidget::customContextMenuRequested, this,
                [this, immagine, p](QPoint at) {
            // The explicit nFuoco follows setFocus() and holds even if the label does not accept
            // the focus.
            immagine->setFocus(Qt::PopupFocusReason);
            pratica.Vista.nFuoco = FuocoPratica::Foto;
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("PopupMenuIMMAGINE"));
            menu.addAction(QStringLiteral("Inserisci immagine"), this, [this] {
                ActionAppendiExecute(pratica);
                caricaFrontespizio();
            });
            menu.addAction(QStringLiteral("Elimina immagine"), this, [this] {
                ActionEliminaExecute(pratica);
                caricaFrontespizio();
            });
            // The viewing entry appears on the print options page alone. Both pages redraw the
            // cover after an insertion or deletion.
            if (p == P::OpzioniStampa)
                menu.addAction(QStringLiteral("Visualizza immagine"), this,
                               [this] { VisualizzaImmagine1Click(pratica); });
            menu.exec(immagine->mapToGlobal(at));
        });
    }
    connect(pagina(P::OpzioniStampa)->visualizzaImmagine(), &QPushButton::clicked, this,
            [this] { VisualizzaImmagine1Click(pratica); });
    // Dropping files on the property list is set up only if AccettaVisureTrascinate() answers true
    // when the window is built.
    if (AccettaVisureTrascinate())
        AccettaFileTrascinati(pagina(P::Immobili)->elencoPrincipale(),
                              [this](const QStringList &files) {
                                  DMTextTargetIMMOBILIDrop(pratica, files);
                              });

    VistaPratica &vista = pratica.Vista;
    // An empty text stands for no selection, for a page without attachments and for the document
    // register, whose list is kept apart.
    vista.AllegatoSelezionato = [this] {
        GruppoAllegati *g = pagina(fPagina)->allegati();
        return g && fPagina != P::RegistroDocumenti ? g->selezionato() : QString();
    };
    // Refills the attachments of the widgets whose main list is this dataset, whether or not they
    // are in front. The register is left out, as CaricaDocumentazione fills it.
    vista.CaricaAllegati = [this](TDataSet &dataSet, const QString &cPrefisso) {
        for (const auto &[p, page] : fPerPagina)
            if (p == paginaCondivisa(p) && p != P::RegistroDocumenti && page->allegati() &&
                DataSetPagina(pratica, p) == &dataSet)
                page->allegati()->mostra(
                    ::CaricaAllegati(pratica.cArchivioPath, dataSet, cPrefisso));
    };
    vista.CaricaDocumentazione = [this] {
        pagina(P::RegistroDocumenti)
            ->allegati()
            ->mostra(::CaricaDocumentazione(pratica.cArchivioPath));
    };
    vista.CaricaFotografia = [this] { caricaFotografia(); };
    // Turns a position into a percentage by whole division: 3 of 8 gives 37. A negative position
    // is passed on as -1, and a maximum of zero gives 0 instead of a division by zero.
    vista.Avanzamento = [this](int nPosizione, int nMassimo) {
        m_commands.host().showProgress(nPosizione < 0  ? -1
                                       : nMassimo > 0 ? nPosizione * 100 / nMassimo
                                                      : 0);
    };
}

// Shows the cover picture at the label's present size, keeping its proportions. It is called on
// entering the print options page and after the picture commands, and does not follow a later
// resize.
void TPraticaForm::caricaFrontespizio()
{
    QLabel *immagine = pagina(P::OpzioniStampa)->fotografia();
    const QImage picture = ImmagineFrontespizio(pratica);
    if (picture.isNull())
        immagine->clear();
    else
        immagine->setPixmap(QPixmap::fromImage(picture).scaled(
            immagine->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TPraticaForm::caricaFotografia()
{
    QLabel *immagine = pagina(P::Foto)->fotografia();
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    // -1 marks a closed or empty photo table and leads to an empty file name below.
    const int id = foto.Active() && !foto.IsEmpty()
                       ? foto.FieldByName(QStringLiteral("IDUNICO"))->AsInteger()
                       : -1;
    const QString file = id < 0 ? QString() : FileFotografia(pratica.cArchivioPath, id);
    const QPixmap pixmap = file.isEmpty() ? QPixmap() : QPixmap(file);
    // No row, no file and a file that cannot be read as an image all end here, so the previous
    // photograph does not stay on screen.
    if (pixmap.isNull()) {
        immagine->clear();
        return;
    }
    immagine->setPixmap(
        pixmap.scaled(immagine->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
