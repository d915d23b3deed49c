/*
 * Drives the practice window as a user would and checks that editors, lists, menus and tables stay
 * in agreement. A test opens a practice of a given kind through the menu, goes to a page through
 * the navigation bar, sends keys or clicks, and then compares the widgets with the practice's data
 * sets. Settings, row actions, dialogs and calculations are registered globally: the fixture
 * restores the settings and the actions, and a test that registers dialogs or calculations clears
 * them itself. Edits may still be pending in an editor, so tests call SalvaDataSetForm or switch
 * page before reading such fields.
 */
#include "practice/attachments/gruppo_allegati.h"
#include "practice/document/menu_documento.h"
#include "practice/fields/testi_campi.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/lots/albero_lotti.h"
#include "practice/lots/pagina_lotti.h"
#include "practice/properties/tipologie_immobile.h"
#include "practice/rows/operazioni_righe.h"
#include "practice/window/barra_navigazione.h"
#include "practice/window/pagina_finestra.h"
#include "practice/window/pratica_form.h"

#include "practice_fixture.h"
#include "pratica_compilata.h"

#include "platform/data/data_grid.h"
#include "platform/data/field_binder.h"
#include "platform/data/field_editors.h"
#include "platform/orgchart/org_chart.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <map>
#include <set>

namespace
{

using P = TPaginaPratica;

// Holds the main window, its document area and the menu that creates practices. Each test gets a
// fresh set, along with the temporary folders of the base class.
class PraticaFormTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        // The settings file lies in the temporary folder, so tests neither read nor change the
        // user's own. This comes before the menu and the forms are built, so they start from the
        // redirected settings.
        platform::Settings::useFiles({temp.filePath("lantica.ini"), {}});
        window.setCentralWidget(mdi);
        menu = new DocumentMenu(&window, mdi);
    }
    void TearDown() override
    {
        // Registered actions can hold lambdas that refer to locals of the finished test, so they
        // must not survive into the next one. The settings then return to their standard files
        // before the temporary folder goes.
        AzzeraAzioniPratica();
        platform::Settings::useStandardFiles();
        PracticeSandbox::TearDown();
    }
    // Takes a kind from 1 to 4, while the menu's array counts from 0. The rows are written
    // straight into the data sets, so MostraDati is called afterwards to bring the window up to
    // date. A missing form is reported with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    TPraticaForm &apri(int nTipo)
    {
        menu->btnNuovo[nTipo - 1]->trigger();
        TPraticaForm *form = menu->activeForm();
        EXPECT_NE(form, nullptr);
        compilaPratica(form->pratica);
        form->MostraDati();
        return *form;
    }
    // Delivers a single key press directly to the target, whether or not it has the focus, and
    // returns once it has been handled. No release is sent.
    static void premi(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
    }
    static void scrivi(QWidget *editor, const QString &text)
    {
        // One event per character with key code 0, so the editor works from the text alone and
        // passes through each intermediate state, as with real typing.
        for (const QChar c : text)
            premi(editor, 0, Qt::NoModifier, QString(c));
    }

    // Answers the program's message boxes in place of real ones and records them. The window is
    // declared later and is therefore destroyed first, while this service is still installed.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    QMainWindow window;
    // Has no owner until setCentralWidget hands it to the window, which deletes it from then on.
    QMdiArea *mdi = new QMdiArea;
    DocumentMenu *menu = nullptr;
};

