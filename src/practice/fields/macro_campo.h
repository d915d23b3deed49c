#pragma once
// Field macros: a command kept in an editor's Hint property, run when the
// user leaves the editor, that fills other fields of the same record (fiscal
// code, province, postal code, tax-office code, cadastral value).
//
// The Hint is the editor's dynamic property "Hint"; with the property
// "ShowHint" true it is an ordinary tooltip and runs nothing. A macro Hint
// begins with the macro name and ";", then the parameter items separated by
// ";" (empty items are dropped): "TROVACAP;COMUNE;CAP".

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDataSet;
class FieldBinder;

inline constexpr const char *kProprietaHint = "Hint";
inline constexpr const char *kProprietaShowHint = "ShowHint";

// Sets the editor's Hint; a shown Hint becomes its tooltip as well.
void ImpostaHint(QWidget *editor, const QString &cHint, bool lShowHint = false);

// The parameter items of a macro's text, empty ones dropped.
QStringList ElementiParametri(const QString &cParametri);

// The binder that ties `editor` to a field: one owned by the editor or by a
// widget that contains it; null for an unbound editor.
FieldBinder *BinderDiEditor(const QWidget *editor);

// Exit handler of the editors: runs the editor's field macro when the
// editor is of a kind that the macro accepts; anything else does nothing.
void EseguiMacroCampo(QWidget *sender);

// The macros. Each writes nothing on a read-only dataset, or when the
// municipality or office is not found (or its name fits several places).
// Items are field names of `dataSet`:
//   CALCOLACF: surname; name; birthplace; sex; birth date; fiscal code;
//     optional Boolean gate (CALCCODICE); optional birth province.
void CalcolaCodiceFiscale(const QString &cParametri, TDataSet &dataSet);
//   TROVAPROVINCIA: municipality; province.
void TrovaProvincia(const QString &cParametri, TDataSet &dataSet);
//   TROVACAP: municipality; postal code. The forms put it on the editor of
//   the municipality's province: its text, given as `cProvincia`, chooses
//   among places of one name (a text that is no such province changes
//   nothing).
void TrovaCAP(const QString &cParametri, TDataSet &dataSet, const QString &cProvincia = {});
//   TROVACODICEUFFICIO: office (its town); office code.
void TrovaCodiceUfficio(const QString &cParametri, TDataSet &dataSet);
// TROVACAP on an unbound editor: item 2 names a combo box of the editor's
// form holding a municipality; the editor shows that municipality's CAP.
void TrovaCAPEditor(const QString &cParametri, QWidget *editor);

// The cadastral-value macro ("CALCOLAVALOREIMMOBILE") belongs to the tax
// engine, which registers it when the program starts; without one the macro
// does nothing.
using MacroValoreImmobile = std::function<void(const QString &cParametri, TDataSet &dataSet)>;
void RegistraMacroValoreImmobile(MacroValoreImmobile macro);
