#pragma once
// The practice's field handlers: a change of certain fields computes others
// (registration taxes of deposits and advances, the totals of valuation
// rows, the estimated value that follows its valuation detail) or reshapes
// the pages (property, deed and general-data layouts by cadastre, kind of
// deed and kind of practice). The layouts are lists of items the window
// applies through VistaPratica::AggiornaLayout.

#include "practice/window/vista_pratica.h"

#include <QList>
#include <QString>

class TField;
class TPratica;

// The layouts, as functions of the values they depend on.
QList<ElementoLayout> LayoutCatasto(const QString &cCatasto, int nTipoContratto);
QList<ElementoLayout> LayoutTipologiaAtto(const QString &cTipologia);
QList<ElementoLayout> LayoutTipoContratto(int nTipoContratto, bool lImmobiliAperti,
                                          const QString &cCatasto);

// Deposits (CAPARRASOGGETTAREGISTROn, CAPARRAIMPORTOn of DATI) pay 0.5 per
// cent, advances (SOGGETTOREGISTRO, IMPORTO of ACCONTI) 3 per cent; the tax
// is cleared when the box is not ticked. The record is left in edit.
void FieldSOGGETTAREGISTROChange(TPratica &pratica, TField &sender);
void FieldIMMOBILELOCATOChange(TPratica &pratica);
void FieldCATASTOChange(TPratica &pratica);
void FieldCALVALORECATASTALEChange(TPratica &pratica);
void FieldVALORESTIMATOChange(TPratica &pratica);
void FieldTIPOLOGIAChange(TPratica &pratica);
void FieldATTESTAZIONEURBANISTICAChange(TPratica &pratica);
void FieldTIPOCONTRATTOChange(TPratica &pratica);
// VALORETOTALE of the current valuation row from its surface (or
// percentage), value per square metre (or base amount) and unit. The row is
// left in edit: whoever is writing its fields (a grid cell, an import) posts
// it when done, and a post from inside the change would leave them writing
// to a stored row.
void FieldDETTAGLIOVALUTAZIONEChange(TPratica &pratica);

// A new valuation row belongs to the current property and goes last among
// its rows, unless nOrdinePrivate already says where (an insert).
void ClientDataSetDETTAGLIOVALUTAZIONEBeforeInsert(TPratica &pratica);
void ClientDataSetDETTAGLIOVALUTAZIONEAfterInsert(TPratica &pratica);
// After the valuation rows changed: the estimated value of a property whose
// value is its detail becomes the sum of its rows.
void ValoreStimatoDaDettaglio(TPratica &pratica);
void ClientDataSetIMMOBILIAfterDelete(TPratica &pratica);
// Leaving a property drops the empty rows at the end of its detail.
void ClientDataSetIMMOBILIBeforeScroll(TPratica &pratica);

// nTotaleValoreStimato: the estimated values of a division project's
// properties added up, 0 for any other kind.
void CalcolaTotaleValoreStimato(TPratica &pratica);

// Puts the handlers above, the scroll handler and the display texts on the
// loaded datasets, then shows what the loaded values require.
void CollegaGestoriPratica(TPratica &pratica);
