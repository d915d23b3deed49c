#pragma once
// Handlers that keep a property's typology, reliefs and category, a party's
// nature and the rows that depend on the current one in step: the luxury
// typology the category proposes, the reliefs a typology allows, the detail
// page of a party, and what a move to another row refreshes.

#include "practice/properties/tipologie_immobile.h"

#include <QString>
#include <QStringList>

class TDataSet;
class TPratica;

// The cadastral categories the category editor offers.
QStringList CategorieCatastali();

// A luxury category proposes the luxury typology, and a dwelling category
// the ordinary one for a luxury property; the record is left in edit.
// Nothing happens in a division project.
void cxDBComboBoxCATEGORIAPropertiesEditValueChanged(TPratica &pratica);
// Rebuilds the reliefs offered and clears a relief the typology does not
// allow.
void cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(TPratica &pratica);
void cxDBComboBoxNATURAPropertiesEditValueChanged(TPratica &pratica);

// The shared after-scroll handler: what the new current row of `dataSet`
// shows on the page in view.
void ClientDataSetAfterScroll(TPratica &pratica, TDataSet &dataSet);

// The shares editor of the current property (the division one in a
// division project); the texts are stored when it is confirmed.
void cxDBButtonEditQUOTETESTOPropertiesButtonClick(TPratica &pratica);
