#pragma once
// The normal-value calculator ("Calcolo valore normale") without its window:
// it works on a property record and a municipality record, the practice's
// or temporary ones, picks the OMI quotation that fits the property's
// cadastral category and computes the normal value into OMIVALORE. The
// window binds its editors to the two records and forwards its events here;
// the flags below say which of its groups and buttons are enabled.

#include "imports/omi/omi_calcolo_tabelle.h"
#include "imports/omi/omi_zone.h"
#include "platform/data/client_dataset.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TPratica;

// One item of the semester editor: the zone file's name and its
// description ("2° semestre 2014").
struct VoceSemestreOmi {
    QString valore;
    QString descrizione;
};

// "2° semestre 2014" for "ZONE2014.02.CDS".
QString DescrizioneSemestreOmi(const QString &cFile);
// The zone files of SystemPath's folder OMI newer than the first semester
// of 2013, newest first.
std::vector<VoceSemestreOmi> SemestriOmi();

// The steps of the normal value of a property record, as computed and as
// the reports print them.
struct PassiValoreOmi {
    bool residenziale = false;
    double k1 = 0, k2 = 0, k = 0;
    double min = 0, max = 0, superficie = 0;
    double unitario = 0; // before the coefficient
    // As applied: a stored coefficient of 0 or less counts as none, 1.
    double coefficiente = 1;
    double corretto = 0;           // after the coefficient
    bool nuovaCostruzione = false; // new building in state "NORMALE"
    double valore = 0;
};
// Reads the steps from the record; K is the stored OMIFATTOREK.
PassiValoreOmi PassiValoreNormale(const TDataSet &immobile);

// The unit value: min + (max - min) K for a residential category, else the
// average of the two.
double ValoreUnitario(bool lResidenziale, double nMin, double nMax, double nK);
// Unit value times area, times 1.3 for a new building in state "NORMALE".
double ValoreTotale(double nUnitario, double nSuperficie, bool lNuova, const QString &cStato);

class TCalcoloValoreOMI
{
public:
    explicit TCalcoloValoreOMI(TPratica *pratica = nullptr);
    ~TCalcoloValoreOMI();
    TCalcoloValoreOMI(const TCalcoloValoreOMI &) = delete;
    TCalcoloValoreOMI &operator=(const TCalcoloValoreOMI &) = delete;

    TPratica *const fPraticaForm;
    double nResult = 0;

    TOmiZoneValori omi;
    TClientDataSet ClientDataSetDATI_TEMP, ClientDataSetIMMOBILI_TEMP;
    // The municipality record and the property record in use.
    TDataSet *DataSourceCOMUNE = nullptr;
    TDataSet *DataSourceIMMOBILE = nullptr;

    std::vector<VoceSemestreOmi> Semestri;
    // The newest semester with zones of the municipality, which the
    // calculator starts on; the newest of all when none has any.
    QString SemestreIniziale() const;
    QStringList ElencoTipologie; // descriptions offered by the typology editor
    QStringList ElencoStati;

    bool GruppoZonaAbilitato = false;
    bool GruppoCalcoloAbilitato = false;
    bool StampaAbilitata = false;
    bool CaricaZoneVisibile = false;
    bool CaricaZoneAbilitato = false;
    // Municipality and category editable (stand-alone, before "Carica zone").
    bool ComuneModificabile = false;
    // Why the value was not calculated; empty once it is.
    QString Avviso;
    // Called after every event that may change the flags or the lists.
    std::function<void()> OnAggiorna;

    void Inizializza();
    void CollegaEventiCampi();
    void ScollegaEventiCampi();

    void FieldSEMESTREChange(TField &sender);
    void FieldOMIChange(TField &sender);
    void FieldCOMUNEChange(TField &sender);
    void FieldCATEGORIAChange(TField &sender);
    void cxButtonPRELEVAClick();
    void cxButtonPRELEVAZONEClick();
    void cxDBComboBoxOMITIPOLOGIAPropertiesInitPopup();
    // The drop-down closed; `vecchio` is the field's value before it opened.
    void cxDBComboBoxOMITIPOLOGIAPropertiesCloseUp(const QString &cVecchio);
    void cxDBComboBoxOMISTATOPropertiesInitPopup();
    // OK: the value handed back.
    void Conferma();

    // Refills ElencoStati with the states of the typology `cCodice` in the
    // zone; returns the default state.
    QString CaricaStati(const QString &cCodice);
    // The equivalence search from the category's class `c` (1 to 4) over
    // Omi: the factor, CR LF and the code found (empty when none).
    QString TipologiaEquivalente(int c);
    // The factor of the typology `cCodice` used for the category: 1 for the
    // category's own, else the equivalence table's from the category's class.
    double FattoreTipologia(const QString &cCategoria, const QString &cCodice) const;
    // False when neither the typology nor an equivalent is quoted in the state.
    bool ApplicaTipologia(const QString &cCampo);
    // True when the quotation, or a parking typology's in its place, was
    // written.
    bool AssegnaQuotazione(const QString &cCampo, const QString &cCodice, bool lRipiego, double x,
                           const QString &cStato);
    void TrovaOttimo();
    // Nothing quoted to work from: minimum, maximum and value are emptied
    // rather than left to a stale calculation, and Avviso says why.
    void SenzaQuotazione();
    void CalcolaValoreNormale();

    // Positions 1 to 5 of the equivalence table are items 0 to 4.
    std::array<TOmi, 5> Omi = TabellaEquivalenzeOmi();

private:
    TField *campo(const char *nome) const;
    QString testo(const char *nome) const;
    QString codiceZona() const;
    void riempiEquivalenze();
    double valoreMinimo(const QString &cCodice);
    bool haQuotazione(const QString &cCodice, const QString &cStato);
    void caricaZoneSemestre(const QString &cSemestre);
    void caricaZoneComune();
    void aggiorna();

    QString fSemestreConZone; // found by caricaZoneComune
};