TEST_F(PraticaFormTest, ATypedPriceStaysWithTheProposalWhenThePreliminaryIsShown)
{
    // The proposal and the preliminary contract share the same price editor, which is bound to
    // PREZZO1 or PREZZO2 depending on the page shown. The typed price must be written before the
    // editor is bound again, or it would be lost or land in the other field.
    TPraticaForm &form = apri(1);
    form.dxNavBar1LinkClick(P::DatiProposta);
    auto *prezzo = form.pagina(P::DatiProposta)->findChild<AmountEdit *>("PREZZO");
    ASSERT_NE(prezzo, nullptr);
    EXPECT_EQ(form.pagina(P::DatiProposta)->etichetta("PREZZO")->text(), "Prezzo proposto:");
    EXPECT_EQ(prezzo->amount(), "250000");
    prezzo->setFocus();
    prezzo->selectAll();
    // The comma is the decimal separator, so this text stands for 199500.5. The editor keeps the
    // focus, which leaves the edit pending when the page changes.
    scrivi(prezzo, "199500,5");
    // Cleared after the typing, so the true value checked at the end can only come from writing
    // the price on the page switch.
    form.pratica.lPraticaModificata = false;

    form.dxNavBar1LinkClick(P::DatiPreliminare);
    TClientDataSet &dati = form.pratica.ClientDataSetDATI;
    EXPECT_EQ(dati.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(dati.FieldByName("PREZZO1")->AsFloat(), 199500.5);
    EXPECT_DOUBLE_EQ(dati.FieldByName("PREZZO2")->AsFloat(), 245000);
    // Same widget as before, now with the other price. amount() gives the plain number, text() the
    // formatted one.
    EXPECT_EQ(prezzo->amount(), "245000");
    EXPECT_EQ(prezzo->text(), "245.000,00");
    EXPECT_EQ(form.pagina(P::DatiPreliminare)->etichetta("PREZZO")->text(), "Prezzo pattuito:");
    EXPECT_TRUE(form.pratica.lPraticaModificata);
}

TEST_F(PraticaFormTest, ADateWithAShortYearBeingTypedReachesItsFieldOnSave)
{
    TPraticaForm &form = apri(1);
    window.show();
    QApplication::setActiveWindow(&window);
    auto *data =
        form.pagina(P::DatiGenerali)->findChild<NullableDateEdit *>("DATASCADENZALOCAZIONE");
    ASSERT_NE(data, nullptr);
    // The lease's end is typed only for a rented property.
    EXPECT_FALSE(data->isEnabled());
    // Clicking the box enables the date, which a user could not type into before.
    form.pagina(P::DatiGenerali)->findChild<QCheckBox *>("IMMOBILELOCATO")->click();
    ASSERT_TRUE(data->isEnabled());
    data->setFocus();
    scrivi(data, "30/6/28");
    // While the date is still being typed the field stays null. Saving must pick the text up
    // without the editor losing the focus, and the short year 28 becomes 2028.
    EXPECT_TRUE(form.pratica.ClientDataSetDATI.FieldByName("DATASCADENZALOCAZIONE")->IsNull());
    form.pratica.SalvaDataSetForm();
    EXPECT_EQ(form.pratica.ClientDataSetDATI.FieldByName("DATASCADENZALOCAZIONE")->AsDate(),
              QDate(2028, 6, 30));
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, PageSwitchesAndRowMovesReachTheHandlers)
{
    // Each section moves the current row and then looks at what the page did in response: which
    // tab it turned to, which editors it shows, which entries it offers.
    TPraticaForm &form = apri(1);
    window.show();
    QApplication::setActiveWindow(&window);

    // The transferees: a natural person, then a company, each with its page.
    form.dxNavBar1LinkClick(P::AventiCausa);
    EXPECT_EQ(form.pratica.Vista.cPagina, "cxTabSheetSOGGETTI");
    auto *soggetti = qobject_cast<QAbstractItemView *>(form.pagina(P::AventiCausa)->elencoPrincipale());
    QTabWidget *dettaglio = form.pagina(P::AventiCausa)->dettaglio();
    ASSERT_TRUE(soggetti && dettaglio);
    EXPECT_EQ(dettaglio->currentIndex(), 0);
    // Row 1 is the company from compilaPratica, so the detail turns to the registered office.
    // Going back to row 0, the natural person, must bring back the first tab.
    soggetti->setCurrentIndex(soggetti->model()->index(1, 0));
    EXPECT_EQ(dettaglio->tabText(dettaglio->currentIndex()), "Sede legale");
    soggetti->setCurrentIndex(soggetti->model()->index(0, 0));
    EXPECT_EQ(dettaglio->currentIndex(), 0);

    // The properties: a land parcel shows its urban zone and quality, a
    // building does not; the reliefs follow the row's typology.
    form.dxNavBar1LinkClick(P::Immobili);
    PracticePage *immobili = form.pagina(P::Immobili);
    auto *elenco = immobili->elencoPrincipale();
    EXPECT_EQ(form.pratica.Vista.nFuoco, FuocoPratica::Lista);
    QWidget *zona = immobili->editore("ZONATESTO");
    ASSERT_NE(zona, nullptr);
    EXPECT_FALSE(zona->isVisibleTo(immobili));
    // Row 3 is the sample data's only land parcel. Moving there and back shows that the editor
    // both appears and disappears with the row.
    elenco->setCurrentIndex(elenco->model()->index(3, 0));
    EXPECT_TRUE(zona->isVisibleTo(immobili));
    elenco->setCurrentIndex(elenco->model()->index(0, 0));
    EXPECT_FALSE(zona->isVisibleTo(immobili));
    auto *agevolazioni = qobject_cast<QComboBox *>(immobili->editore("AGEVOLAZIONI"));
    ASSERT_NE(agevolazioni, nullptr);
    QStringList voci;
    for (int k = 0; k < agevolazioni->count(); ++k)
        voci << agevolazioni->itemText(k);
    EXPECT_EQ(voci, AgevolazioniTipologia("IMMOBILE ABITATIVO"));

    // A text editor takes the focus from the list.
    QWidget *foglio = immobili->editore("FOGLIO");
    // Until now the focus was recorded as being in the list. Entering an editor has to change that
    // record, because the same keys mean different things in the two places.
    foglio->setFocus();
    EXPECT_EQ(form.pratica.Vista.nFuoco, FuocoPratica::EditorTesto);
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, RowCommandKeysActInAListAndEditTheTextInAnEditor)
{
    const struct {
        int codice;
        QKeySequence tasti;
    } casi[] = {
        {2, QKeySequence(Qt::CTRL | Qt::Key_C)},      {3, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {4, QKeySequence(Qt::Key_F7)},                {5, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {6, QKeySequence(Qt::SHIFT | Qt::Key_Insert)}, {7, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
    };
    // Counts runs per action code. A code that was never run reads as 0, since operator[] creates
    // the entry.
    std::map<int, int> eseguite;
    for (const auto &caso : casi)
        RegistraAzionePratica(caso.codice, {"Action", "Azione", {},
                                            [&eseguite, codice = caso.codice](TPratica &, TAzionePratica &) {
                                                ++eseguite[codice];
                                            },
                                            caso.tasti});
    TPraticaForm &form = apri(1);
    window.show();
    QApplication::setActiveWindow(&window);
    form.dxNavBar1LinkClick(P::Immobili);
    PracticePage *immobili = form.pagina(P::Immobili);
    QWidget *elenco = immobili->elencoPrincipale();
    auto *foglio = qobject_cast<QLineEdit *>(immobili->editore("FOGLIO"));
    ASSERT_NE(foglio, nullptr);
    for (const auto &caso : casi) {
        elenco->setFocus();
        // The count goes from 0 to 1 here. It is not reset, so the second check also expects 1:
        // the same keys in the editor must not have run the action again.
        QTest::keySequence(elenco, caso.tasti);
        EXPECT_EQ(eseguite[caso.codice], 1) << caso.codice;
        foglio->setFocus();
        QTest::keySequence(foglio, caso.tasti);
        EXPECT_EQ(eseguite[caso.codice], 1) << caso.codice << " in an editor";
    }
    // Inside the editor the keys did their editing: copy, then paste.
    foglio->setText("12");
    foglio->selectAll();
    QTest::keySequence(foglio, QKeySequence(Qt::CTRL | Qt::Key_C));
    // end(false) drops the selection and puts the cursor after the text, so the paste gives "12"
    // followed by "12". With the text still selected, the paste would replace it and leave "12",
    // which would prove nothing.
    foglio->end(false);
    QTest::keySequence(foglio, QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(foglio->text(), "1212");
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, ListsShowTheirFootersRowNumbersSentencesAndHighlights)
{
    // Kind 4 is used because the valuation page belongs to it.
    TPraticaForm &form = apri(4);
    // value() returns null for a list number the page does not have, and the cast passes null on,
    // so a missing grid shows up in the assertions below.
    auto griglia = [&form](P pagina, int elenco = 0) {
        return qobject_cast<DataGrid *>(form.pagina(pagina)->elenchi().value(elenco));
    };
    // Looks the column up by field name, so the checks do not depend on column order. The role
    // chooses between the text and, for example, the background colour.
    auto cella = [](DataGrid *grid, int row, const char *campo, int role = Qt::DisplayRole) {
        const int column = grid->dataModel()->columnOf(QLatin1String(campo));
        return grid->dataModel()->index(row, column).data(role);
    };

    // The properties are numbered; the valuation shows the practice's total
    // under the estimated values and its detail's sum under the totals.
    DataGrid *immobili = griglia(P::Immobili);
    ASSERT_NE(immobili, nullptr);
    EXPECT_EQ(immobili->dataModel()->headerData(0, Qt::Horizontal).toString(), "#");
    EXPECT_EQ(immobili->dataModel()->index(2, 0).data().toString(), "3");
    EXPECT_FALSE(immobili->isColumnHidden(0));
    EXPECT_GT(immobili->columnWidth(0), 0);
    form.dxNavBar1LinkClick(P::Valutazione);
    DataGrid *valutazione = griglia(P::Valutazione);
    DataGrid *dettaglio = griglia(P::Valutazione, 1);
    ASSERT_TRUE(valutazione && dettaglio);
    EXPECT_EQ(valutazione->dataModel()->footerText(
                  valutazione->dataModel()->columnOf("VALORESTIMATO")),
              TestoPiedeValoreStimato(form.pratica.nTotaleValoreStimato));
    // Without this, the footer comparison above would also pass with a total that had never been
    // calculated.
    EXPECT_GT(form.pratica.nTotaleValoreStimato, 0);
    // The first property has one detail row of 95 times 1800, hence this sum.
    EXPECT_EQ(dettaglio->dataModel()->footerText(dettaglio->dataModel()->columnOf("VALORETOTALE")),
              "171.000,00");
    // An estimated value that follows its detail is highlighted.
    TClientDataSet &beni = form.pratica.ClientDataSetIMMOBILI;
    // The flag is set on the first property only, so row 0 must be coloured while row 1 has no
    // background at all.
    beni.First();
    beni.Edit();
    beni.FieldByName("DETTAGLIOVALORESTIMATO")->SetAsBoolean(true);
    beni.Post();
    EXPECT_EQ(cella(valutazione, 0, "VALORESTIMATO", Qt::BackgroundRole).value<QColor>(),
              ColoreEvidenza());
    EXPECT_FALSE(cella(valutazione, 1, "VALORESTIMATO", Qt::BackgroundRole).isValid());

    // The deeds list composes its registration sentence.
    EXPECT_EQ(cella(griglia(P::Atti), 0, "REGISTRATOPRESSO").toString(),
              TestoRegistrazioneAtto(form.pratica.ClientDataSetATTI));
    // The comparison above uses the program's own function on both sides. Checking the first word
    // makes sure that the sentence is not empty.
    EXPECT_TRUE(cella(griglia(P::Atti), 0, "REGISTRATOPRESSO").toString().startsWith("Registrato"));
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, ASystemVariableKeepsItsNameAndDescription)
{
    TPraticaForm &form = apri(1);
    form.dxNavBar1LinkClick(P::DatiProposta);
    TClientDataSet &variabili = form.pratica.ClientDataSetVARIABILI;
    // The two variables differ in SISTEMA: one sets it, the other leaves it unset.
    aggiungiRiga(variabili, {{"TIPO", 1}, {"NOME", "SISTEMA1"}, {"DESCRIZIONE", "Di sistema"},
                             {"SISTEMA", true}});
    aggiungiRiga(variabili, {{"TIPO", 1}, {"NOME", "LIBERA"}, {"DESCRIZIONE", "Dell'utente"}});
    auto *grid = qobject_cast<DataGrid *>(form.pagina(P::DatiProposta)->elenchi().value(1));
    ASSERT_NE(grid, nullptr);
    DataSetModel *model = grid->dataModel();
    int sistema = -1, libera = -1;
    // The rows are found by name, since the practice may hold other variables and the list decides
    // their order. The starting value -1 lets the assertions catch a row that was not found.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString nome = model->index(row, model->columnOf("NOME")).data().toString();
        if (nome == "SISTEMA1")
            sistema = row;
        if (nome == "LIBERA")
            libera = row;
    }
    ASSERT_GE(sistema, 0);
    ASSERT_GE(libera, 0);
    // Only name and description of the system variable are locked. Its text stays editable, and so
    // does the name of the user's own variable.
    const struct {
        int row;
        const char *campo;
        bool modificabile;
    } casi[] = {{sistema, "NOME", false}, {sistema, "DESCRIZIONE", false},
                {sistema, "TESTO", true}, {libera, "NOME", true}};
    for (const auto &caso : casi) {
        const QModelIndex index = model->index(caso.row, model->columnOf(caso.campo));
        EXPECT_EQ(bool(model->flags(index) & Qt::ItemIsEditable), caso.modificabile) << caso.campo;
        // The background goes with the lock: a cell that cannot be edited has a colour of its own,
        // an editable one has none.
        EXPECT_EQ(index.data(Qt::BackgroundRole).isValid(), !caso.modificabile) << caso.campo;
    }
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, EditorButtonsOpenTheirDialogsOrWaitForThem)
{
    QStringList captions;
    DialoghiPratica dialoghi;
    // These replacements return at once with a fixed answer, so no real dialog opens. Returning
    // true stands for OK, and the reference parameter carries the new value back.
    dialoghi.EseguiParticelleGraffate = [](QString &cGraffati) {
        cGraffati = "12§401";
        return true;
    };
    QList<bool> editabili;
    // Also records the caption and whether editing was allowed. It refers to the two lists of this
    // test, which is why the dialogs are cleared before the test ends.
    dialoghi.EseguiMorvelEditor = [&](const QString &cCaption, QString &cTesto, bool lEditabile) {
        captions << cCaption;
        editabili << lEditabile;
        cTesto = "Testo lungo";
        return true;
    };
    // The zone dialog is left out on purpose, so that its button can be seen to stay disabled
    // while the parcel button is enabled.
    RegistraDialoghiPratica(dialoghi);
    TPraticaForm &form = apri(1);
    form.dxNavBar1LinkClick(P::Immobili);
    // Finds a button by its tool tip among those that share the editor's parent, as one editor may
    // have several. It returns null when none matches.
    auto pulsante = [&form](P pagina, const char *campo, const QString &suggerimento) {
        QWidget *editor = form.pagina(pagina)->editore(QLatin1String(campo));
        QToolButton *trovato = nullptr;
        for (QToolButton *b : editor->parentWidget()->findChildren<QToolButton *>())
            if (b->toolTip() == suggerimento)
                trovato = b;
        return trovato;
    };
    QToolButton *zona = pulsante(P::Immobili, "ZONATESTO", "Scelta della zona urbanistica");
    QToolButton *graffate = pulsante(P::Immobili, "GRAFFATITESTO", "Particella graffate");
    QToolButton *note = pulsante(P::Immobili, "NOTE", "Modifica avanzata");
    ASSERT_TRUE(zona && graffate && note);
    EXPECT_FALSE(zona->isEnabled()); // the zones come with the archives
    ASSERT_TRUE(graffate->isEnabled());
    graffate->click();
    TClientDataSet &immobili = form.pratica.ClientDataSetIMMOBILI;
    // One click fills two fields: GRAFFATI takes the coded value from the dialog and GRAFFATITESTO
    // a text for display.
    EXPECT_EQ(immobili.FieldByName("GRAFFATI")->AsString(), "12§401");
    EXPECT_FALSE(immobili.FieldByName("GRAFFATITESTO")->AsString().isEmpty());
    note->click();
    EXPECT_EQ(captions, QStringList{"Note"});
    EXPECT_EQ(immobili.FieldByName("NOTE")->AsString(), "Testo lungo");
    // Both dialogs have written to the property, and browse state shows that the row was posted
    // and not left in edit.
    EXPECT_EQ(immobili.State(), dsBrowse);
    // A long text the layout made read-only opens without OK.
    ElementoLayout solaLettura;
    solaLettura.cElemento = "IMMOBILI.NOTE";
    solaLettura.lSolaLettura = true;
    // The layout turns the notes read-only while the page is open. The button still works, but the
    // second call receives false, hence the list of true followed by false.
    form.pratica.Vista.AggiornaLayout({solaLettura});
    note->click();
    EXPECT_EQ(editabili, (QList<bool>{true, false}));

    EXPECT_NE(pulsante(P::Atti, "NOTE2", "Genera testo da elenco immobili"), nullptr);
    EXPECT_NE(pulsante(P::Atti, "NOTE2", "Modifica avanzata"), nullptr);
    AzzeraDialoghiPratica();
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, ThePartyDetailHeightAndItemsFollowTheSideAndKind)
{
    // Kinship and tax relief depend on the side and on the kind: the first side of kind 1 shows
    // neither, the second side shows the relief, and in kind 3 both. The height grows with them,
    // from 234 to 263 to 292.
    const struct {
        int nTipo;
        P pagina;
        int altezza;
        bool parentela, agevolazione;
    } casi[] = {
        {1, P::DantiCausa, 234, false, false},
        {1, P::AventiCausa, 263, false, true},
        {3, P::AventiCausa, 292, true, true},
    };
    for (const auto &c : casi) {
        TPraticaForm &form = apri(c.nTipo);
        form.show();
        form.dxNavBar1LinkClick(c.pagina);
        PracticePage *page = form.pagina(c.pagina);
        // The side's height, or more where the first tab's fields need it.
        EXPECT_GE(page->dettaglio()->height(), c.altezza);
        EXPECT_EQ(page->editore("PARENTELA")->isVisibleTo(page), c.parentela);
        EXPECT_EQ(page->editore("AGEVOLAZIONE")->isVisibleTo(page), c.agevolazione);
        EXPECT_EQ(page->etichetta("PARENTELA")->text(), "Grado di parentela:");
        form.pratica.lPraticaModificata = false;
        // Closes the window that the document area wraps around the form, so the next case starts
        // with a new practice.
        form.parentWidget()->close();
    }
}

TEST_F(PraticaFormTest, ADivisionOffersItsCoOwnersAndNoSides)
{
    TPraticaForm &form = apri(4);
    NavigationBar *barra = form.barraNavigazione();
    EXPECT_TRUE(barra->voce(P::DantiCausa)->isHidden());
    EXPECT_TRUE(barra->voce(P::AventiCausa)->isHidden());
    EXPECT_FALSE(barra->voce(P::Soggetti)->isHidden());
    EXPECT_TRUE(barra->gruppo(kGruppoProposta)->isHidden());
    form.dxNavBar1LinkClick(P::Soggetti);
    EXPECT_EQ(form.pagina(P::Soggetti)->gruppo("GroupcxGridSOGGETTI")->title(),
              "Elenco dei soggetti");
    // compilaPratica writes four parties, so a count of 2 shows that the table is narrowed to part
    // of them on this page.
    EXPECT_EQ(form.pratica.ClientDataSetSOGGETTI.RecordCount(), 2);
    // Changing the kind back offers the sides again.
    auto *tipo = form.pagina(P::DatiGenerali)->findChild<QComboBox *>("TIPOCONTRATTO");
    // The box counts from 0 and the field from 1, so entry 0 stores kind 1.
    tipo->setCurrentIndex(0);
    EXPECT_EQ(form.pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->AsInteger(), 1);
    EXPECT_FALSE(barra->voce(P::DantiCausa)->isHidden());
    EXPECT_TRUE(barra->voce(P::Soggetti)->isHidden());
    // The page being shown was the co-owners', which the new kind no longer offers, so the form
    // has to move to one that it does.
    EXPECT_EQ(form.paginaCorrente(), P::DatiGenerali);
}

// The registration page names the form the deed's date pays with: the F23
// up to 31 August 2020, the F24 from the day after.
TEST_F(PraticaFormTest, TheRegistrationPaymentGroupNamesTheFormOfTheDeedsDate)
{
    TPraticaForm &form = apri(1);
    window.show();
    QApplication::setActiveWindow(&window);
    // The first two dates are the last day of one form and the first day of the other. The later
    // two go back and forward again, so the title must follow a change in either direction.
    const struct {
        const char *digitato;
        const char *titolo;
    } casi[] = {
        {"31/08/2020", "Versamento con modello F23"},
        {"01/09/2020", "Versamento con modello F24"},
        {"02/01/2019", "Versamento con modello F23"},
        {"15/04/2026", "Versamento con modello F24"},
    };
    for (const auto &caso : casi) {
        form.dxNavBar1LinkClick(P::DatiPreliminare);
        auto *data = form.pagina(P::DatiPreliminare)->findChild<NullableDateEdit *>("DATASTIPULA");
        ASSERT_NE(data, nullptr);
        data->setFocus();
        data->selectAll();
        QTest::keyClicks(data, QString::fromLatin1(caso.digitato));
        // Tab leaves the editor, which completes the typed date before the registration page reads
        // it.
        QTest::keyClick(data, Qt::Key_Tab);
        form.dxNavBar1LinkClick(P::RegistrazionePreliminare);
        EXPECT_EQ(form.pagina(P::RegistrazionePreliminare)->gruppo("GroupF23")->title(),
                  caso.titolo)
            << caso.digitato;
    }
    // The proposal's deed has a date of its own.
    TClientDataSet &dati = form.pratica.ClientDataSetDATI;
    // The proposal's date is put in 2019 while the preliminary contract keeps 15/04/2026 from the
    // last case. Both pages use the same group name, so each title must come from the date of its
    // own deed.
    dati.Edit();
    dati.FieldByName("DATASTIPULA1")->SetAsDate(QDate(2019, 5, 2));
    dati.Post();
    form.dxNavBar1LinkClick(P::RegistrazioneProposta);
    EXPECT_EQ(form.pagina(P::RegistrazioneProposta)->gruppo("GroupF23")->title(),
              "Versamento con modello F23");
    form.dxNavBar1LinkClick(P::RegistrazionePreliminare);
    EXPECT_EQ(form.pagina(P::RegistrazionePreliminare)->gruppo("GroupF23")->title(),
              "Versamento con modello F24");
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, TheKindAndTheCadastreShowTheirGroupsAndEditors)
{
    // The expected flags for one kind and cadastre. Kind decides between the practice's address
    // and typology and the property's place and description. CT brings in the quality editor, and
    // the property's own address appears for kind 4 with CF only.
    struct Caso {
        int tipo;
        const char *catasto;
        bool lIndirizzoPratica, lTipologia, lLuogo, lIndirizzoImmobile, lDescrizione;
        bool lUbicazione, lQualita;
    };
    const Caso casi[] = {
        {1, "CF", true, true, false, false, false, true, false},
        {1, "CT", true, true, false, false, false, false, true},
        {4, "CF", false, false, true, true, true, false, false},
        {4, "CT", false, false, true, false, true, false, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::to_string(c.tipo) + c.catasto);
        TPraticaForm &form = apri(c.tipo);
        form.dxNavBar1LinkClick(P::Immobili);
        TClientDataSet &immobili = form.pratica.ClientDataSetIMMOBILI;
        ASSERT_FALSE(immobili.IsEmpty());
        // The cadastre is changed after the page has been shown, so the groups have to react to
        // the posted row and not just to the page being opened.
        immobili.Edit();
        immobili.FieldByName("CATASTO")->SetAsString(c.catasto);
        immobili.Post();
        PracticePage *generali = form.pagina(P::DatiGenerali);
        PracticePage *page = form.pagina(P::Immobili);
        // This group lies on the general data page, and isVisibleTo answers for that page even
        // though another one is in front.
        EXPECT_EQ(generali->gruppo("GroupINDIRIZZO")->isVisibleTo(generali), c.lIndirizzoPratica);
        const std::pair<const char *, bool> gruppi[] = {
            {"GroupTIPOLOGIA", c.lTipologia},
            {"GroupLUOGOIMMOBILE", c.lLuogo},
            {"GroupINDIRIZZOIMMOBILE", c.lIndirizzoImmobile},
            {"GroupDESCRIZIONEIMMOBILE", c.lDescrizione}};
        for (const auto &[nome, visibile] : gruppi)
            EXPECT_EQ(page->gruppo(nome)->isVisibleTo(page), visibile) << nome;
        EXPECT_EQ(page->etichetta("UBICAZIONE")->isVisibleTo(page), c.lUbicazione);
        EXPECT_EQ(page->etichetta("UBICAZIONE_QUALITA")->isVisibleTo(page), c.lQualita);
        EXPECT_EQ(page->editore("UBICAZIONE_QUALITA")->isVisibleTo(page), c.lQualita);
        form.pratica.lPraticaModificata = false;
        form.close();
    }
}

TEST_F(PraticaFormTest, TheKeyboardDrivesTheBarAndAShownPageFocusesItsList)
{
    TPraticaForm &form = apri(1);
    window.show();
    QApplication::setActiveWindow(&window);
    NavigationBar *barra = form.barraNavigazione();
    barra->setFocus();
    barra->setCurrentItem(barra->voce(P::DantiCausa));
    // Down must move the highlight without opening anything. Only Return changes the page, and
    // then the focus passes to that page's list, so rows can be worked on straight away.
    premi(barra, Qt::Key_Down);
    EXPECT_EQ(barra->currentItem(), barra->voce(P::AventiCausa));
    EXPECT_EQ(form.paginaCorrente(), P::DatiGenerali); // arrows only move
    premi(barra, Qt::Key_Return);
    EXPECT_EQ(form.paginaCorrente(), P::AventiCausa);
    EXPECT_EQ(QApplication::focusWidget(), form.pagina(P::AventiCausa)->elencoPrincipale());
    // F6 goes back to the bar.
    premi(&form, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), barra);
}

TEST_F(PraticaFormTest, APropertyIsAddedAndFilledFromTheKeyboardAlone)
{
    // Registers the real row commands. Without them Ctrl+Ins below would have nothing to run.
    RegistraOperazioniRighe();
    TPraticaForm &form = apri(1);
    window.show();
    QApplication::setActiveWindow(&window);
    NavigationBar *barra = form.barraNavigazione();
    barra->setFocus();
    barra->setCurrentItem(barra->voce(P::DatiGenerali));
    // The limit of four steps turns an entry that cannot be reached into a failed assertion and
    // not an endless loop.
    for (int k = 0; k < 4 && barra->currentItem() != barra->voce(P::Immobili); ++k)
        QTest::keyClick(barra, Qt::Key_Down);
    QTest::keyClick(barra, Qt::Key_Return);
    ASSERT_EQ(form.paginaCorrente(), P::Immobili);
    QWidget *elenco = QApplication::focusWidget();
    ASSERT_EQ(elenco, form.pagina(P::Immobili)->elencoPrincipale());

    TClientDataSet &immobili = form.pratica.ClientDataSetIMMOBILI;
    const int prima = immobili.RecordCount();
    // Appends a row from the list. Tab then leads into the row's editors, and up to seven presses
    // are allowed before the sheet number has to be reached.
    QTest::keySequence(elenco, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    QWidget *foglio = form.pagina(P::Immobili)->editore("FOGLIO");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int k = 0; k < 6 && QApplication::focusWidget() != foglio; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), foglio);
    QTest::keyClicks(foglio, "27");
    QTest::keyClick(foglio, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), foglio); // Enter moved on
    // The new row may still be in insert state with its text pending. Saving posts it, and only
    // then are the count and the field reliable.
    form.pratica.SalvaDataSetForm();
    EXPECT_EQ(immobili.RecordCount(), prima + 1);
    EXPECT_EQ(immobili.FieldByName("FOGLIO")->AsString(), "27");
    form.pratica.lPraticaModificata = false;
}

// Every page each kind offers is reached from the navigation bar with the
// arrows and Enter; on a list page Ctrl+Ins appends a row; Tab reaches every
// editor shown, and the texts typed into the plain ones reach their fields.
TEST_F(PraticaFormTest, EveryPageOfEveryKindIsFilledFromTheKeyboardAlone)
{
    RegistraOperazioniRighe();
    window.show();
    QApplication::setActiveWindow(&window);
    for (int nTipo = 1; nTipo <= 4; ++nTipo) {
        TPraticaForm &form = apri(nTipo);
        NavigationBar *barra = form.barraNavigazione();
        // Counts on across the pages of one kind, so each editor gets a text of its own, K1, K2
        // and so on, and a value landing in the wrong field is noticed.
        int n = 0;
        for (const TGruppoNavigazione &gruppo : GruppiNavigazione())
        for (const TVoceNavigazione &v : gruppo.voci) {
            // An entry can be out of reach because it is hidden itself or because its group is.
            QTreeWidgetItem *item = barra->voce(v.pagina);
            if (!item || item->isHidden() || item->parent()->isHidden())
                continue;
            // The taxes page opens only with the calculations, a library above.
            if (v.pagina == P::CalcoloImposte && !CalcoliPraticaRegistrati().CreaNegozi)
                continue;
            SCOPED_TRACE(std::to_string(nTipo) + " " + item->text(0).toStdString());
            barra->setFocus();
            // Starts again from the top for each page, so the entry is reached with the Down key
            // alone. Sixty steps are the upper limit.
            barra->setCurrentItem(barra->topLevelItem(0));
            for (int k = 0; k < 60 && barra->currentItem() != item; ++k)
                QTest::keyClick(barra, Qt::Key_Down);
            ASSERT_EQ(barra->currentItem(), item);
            QTest::keyClick(barra, Qt::Key_Return);
            ASSERT_EQ(form.paginaCorrente(), v.pagina)
                << (dialogs.messages().isEmpty()
                        ? std::string()
                        : dialogs.messages().last().message.text.toStdString());
            PracticePage *page = form.pagina(v.pagina);
            // A list page focuses its list (the valuation page the detail of
            // the current property); Ctrl+Ins appends a row there. Lots are
            // made from the properties and co-owners, not appended.
            if (page->elencoPrincipale() && DataSetPagina(form.pratica, v.pagina) &&
                v.pagina != P::Lotti) {
                auto *elenco = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
                // The focused widget must be one of this page's own lists, otherwise the append
                // would act somewhere else.
                ASSERT_TRUE(elenco && page->elenchi().contains(elenco));
                QTest::keySequence(elenco, QKeySequence(Qt::CTRL | Qt::Key_Insert));
            }
            std::set<QWidget *> raggiunti;
            std::map<QLineEdit *, QString> scritti;
            QWidget *primo = QApplication::focusWidget();
            raggiunti.insert(primo);
            // Walks round the page with Tab and stops on returning to the first widget or to one
            // already seen. The limit of 400 covers a focus chain that never closes.
            for (int k = 0; k < 400; ++k) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *w = QApplication::focusWidget();
                if (w == primo || !raggiunti.insert(w).second)
                    break;
                auto *line = qobject_cast<QLineEdit *>(w);
                // Types only into empty, editable lines that are bound to a field and have no
                // validator, mask or hint, since those would refuse or reshape a text such as K7.
                if (line && !line->isReadOnly() && !line->validator() && line->text().isEmpty() &&
                    line->inputMask().isEmpty() && !line->property("hint").isValid() &&
                    line->findChild<FieldBinder *>()) {
                    const QString testo = QStringLiteral("K%1").arg(++n);
                    QTest::keyClicks(line, testo);
                    // A line takes no more than its field keeps.
                    if (const int size = line->findChild<FieldBinder *>()->field()->Size()) {
                        EXPECT_EQ(line->text(), testo.left(size));
                    }
                    // Keeps what the line accepted, not what was typed, because the text may have
                    // been cut to the field's size.
                    scritti[line] = line->text();
                }
            }
            for (const TGruppoPagina &g : page->descrizione().gruppi)
                for (const TCampoPagina &c : g.campi) {
                    // Field names in the page description may contain a # that the editor's name
                    // does not have, so it is removed before the lookup.
                    QWidget *editor = page->editore(QString::fromLatin1(c.campo).remove(u'#'));
                    if (editor && editor->isVisible() && editor->isEnabled() &&
                        (editor->focusPolicy() & Qt::TabFocus)) {
                        // A composite editor is reached through its inner line.
                        EXPECT_TRUE(std::any_of(raggiunti.begin(), raggiunti.end(),
                                                [editor](QWidget *w) {
                                                    return w == editor || editor->isAncestorOf(w);
                                                }))
                            << c.campo;
                    }
                }
            // Writes the last pending editor and posts the row before the fields are compared with
            // the typed texts.
            form.pratica.SalvaDataSetForm();
            for (const auto &[line, testo] : scritti) {
                TField *field = line->findChild<FieldBinder *>()->field();
                ASSERT_TRUE(field) << line->objectName().toStdString();
                // Compared without regard to case, so a field that stores its text in capitals or
                // small letters still matches.
                EXPECT_EQ(field->AsString().compare(testo, Qt::CaseInsensitive), 0)
                    << line->objectName().toStdString() << ": " << field->AsString().toStdString()
                    << " typed " << testo.toStdString();
            }
        }
        // Checked before the form is closed, so it covers the questions raised while filling the
        // pages. A question here would mean that the keyboard path was interrupted.
        EXPECT_TRUE(dialogs.asked().isEmpty())
            << dialogs.asked().front().message.text.toStdString();
        form.pratica.lPraticaModificata = false;
        form.close();
    }
}

