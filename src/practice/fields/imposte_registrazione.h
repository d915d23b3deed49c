#pragma once
// The change handler of the registration inputs: a change of a document's
// pages, copies, attachments, deposit tax or deed date, or of an advance's
// tax, recomputes that document's registration taxes. The computation
// belongs to the calculations, which hook this handler on the fields.

class TField;
class TPratica;

void FieldNUMEROPAGINEDOCChange(TPratica &pratica, TField &sender);
