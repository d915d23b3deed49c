#pragma once
// What the buttons of the practice window's editors do: the OMI value, the
// urban zone, the usufructuary's age, the joined parcels, the identity
// document, the long texts, the deed notes, the payments summary, the
// valuation grids and the navigation groups of small screens. Each works on
// the current rows of the practice; the dialogs come from
// DialoghiPraticaRegistrati and the calculations' hooks.

#include <QString>
#include <QStringList>

class TDataSet;
class TPratica;

// Checks the municipality and the category, then opens the OMI calculator.
void cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick(TPratica &pratica);
// Chooses the property's urban zone among those of its municipality.
void cxDBButtonEditZONAURBANISTICAPropertiesButtonClick(TPratica &pratica);
// The age dialog: a positive age goes into IMMOBILI.ETA, left in edit.
void cxDBButtonEditETAPropertiesButtonClick(TPratica &pratica);
// The joined parcels and their sentence; posted when confirmed.
void cxDBButtonEditGRAFFATIPropertiesButtonClick(TPratica &pratica);
// The identity document dialog on the current party; meanwhile the field
// shows its own value instead of the composed sentence.
void cxDBButtonEditTIPODOCCCFPropertiesButtonClick(TPratica &pratica);

// The caption of the long-text editor of a field ("DATI.IMMOBILISTATO");
// empty for a field that has none.
QString CaptionTestoLungo(const QString &cTabellaCampo);
// The long-text editor on the field of the dataset's current row, under the
// caption given; a changed text is written and posted (a refused post is
// shown, the row stays in edit). It only shows the text when the editor on
// the page is read-only, or the dataset or the field is.
void ModificaTestoLungo(TDataSet &dataSet, const QString &cCampo, const QString &cCaption,
                        bool lEditabile);
// Button 2 of the deed notes: the notes from the list of properties.
void cxDBBlobEditNOTE2PropertiesButtonClick(TPratica &pratica);

// Double click on the payments summary: the payment's registration box is
// turned over, and its tax follows.
void cxGridRIEPILOGOACCONTIDBTableView1DblClick(TPratica &pratica);
// The button of "Valore stimato": a valuation row for the current property.
void cxGridVALUTAZIONEIMMOBILIDBTableView1Column1PropertiesButtonClick(TPratica &pratica);
// The estimated value is typed only while the property has no valuation row.
bool cxGridVALUTAZIONEIMMOBILIDBTableView1Editing(TPratica &pratica);

// The navigation groups that expanding `cGruppo` collapses: on screens up
// to 768 pixels high the document groups take turns; none otherwise.
QStringList GruppiDaChiudere(const QString &cGruppo, bool lChiuso, int nAltezzaSchermo);
void dxNavBar1GroupPress(TPratica &pratica, const QString &cGruppo, bool lChiuso);
