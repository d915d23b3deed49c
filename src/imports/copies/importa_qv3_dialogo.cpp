/*
 * Holds the choices and the tree's state for the valuation import, and turns them into arguments
 * for ImportaDaQV3. Loading the document sets the first focus; clicks and focus changes then
 * update the ticks or OK. fDivisione, fixed at construction, decides the mode: ticked properties
 * with OK on from the start, or the one focused node with OK depending on it. Pressing OK imports
 * and then deletes the unpacked copy, so the object serves one import for each load.
 */
#include "imports/copies/importa_qv3_dialogo.h"

#include "common/messaggi.h"
#include "imports/copies/copia_pratica.h"

#include <algorithm>

namespace
{

// Links a choice box to its section: cNome both creates the box and finds its index again later,
// and nSezione is its place in aSezioni.
struct Box {
    const char *cNome;
    const char *cDidascalia;
    int nSezione;
};

// The order here is the order in which the boxes are added. The sections are matched through
// nSezione, so moving a line does not change what is imported.
const Box kSezioni[] = {
    {"cxComboBoxATTOPROV", "Atti di provenienza:", QV3Atti},
    {"cxComboBoxSITUAZIONEIPO", "Situazione ipo-catastale:", QV3Ipocatastale},
    {"cxComboBoxSITUAZIONEURB", "Situazione urbanistica:", QV3Urbanistica},
    {"cxComboBoxVINCOLI", "Vincoli:", QV3Vincoli},
    {"cxComboBoxSERVITU", "Servitù:", QV3Servitu},
    {"cxComboBoxCERTIFICAZIONI", "Certificazioni:", QV3Certificazioni},
    {"cxComboBoxSOPRALLUOGHI", "Sopralluoghi:", QV3Sopralluoghi},
    {"cxComboBoxDOCFOTO", "Documentazione fotografica:", QV3DocFoto},
    {"cxComboBoxALTRADOCUMENTAZIONE", "Altra documentazione:", QV3Altro},
};

// The node at (top node, child), the top node itself for child -1.
template <typename Albero>
auto trovaNodo(Albero &albero, int nCima, int nFiglio) -> decltype(&albero.front())
{
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number. A
    // position outside the tree gives null, so the initial focus of -1 finds no node.
    if (nCima < 0 || size_t(nCima) >= albero.size())
        return nullptr;
    auto &cima = albero[size_t(nCima)];
    if (nFiglio < 0)
        return &cima;
    return size_t(nFiglio) < cima.Figli.size() ? &cima.Figli[size_t(nFiglio)] : nullptr;
}

} // namespace

TImportaDaQV3::TImportaDaQV3(TPratica &pratica)
    : DialogoDocumento(pratica), fDivisione(ImportaInDivisione(pratica))
{
    aGruppi = {QStringLiteral("Dati generali"), QStringLiteral("Dati immobile"),
               QStringLiteral("Relazione tecnica")};
    aGruppiVisibili = {true, true, true};
    // The numbers 0, 1 and 2 refer to the groups above. The boxes marked !fDivisione are the two
    // whose choice a division project does not use: the parties' side and the general data.
    Caselle = {
        {QStringLiteral("cxComboBoxSOGGETTI"), QStringLiteral("Soggetti:"), 0, VociSezione(), 1},
        {QStringLiteral("cxComboBoxDANTIAVENTI"), QStringLiteral("Importa come:"), 0,
         VociLatoSoggetti(), 0, !fDivisione},
        {QStringLiteral("cxComboBoxDATICATASTALI"), QStringLiteral("Dati catastali:"), 1,
         VociSezione(), 1},
        {QStringLiteral("cxComboBoxIMMOBILE"), QStringLiteral("Dati generali:"), 1,
         VociSezioneDue(), 1, !fDivisione},
    };
    // The captions go through UTF-8 because "Servitù" has an accented letter; the box names are
    // plain ASCII.
    for (const Box &b : kSezioni)
        Caselle.push_back(
            {QLatin1String(b.cNome), QString::fromUtf8(b.cDidascalia), 2, VociSezione(), 1});
    lColonnaCheck = fDivisione;
    // In a division project the ticks are checked when OK is pressed; otherwise the focus decides
    // from here on.
    lOKAbilitato = fDivisione;
}