TEST_F(PraticaFormTest, EnterAndTabGoFromEditorToEditorInLayoutOrder)
{
    TPraticaForm &form = apri(1);
    window.show();
    QApplication::setActiveWindow(&window);
    PracticePage *page = form.pagina(P::DatiGenerali);
    QWidget *comune = page->editore("COMUNE");
    comune->setFocus();
    // Return has to do what Tab does: leave the editor for the next one in layout order.
    premi(comune, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), page->editore("PROVINCIA"));
    for (const char *next : {"CAP", "CODICECOMUNE", "FRAZIONE"}) {
        premi(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page->editore(next)) << next;
    }

    // From a list Tab goes on to the editors of its row.
    form.dxNavBar1LinkClick(P::Vincoli);
    auto *lista = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
    ASSERT_NE(lista, nullptr);
    // An item view normally uses Tab to step through its cells. With that turned off, the key
    // leaves the list for the editors.
    EXPECT_FALSE(lista->tabKeyNavigation());
}

TEST_F(PraticaFormTest, TheMortgageTabsRangeTheListAndRebindTheirNotes)
{
    TPraticaForm &form = apri(1);
    form.dxNavBar1LinkClick(P::IpoCatastale);
    PracticePage *page = form.pagina(P::IpoCatastale);
    // One notes editor serves both tabs. It is bound to NOTEIPOCATASTALI1 on the first and to
    // NOTEIPOCATASTALI2 on the second.
    auto *note = page->findChild<QPlainTextEdit *>("NOTEIPOCATASTALI");
    ASSERT_NE(note, nullptr);
    scrivi(note, "Nota planimetrie");
    // The note just typed has to be stored under the first tab's field before the editor changes
    // over. The editor then shows the second note, which is empty because the sample data sets
    // none.
    page->schede()->setCurrentIndex(1);
    TClientDataSet &dati = form.pratica.ClientDataSetDATI;
    EXPECT_EQ(dati.FieldByName("NOTEIPOCATASTALI1")->AsString(), "Nota planimetrie");
    EXPECT_EQ(note->toPlainText(), "");
    // The tag is the tab's index from 0, while the rows are typed from 1. Tag 1 therefore selects
    // the row with TIPO 2, the second of the two sample rows.
    EXPECT_EQ(form.pratica.TagIPOCATASTALE, 1);
    EXPECT_EQ(form.pratica.ClientDataSetIPOCATASTALE.FieldByName("DESCRIZIONE")->AsString(),
              "Visura storica per immobile");
    scrivi(note, "Nota visure");
    EXPECT_EQ(dati.FieldByName("NOTEIPOCATASTALI2")->AsString(), "Nota visure");
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, SmallScreensFoldTheDocumentGroupsIntoEachOther)
{
    TPraticaForm &form = apri(1);
    NavigationBar *barra = form.barraNavigazione();
    // Sets the screen height by hand, so the result does not depend on the machine running the
    // test. At 768 the groups fold, at 800 they no longer do.
    barra->setAltezzaSchermo(768);
    barra->piegaSuSchermoPiccolo();
    EXPECT_FALSE(barra->gruppo(kGruppoProposta)->isExpanded());
    EXPECT_FALSE(barra->gruppo(kGruppoPreliminare)->isExpanded());
    // On a small screen opening one of these groups folds the other, and this is tried both ways.
    // Group 0 takes no part and stays open.
    barra->gruppo(kGruppoDocumenti)->setExpanded(false);
    barra->gruppo(kGruppoProposta)->setExpanded(true);
    EXPECT_FALSE(barra->gruppo(kGruppoDocumenti)->isExpanded());
    barra->gruppo(kGruppoDocumenti)->setExpanded(true);
    EXPECT_FALSE(barra->gruppo(kGruppoProposta)->isExpanded());
    EXPECT_TRUE(barra->gruppo(0)->isExpanded());
    // A taller screen leaves every group as the user puts it.
    barra->setAltezzaSchermo(800);
    barra->gruppo(kGruppoProposta)->setExpanded(true);
    EXPECT_TRUE(barra->gruppo(kGruppoDocumenti)->isExpanded());
}

