/*
 * Turns the text an editor carries in a dynamic property into a value for other fields of the
 * record, or for the editor itself. EseguiMacroCampo picks the command by its prefix, checks the
 * kind of editor and passes on the remaining text, which the routines here split into items by
 * position. Municipalities and offices come from the shared archives, whose controls are disabled
 * during the search. The routines that write to a record gather the result first and call Edit
 * only then, so a failed look-up does not start an edit; they leave the posting to others.
 */
#include "practice/fields/macro_campo.h"

#include "common/codice_fiscale.h"
#include "common/municipality_lookup.h"
#include "platform/data/field_binder.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/fields/casella_ricerca.h"
#include "practice/fields/combo_ricerca.h"
#include "practice/fields/protezioni_dataset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace
{

// Kept in a function-local static, built on first use, so that registration works whatever the
// order in which static objects are initialised. It stays empty until then, which is why the
// caller tests it before the call.
MacroValoreImmobile &macroValoreImmobile()
{
    static MacroValoreImmobile macro;
    return macro;
}

// The editor kinds that the macros tell apart.
enum class TipoEditor { TestoDB, RicercaDB, ComboDB, Testo, Altro };

// The look-up classes are tested first, so that one derived from a plain Qt combo box or line edit
// is not taken for that. The three DB kinds are returned only when a binder with a field exists;
// EseguiMacroCampo relies on this when it dereferences the binder.
TipoEditor tipoEditor(const QWidget *editor)
{
    const bool bound = BinderDiEditor(editor) != nullptr;
    // A line that completes from a table is that table's look-up box.
    if (qobject_cast<const LookupComboBox *>(editor) || qobject_cast<const LookupLineEdit *>(editor))
        return bound ? TipoEditor::RicercaDB : TipoEditor::Altro;
    if (qobject_cast<const QComboBox *>(editor))
        return bound ? TipoEditor::ComboDB : TipoEditor::Altro;
    if (qobject_cast<const QLineEdit *>(editor))
        return bound ? TipoEditor::TestoDB : TipoEditor::Testo;
    return TipoEditor::Altro;
}

// Null both for an item beyond the end of the list and for a field the dataset does not have, so
// callers need a single test.
TField *campo(TDataSet &dataSet, const QStringList &items, int i)
{
    return i < items.size() ? dataSet.FindField(items[i]) : nullptr;
}

// The row of the municipalities that `name` names, -1 when there is none
// or the name fits several places.
int rigaComune(TDataSet &comuni, const QString &name, const QString &province = {})
{
    const MunicipalityMatch match = findMunicipality(comuni, name, province);
    return match.outcome == MunicipalityMatch::Found ? match.row : -1;
}

QString campoComune(TDataSet &comuni, int row, const char *fieldName)
{
    QString value;
    comuni.withRecordAt(row,
                        [&] { value = comuni.FieldByName(QLatin1String(fieldName))->AsString(); });
    return value;
}

// TROVAPROVINCIA and TROVACAP: the municipality named by item 0 gives the
// value of its field `sorgente` to the field of item 1. The name is looked
// up without regard to case.
void copiaDaComune(const QString &cParametri, TDataSet &dataSet, const char *sorgente,
                   const QString &provincia)
{
    if (dataSet.ReadOnly)
        return;
    const QStringList items = ElementiParametri(cParametri);
    TField *nome = campo(dataSet, items, 0);
    TField *destinazione = campo(dataSet, items, 1);
    TDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    if (!nome || !destinazione || !comuni.Active())
        return;
    // Declared outside the block so that the value outlives the guard: the municipalities'
    // controls are enabled again before the record is changed.
    QString trovato;
    {
        const ControlliDisabilitati guard(comuni);
        const int row = rigaComune(comuni, nome->AsString(), provincia);
        if (row < 0)
            return;
        trovato = campoComune(comuni, row, sorgente);
    }
    dataSet.Edit();
    destinazione->SetAsString(trovato);
}

} // namespace

// With `lShowHint` false the tooltip is not touched, so one set earlier stays.
void ImpostaHint(QWidget *editor, const QString &cHint, bool lShowHint)
{
    editor->setProperty(kProprietaHint, cHint);
    editor->setProperty(kProprietaShowHint, lShowHint);
    if (lShowHint)
        editor->setToolTip(cHint);
}

