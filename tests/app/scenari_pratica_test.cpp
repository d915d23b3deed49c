// Whole practices typed into the practice window as a professional types
// them: keys, the lists' own items and Tab to leave an editor. Each scenario
// then checks what the professional reads (fiscal code, province, cadastral
// value, the tax page's amounts, the contract's party text), saves, closes,
// opens the document again and finds every value as it was.

#include "percorso_fixture.h"

#include "practice/document/comandi_documento.h"
#include "practice/document/menu_documento.h"
#include "practice/document/pratica.h"
#include "practice/lots/albero_lotti.h"
#include "practice/lots/pagina_lotti.h"
#include "practice/texts/descrizione_soggetti.h"
#include "practice/window/barra_navigazione.h"
#include "practice/window/editori_pagina.h"
#include "practice/window/pagina_finestra.h"
#include "practice/window/pagine_pratica.h"
#include "practice/window/pratica_form.h"

#include "calc/ravvedimento_operoso_form.h"
#include "common/formato_italiano.h"
#include "contracts/assegnazione_lotti.h"
#include "contracts/modello_f24.h"
#include "platform/data/field_editors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>

namespace
{

using P = TPaginaPratica;

// Drives the practice window by keys and reads it back by field name. The steps build on one
// another: mostra shows a page, appendi adds a row there, raggiungi walks to an editor, and scrivi
// or scegli fill it and leave it with Tab so that the value is stored. The helpers are public
// because the scenarios are plain lambdas that get the fixture as an argument.
class ScenariPraticaTest : public PercorsoPraticaTest
{
protected:
    void SetUp() override
    {
        // The base set-up copies the system folder and registers the start-up steps, so it must
        // come before start(). The window is then made active, since without an active window no
        // widget has the focus and the key helpers have nowhere to send their keys.
        PercorsoPraticaTest::SetUp();
        start();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

public:
    // The driver: what a user does with the keyboard.
    void nuova(int nTipo)
    {
        // Practice types count from 1 and the buttons from 0: nuova(3) triggers btnNuovo[2]. A
        // type below 1 would read before the first button.
        DocumentMenu::of(form.get())->btnNuovo[nTipo - 1]->trigger();
        ASSERT_TRUE(pratica());
    }
    PracticePage &pagina(P p) const { return *pratica()->pagina(p); }
    void mostra(P p) const
    {
        NavigationBar *barra = pratica()->barraNavigazione();
        barra->setFocus();
        barra->setCurrentItem(barra->voce(p));
        // Return on the bar's current item opens its page and moves the focus into it; appendi
        // relies on that focus when it sends Ctrl+Ins. The pending events are run so that the page
        // is really shown before the caller goes on.
        QTest::keyClick(barra, Qt::Key_Return);
        QApplication::processEvents();
    }
    void appendi(P p) const
    {
        mostra(p);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The keys go where the user's keys go: into an open completion list.
    void tasto(int key) const
    {
        QWidget *target = QApplication::activePopupWidget();
        QTest::keyClick(target ? target : QApplication::focusWidget(), Qt::Key(key));
        // The field macros run once the editor has handed over its value.
        QApplication::processEvents();
        // A closed completion list gives the window back its keys, as the
        // window system does.
        if (!QApplication::activePopupWidget() && QApplication::activeWindow() != form.get()) {
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
    }
    QWidget *raggiungi(P p, const char *campo) const
    {
        QWidget *editore = pagina(p).editore(QLatin1String(campo));
        EXPECT_TRUE(editore) << campo;
        if (!editore)
            return nullptr;
        // The walk is bounded, so an editor that is hidden, disabled or outside the Tab order ends
        // in a failure after 120 keys instead of a hang. The Tabs go through tasto, so leaving the
        // editors on the way runs their macros as it would for a user.
        for (int k = 0; k < 120 && QApplication::focusWidget() != editore; ++k)
            tasto(Qt::Key_Tab);
        // EXPECT is used because gtest's ASSERT macros need a function returning void. The null
        // result tells scrivi and scegli to stop, with the failure already recorded.
        EXPECT_EQ(QApplication::focusWidget(), editore)
            << campo << ", the keys stay in "
            << QApplication::focusWidget()->objectName().toStdString();
        return QApplication::focusWidget() == editore ? editore : nullptr;
    }
    // Tabs on to the editor, types over its text and leaves it with Tab.
    void scrivi(P p, const char *campo, const QString &testo) const
    {
        QWidget *editore = raggiungi(p, campo);
        if (!editore)
            return;
        // The old text is selected so that the typed one replaces it; "80" typed after a 5 would
        // otherwise read 580. A combo box that is not editable has no line edit, and there the
        // keys search its items.
        if (auto *line = qobject_cast<QLineEdit *>(editore))
            line->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(editore); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        QTest::keyClicks(editore, testo);
        tasto(Qt::Key_Tab);
    }
    // Picks the item shown with `caption` by the arrow keys, then Tab.
    void scegli(P p, const char *campo, const QString &caption) const
    {
        auto *combo = qobject_cast<QComboBox *>(raggiungi(p, campo));
        ASSERT_TRUE(combo) << campo;
        const int at = combo->findText(caption);
        ASSERT_GE(at, 0) << campo << " offers no " << caption.toStdString();
        // Home goes to the first item, so the count of Down keys does not depend on what was
        // selected before: an item at index 2 takes Home, Down, Down. Tab then leaves the list,
        // which hands the value to the data set.
        QTest::keyClick(combo, Qt::Key_Home);
        for (int k = 0; k < at; ++k)
            QTest::keyClick(combo, Qt::Key_Down);
        tasto(Qt::Key_Tab);
    }
    QString testo(P p, const char *campo) const
    {
        // Reads what the widget shows, not the stored value, which is valore's part. A null editor
        // passes through the casts as null and gives an empty string, so a misspelt field name
        // shows up as a failed comparison with the expected text.
        QWidget *editore = pagina(p).editore(QLatin1String(campo));
        if (auto *line = qobject_cast<QLineEdit *>(editore))
            return line->text();
        if (auto *combo = qobject_cast<QComboBox *>(editore))
            return combo->currentText();
        if (auto *label = qobject_cast<QLabel *>(editore))
            return label->text();
        return {};
    }
    QString valore(TDataSet &d, const char *campo) const
    {
        return d.FieldByName(QLatin1String(campo))->AsString();
    }
    // Runs the item of the page's operations menu at `percorso` (a
    // submenu's captions, then the item's).
    void operazione(const QStringList &percorso) const
    {
        // The menu is filled anew for this call, so its items belong to the practice as it is now.
        // The walk goes down one caption at a time: with three captions the first two steps open
        // submenus and the third triggers the item.
        QMenu menu;
        pratica()->PopupMenuOPERAZIONIPopup(menu, nullptr);
        QMenu *livello = &menu;
        for (int k = 0; k < percorso.size(); ++k) {
            QAction *trovata = nullptr;
            QStringList voci;
            for (QAction *a : livello->actions()) {
                voci << a->text();
                if (a->text() == percorso[k])
                    trovata = a;
            }
            ASSERT_TRUE(trovata && trovata->isEnabled())
                << percorso[k].toStdString() << " not among " << voci.join('|').toStdString();
            if (k + 1 == percorso.size())
                trovata->trigger();
            else
                livello = trovata->menu();
            ASSERT_TRUE(livello);
        }
        QApplication::processEvents();
    }
    // The tax page's box for the current deal, as the professional reads it.
    QString imposta(const char *campo) const { return testo(P::CalcoloImposte, campo); }
    // The cell of the page's main list under `colonna`, on the current row.
    QString cella(P p, const char *colonna) const
    {
        // The column is found by its heading and the row is the list's current one, so the caller
        // must have shown the page and chosen the row first. An unknown heading records a failure
        // and gives an empty string.
        QAbstractItemView *elenco = pagina(p).elencoPrincipale();
        const QAbstractItemModel *m = elenco->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String(colonna))
                return m->index(elenco->currentIndex().row(), c).data().toString();
        ADD_FAILURE() << "no column " << colonna;
        return {};
    }

    // Exposes the inherited pratica(), which is protected: a test body belongs to a class derived
    // from this one, and C++ refuses it protected access through a ScenariPraticaTest reference
    // such as the `t` of the scenarios.
    TPraticaForm *pratica() const { return PercorsoPraticaTest::pratica(); }

    // With LANTICA_SCREENSHOTS naming a folder, saves there a picture of the
    // window at 1024x768 on every page the practice offers, each tab of a
    // page's detail on its own: SCENARIO_NN_PAGE[_tTAB].png. Off in CI.
    void fotografaPagine(const QString &scenario)
    {
        const QString cartella = qEnvironmentVariable("LANTICA_SCREENSHOTS");
        if (cartella.isEmpty())
            return;
        QDir().mkpath(cartella);
        form->resize(1024, 768);
        NavigationBar *barra = pratica()->barraNavigazione();
        const auto nomeFile = [](const QString &testo) {
            QString nome = testo.toLower();
            for (QChar &c : nome)
                if (!c.isLetterOrNumber())
                    c = u'_';
            return nome;
        };
        int n = 0;
        const auto salva = [&](const QString &nome) {
            // The pending events are run first so that the picture shows the page laid out. The
            // scenario gives its first word: "Vendita Neri" makes vendita_01_..., vendita_02_...,
            // so two scenarios starting with the same word could overwrite each other's pictures.
            QApplication::processEvents();
            form->grab().save(QStringLiteral("%1/%2_%3_%4.png")
                                  .arg(cartella, nomeFile(scenario.section(u' ', 0, 0)))
                                  .arg(n, 2, 10, QChar(u'0'))
                                  .arg(nome));
        };
        for (int g = 0; g < barra->topLevelItemCount(); ++g) {
            QTreeWidgetItem *gruppo = barra->topLevelItem(g);
            if (gruppo->isHidden())
                continue;
            gruppo->setExpanded(true);
            for (int i = 0; i < gruppo->childCount(); ++i) {
                QTreeWidgetItem *voce = gruppo->child(i);
                if (voce->isHidden())
                    continue;
                barra->setFocus();
                barra->setCurrentItem(voce);
                QTest::keyClick(barra, Qt::Key_Return);
                ++n;
                const QString nome = nomeFile(voce->text(0));
                salva(nome);
                // What a page's scroll bars hide, scrolled to the end.
                bool scorsa = false;
                for (QScrollArea *area : pratica()->findChildren<QScrollArea *>())
                    if (area->isVisible() && area->verticalScrollBar()->isVisible()) {
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                        scorsa = true;
                    }
                if (scorsa)
                    salva(nome + QStringLiteral("_fine"));
                // The lots page also as a chart, horizontal and vertical.
                if (auto *lotti = pratica()->findChild<PaginaLotti *>();
                    lotti && lotti->isVisible()) {
                    // The chart is pictured with the summary box unchecked, so a checked one is
                    // clicked off and put back at the end. The orientation box is clicked twice
                    // for the same reason: the page is left as it was found.
                    const bool riepilogo = lotti->cxCheckBoxRIEPILOGO()->isChecked();
                    if (riepilogo)
                        lotti->cxCheckBoxRIEPILOGO()->click();
                    salva(nome + QStringLiteral("_grafico"));
                    lotti->cxCheckBoxVISTAORIZZONTALE()->click();
                    salva(nome + QStringLiteral("_orizzontale"));
                    lotti->cxCheckBoxVISTAORIZZONTALE()->click();
                    if (riepilogo)
                        lotti->cxCheckBoxRIEPILOGO()->click();
                }
                const auto pagine = pratica()->findChildren<PracticePage *>();
                for (PracticePage *pagina : pagine) {
                    QTabWidget *dettaglio = pagina->isVisible() ? pagina->dettaglio() : nullptr;
                    // Starts at 1 because the page's first picture already shows the detail's
                    // first tab; index 1 is saved as _t2. Afterwards the detail is put back on its
                    // first tab.
                    for (int t = 1; dettaglio && t < dettaglio->count(); ++t) {
                        dettaglio->setCurrentIndex(t);
                        salva(nome + QStringLiteral("_t%1").arg(t + 1));
                    }
                    if (dettaglio)
                        dettaglio->setCurrentIndex(0);
                }
            }
        }
    }

    // Every stored field of every row of the tables a scenario fills.
    std::map<QString, QStringList> righe() const
    {
        std::map<QString, QStringList> result;
        TPratica &p = pratica()->pratica;
        for (auto [nome, d] : {std::pair{"SOGGETTI", &p.ClientDataSetSOGGETTI},
                               std::pair{"IMMOBILI", &p.ClientDataSetIMMOBILI},
                               std::pair{"DATI", &p.ClientDataSetDATI}}) {
            // A clone is walked instead of the window's data set, so the current row and the range
            // that keeps one side's parties stay as they are on screen. CancelRange on the clone
            // then takes in the parties of both sides.
            TClientDataSet copia;
            copia.CloneCursor(d, true);
            copia.CancelRange();
            // One list of fields serves the three tables, and a field that a table lacks is
            // skipped. The values are strung together row by row, empty ones included, so the
            // comparison after reopening also notices a lost row or a changed order.
            for (copia.First(); !copia.Eof(); copia.Next())
                for (const char *campo : {"COGNOME-RAGSOC",
                                          "NOME",
                                          "SESSO",
                                          "LDINAS",
                                          "PDINAS",
                                          "DDINAS",
                                          "CODFIS",
                                          "AGEVOLAZIONE",
                                          "PARENTELA",
                                          "CATEGORIA",
                                          "RENDITA",
                                          "TIPOLOGIA",
                                          "AGEVOLAZIONI",
                                          "DIRITTO",
                                          "VALORECATASTALE",
                                          "CAPARRAIMPOSTA2",
                                          "NUMEROPAGINEDOC2",
                                          "NUMEROCOPIEDOC2",
                                          "RAVVOPEDDISCA2",
                                          "RAVVOPEDDIVER2",
                                          "RAVVOPESANZIONI2",
                                          "RAVVOPEINTERESSI2",
                                          "IMPOSTAREGTOT2"})
                    if (TField *f = copia.FindField(QLatin1String(campo)))
                        result[QLatin1String(nome)] << f->AsString();
        }
        return result;
    }
};

// A property typed into the properties page.
struct Immobile {
    const char *categoria;
    const char *rendita;
    const char *tipologia;
    const char *agevolazione;
    const char *valoreCatastale; // shown once the rendita is left
};

// One practice to type in: nuova opens it by its type, then `prova` types and checks it. `nome`
// also names the saved file, so two scenarios must not share it.
struct Scenario {
    const char *nome;
    int nTipo;
    std::function<void(ScenariPraticaTest &)> prova;
};

} // namespace

TEST_F(ScenariPraticaTest, WholePracticesTypedInGiveTheProfessionalTheRightFigures)
{
    const auto immobili = [](ScenariPraticaTest &t, std::initializer_list<Immobile> elenco) {
        for (const Immobile &i : elenco) {
            t.appendi(P::Immobili);
            // The typology and the relief are picked before the income is typed, because the value
            // read at the end depends on them: 987,65 with the first-home relief gives 987,65 x
            // 1,05 x 110 = 114.073,58, and without it 987,65 x 1,05 x 120 = 124.443,90.
            t.scegli(P::Immobili, "TIPOLOGIA", QString::fromUtf8(i.tipologia));
            if (i.agevolazione)
                t.scegli(P::Immobili, "AGEVOLAZIONI", QString::fromUtf8(i.agevolazione));
            t.scrivi(P::Immobili, "CATEGORIA", QString::fromUtf8(i.categoria));
            t.scrivi(P::Immobili, "RENDITA", QString::fromUtf8(i.rendita));
            EXPECT_EQ(t.testo(P::Immobili, "VALORECATASTALE"), i.valoreCatastale) << i.categoria;
        }
    };
    const Scenario scenari[] = {
        {"Vendita Neri", 1,
         [&](ScenariPraticaTest &t) {
             t.appendi(P::DantiCausa);
             t.scrivi(P::DantiCausa, "COGNOME-RAGSOC", "NERI");
             t.scrivi(P::DantiCausa, "NOME", "PAOLO");
             t.scegli(P::DantiCausa, "SESSO", "MASCHILE");
             t.scrivi(P::DantiCausa, "LDINAS", "TORINO");
             // The province is not typed: it follows from the municipality once that editor is
             // left.
             EXPECT_EQ(t.testo(P::DantiCausa, "PDINAS"), "TO");
             t.scrivi(P::DantiCausa, "DDINAS", "05061971");
             // Nothing is typed into the fiscal code: going through its box with Tab is enough. It
             // takes NRE and PLA from surname and name, 71 H 05 from 5 June 1971, L219 from
             // Torino, and ends with a check letter.
             t.raggiungi(P::DantiCausa, "CODFIS");
             t.tasto(Qt::Key_Tab);
             EXPECT_EQ(t.testo(P::DantiCausa, "CODFIS"), "NREPLA71H05L219V");
             TPratica &p = t.pratica()->pratica;
             EXPECT_TRUE(ElencoSoggetti(p, false, false, false, false)
                             .contains("NERI PAOLO, nato a Torino (TO) il giorno 5 giugno 1971"))
                 << ElencoSoggetti(p, false, false, false, false).toStdString();

             t.appendi(P::AventiCausa);
             t.scrivi(P::AventiCausa, "COGNOME-RAGSOC", "BIANCHI");
             t.scrivi(P::AventiCausa, "NOME", "LUCA");
             t.scegli(P::AventiCausa, "AGEVOLAZIONE", "REQUISITI PER AGEVOLAZIONI PRIMA CASA");
             t.appendi(P::AventiCausa);
             t.scrivi(P::AventiCausa, "COGNOME-RAGSOC", "VERDI");
             t.scrivi(P::AventiCausa, "NOME", "ANNA");
             t.scegli(P::AventiCausa, "SESSO", "FEMMINILE");
             t.scrivi(P::AventiCausa, "LDINAS", "roma");
             EXPECT_TRUE(ElencoSoggetti(p, true, false, false, false)
                             .contains("VERDI ANNA, nata a Roma (RM)"))
                 << ElencoSoggetti(p, true, false, false, false).toStdString();

             immobili(
                 t, {{"A/2", "987,65", "IMMOBILE ABITATIVO", "PRIMA CASA", "114.073,58"},
                     {"C/6", "80", "PERTINENZA DI IMMOBILE ABITATIVO", "PRIMA CASA", "9.240,00"}});
             EXPECT_EQ(t.testo(P::Immobili, "DIRITTO"), "PIENA PROPRIETA'");

             // One buyer with the first-home requirements, one without:
             // 2 % and 9 % of their halves, the fixed 50,00 + 50,00 and no
             // stamp duty nor transcription fee with them.
             t.mostra(P::CalcoloImposte);
             EXPECT_TRUE(t.pagina(P::CalcoloImposte)
                             .gruppo(QStringLiteral("GroupIMPOSTE"))
                             ->isVisibleTo(&t.pagina(P::CalcoloImposte)));
             // The two halves have different bases. With the relief the two values add up to
             // 123.313,58, and 2 % of half is 1.233,14; without it they add up to 134.523,90, and
             // 9 % of half is 6.053,58. Together they make 7.286,72, and the two fixed taxes bring
             // the total to 7.386,72.
             EXPECT_EQ(t.imposta("REGISTRO"), "7.286,72");
             EXPECT_EQ(t.imposta("IPOTECARIA"), "50,00");
             EXPECT_EQ(t.imposta("CATASTALE"), "50,00");
             EXPECT_EQ(t.imposta("BOLLO"), "0,00");
             EXPECT_EQ(t.imposta("TRASCRIZIONE"), "0,00");
             EXPECT_EQ(t.imposta("TOTALE"), "7.386,72");
         }},
        {"Donazione", 3,
         [&](ScenariPraticaTest &t) {
             t.appendi(P::DantiCausa);
             t.scrivi(P::DantiCausa, "COGNOME-RAGSOC", "ROSSI");
             t.appendi(P::AventiCausa);
             t.scrivi(P::AventiCausa, "COGNOME-RAGSOC", "ROSSI");
             t.scrivi(P::AventiCausa, "NOME", "GIULIA");
             immobili(t, {{"A/2", "987,65", "IMMOBILE ABITATIVO", nullptr, "124.443,90"}});
             // The same donee as daughter, sister, niece, friend.
             const struct {
                 const char *parentela;
                 const char *codice;
                 // The tax on 124.443,90: nothing for a daughter, 6 % of the 24.443,90 above
                 // 100.000,00 for a sister (1.466,63), 6 % of the whole for a niece (7.466,63), 8
                 // % of the whole for a friend (9.955,51).
                 const char *imposta;
             } gradi[] = {
                 {"Coniuge o parente in linea retta", "0", "0,00"},
                 {"Fratello o sorella", "1", "1.466,63"},
                 {"Altro parente fino al 4° grado, affine in linea retta o affine in linea "
                  "collaterale fino al 3° grado",
                  "2", "7.466,63"},
                 {"Altro soggetto", "3", "9.955,51"},
             };
             for (const auto &g : gradi) {
                 t.mostra(P::AventiCausa);
                 t.scegli(P::AventiCausa, "PARENTELA", QString::fromUtf8(g.parentela));
                 // The list shows a caption but stores a one-digit code. The loop edits the same
                 // row, so the new degree must replace the one chosen before, and the tax must be
                 // up to date when its page is shown.
                 EXPECT_EQ(t.valore(t.pratica()->pratica.ClientDataSetSOGGETTI, "PARENTELA"),
                           g.codice);
                 t.mostra(P::CalcoloImposte);
                 EXPECT_EQ(t.imposta("REGISTRO"), g.imposta) << g.parentela;
                 // The deals' list reads as the boxes, a tax not owed included.
                 EXPECT_EQ(t.cella(P::CalcoloImposte, "Registro"), g.imposta);
                 EXPECT_EQ(t.cella(P::CalcoloImposte, "I.V.A."), "0,00");
                 EXPECT_EQ(t.cella(P::CalcoloImposte, "Imponibile"), "124.443,90");
             }
         }},
        {"Divisione", 4,
         [&](ScenariPraticaTest &t) {
             for (const char *nome : {"GIALLI", "VIOLA"}) {
                 t.appendi(P::Soggetti);
                 t.scrivi(P::Soggetti, "COGNOME-RAGSOC", QString::fromUtf8(nome));
             }
             // No typology in a division: the value of the whole property.
             // A house and a garage, each to a lot of its own co-owner.
             const struct {
                 const char *categoria, *rendita, *valore, *soggetto;
             } beni[] = {{"A/2", "987,65", "124.443,90", "GIALLI"},
                         {"C/6", "80", "10.080,00", "VIOLA"}};
             for (const auto &b : beni) {
                 t.appendi(P::Immobili);
                 t.scrivi(P::Immobili, "CATEGORIA", b.categoria);
                 t.scrivi(P::Immobili, "RENDITA", b.rendita);
                 EXPECT_EQ(t.testo(P::Immobili, "VALORECATASTALE"), b.valore);
             }
             TPratica &p = t.pratica()->pratica;
             // The estimates from the cadastral values, every property.
             t.mostra(P::Valutazione);
             // The Yes is scripted before the operation starts, since the question is answered
             // from the script while the operation runs.
             script.press(platform::Button::Yes);
             t.operazione({"Assegnazione valore catastale a valore stimato"});
             // The properties page assigns to lots on a new practice whose
             // lots page was never shown.
             t.mostra(P::Immobili);
             TClientDataSet &immobili = p.ClientDataSetIMMOBILI;
             // Each row picked in the list with the arrow keys.
             QAbstractItemView *elenco = t.pagina(P::Immobili).elencoPrincipale();
             for (const auto &b : beni) {
                 elenco->setFocus();
                 // The current row may be either of the two, so the walk goes up and then down, by
                 // at most two keys each way, until the data set stands on the wanted category.
                 // The keys move the list, and the list moves the cursor that valore reads.
                 for (int k = 0; k < 2 && t.valore(immobili, "CATEGORIA") != b.categoria; ++k)
                     QTest::keyClick(elenco, Qt::Key_Up);
                 for (int k = 0; k < 2 && t.valore(immobili, "CATEGORIA") != b.categoria; ++k)
                     QTest::keyClick(elenco, Qt::Key_Down);
                 ASSERT_EQ(t.valore(immobili, "CATEGORIA"), b.categoria);
                 t.operazione({"Attribuisci immobile selezionato a", QString::fromUtf8(b.soggetto),
                               "Nuovo lotto"});
             }
             // Each co-owner is entitled to half of 134.523,90 and holds a
             // lot of its property's value: the house's owner pays the
             // garage's owner the balance of 57.181,95.
             t.mostra(P::Lotti);
             auto *lotti = t.pratica()->findChild<PaginaLotti *>();
             ASSERT_TRUE(lotti);
             lotti->cxCheckBoxRIEPILOGO()->click();
             EXPECT_EQ(lotti->riepilogo()->piedeValore()->text(), "134.523,90");
             // The form's data is filled by calling FormShow directly, without showing the form.
             // The amounts are in cents: 6726195 is 67.261,95, half of 124.443,90 + 10.080,00.
             TStampaAssegnazioneLottiForm assegnazione(p, 1);
             assegnazione.FormShow();
             std::map<QString, std::pair<qint64, qint64>> spettanze;
             for (const RigaAssegnazioneLotti &r : assegnazione.ClientDataSetLOTTISTAMPA)
                 if (r.IDSOGGETTO)
                     spettanze[r.SOGGETTO.trimmed()] = {r.QUOTA, r.VALORE};
             const std::map<QString, std::pair<qint64, qint64>> attese{
                 {"GIALLI", {6726195, 12444390}}, {"VIOLA", {6726195, 1008000}}};
             EXPECT_EQ(spettanze, attese);
         }},
        {"Preliminare registrato tardi", 1,
         [&](ScenariPraticaTest &t) {
             const P r = P::RegistrazionePreliminare;
             t.mostra(r);
             t.scrivi(r, "CAPARRAIMPOSTA", "50");
             t.scrivi(r, "NUMEROPAGINEDOC", "6");
             t.scrivi(r, "NUMEROCOPIEDOC", "2");
             // 6 pages make 2 sheets of 16,00 a copy; 50,00 + the fixed
             // 200,00 + two copies' stamp duty.
             EXPECT_EQ(t.testo(r, "cxTextEditBOLLO"), "32,00");
             // The stamp duty box reads 32,00, one copy's share, but the total counts both copies:
             // 50,00 + 200,00 + 2 x 32,00 = 314,00.
             EXPECT_EQ(t.testo(r, "cxTextEditTOTALE"), "314,00");

             QToolButton *calcola = nullptr;
             for (auto *b : t.pagina(r).findChildren<QToolButton *>())
                 if (b->toolTip() == QLatin1String("Calcola ravvedimento operoso"))
                     calcola = b;
             ASSERT_TRUE(calcola && calcola->isEnabled());
             // The dialog is answered once it shows.
             bool aperto = false;
             // calcola->click() blocks while the modal dialog is open, so the dialog must be
             // served from within its own event loop. The timer looks for it at intervals of 20
             // ms, since the dialog is not there yet when the timer is started.
             QTimer attesa;
             attesa.setInterval(20);
             QObject::connect(&attesa, &QTimer::timeout, [&] {
                 auto *d =
                     qobject_cast<TRavvedimentoOperosoForm *>(QApplication::activeModalWidget());
                 if (!d)
                     return;
                 // Stopped before anything else: the waits below run the event loop, and a further
                 // tick would enter this function a second time while it is still typing.
                 attesa.stop();
                 aperto = true;
                 // The keys reach the editors once the dialog is the active
                 // window, which a busy machine may make it late.
                 d->activateWindow();
                 EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                 for (auto [editor, data] :
                      {std::pair{d->cxDBDateEditRAVVOPEDDISCA, "01/03/2026"},
                       std::pair{d->cxDBDateEditRAVVOPEDDIVER, "31/03/2026"}}) {
                     // Tab writes the date only from an editor that really
                     // has the focus, which a loaded machine may give late.
                     EXPECT_TRUE(QTest::qWaitFor(
                         [&] {
                             if (!editor->hasFocus()) {
                                 d->activateWindow();
                                 editor->setFocus();
                             }
                             return editor->hasFocus();
                         },
                         5000));
                     editor->selectAll();
                     QTest::keyClicks(editor, data);
                     QTest::keyClick(editor, Qt::Key_Tab);
                 }
                 d->cxButtonCHIUDI->click();
             });
             attesa.start();
             calcola->click();
             // Needed when no dialog came up: the timer is still running then, and `aperto` stays
             // false to report it.
             attesa.stop();
             EXPECT_TRUE(aperto);
             TClientDataSet &dati = t.pratica()->pratica.ClientDataSetDATI;
             EXPECT_EQ(t.testo(r, "RAVVOPEDDIVER"), "31/03/2026");
             double correzione = 0;
             for (const char *c : {"RAVVOPESANZIONI2", "RAVVOPEINTERESSI2", "RAVVOPESANZIONIBOLLO2",
                                   "RAVVOPEINTERESSIBOLLO2"})
                 correzione += dati.FieldByName(QLatin1String(c))->AsFloat();
             // The penalties and interest are checked for being there, not for their amount. The
             // assertions that follow compare the page and the F24 with the stored values, so they
             // hold whatever rates the calculation applies.
             EXPECT_GT(correzione, 0);
             EXPECT_EQ(
                 t.testo(r, "RAVVOPESANZIONI"),
                 formatFloatItalian(dati.FieldByName("RAVVOPESANZIONI2")->AsFloat(), 2, true));
             EXPECT_EQ(t.testo(r, "cxTextEditTOTALE"),
                       formatFloatItalian(314 + correzione, 2, true));
             // The F24 pays the same: its lines by tribute code (each code's
             // first amount after it), and the page's total as its balance.
             const QStringList f24 = ValoriModelloF24(t.pratica()->pratica, 2, true, true);
             const auto riga = [&](const char *codice) {
                 // indexOf gives -1 for an absent code. The check on `at` then skips the loop and
                 // an empty string comes back, instead of the first amount of the whole list.
                 const qsizetype at = f24.indexOf(QLatin1String(codice));
                 for (qsizetype k = at + 1; at >= 0 && k < f24.size(); ++k)
                     if (f24[k].contains(u','))
                         return f24[k];
                 return QString();
             };
             const auto importo = [&](const char *campo) {
                 return formatFloatItalian(dati.FieldByName(QLatin1String(campo))->AsFloat(), 2);
             };
             // The tax and the stamp duty go under separate codes: 250,00 is 50,00 + 200,00 and
             // 64,00 is 2 x 32,00. Their penalties have a line each, while the interest of both is
             // summed under 1554.
             EXPECT_EQ(riga("1550"), "250,00");
             EXPECT_EQ(riga("1551"), importo("RAVVOPESANZIONI2"));
             EXPECT_EQ(riga("1552"), "64,00");
             EXPECT_EQ(riga("1553"), importo("RAVVOPESANZIONIBOLLO2"));
             EXPECT_EQ(riga("1554"),
                       formatFloatItalian(dati.FieldByName("RAVVOPEINTERESSI2")->AsFloat() +
                                              dati.FieldByName("RAVVOPEINTERESSIBOLLO2")->AsFloat(),
                                          2));
             EXPECT_TRUE(f24.contains(formatFloatItalian(314 + correzione, 2)))
                 << f24.join(u'|').toStdString();
         }},
    };
    // The scenarios run one after the other in the same main window, so a practice is closed
    // before the next is opened. A failed ASSERT inside `prova` leaves just that function, and the
    // saving and reopening below still run; SCOPED_TRACE tells which scenario a failure belongs
    // to.
    for (const Scenario &s : scenari) {
        SCOPED_TRACE(s.nome);
        nuova(s.nTipo);
        s.prova(*this);
        fotografaPagine(QString::fromUtf8(s.nome));
        // Taken before saving, and from the data sets rather than the pages, so that a listed
        // field lost in the file shows up even when no page displays it.
        const auto prima = righe();
        salvaChiudiRiapri(DataPath + u'/' + QString::fromUtf8(s.nome) + QStringLiteral(".QV1"));
        EXPECT_EQ(righe(), prima);
        voce({"&File", "&Chiudi documento"})->trigger();
        QTest::qWait(50);
    }
}

TEST_F(ScenariPraticaTest, ListsStoreTheValuesTheRulesReadAndKeepAnyOtherText)
{
    nuova(3);
    TPratica &p = pratica()->pratica;
    appendi(P::AventiCausa);
    appendi(P::Immobili);
    appendi(P::Servitu);
    const struct {
        P pagina;
        const char *campo;
        const char *caption;
        TClientDataSet *dataSet;
        // What the data set must hold once the caption is chosen. The two may differ: "Fratello o
        // sorella" is stored as 1.
        const char *memorizzato;
        bool limitato;
    } casi[] = {
        {P::AventiCausa, "SESSO", "FEMMINILE", &p.ClientDataSetSOGGETTI, "FEMMINILE", true},
        {P::AventiCausa, "PARENTELA", "Fratello o sorella", &p.ClientDataSetSOGGETTI, "1", true},
        {P::AventiCausa, "AGEVOLAZIONE", "GIOVANE IMPRENDITORE AGRICOLO", &p.ClientDataSetSOGGETTI,
         "GIOVANE IMPRENDITORE AGRICOLO", true},
        // Last: a company's detail shows its own tab.
        {P::AventiCausa, "NATURA", "PERSONA GIURIDICA", &p.ClientDataSetSOGGETTI,
         "PERSONA GIURIDICA", true},
        {P::Immobili, "CATASTO", "CT", &p.ClientDataSetIMMOBILI, "CT", true},
        {P::Immobili, "CATASTO", "CF", &p.ClientDataSetIMMOBILI, "CF", true},
        {P::Immobili, "TIPOLOGIA", "TERRENO EDIFICABILE", &p.ClientDataSetIMMOBILI,
         "TERRENO EDIFICABILE", true},
        {P::Immobili, "AGEVOLAZIONI", "PIANI DI RECUPERO", &p.ClientDataSetIMMOBILI,
         "PIANI DI RECUPERO", true},
        // A right of the list, or one typed by hand.
        {P::Immobili, "DIRITTO", "NUDA PROPRIETA'", &p.ClientDataSetIMMOBILI, "NUDA PROPRIETA'",
         false},
        {P::Servitu, "TIPOLOGIA", "Da costituire", &p.ClientDataSetSERVITU, "Da costituire", true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.campo);
        mostra(c.pagina);
        // CATASTO is chosen twice, CT and then CF, so at least one of the two choices is a real
        // change whatever the new row starts with.
        scegli(c.pagina, c.campo, QString::fromUtf8(c.caption));
        EXPECT_EQ(valore(*c.dataSet, c.campo), QString::fromUtf8(c.memorizzato));
        auto *combo = qobject_cast<QComboBox *>(pagina(c.pagina).editore(QLatin1String(c.campo)));
        EXPECT_EQ(combo && !combo->isEditable(), c.limitato);
    }

    // A kinship or an easement stored by another program shows as it is and
    // stays while the rows are walked.
    mostra(P::Servitu);
    TClientDataSet &servitu = p.ClientDataSetSERVITU;
    // The value is written straight to the data set because the list does not offer it, so scegli
    // could not pick it.
    servitu.Edit();
    servitu.FieldByName("TIPOLOGIA")->SetAsString("Attiva");
    servitu.Post();
    appendi(P::Servitu);
    servitu.First();
    auto *tipologia = qobject_cast<QComboBox *>(pagina(P::Servitu).editore("TIPOLOGIA"));
    EXPECT_EQ(tipologia->currentText(), "Attiva");
    // Going to the other row and back shows that the editor, on losing this row, does not write
    // one of its own items over the stored text.
    servitu.Last();
    servitu.First();
    EXPECT_EQ(valore(servitu, "TIPOLOGIA"), "Attiva");
    // The foreign text is an item of the list while its row is current, and the equal indexes show
    // that it is the selected one.
    EXPECT_EQ(tipologia->findText("Attiva"), tipologia->currentIndex());
    servitu.Last();
    EXPECT_EQ(tipologia->findText("Attiva"), -1); // not offered to other rows
    p.lPraticaModificata = false;
}

TEST_F(ScenariPraticaTest, InsertOnAnEmptyListMakesItsFirstRow)
{
    nuova(1);
    TPratica &p = pratica()->pratica;
    const std::pair<P, TClientDataSet *> elenchi[] = {
        {P::DantiCausa, &p.ClientDataSetSOGGETTI}, {P::Immobili, &p.ClientDataSetIMMOBILI},
        {P::Atti, &p.ClientDataSetATTI},           {P::Vincoli, &p.ClientDataSetVINCOLI},
        {P::Servitu, &p.ClientDataSetSERVITU},
    };
    for (const auto &[pagina, dataSet] : elenchi) {
        mostra(pagina);
        ASSERT_EQ(dataSet->RecordCount(), 0);
        // The key goes to the widget that has the focus after mostra, with no row in the list to
        // be current. The expected count of 1 also catches a key handled twice, by the list and by
        // the main window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(dataSet->RecordCount(), 1) << int(pagina);
    }
    p.lPraticaModificata = false;
}

TEST_F(ScenariPraticaTest, ThePartyDetailShowsEveryTabWholeAt1024x768)
{
    form->resize(1024, 768 - 30);
    const std::pair<int, P> pagine[] = {{1, P::DantiCausa}, {3, P::AventiCausa}, {4, P::Soggetti}};
    for (const auto &[nTipo, p] : pagine) {
        SCOPED_TRACE(int(p));
        nuova(nTipo);
        appendi(p);
        QTabWidget *dettaglio = pagina(p).dettaglio();
        ASSERT_EQ(dettaglio->count(), 3);
        for (int n = 0; n < dettaglio->count(); ++n) {
            dettaglio->setCurrentIndex(n);
            // The new tab is laid out while the events run, so the scroll bars' visibility can be
            // relied on just after that.
            QApplication::processEvents();
            auto *area = qobject_cast<QScrollArea *>(dettaglio->widget(n));
            ASSERT_TRUE(area);
            EXPECT_FALSE(area->verticalScrollBar()->isVisible())
                << dettaglio->tabText(n).toStdString();
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << dettaglio->tabText(n).toStdString();
        }
        dettaglio->setCurrentIndex(0);
        // The tabs must not win their room by squeezing the page's list: it keeps more than 60
        // pixels.
        EXPECT_GT(pagina(p).elencoPrincipale()->height(), 60);
        pratica()->pratica.lPraticaModificata = false;
        voce({"&File", "&Chiudi documento"})->trigger();
        QTest::qWait(50);
    }
}

TEST_F(ScenariPraticaTest, ThePropertyListsShowTheirLongestItemWholeAt1024x768)
{
    form->resize(1024, 768 - 30);
    nuova(1);
    appendi(P::Immobili);
    for (const char *campo : {"TIPOLOGIA", "AGEVOLAZIONI", "DIRITTO"}) {
        auto *combo = qobject_cast<QComboBox *>(pagina(P::Immobili).editore(QLatin1String(campo)));
        ASSERT_TRUE(combo) << campo;
        int piuLunga = 0;
        // The texts are measured with the combo box's own font, so the check follows whatever font
        // the platform gives. A longest item of 300 pixels needs a box of at least 340.
        for (int k = 0; k < combo->count(); ++k)
            piuLunga =
                std::max(piuLunga, combo->fontMetrics().horizontalAdvance(combo->itemText(k)));
        // The text, the arrow and the frame.
        EXPECT_GE(combo->width(), piuLunga + 40) << campo;
    }
    pratica()->pratica.lPraticaModificata = false;
}

// Every page of a sale and of a division fits the width of a 1024 x 768
// screen: no detail needs a horizontal scroll bar.
TEST_F(ScenariPraticaTest, NoPageScrollsSidewaysAt1024x768)
{
    form->resize(1024, 768 - 30);
    for (int nTipo : {1, 4}) {
        nuova(nTipo);
        NavigationBar *barra = pratica()->barraNavigazione();
        for (int g = 0; g < barra->topLevelItemCount(); ++g) {
            QTreeWidgetItem *gruppo = barra->topLevelItem(g);
            for (int i = 0; !gruppo->isHidden() && i < gruppo->childCount(); ++i) {
                QTreeWidgetItem *voce = gruppo->child(i);
                if (voce->isHidden())
                    continue;
                barra->setFocus();
                barra->setCurrentItem(voce);
                QTest::keyClick(barra, Qt::Key_Return);
                QApplication::processEvents();
                // The search also returns the areas of pages that are not on screen, and these are
                // passed over because their scroll bars say nothing about the current page. On
                // failure the message gives the width wanted and the width available.
                for (QScrollArea *area : pratica()->findChildren<QScrollArea *>())
                    if (area->isVisible()) {
                        EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                            << voce->text(0).toStdString() << ": "
                            << area->widget()->minimumSizeHint().width() << " in "
                            << area->viewport()->width();
                    }
            }
        }
        // The practice made for this type is closed and waited for before the next one opens, so
        // that its window is gone by then.
        pratica()->pratica.lPraticaModificata = false;
        voce({"&File", "&Chiudi documento"})->trigger();
        QTest::qWait(50);
    }
}