TEST_F(PraticaFormTest, MenuItemsWithoutTheirHandlerAreShownDisabled)
{
    int appesi = 0;
    // Only code 5 gets a handler, so "Appendi" is enabled while "Ordina immobili", which has none,
    // is listed but greyed.
    RegistraAzionePratica(
        5, {"ActionAppendi", "Appendi", {}, [&](TPratica &, TAzionePratica &) { ++appesi; }});
    TPraticaForm &form = apri(1);
    form.dxNavBar1LinkClick(P::Immobili);
    QMenu popup;
    // Fills the menu without showing it, so its entries can be examined without an open popup.
    form.PopupMenuOPERAZIONIPopup(popup, nullptr);
    QAction *appendi = nullptr, *ordina = nullptr;
    for (QAction *a : popup.actions()) {
        if (a->text() == "Appendi")
            appendi = a;
        if (a->text() == "Ordina immobili")
            ordina = a;
    }
    ASSERT_TRUE(appendi && ordina);
    EXPECT_TRUE(appendi->isEnabled());
    EXPECT_FALSE(ordina->isEnabled());
    appendi->trigger();
    EXPECT_EQ(appesi, 1);
    // Four entries come first, at indexes 0 to 3, so the separator is at index 4.
    EXPECT_TRUE(popup.actions()[4]->isSeparator()); // after "Elimina"
}

