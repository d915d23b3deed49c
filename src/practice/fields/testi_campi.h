#pragma once
// The texts and colours the practice window's lists show for some cells:
// composed sentences built from a row's fields, the highlight of system
// variables and of estimated values that follow their valuation detail, the
// footer total and the row numbers of the property grids. Each reads the
// current row of the dataset it is given and writes nothing.

#include <QColor>
#include <QString>

class TDataSet;
class TField;

// The highlight of the practice window's cell painters, a light peach.
QColor ColoreEvidenza();

// Payments summary, "Descrizione": "Acconto del " + DATA + ", pagamento a
// mezzo " + MEZZO.
QString TestoAcconto(const TDataSet &acconti);
// Deeds list, "Dati registrazione" and "Dati trascrizione".
QString TestoRegistrazioneAtto(const TDataSet &atti);
QString TestoTrascrizioneAtto(const TDataSet &atti);
// Deeds list, "Tipologia": the description of a deed of kind "Altro" that
// has one, else the kind.
QString TestoTipologiaAtto(const TDataSet &atti);
// Other documentation, "Descrizione": "[DESCRIZIONE]" and the notes on a new
// line; empty without a description.
QString TestoDescrizioneAltro(const TDataSet &altro);
// The identity document of a party in one sentence.
QString TestoDocumentoIdentita(const TDataSet &soggetti);
// OnGetText of SOGGETTI.TIPODOCCCF: the same sentence for display and edit.
void ClientDataSetSOGGETTITIPODOCCFGetText(TField &sender, QString &text, bool displayText);

// Free variables: the description and name cells of a system variable are
// highlighted and cannot be edited; its text can.
bool EvidenziaCellaVariabile(const TDataSet &variabili, const QString &cCampo);
bool CellaVariabileModificabile(const TDataSet &variabili, const QString &cCampo);
// Valuation grid, "Valore stimato": highlighted while the value is the sum
// of its valuation detail, unless the cell has the focus.
bool EvidenziaValoreStimato(const TDataSet &immobili, bool lFocused);
// Valuation grid footer: the total with thousands points and two decimals.
QString TestoPiedeValoreStimato(double nTotale);
// "#" of the property grids: the dataset's record number shifted by the
// row's distance from the focused row.
QString TestoNumeroRiga(int nRecNo, int nRiga, int nRigaFocused);
// Tax summary tree: the groups at the top level are drawn in bold.
bool RiepilogoInGrassetto(int nLivello);