// An empty item does not hold its place: "A;;B" gives B as item 1, not 2. An optional item can
// therefore be left out only at the end of the list.
QStringList ElementiParametri(const QString &cParametri)
{
    return cParametri.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Searches the whole window, since the binder may belong to a container rather than to the editor.
// A binder without a field is passed over, so the field of a returned binder is not null.
FieldBinder *BinderDiEditor(const QWidget *editor)
{
    if (!editor)
        return nullptr;
    for (FieldBinder *binder : editor->window()->findChildren<FieldBinder *>())
        if (binder->editor() == editor && binder->field())
            return binder;
    return nullptr;
}

void EseguiMacroCampo(QWidget *sender)
{
    if (!sender)
        return;
    const QString hint = sender->property(kProprietaHint).toString();
    if (hint.isEmpty() || sender->property(kProprietaShowHint).toBool())
        return;
    const TipoEditor tipo = tipoEditor(sender);
    // Dereferences without a test, so it may be called only after `tipo` has proved to be one of
    // the bound kinds.
    const auto dataSet = [sender]() -> TDataSet & {
        return *BinderDiEditor(sender)->field()->DataSet();
    };
    // The ";" is part of the prefix, so a name matches only as a whole word: "TROVACAP;COMUNE;CAP"
    // gives "COMUNE;CAP" for TROVACAP, and a bare "TROVACAP" runs nothing.
    const auto macro = [&hint](const char *name) {
        const QString prefix = QLatin1String(name) + QLatin1Char(';');
        return hint.startsWith(prefix) ? std::optional<QString>(hint.mid(prefix.size()))
                                       : std::nullopt;
    };
    if (const auto p = macro("CALCOLACF")) {
        if (tipo == TipoEditor::TestoDB)
            CalcolaCodiceFiscale(*p, dataSet());
    } else if (const auto p = macro("TROVAPROVINCIA")) {
        if (tipo == TipoEditor::RicercaDB)
            TrovaProvincia(*p, dataSet());
    } else if (const auto p = macro("CALCOLAVALOREIMMOBILE")) {
        if ((tipo == TipoEditor::TestoDB || tipo == TipoEditor::ComboDB ||
             tipo == TipoEditor::RicercaDB) &&
            macroValoreImmobile())
            macroValoreImmobile()(*p, dataSet());
    } else if (const auto p = macro("TROVACAP")) {
        // A bound editor supplies its own field's text as the province; an unbound one has no
        // dataset, so its municipality comes from a combo box instead.
        if (tipo == TipoEditor::TestoDB)
            TrovaCAP(*p, dataSet(), BinderDiEditor(sender)->field()->AsString());
        else if (tipo == TipoEditor::Testo)
            TrovaCAPEditor(*p, sender);
    } else if (const auto p = macro("TROVACODICEUFFICIO")) {
        if (tipo == TipoEditor::RicercaDB)
            TrovaCodiceUfficio(*p, dataSet());
    }
}

void CalcolaCodiceFiscale(const QString &cParametri, TDataSet &dataSet)
{
    if (dataSet.ReadOnly)
        return;
    const QStringList items = ElementiParametri(cParametri);
    // Six items mean no gate. From seven on, item 6 must name a field that is true; a name that
    // the dataset lacks counts as false and stops the macro.
    if (items.size() >= 7) {
        const TField *gate = dataSet.FindField(items[6]);
        if (!gate || !gate->AsBoolean())
            return;
    }
    TField *codice = campo(dataSet, items, 5);
    if (!codice)
        return;
    // A missing field gives an empty text, so the optional province at item 7 needs no test of its
    // own.
    const auto testo = [&](int i) {
        const TField *f = campo(dataSet, items, i);
        return f ? f->AsString().toUpper() : QString();
    };
    TDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    QString risultato;
    {
        const ControlliDisabilitati guard(comuni);
        TCodiceFiscale cf;
        cf.SetDataSetCOMUNI(&comuni);
        cf.SetCognome(testo(0));
        cf.SetNome(testo(1));
        cf.SetLuogodiNascita(testo(2));
        cf.SetProvinciadiNascita(testo(7));
        cf.SetSesso(testo(3));
        cf.SetDatadiNascita(testo(4));
        risultato = cf.Calcola().trimmed();
    }
    // A personal fiscal code has 16 characters; a result of another length leaves the field as it
    // was.
    if (risultato.size() != 16)
        return;
    dataSet.Edit();
    codice->SetAsString(risultato);
}

void TrovaProvincia(const QString &cParametri, TDataSet &dataSet)
{
    copiaDaComune(cParametri, dataSet, "PROVINCIA", {});
}

void TrovaCAP(const QString &cParametri, TDataSet &dataSet, const QString &cProvincia)
{
    copiaDaComune(cParametri, dataSet, "CAP", cProvincia);
}

void TrovaCodiceUfficio(const QString &cParametri, TDataSet &dataSet)
{
    if (dataSet.ReadOnly)
        return;
    const QStringList items = ElementiParametri(cParametri);
    TField *ufficio = campo(dataSet, items, 0);
    TField *codice = campo(dataSet, items, 1);
    TDataSet &uffici = archiviCondivisi().ClientDataSetUFFICI;
    if (!ufficio || !codice || !uffici.Active())
        return;
    // An empty town ends the macro here, before Locate could be asked to match an empty key.
    const QString citta = ufficio->AsString().trimmed().toUpper();
    if (citta.isEmpty())
        return;
    QString trovato;
    {
        const ControlliDisabilitati guardUffici(uffici);
        const ControlliDisabilitati guardDataSet(dataSet);
        if (!uffici.Locate(QStringLiteral("CITTA"), citta, loCaseInsensitive))
            return;
        trovato = uffici.FieldByName(QStringLiteral("CODICE"))->AsString();
    }
    dataSet.Edit();
    codice->SetAsString(trovato);
}

// Items 0 and 1 are not read, but must be there for the combo box's object name to stand at
// position 2. When the municipality is not found, the editor keeps its text.
void TrovaCAPEditor(const QString &cParametri, QWidget *editor)
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    const QStringList items = ElementiParametri(cParametri);
    if (!lineEdit || items.size() < 3)
        return;
    const auto *combo = editor->window()->findChild<QComboBox *>(items[2]);
    TDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    if (!combo || !comuni.Active())
        return;
    const ControlliDisabilitati guard(comuni);
    const int row = rigaComune(comuni, combo->currentText());
    if (row >= 0)
        lineEdit->setText(campoComune(comuni, row, "CAP"));
}

// A later registration replaces the earlier one, and an empty function turns the macro off again.
void RegistraMacroValoreImmobile(MacroValoreImmobile macro)
{
    macroValoreImmobile() = std::move(macro);
}