TEST_F(PraticaFormTest, TheMenuKeyOpensTheOperationsOfTheFocusedList)
{
    TPraticaForm &form = apri(4);
    window.show();
    form.dxNavBar1LinkClick(P::Valutazione);
    QStringList voci;
    // Reads the entries of whatever popup is open, leaving out separators, and closes it. If none
    // is open the list stays empty and the comparison fails.
    auto leggi = [&voci] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction *a : popup->actions())
            if (!a->isSeparator())
                voci << a->text();
        popup->close();
    };
    // List 1 is the detail below the valuation. Its menu has two entries for appending details,
    // which tell whether the operations belong to the focused list.
    QAbstractItemView *dettaglio = form.pagina(P::Valutazione)->elenchi().value(1);
    ASSERT_NE(dettaglio, nullptr);
    // Queued before the event is sent, because the menu runs its own event loop and sendEvent
    // returns only after the menu has closed.
    QTimer::singleShot(0, leggi);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          dettaglio->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dettaglio, &key);
    EXPECT_EQ(voci, QStringList({"Appendi", "Appendi dettaglio per nuda proprietà e usufrutto ...",
                                 "Appendi dettaglio da superficie/consistenza", "Inserisci",
                                 "Duplica", "Elimina"}));
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, TheArticleTextKeepsItsFormattingWhenTyped)
{
    TPraticaForm &form = apri(1);
    form.dxNavBar1LinkClick(P::TestoProposta);
    QTextEdit *testo = form.pagina(P::TestoProposta)->editorTesto();
    TClientDataSet &proposta = form.pratica.ClientDataSetPROPOSTA;
    // Makes sure that the page edits the proposal's table, which the rest of the test changes and
    // reads directly.
    ASSERT_EQ(form.pratica.DataSourceDOCUMENTO, &proposta);
    proposta.Edit();
    // A short rich text with one bold word. Its markup is what has to survive the typing.
    proposta.FieldByName("TESTO")->SetAsString(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Testo {\\b grassetto} finale.}");
    proposta.Post();
    testo->moveCursor(QTextCursor::End);
    scrivi(testo, "!");
    // Read straight after the key press, without a save. The field must still hold rich text with
    // its bold mark, not the plain text of the editor.
    const QString rtf = proposta.FieldByName("TESTO")->AsString();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\b")) << rtf.toStdString();
    EXPECT_TRUE(testo->toPlainText().endsWith("finale.!"));
}

