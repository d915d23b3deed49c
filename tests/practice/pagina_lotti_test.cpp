/*
 * Drives the lots page as a user would, by clicking its boxes and buttons and sending it drops,
 * and checks that the chart and the summary tree stay in step with the lots dataset. Only the view
 * in sight is bound to data, so a test must switch to a view before looking up nodes in it. The
 * fixture turns row numbers into model indexes for either view and records popup menus instead of
 * showing them. Menu entries and drops reach the lots commands through handlers that a test
 * registers and TearDown clears.
 */
#include "lotti_pagina_fixture.h"

#include "platform/orgchart/org_chart.h"
#include "practice/lots/albero_lotti.h"
#include "practice/lots/aspetto_lotti.h"
#include "practice/lots/comandi_lotti.h"
#include "practice/lots/pagina_lotti.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// Adds the page, the two node lookups and the menu recorder to the rows of LottiFixture, whose
// numbers (rossi, lotto1, casa and so on) the tests use to name nodes.
class PaginaLottiTest : public LottiFixture
{
protected:
    void SetUp() override
    {
        LottiFixture::SetUp();
        // The three colours differ from one another, so a background taken from the wrong style
        // makes a comparison fail.
        ImpostaColoriAlberoLotti(
            {QColor(0xd0, 0xe0, 0xf0), QColor(0xf0, 0xf0, 0xe0), QColor(0xe0, 0xf0, 0xe0)});
        pagina = std::make_unique<PaginaLotti>(pratica);
        pagina->resize(1000, 700);
        pagina->show();
        pagina->collega();
        // Stands in for running the popup, which would wait for a user. It copies what the tests
        // need while the menu exists, with "-" for a separator.
        pagina->EseguiMenu = [this](QMenu &menu, const QPoint &global) {
            voci.clear();
            for (QAction *a : menu.actions())
                voci << (a->isSeparator() ? QStringLiteral("-") : a->text());
            nomeMenu = menu.objectName();
            dove = global;
        };
    }
    void TearDown() override
    {
        // The page goes first, while the practice it was built on and the registered commands
        // still exist.
        pagina.reset();
        // Registered handlers capture local variables of the test by reference, and those are gone
        // by now, so none may stay registered for the next test.
        AzzeraComandiLotti();
        ImpostaColoriAlberoLotti({});
        LottiFixture::TearDown();
    }

