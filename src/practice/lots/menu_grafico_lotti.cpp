// The lots commands behind the lots page: the chart popup's items for the
// selected node, the drop of a node onto another, and the assign-to
// submenus, as QMenus over the window-free menus of the commands.

#include "practice/lots/comandi_lotti.h"
#include "practice/lots/lotti.h"

#include <QMenu>

namespace
{

// The assign-to items, a submenu per party; a click assigns the chart's
// selected node, or the selected properties outside the lots page.
void riempiMenu(TPratica &pratica, QMenu &menu, const std::vector<VoceMenuLotti> &voci,
                ClickMenuLotti click, int nSelezionato)
{
    for (const VoceMenuLotti &v : voci) {
        if (v.Separatore) {
            menu.addSeparator();
            continue;
        }
        if (!v.Voci.empty()) {
            QMenu *sotto = menu.addMenu(v.Caption);
            riempiMenu(pratica, *sotto, v.Voci, click, nSelezionato);
            continue;
        }
        QAction *action = menu.addAction(v.Caption);
        action->setEnabled(v.Enabled);
        const int nTag = v.Tag;
        QObject::connect(action, &QAction::triggered, &menu, [&pratica, click, nSelezionato, nTag] {
            if (click == ClickMenuLotti::AssegnaALotto)
                MenuItemASSEGNAALOTTOClick(pratica, nSelezionato, nTag);
            else
                MenuItemASSEGNAALOTTOIMMClick(pratica, nTag);
        });
    }
}

void vociMenuGrafico(TPratica &pratica, QMenu &menu, int nNodo, bool lFuoco)
{
    const PopupLotti popup = PopupMenuORGCHARTPopup(pratica, nNodo, lFuoco);
    const auto mostrata = [](const std::optional<bool> &v) { return v.value_or(true); };
    if (mostrata(popup.Attribuisci)) {
        QMenu *attribuisci = menu.addMenu(popup.cAttribuisci);
        attribuisci->setObjectName(QStringLiteral("MenuItemATTTRIBUISCIALOTTO"));
        riempiMenu(pratica, *attribuisci, popup.Menu.Voci, popup.Menu.OnClick, nNodo);
        attribuisci->menuAction()->setEnabled(!attribuisci->isEmpty());
    }
    if (mostrata(popup.DividiPorzione)) {
        QMenu *dividi = menu.addMenu(QStringLiteral("Dividi porzione"));
        dividi->setObjectName(QStringLiteral("MenuItemDIVIDIPORZIONESUB"));
        const struct {
            const char *caption;
            void (*esegui)(TPratica &, int);
        } divisioni[] = {{"In quote ...", MenuItemDIVIDIPORZIONEClick},
                         {"In quote avanzata ...", MenuItemDIVIDIPORZIONEPLUSClick},
                         {"In <n> parti uguali ...", MenuItemDIVIDIPORZIONEPUClick}};
        for (const auto &d : divisioni)
            dividi->addAction(QString::fromUtf8(d.caption), &menu,
                              [&pratica, nNodo, esegui = d.esegui] { esegui(pratica, nNodo); });
    }
    if (mostrata(popup.UnificaPorzioni))
        menu.addAction(QStringLiteral("Riunifica porzioni"), &menu,
                       [&pratica, nNodo] { MenuItemUNIFICAPORZIONIClick(pratica, nNodo); });
    if (mostrata(popup.Elimina) && !popup.cElimina.isEmpty()) {
        const int nTag = popup.nTagElimina.value_or(0);
        menu.addAction(popup.cElimina, &menu, [&pratica, nNodo, nTag] {
            MenuItemELIMINADALOTTOClick(pratica, nNodo, nTag);
        });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Rinomina lotti automaticamente"), &menu,
                   [&pratica] { MenuItemRINOMINALOTTIClick(pratica); });
    if (mostrata(popup.RinominaLotto))
        menu.addAction(QStringLiteral("Rinomina lotto selezionato ..."), &menu,
                       [&pratica, nNodo] { MenuItemRINOMINALOTTOClick(pratica, nNodo); });
    menu.addAction(QStringLiteral("Reinizializzazione completa lotti"), &menu,
                   [&pratica] { MenuItemRESETLOTTIClick(pratica); });
}

} // namespace

void RegistraComandiGraficoLotti()
{
    ComandiLotti comandi;
    comandi.VociMenuGrafico = vociMenuGrafico;
    comandi.dxDbOrgChartLOTTIDragDrop = [](TPratica &pratica, int nNodo, int nDestinazione) {
        // The page has already told a drop on the node from one under it.
        dxDbOrgChartLOTTIStartDrag(pratica, nNodo);
        dxDbOrgChartLOTTIDragDrop(pratica, nDestinazione, false);
    };
    comandi.CreaMenuLotti = [](TPratica &pratica, QMenu &menu, int nModo) {
        menu.clear();
        // The properties page offers the co-owners' lots before the lots
        // page has ever been shown: the tree is brought in line first, as
        // before every other use of it.
        AggiornaLotti(pratica, false);
        const MenuLotti lotti = CreaMenuLotti(pratica, nModo);
        riempiMenu(pratica, menu, lotti.Voci, lotti.OnClick, 0);
    };
    RegistraComandiLotti(comandi);
}