TEST_F(PraticaFormTest, TheDaStampareBoxShowsAndSetsWhetherTheArticleIsPrinted)
{
    TPraticaForm &form = apri(1);
    form.dxNavBar1LinkClick(P::TestoProposta);
    auto *box = form.pagina(P::TestoProposta)->findChild<QCheckBox *>("cxDBCheckBoxDASTAMPARE");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Da stampare");
    EXPECT_TRUE(box->isVisibleTo(form.pagina(P::TestoProposta)));
    TClientDataSet &proposta = form.pratica.ClientDataSetPROPOSTA;
    TField *stampa = proposta.FieldByName("DASTAMPARE");
    // The box has to follow the table in three ways: a value set in code, a click that writes to
    // the field, and a move to another row.
    proposta.Last();
    proposta.Edit();
    stampa->SetAsBoolean(false);
    proposta.Post();
    EXPECT_FALSE(box->isChecked());
    // The box was unticked, so one click makes it true, and the field must show this before
    // anything is posted explicitly.
    box->click();
    EXPECT_TRUE(stampa->AsBoolean());
    proposta.First();
    EXPECT_EQ(box->isChecked(), stampa->AsBoolean());
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, AListWithoutRowsHidesItsDetailUntilTheFirstRowIsPosted)
{
    // Creates the practice directly and not through apri, which would fill the tables. Here the
    // lists have to be empty.
    menu->btnNuovo[0]->trigger();
    TPraticaForm &form = *menu->activeForm();
    form.dxNavBar1LinkClick(P::Vincoli);
    PracticePage *page = form.pagina(P::Vincoli);
    EXPECT_FALSE(page->gruppo("GroupVINCOLO")->isVisibleTo(page));
    EXPECT_TRUE(page->gruppo("GroupNOTEVINCOLI")->isVisibleTo(page)); // the practice's own notes
    // The helper posts the row, and from then on the group for the current row has something to
    // show.
    aggiungiRiga(form.pratica.ClientDataSetVINCOLI, {{"ORDINE", 1}, {"DESCRIZIONE", "Vincolo"}});
    EXPECT_TRUE(page->gruppo("GroupVINCOLO")->isVisibleTo(page));

    form.dxNavBar1LinkClick(P::AventiCausa);
    PracticePage *soggetti = form.pagina(P::AventiCausa);
    EXPECT_FALSE(soggetti->dettaglio()->isVisibleTo(soggetti));
    form.pratica.lPraticaModificata = false;
}