    // Finds a chart node by its row number, kept as text in column 2, at any depth, and returns
    // the index in column 0. The result is invalid if no row has that number.
    QModelIndex nodoGrafico(int nId) const
    {
        auto *model = pagina->dxDbOrgChartLOTTI()->model();
        // The chart has no model while the summary is in view, so a lookup made then gives an
        // invalid index instead of a crash.
        if (!model)
            return {};
        const QModelIndexList found =
            model->match(model->index(0, 2), Qt::DisplayRole, QString::number(nId), 1,
                         Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front().siblingAtColumn(0);
    }
    // The same lookup in the summary tree. It searches the number column, which is hidden from the
    // user but still in the model, and returns the cell of the requested column in that row.
    QModelIndex nodoAlbero(int nId, int colonna = AlberoLotti::cDescrizione) const
    {
        DataSetTreeModel *model = pagina->cxDBTreeListLOTTI()->treeModel();
        const QModelIndexList found =
            model->match(model->index(0, AlberoLotti::cIdUnico), Qt::DisplayRole,
                         QString::number(nId), 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front().siblingAtColumn(colonna);
    }

    std::unique_ptr<PaginaLotti> pagina;
    QStringList voci;
    QString nomeMenu;
    QPoint dove;
};

// Which boxes are checked and which view is in sight and bound.
struct StatoVista {
    bool zoom, riepilogo, orizzontale;
    // Compares the three boxes at once, so one EXPECT_EQ covers the whole state.
    bool operator==(const StatoVista &) const = default;
};

TEST_F(PaginaLottiTest, ThePageOpensOnTheChartWithTheBoxesUnchecked)
{
    EXPECT_FALSE(pagina->cxCheckBoxZOOM()->isChecked());
    EXPECT_FALSE(pagina->cxCheckBoxRIEPILOGO()->isChecked());
    EXPECT_FALSE(pagina->cxCheckBoxVISTAORIZZONTALE()->isChecked());
    EXPECT_TRUE(pagina->graficoVisibile());
    EXPECT_TRUE(pagina->dxDbOrgChartLOTTI()->model());
    // The tree stays unbound until the summary is opened.
    EXPECT_EQ(pagina->cxDBTreeListLOTTI()->dataSet(), nullptr);
    EXPECT_EQ(pagina->dxLayoutControlLOTTIGroupORGCHART()->title(), "Lotti e porzioni");
    // A portion is the lowest kind of node; a rectangle for it means the chart is laid out down to
    // its leaves.
    EXPECT_FALSE(pagina->dxDbOrgChartLOTTI()->nodeRect(nodoGrafico(porzioneCasa)).isNull());
}

TEST_F(PaginaLottiTest, TheViewSwitchesFromEveryStateWithEveryBox)
{
    // Five of the eight combinations: the other three pair the summary with zoom or horizontal,
    // which exclude each other. With three boxes this gives fifteen clicks.
    const StatoVista stati[] = {{false, false, false},
                                {true, false, false},
                                {false, false, true},
                                {true, false, true},
                                {false, true, false}};
    // The values index the boxes array below, so the two must keep the same order.
    enum Box { Z, R, O };
    // What clicking each box leads to from each state.
    auto atteso = [](StatoVista s, Box b) {
        switch (b) {
        case Z:
            s.zoom = !s.zoom;
            // Checking a chart option leaves the summary, while unchecking one changes nothing
            // else. From the summary alone, Z leads to zoom alone.
            if (s.zoom)
                s.riepilogo = false;
            break;
        case O:
            s.orizzontale = !s.orizzontale;
            if (s.orizzontale)
                s.riepilogo = false;
            break;
        case R:
            s.riepilogo = !s.riepilogo;
            // Opening the summary clears both chart options: from zoom and horizontal, R leads to
            // the summary alone. Closing it does not bring them back.
            if (s.riepilogo)
                s.zoom = s.orizzontale = false;
            break;
        }
        return s;
    };
    for (const StatoVista &da : stati)
        for (Box b : {Z, R, O}) {
            SCOPED_TRACE(testing::Message() << "from " << da.zoom << da.riepilogo << da.orizzontale
                                            << " box " << int(b));
            // Into the starting state through the boxes themselves.
            for (QCheckBox *box : {pagina->cxCheckBoxZOOM(), pagina->cxCheckBoxRIEPILOGO(),
                                   pagina->cxCheckBoxVISTAORIZZONTALE()})
                box->setChecked(false);
            // The summary is checked before the other two. They are false in that state, and
            // setting an unchecked box to false emits no signal, so the summary stays checked.
            if (da.riepilogo)
                pagina->cxCheckBoxRIEPILOGO()->setChecked(true);
            pagina->cxCheckBoxZOOM()->setChecked(da.zoom);
            pagina->cxCheckBoxVISTAORIZZONTALE()->setChecked(da.orizzontale);

            QCheckBox *boxes[] = {pagina->cxCheckBoxZOOM(), pagina->cxCheckBoxRIEPILOGO(),
                                  pagina->cxCheckBoxVISTAORIZZONTALE()};
            // A real click, unlike the setChecked calls that prepared the state, goes the way of
            // the user's mouse.
            boxes[b]->click();
            const StatoVista dopo{pagina->cxCheckBoxZOOM()->isChecked(),
                                  pagina->cxCheckBoxRIEPILOGO()->isChecked(),
                                  pagina->cxCheckBoxVISTAORIZZONTALE()->isChecked()};
            const StatoVista voluto = atteso(da, b);
            EXPECT_EQ(dopo, voluto);
            OrgChart *chart = pagina->dxDbOrgChartLOTTI();
            // One view in sight and bound at a time, the chart as its boxes say.
            EXPECT_EQ(pagina->graficoVisibile(), !voluto.riepilogo);
            EXPECT_EQ(pagina->riepilogo()->isVisible(), voluto.riepilogo);
            // Being bound must follow being visible: the view that is hidden has let go of its
            // data.
            EXPECT_EQ(chart->model() != nullptr, !voluto.riepilogo);
            EXPECT_EQ(pagina->cxDBTreeListLOTTI()->dataSet() != nullptr, voluto.riepilogo);
            EXPECT_EQ(chart->zoomToFit(), voluto.zoom);
            EXPECT_EQ(chart->isHorizontal(), voluto.orizzontale);
            EXPECT_TRUE(pagina->pulsanteGruppo()->isVisible());
            // A switch that disables the dataset's controls must enable them again, or the bound
            // view would stop following the data.
            EXPECT_FALSE(pratica.ClientDataSetLOTTI.ControlsDisabled());
        }
}

TEST_F(PaginaLottiTest, NodesShowTheirTextsFontsAndColoursByKindAndLevel)
{
    const TColoriAlberoLotti &c = ColoriAlberoLotti();
    const struct {
        const char *what;
        // Address of the fixture's member holding the row number, read when the case runs.
        int *nodo;
        int nTipo;
        const char *descrizione;
        bool grassetto, rosso;
        // A default QColor is invalid and means that the node has no background of its own, as for
        // the lots.
        QColor sfondo;
        QSize dimensione;
        bool corsivo;
    } casi[] = {
        {"party", &rossi, 0, "ROSSI MARIO", true, false, c.cxStyleTREELIST, {150, 72}, false},
        {"lot", &lotto1, 1, "LOTTO 1", true, false, {}, {130, 64}, false},
        {"lot without amounts", &lotto2, 1, "LOTTO 2", true, false, {}, {130, 64}, false},
        {"property in a lot",
         &casa,
         2,
         "LUCCA (LU) - CF, fgl. 12, num. 400, sub. 3",
         false,
         false,
         c.cxStyleTREELISTEVEN,
         {105, 64},
         false},
        {"property in no lot",
         &terreno,
         2,
         "PISA (PI) - CT, fgl. 1, num. 2",
         false,
         true,
         c.cxStyleTREELISTEVEN,
         {105, 64},
         false},
        {"portion in a lot",
         &porzioneCasa,
         3,
         "Abitazione",
         false,
         false,
         c.cxStyleTREELISTODD,
         {90, 64},
         true},
        {"portion in no lot",
         &porzioneTerreno,
         3,
         "Porzione 1",
         false,
         true,
         c.cxStyleTREELISTODD,
         {90, 64},
         true},
    };
    // The first pass reads the tree, which has data only while the summary is open.
    pagina->cxCheckBoxRIEPILOGO()->click();
    for (const auto &k : casi) {
        SCOPED_TRACE(k.what);
        const QModelIndex riga = nodoAlbero(*k.nodo);
        ASSERT_TRUE(riga.isValid());
        EXPECT_EQ(riga.data().toString(), QString::fromUtf8(k.descrizione));
        // Kind and level are the only inputs. The two properties share kind 2 and only the one in
        // no lot is red, so the level has to make the difference.
        const TAspettoCellaLotto a = AspettoCellaLotto(k.nTipo, AlberoLotti::livello(riga));
        EXPECT_EQ(a.lGrassetto, k.grassetto);
        EXPECT_EQ(a.lRosso, k.rosso);
        EXPECT_EQ(a.sfondo, k.sfondo);
    }
    // Back to the chart, or nodoGrafico would find no model and each lookup in the second pass
    // would fail.
    pagina->cxCheckBoxRIEPILOGO()->click();
    OrgChart *chart = pagina->dxDbOrgChartLOTTI();
    for (const auto &k : casi) {
        SCOPED_TRACE(k.what);
        const QModelIndex nodo = nodoGrafico(*k.nodo);
        EXPECT_EQ(chart->nodeRect(nodo).size(), QSizeF(k.dimensione));
        // Starts from a neutral style in black on white with a plain font, so bold, italic or red
        // can only come from the handler.
        OrgChartNodeStyle s{QSize(100, 64), QFont(), Qt::black, Qt::white};
        int livello = 0;
        // The level is the number of ancestors: 0 for a top row, 1 for a portion directly under a
        // top property.
        for (QModelIndex up = nodo.parent(); up.isValid(); up = up.parent())
            ++livello;
        dxDbOrgChartLOTTISetFont(k.nTipo, livello, s);
        // The views differ here: lots are bold in the tree, but in the chart only the parties are.
        EXPECT_EQ(s.font.bold(), k.grassetto && k.nTipo == 0);
        EXPECT_EQ(s.font.italic(), k.corsivo);
        EXPECT_EQ(s.textColour == Qt::red, k.rosso);
        // The chart shows the whole label.
        EXPECT_TRUE(chart->toolTipAt(chart->nodeCentre(nodo))
                        .startsWith(QString::fromUtf8(k.descrizione).section(' ', 0, 0)));
    }
}

TEST_F(PaginaLottiTest, TheSummaryShowsBalancesAndTotalsOfTheTopRows)
{
    pagina->cxCheckBoxRIEPILOGO()->click();
    // The balance is value less share: 150.000 - 100.000 = 50.000 for rossi, and 0 - 100.000 =
    // -100.000 for verdi, whose missing value shows as blank rather than zero. Lots and properties
    // have neither share nor balance.
    const struct {
        int *nodo;
        const char *valore, *quota, *conguaglio;
    } righe[] = {
        {&rossi, "150.000,00", "100.000,00", "50.000,00"},
        {&verdi, "", "100.000,00", "-100.000,00"},
        {&lotto2, "", "", ""},
        {&casa, "150.000,00", "", ""},
    };
    for (const auto &r : righe) {
        EXPECT_EQ(nodoAlbero(*r.nodo, AlberoLotti::cValore).data().toString(), r.valore);
        EXPECT_EQ(nodoAlbero(*r.nodo, AlberoLotti::cQuota).data().toString(), r.quota);
        EXPECT_EQ(nodoAlbero(*r.nodo, AlberoLotti::cConguaglio).data().toString(), r.conguaglio);
    }
    // The parties and the property in no lot, nothing below them.
    EXPECT_EQ(pagina->riepilogo()->piedeValore()->text(), "200.000,00");
    // Two shares of 100.000. Rows further down stay out of the totals: counting casa as well would
    // raise the value total from 200.000 to 350.000.
    EXPECT_EQ(pagina->riepilogo()->piedeQuota()->text(), "200.000,00");
    EXPECT_TRUE(pagina->cxDBTreeListLOTTI()->isColumnHidden(AlberoLotti::cTipo));
    EXPECT_TRUE(pagina->cxDBTreeListLOTTI()->isColumnHidden(AlberoLotti::cIdUnico));
    // A party's background is drawn from the main window's style.
    const QRect cella = pagina->cxDBTreeListLOTTI()->visualRect(nodoAlbero(verdi));
    const QImage shot = pagina->cxDBTreeListLOTTI()->viewport()->grab().toImage();
    // The pixel is taken near the right edge of the cell, at mid height, to hit background rather
    // than lettering.
    EXPECT_EQ(shot.pixelColor(cella.right() - 3, cella.center().y()),
              ColoriAlberoLotti().cxStyleTREELIST);
}

TEST_F(PaginaLottiTest, PopupsOfferTheLotsItemsAndTheExportsAtTheGroupButton)
{
    ComandiLotti comandi;
    // Starts at a number that is not lotto1, so a handler that is never called fails the check.
    int nVisto = -1;
    // Called while the page builds the menu, with the selected node's number; what it adds ends up
    // ahead of the page's own exports.
    comandi.VociMenuGrafico = [&](TPratica &, QMenu &menu, int nNodo, bool) {
        nVisto = nNodo;
        menu.addAction(QStringLiteral("Rinomina lotto selezionato ..."));
    };
    RegistraComandiLotti(comandi);
    pagina->dxDbOrgChartLOTTI()->setSelectedNode(nodoGrafico(lotto1));
    pagina->pulsanteGruppo()->click();
    EXPECT_EQ(nomeMenu, "PopupMenuORGCHART");
    EXPECT_EQ(nVisto, lotto1);
    // The separator divides the command's entry from the four exports of the page.
    EXPECT_EQ(voci,
              QStringList({"Rinomina lotto selezionato ...", "-", "Esporta grafico come BMP ...",
                           "Esporta grafico come JPG ...", "Esporta grafico come PDF ...",
                           "Esporta riepilogo come XLS ..."}));
    QToolButton *b = pagina->pulsanteGruppo();
    EXPECT_EQ(dove, b->mapToGlobal(b->rect().bottomLeft()));
    // The dataset follows the chart's selection, for the commands.
    EXPECT_EQ(pratica.ClientDataSetLOTTI.FieldByName("IDUNICO")->AsInteger(), lotto1);
    // And the chart the dataset's cursor, moved by a command.
    ASSERT_TRUE(pratica.ClientDataSetLOTTI.Locate("IDUNICO", terreno));
    // Nothing selected this node in the chart: the selection moved because the dataset's cursor
    // did.
    EXPECT_EQ(pagina->nodoSelezionato(), terreno);

    pagina->cxCheckBoxRIEPILOGO()->click();
    // Cleared so that the name left by the chart's menu cannot be mistaken for a new one.
    nomeMenu.clear();
    pagina->pulsanteGruppo()->click();
    EXPECT_EQ(nomeMenu, "PopupMenuRIEPILOGO");
    // The registered handler's entry is absent, since it belongs to the chart's menu.
    EXPECT_EQ(voci, QStringList{"Esporta riepilogo come XLS ..."});
}

TEST_F(PaginaLottiTest, ADropGoesToTheLotsCommandWithBothNodes)
{
    std::vector<std::pair<int, int>> mosse;
    ComandiLotti comandi;
    // Records the dragged node first and the target second, in the order of the drops.
    comandi.dxDbOrgChartLOTTIDragDrop = [&](TPratica &, int nNodo, int nDestinazione) {
        mosse.emplace_back(nNodo, nDestinazione);
    };
    RegistraComandiLotti(comandi);
    OrgChart *chart = pagina->dxDbOrgChartLOTTI();
    const QModelIndex trascinato = nodoGrafico(terreno);
    QMimeData mime;
    // The payload is the dragged node's model row as decimal text, under the chart's own mime
    // type.
    mime.setData(OrgChart::nodeMimeType(), QByteArray::number(trascinato.row()));
    // Plays a whole drag at one point in the order Qt delivers it: enter, move, drop. The events
    // go to the viewport, which is where a scroll area receives them.
    auto lascia = [&](const QPoint &at) {
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->viewport(), &drop);
    };
    // Node rectangles are in scene coordinates, while the drop positions have to be in viewport
    // coordinates.
    const QRect casaRect = chart->mapFromScene(chart->nodeRect(nodoGrafico(casa))).boundingRect();
    lascia(casaRect.center());                                    // onto the property
    // Five pixels under the box there is no property to hit, and the drop counts for the lot that
    // holds it.
    lascia(QPoint(casaRect.center().x(), casaRect.bottom() + 5)); // beside it: its lot
    EXPECT_EQ(mosse, (std::vector<std::pair<int, int>>{{terreno, casa}, {terreno, lotto1}}));
}

} // namespace
