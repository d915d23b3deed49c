// The assign-to submenus of the lots and what the chart popup offers for the
// selected node.

#include "common/dataset_helpers.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"

#include <QRegularExpression>

namespace
{

// Flattens line breaks so that a description of several lines fits one menu caption. The pattern
// tries \r\n first, so a two-character line end becomes one space and not two.
QString suUnaRiga(QString testo)
{
    static const QRegularExpression aCapo(QStringLiteral("\r\n|\r|\n"));
    return testo.replace(aCapo, QStringLiteral(" "));
}

// The remove item's caption for the node; empty when it is not offered.
QString testoElimina(TabellaLotti &albero, const NodoAlbero &n, bool lFigli)
{
    if (n.TIPO == NodoSoggetto)
        return {};
    // Tested before the kind, so a node with no parent gets the plain caption and the switch below
    // sees only nodes that hang under another.
    if (n.PADRE == 0)
        return QStringLiteral("Elimina immobile");
    switch (n.TIPO) {
    case NodoLotto:
        if (lFigli)
            return QStringLiteral("Elimina tutti gli immobili dal lotto selezionato");
        // An empty lot can go only while its parent has at least two children; with one child the
        // caption stays empty and the item is not offered.
        return albero.figli(n.PADRE).size() < 2 ? QString()
                                                : QStringLiteral("Elimina il lotto selezionato");
    case NodoImmobile:
        return QStringLiteral("Elimina immobile dal lotto selezionato");
    default:
        return QStringLiteral("Elimina porzione dal lotto selezionato");
    }
}

} // namespace

MenuLotti CreaMenuLotti(TPratica &pratica, int nModo)
{
    MenuLotti menu;
    menu.OnClick = pratica.Vista.cPagina == QLatin1String("cxTabSheetLOTTI")
                       ? ClickMenuLotti::AssegnaALotto
                       : ClickMenuLotti::AssegnaALottoImm;
    TabellaLotti albero(pratica);
    const std::vector<NodoAlbero> nodi = albero.tutti();
    for (const NodoAlbero &soggetto : nodi) {
        if (soggetto.TIPO != NodoSoggetto)
            continue;
        VoceMenuLotti voce{suUnaRiga(soggetto.DESCRIZIONEBASE)};
        // nModo is the kind of the node to assign. A lot is not offered other lots as a target, so
        // under each party it finds just the new-lot entry.
        if (nModo != NodoLotto) {
            for (const NodoAlbero &lotto : nodi) {
                if (lotto.TIPO == NodoLotto && lotto.PADRE == soggetto.IDUNICO)
                    voce.Voci.push_back({lotto.DESCRIZIONEBASE, lotto.IDUNICO});
            }
            if (!voce.Voci.empty())
                voce.Voci.push_back({QString(), 0, true});
        }
        // The sign tells the two kinds of target apart: an existing lot 12 under party 7 gives 12,
        // a new lot for that party gives -7.
        voce.Voci.push_back({QStringLiteral("Nuovo lotto"), -soggetto.IDUNICO});
        menu.Voci.push_back(voce);
    }
    return menu;
}

PopupLotti PopupMenuORGCHARTPopup(TPratica &pratica, int nSelezionato, bool lFuoco)
{
    PopupLotti popup;
    const auto nascondi = [&popup] {
        popup.Attribuisci = popup.DividiPorzione = popup.UnificaPorzioni = popup.Elimina =
            popup.RinominaLotto = false;
    };
    if (!lFuoco) {
        nascondi();
        return popup;
    }
    DataSetAttivo(&pratica.ClientDataSetLOTTI);
    TabellaLotti albero(pratica);
    const std::optional<NodoAlbero> n = albero.nodo(nSelezionato);
    if (!n) {
        nascondi();
        popup.ModificaImmobile = false;
        return popup;
    }
    const int k = n->TIPO;
    const bool figli = albero.haFigli(n->IDUNICO);
    // A portion can be split again, a property only while it has no children.
    popup.DividiPorzione = k == NodoPorzione || (k == NodoImmobile && !figli);
    // A portion whose two numbers are equal, such as 1 and 1, has nothing to be joined with.
    popup.UnificaPorzioni = k == NodoPorzione && n->DIVENDO != n->DIVORE;

    popup.nTagElimina = 0;
    popup.cElimina = testoElimina(albero, *n, figli);
    popup.Elimina = !popup.cElimina.isEmpty();
    // Tag -1 marks the removal of the lot itself; a lot that still has children keeps 0, as its
    // caption offers to empty it. Elimina was assigned just above, so it holds a value here.
    if (k == NodoLotto && !figli && *popup.Elimina)
        popup.nTagElimina = -1;

    // A party is not assigned to anything, so its caption and submenu stay as constructed.
    popup.Attribuisci = k != NodoSoggetto;
    if (k != NodoSoggetto) {
        popup.cAttribuisci = k == NodoLotto ? QStringLiteral("Attribuisci lotto selezionato a")
                             : k == NodoImmobile
                                 ? QStringLiteral("Attribuisci immobile selezionato a")
                                 : QStringLiteral("Attribuisci porzione selezionata a");
        popup.Menu = CreaMenuLotti(pratica, k);
    }
    popup.RinominaLotto = k == NodoLotto;
    popup.ModificaImmobile = k == NodoImmobile;
    return popup;
}