// No label, button or editor narrower than its size hint (as far as its
// maximum width lets it grow), and no two of them overlapping.
void controllaPagina(QWidget *page, const QString &where)
{
    QList<QWidget *> leaves;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isVisibleTo(page))
            continue;
        // Only these kinds of widget are measured. Containers are left out, since they naturally
        // enclose others.
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
            qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
            qobject_cast<QPlainTextEdit *>(w)) {
            if (qobject_cast<QAbstractButton *>(w) && qobject_cast<QLineEdit *>(w->parent()))
                continue; // the trailing button of a line edit is its own
            // The line inside an editable combo box belongs to the box, which is measured as a
            // whole.
            if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parent()))
                continue;
            leaves << w;
        }
    }
    for (QWidget *w : leaves) {
        // A widget whose hint is 120 but whose maximum is 80 has to be at least 80 wide, so a
        // deliberate limit does not count as a fault.
        const int wanted = std::min(w->sizeHint().width(), w->maximumWidth());
        EXPECT_GE(w->width(), wanted)
            << where.toStdString() << ": " << w->metaObject()->className() << " "
            << w->objectName().toStdString() << " " << w->property("text").toString().toStdString();
    }
    for (int i = 0; i < leaves.size(); ++i)
        for (int j = i + 1; j < leaves.size(); ++j) {
            // Positions are relative to the parent, so rectangles can be compared only between
            // widgets that share one.
            if (leaves[i]->parentWidget() != leaves[j]->parentWidget())
                continue;
            EXPECT_FALSE(leaves[i]->geometry().intersects(leaves[j]->geometry()))
                << where.toStdString() << ": " << leaves[i]->objectName().toStdString() << " over "
                << leaves[j]->objectName().toStdString();
        }
}

TEST_F(PraticaFormTest, EveryPageOfEveryKindFitsTheSmallScreens)
{
    CalcoliPratica calcoli;
    // Stands in for the real calculations and reports success, so the taxes page can be opened and
    // measured like the others.
    calcoli.CreaNegozi = [](TPratica &) { return true; };
    RegistraCalcoliPratica(calcoli);
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        window.resize(size);
        window.show();
        for (int nTipo = 1; nTipo <= 4; ++nTipo) {
            TPraticaForm &form = apri(nTipo);
            NavigationBar *barra = form.barraNavigazione();
            for (const TDescrizionePagina &d : DescrizioniPagine()) {
                QTreeWidgetItem *item = barra->voce(d.pagina);
                if (item->isHidden() || item->parent()->isHidden())
                    continue;
                form.dxNavBar1LinkClick(d.pagina);
                // Lets pending layout work finish, so the sizes measured are the final ones.
                QApplication::processEvents();
                ASSERT_EQ(form.paginaCorrente(), d.pagina);
                controllaPagina(form.cxPageControlMAIN()->currentWidget(),
                                QStringLiteral("%1x%2 tipo %3 %4")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(nTipo)
                                    .arg(item->text(0)));
            }
            form.pratica.lPraticaModificata = false;
            form.parentWidget()->close();
        }
    }
    // Puts back an empty set, because the fixture's TearDown clears the row actions but not the
    // calculations.
    RegistraCalcoliPratica({});
}

// The notes groups of the report pages open the notes menu.
TEST_F(PraticaFormTest, TheNotesGroupsButtonOffersTheTextFromTheProperties)
{
    TPraticaForm &form = apri(1);
    window.show();
    const std::pair<P, const char *> gruppi[] = {
        {P::IpoCatastale, "GroupIPOCATASTALE"}, {P::Urbanistica, "GroupURBANISTICA"},
        {P::Certificazioni, "GroupCERTIFICAZIONE"}, {P::Altro, "GroupALTRO"},
        {P::Sopralluoghi, "GroupSOPRALLUOGO"}};
    for (const auto &[pagina, gruppo] : gruppi) {
        SCOPED_TRACE(gruppo);
        form.dxNavBar1LinkClick(pagina);
        // The button's name is that of its group followed by Button0, for example
        // GroupALTROButton0.
        auto *button = form.findChild<QToolButton *>(QString::fromLatin1(gruppo) + "Button0");
        ASSERT_NE(button, nullptr);
        QStringList voci;
        // Runs inside the menu's event loop while click() is still waiting. It refers to locals of
        // this pass, which is fine because click() returns before they go out of scope.
        QTimer::singleShot(0, [&] {
            if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                EXPECT_EQ(popup->objectName(), "PopupMenuANNOTAZIONI");
                for (QAction *a : popup->actions())
                    voci << a->text();
                popup->close();
            }
        });
        button->click();
        EXPECT_EQ(voci, QStringList{"Genera testo da elenco immobili ..."});
    }
    // The restrictions page has a list as well, but its group does not offer this button.
    EXPECT_EQ(form.findChild<QToolButton *>("GroupVINCOLOButton0"), nullptr);
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, AGroupButtonOpensItsListsMenuAtItsLowerLeftCorner)
{
    TPraticaForm &form = apri(1);
    window.resize(1024, 768);
    window.show();
    const struct {
        P pagina;
        const char *elenco;
        // Tells whether the click also moves the focus to the list: expected for the parties and
        // the deeds, not for the properties.
        bool lFuoco;
    } casi[] = {{P::DantiCausa, "cxGridSOGGETTI", true},
                {P::Immobili, "cxGridIMMOBILI", false},
                {P::Atti, "cxGridATTI", true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.elenco);
        form.dxNavBar1LinkClick(c.pagina);
        auto *button =
            form.findChild<QToolButton *>(QStringLiteral("Group") + c.elenco + "Button0");
        ASSERT_NE(button, nullptr);
        auto *lista = form.findChild<QAbstractItemView *>(c.elenco);
        // Moves the focus away from the list first, because opening the page may have put it
        // there. Only then does the final check show what the click did.
        form.barraNavigazione()->setFocus();
        QStringList voci;
        QPoint dove;
        QTimer::singleShot(0, [&] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!popup)
                return;
            // The position is taken while the popup is open, as it is closed before click()
            // returns.
            dove = popup->pos();
            for (QAction *a : popup->actions())
                if (!a->isSeparator())
                    voci << a->text();
            popup->close();
        });
        button->click();
        EXPECT_TRUE(voci.contains("Appendi"));
        // Below the button, moved left only as far as the screen needs.
        const QPoint angolo = button->mapToGlobal(button->rect().bottomLeft());
        EXPECT_EQ(dove.y(), angolo.y());
        EXPECT_LE(dove.x(), angolo.x());
        EXPECT_EQ(window.focusWidget() == lista, c.lFuoco);
    }
    form.pratica.lPraticaModificata = false;
}

