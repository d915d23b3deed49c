/*
 * Gives the same values to several chosen rows of the properties dataset. Both commands take one
 * path: collect the bookmarks of the rows, read the proposals from them, go back to the row the
 * user was on, let a dialog change the proposals and write the result row by row. The reading and
 * the writing both move the dataset's cursor, so the order of these steps matters. Nothing is
 * written if the dialog is not confirmed or no row was chosen.
 */
#include "practice/properties/assegnazione_multipla.h"

#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/properties/modifica_tipo_age.h"
#include "practice/window/pagine_pratica.h"

#include "platform/data/field.h"

#include <QStringList>

#include <vector>

namespace
{

// With no RigheSelezionate hook the list is empty. Bookmarks the dataset does not accept are
// dropped here, before anyone jumps to them.
QList<TBookmark> righeScelte(TPratica &pratica, TDataSet &immobili)
{
    QList<TBookmark> righe;
    if (pratica.Vista.RigheSelezionate)
        righe = pratica.Vista.RigheSelezionate(immobili);
    QList<TBookmark> valide;
    for (const TBookmark &b : righe)
        if (immobili.BookmarkValid(b))
            valide << b;
    return valide;
}

// The first row's values of the fields, and whether another row differs.
struct Proposta {
    QString valore;
    bool diversa = false;
};
// The result has one entry per field even without rows, so the callers can read p[0] or front()
// and get an empty text. Values A, A, B give valore A and diversa true. The cursor is left on the
// last row read.
std::vector<Proposta> proposte(TDataSet &immobili, const QList<TBookmark> &righe,
                               const QStringList &campi)
{
    std::vector<Proposta> p(size_t(campi.size()));
    for (int r = 0; r < righe.size(); ++r) {
        immobili.GotoBookmark(righe[r]);
        for (int c = 0; c < campi.size(); ++c) {
            const QString v = immobili.FieldByName(campi[c])->AsString();
            if (r == 0)
                p[size_t(c)].valore = v;
            else if (v != p[size_t(c)].valore)
                p[size_t(c)].diversa = true;
        }
    }
    return p;
}

// Each row is posted by itself, and dopo runs after its post with the cursor still on it.
void scriviRighe(TDataSet &immobili, const QList<TBookmark> &righe,
                 const QList<std::pair<QString, QString>> &valori,
                 const std::function<void()> &dopo = {})
{
    for (const TBookmark &b : righe) {
        immobili.GotoBookmark(b);
        immobili.Edit();
        for (const auto &[campo, valore] : valori)
            immobili.FieldByName(campo)->SetAsString(valore);
        immobili.Post();
        if (dopo)
            dopo();
    }
}

} // namespace

void MenuItemASSEGNATIPOLOGIAClick(TPratica &pratica)
{
    TDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // Both guards need a name to last until the function returns; as temporaries they would end at
    // once.
    const AggiornamentoSospeso sospeso(pratica);
    const ControlliDisabilitati controlli(immobili);
    const QList<TBookmark> righe = righeScelte(pratica, immobili);
    // An empty bookmark stands for no row to return to.
    const TBookmark corrente = immobili.IsEmpty() ? TBookmark() : immobili.GetBookmark();
    const std::vector<Proposta> p =
        proposte(immobili, righe, {QStringLiteral("TIPOLOGIA"), QStringLiteral("AGEVOLAZIONI")});
    if (!corrente.isEmpty())
        immobili.GotoBookmark(corrente);
    // Another typology empties both proposals, other reliefs only theirs.
    QString cTipologia = p[0].diversa ? QString() : p[0].valore;
    // If the typology agrees but the reliefs differ, the typology is proposed and the reliefs
    // start empty.
    QString cAgevolazioni = p[0].diversa || p[1].diversa ? QString() : p[1].valore;
    if (!EseguiModificaTipoAge(cTipologia, cAgevolazioni) || righe.isEmpty())
        return;
    scriviRighe(immobili, righe,
                {{QStringLiteral("TIPOLOGIA"), cTipologia},
                 {QStringLiteral("AGEVOLAZIONI"), cAgevolazioni}},
                [&pratica] {
                    if (pratica.Vista.EseguiMacroEditore)
                        pratica.Vista.EseguiMacroEditore(QStringLiteral("IMMOBILI.AGEVOLAZIONI"));
                });
}

void MenuItemASSEGNAZIONEQUOTEClick(TPratica &pratica)
{
    TDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const AggiornamentoSospeso sospeso(pratica);
    const ControlliDisabilitati controlli(immobili);
    const QList<TBookmark> righe = righeScelte(pratica, immobili);
    const TBookmark corrente = immobili.IsEmpty() ? TBookmark() : immobili.GetBookmark();
    const Proposta p = proposte(immobili, righe, {QStringLiteral("QUOTE")}).front();
    QString cQuote = p.diversa ? QString() : p.valore;
    if (!corrente.isEmpty())
        immobili.GotoBookmark(corrente);
    // Read after the cursor is back in place, so the right is that of the current row, not of the
    // last one selected.
    const QString cDiritto = immobili.IsEmpty()
                                 ? QString()
                                 : immobili.FieldByName(QStringLiteral("DIRITTO"))->AsString();
    const DialoghiPratica &d = DialoghiPraticaRegistrati();
    // Type 4 is the division project, which has its own shares editor.
    const auto &editor =
        TipoContratto(pratica) == 4 ? d.EseguiModificaQuoteDivisione : d.EseguiModificaQuote;
    QString cQuoteTesto;
    // A missing editor ends the command, so that test comes before the call. The text of the
    // shares is not proposed from the rows: it starts empty and is written together with QUOTE.
    if (!editor || !editor(pratica.ClientDataSetSOGGETTI, cQuote, cQuoteTesto, cDiritto) ||
        righe.isEmpty())
        return;
    scriviRighe(immobili, righe,
                {{QStringLiteral("QUOTE"), cQuote}, {QStringLiteral("QUOTETESTO"), cQuoteTesto}});
}