bool TImportaDaQV3::CaricaAlberoImmobili(const QString &cFile)
{
    cPathDocumento = cFile;
    if (!Valutazione.CaricaAlberoImmobili(cFile))
        return false;
    const std::vector<NodoQV3> &albero = Valutazione.Albero;
    // Starts on the first property: (0, 0) when the first top node has children, (0, -1) when it
    // is itself the property. The form later selects this same node.
    if (!albero.front().Figli.empty())
        cxTreeListIMMOBILIFocusedNodeChanged(0, 0);
    else
        cxTreeListIMMOBILIFocusedNodeChanged(0, -1);
    return true;
}

void TImportaDaQV3::cxTreeListIMMOBILIClick(int nCima, int nFiglio)
{
    if (!fDivisione)
        return;
    NodoQV3 *n = trovaNodo(Valutazione.Albero, nCima, nFiglio);
    if (!n)
        return;
    // A click on a top node gives all its children its new state, even if they were mixed before.
    // A click on a child leaves the top node's tick as it was.
    n->lCheck = !n->lCheck;
    if (nFiglio < 0)
        for (NodoQV3 &figlio : n->Figli)
            figlio.lCheck = n->lCheck;
}

// The focus is recorded in both modes, since the form uses it to select a row, but it governs OK
// only outside a division project.
void TImportaDaQV3::cxTreeListIMMOBILIFocusedNodeChanged(int nCima, int nFiglio)
{
    nFocusCima = nCima;
    nFocusFiglio = nFiglio;
    if (fDivisione)
        return;
    const NodoQV3 *n = trovaNodo(Valutazione.Albero, nCima, nFiglio);
    lOKAbilitato = n && n->nTipo > 0;
}

ScelteImportaQV3 TImportaDaQV3::Scelte() const
{
    ScelteImportaQV3 s;
    s.nSoggetti = indice("cxComboBoxSOGGETTI");
    s.nLato = indice("cxComboBoxDANTIAVENTI");
    s.nDatiCatastali = indice("cxComboBoxDATICATASTALI");
    // Forced to 0 in a division project, so the general data are not imported whatever the box
    // holds.
    s.nImmobile = fDivisione ? 0 : indice("cxComboBoxIMMOBILE");
    for (const Box &b : kSezioni)
        s.aSezioni[size_t(b.nSezione)] = indice(b.cNome);
    return s;
}

// Outside a division project the result has one id, that of the focused node, or none when the
// focus matches no node.
std::vector<int> TImportaDaQV3::immobiliDaImportare() const
{
    if (fDivisione)
        return ImmobiliSpuntati(Valutazione.Albero);
    const NodoQV3 *n = trovaNodo(Valutazione.Albero, nFocusCima, nFocusFiglio);
    return n ? std::vector<int>{n->nId} : std::vector<int>{};
}

bool TImportaDaQV3::cxButtonOKClick()
{
    // With nothing ticked, parties alone may still be imported, as they do not depend on a
    // property. Any cadastral or section choice needs one, so the user is told and the dialog
    // stays open with the document still unpacked.
    if (fDivisione && ImmobiliSpuntati(Valutazione.Albero).empty()) {
        const ScelteImportaQV3 s = Scelte();
        const bool lAltro =
            s.nDatiCatastali > 0 ||
            std::any_of(s.aSezioni.begin(), s.aSezioni.end(), [](int n) { return n > 0; });
        if (lAltro) {
            Messaggio(QStringLiteral("Selezionare almeno uno degli immobili oggetto di stima"));
            return false;
        }
    }
    // The import reads the unpacked files, so they are deleted only afterwards. The result is not
    // used: after a refusal, whose reason has been shown, the dialog closes as well, because the
    // copy is gone.
    eseguiMostrandoErrori();
    Valutazione.Elimina();
    return true;
}

// Called through eseguiMostrandoErrori. The temporary choices and ids last until the call returns,
// which covers the references that the import keeps to them.
bool TImportaDaQV3::esegui(QString &cErrore)
{
    return ImportaDaQV3(fPraticaForm, Valutazione, Scelte(), fDivisione, immobiliDaImportare(),
                        cErrore);
}