TEST_F(PraticaFormTest, TheLotsPageRebuildsTheTreeAndShowsItAsAChart)
{
    TPraticaForm &form = apri(4);
    window.resize(1024, 768);
    window.show();
    form.showMaximized();
    QList<bool> ricostruzioni;
    // Replaces the rebuilding of the lots and records the flag it is given. The rows are added
    // only when the table is empty, so a further call does not double them.
    form.pratica.AggiornaLotti = [&](bool lAzzera) {
        ricostruzioni << lAzzera;
        TDataSet &lotti = form.pratica.ClientDataSetLOTTI;
        if (!lotti.IsEmpty())
            return;
        aggiungiRiga(lotti, {{"TIPO", 0}, {"PADRE", 0}, {"DESCRIZIONE", "ROSSI\r\nMARIO"}});
        // After the post the cursor is on the co-owner just added, so this is its id. The next row
        // uses it as its parent.
        const int socio = lotti.FieldByName("IDUNICO")->AsInteger();
        aggiungiRiga(lotti, {{"TIPO", 1}, {"PADRE", socio}, {"DESCRIZIONE", "LOTTO 1"}});
        aggiungiRiga(lotti, {{"TIPO", 2}, {"PADRE", 0}, {"DESCRIZIONE", "LUCCA (LU)\r\nCF"}});
    };
    form.dxNavBar1LinkClick(P::Lotti);
    EXPECT_EQ(ricostruzioni, QList<bool>{true});
    PaginaLotti *lotti = form.pagina(P::Lotti)->paginaLotti();
    ASSERT_NE(lotti, nullptr);
    OrgChart *chart = lotti->dxDbOrgChartLOTTI();
    ASSERT_NE(chart->model(), nullptr);
    // Three rows were added, but rowCount() without a parent counts the top level only: the
    // co-owner and the property, both with PADRE 0. The lot lies under the co-owner.
    EXPECT_EQ(chart->model()->rowCount(), 2);
    EXPECT_EQ(window.focusWidget(), chart);
    const QString cartella = qEnvironmentVariable("LANTICA_SCREENSHOTS");
    // Pictures are saved only when the environment variable names a folder. They have no effect on
    // the result of the test.
    if (!cartella.isEmpty())
        window.grab().save(cartella + "/pratica-lotti-grafico.png");
    lotti->cxCheckBoxRIEPILOGO()->click();
    // The summary box swaps the two views: the chart gives up its model and the tree list shows
    // the same two top rows.
    EXPECT_EQ(chart->model(), nullptr);
    EXPECT_EQ(lotti->cxDBTreeListLOTTI()->treeModel()->rowCount(), 2);
    QApplication::processEvents();
    if (!cartella.isEmpty())
        window.grab().save(cartella + "/pratica-lotti-riepilogo.png");
    // The function refers to the local list of flags, while the form lives on until the fixture is
    // destroyed, so it has to be removed here.
    form.pratica.AggiornaLotti = nullptr;
    form.pratica.lPraticaModificata = false;
}

} // namespace

namespace
{

// Drops the files on the widget (an item view's viewport) as the desktop
// would, and tells whether the drop was taken.
bool trascina(QWidget *target, const QStringList &files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    // An item view receives its drops on the viewport, not on the outer frame.
    if (auto *view = qobject_cast<QAbstractItemView *>(target))
        target = view->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused entry ends the drag, as on a real desktop, where no drop would follow. An empty
    // list of files takes this way out.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Lists the first column of the top-level entries, in the order shown.
QStringList voci(const GruppoAllegati &gruppo)
{
    QStringList result;
    for (int i = 0; i < gruppo.elenco()->topLevelItemCount(); ++i)
        result << gruppo.elenco()->topLevelItem(i)->text(0);
    return result;
}

TEST_F(PraticaFormTest, FilesDroppedOnThePagesLandWhereThePageSays)
{
    RegistraOperazioniRighe();
    TPraticaForm &form = apri(1);
    const QString desktop = folder(QStringLiteral("desktop"));
    for (const char *nome : {"planimetria.pdf", "lettera.docx"}) {
        QFile f(desktop + u'/' + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte is enough, since the checks look at file names and rows and not at the content.
        f.write("x");
    }
    form.dxNavBar1LinkClick(P::IpoCatastale);
    PracticePage *ipo = form.pagina(P::IpoCatastale);
    TClientDataSet &righe = form.pratica.ClientDataSetIPOCATASTALE;
    const int prima = righe.RecordCount();
    EXPECT_TRUE(trascina(ipo->elencoPrincipale(),
                         {desktop + "/planimetria.pdf", desktop + "/lettera.docx"}));
    // Two files were dropped but only the PDF makes a row, and its description is the file name
    // without the extension.
    ASSERT_EQ(righe.RecordCount(), prima + 1) << "the word-processor file is ignored";
    EXPECT_EQ(righe.FieldByName("DESCRIZIONE")->AsString(), QStringLiteral("planimetria"));
    ASSERT_NE(ipo->allegati(), nullptr);
    EXPECT_EQ(voci(*ipo->allegati()), QStringList{"planimetria.pdf"});
    EXPECT_FALSE(trascina(ipo->elencoPrincipale(), {}));

    form.dxNavBar1LinkClick(P::RegistroDocumenti);
    GruppoAllegati *registro = form.pagina(P::RegistroDocumenti)->allegati();
    ASSERT_NE(registro, nullptr);
    // The document register accepts the same word-processor file that the mortgage list passed
    // over, so what is taken depends on the page.
    EXPECT_TRUE(trascina(registro->elenco(), {desktop + "/lettera.docx"}));
    EXPECT_TRUE(voci(*registro).contains(QStringLiteral("lettera.docx")));
    EXPECT_FALSE(voci(*registro).join(u' ').contains(QLatin1String("$IPO$")));
    // The property list waits for the survey import.
    EXPECT_FALSE(form.pagina(P::Immobili)->elencoPrincipale()->viewport()->acceptDrops());
}

} // namespace

TEST_F(PraticaFormTest, TheWheelOnTheNavigationBarScrollsWithoutMovingTheHighlight)
{
    TPraticaForm &form = apri(1);
    NavigationBar *barra = form.barraNavigazione();
    QTreeWidgetItem *prima = barra->currentItem();
    ASSERT_TRUE(prima);
    const QPointF pos(5, 5);
    // A delta of -120 is one notch of an ordinary wheel, turned down. It is sent to the viewport,
    // where a scrolling view receives wheel events.
    QWheelEvent giu(pos, barra->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(barra->viewport(), &giu);
    EXPECT_EQ(barra->currentItem(), prima);
    // The page must stay the same too, since a moved highlight could otherwise have opened another
    // one.
    EXPECT_EQ(form.pratica.Vista.cPagina, "cxTabSheetDATI");
    form.pratica.lPraticaModificata = false;
}
