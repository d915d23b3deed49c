#pragma once
// The small dialog of the lot reports: "Lotto:" with the work list's items,
// the print (or compose) button and "Annulla". Tests replace the dialog.
// The form behind it is the same for both reports but for the texts of
// each and how it lists and prints an item of its work list.

#include "contracts/resa_lotti.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TPratica;

struct SceltaLotti {
    QString cCaption; // "Stampa dettaglio lotti", ...
    QString cBottone; // "Stampa" or "Componi"
    QStringList voci; // " TUTTI" first
};

// The item chosen (0 for " TUTTI"), or -1 when the dialog is cancelled.
using DialogoSceltaLotti = std::function<int(const SceltaLotti &scelta)>;

// Installs the dialog; an empty one brings back the program's own.
void RegistraDialogoSceltaLotti(const DialogoSceltaLotti &dialogo);
int MostraSceltaLotti(const SceltaLotti &scelta);

// The first item of every work list: all of them.
inline const QString kTuttiLotti = QStringLiteral(" TUTTI");

// The two reports behind the dialog; each has its texts (captions, title,
// format of the report) in one table.
enum class ReportLotti { Dettagli, Assegnazione };
struct TestiStampaLotti;

class TStampaLottiForm
{
public:
    virtual ~TStampaLottiForm() = default;
    TStampaLottiForm(const TStampaLottiForm &) = delete;
    TStampaLottiForm &operator=(const TStampaLottiForm &) = delete;

    // Builds the work list, " TUTTI" first.
    virtual void FormShow() = 0;
    // The items of the work list, " TUTTI" included, and the text of each.
    virtual int Righe() const = 0;
    virtual QString Voce(int nRiga) const = 0;

    QString Caption() const;
    QString CaptionBottone() const;
    // Runs the report on the chosen item of the work list, 0 for all.
    void cxButtonSTAMPAClick(int nScelta);

    TPratica &fPraticaForm;
    int nFormatoStampa;

protected:
    TStampaLottiForm(TPratica &pratica, int nFormato, ReportLotti report);
    // The item names one lot or party (not " TUTTI").
    virtual bool Scelto(int nRiga) const = 0;
    // One item; lTutti while every item is printed.
    virtual void StampaRiga(ResaLotti &resa, int nRiga, bool lTutti) = 0;

    // The steps of the progress: one per item of all, or the one chosen.
    int Fasi(bool lTutti) const { return lTutti ? Righe() - 1 : 1; }
    // An item begins: the next one of all begins a page, so that an item
    // skipped leaves no empty page.
    void InizioRiga(ResaLotti &resa, bool lTutti);

private:
    // The report's title for the chosen item.
    QString Titolo(int nRiga) const;

    const TestiStampaLotti &fTesti;
    bool fStampato = false;
};

// The work list of a lot report: items of type Riga, each shown by its text
// `voce` and naming a lot or party by `id`, 0 for " TUTTI".
template <class Riga, QString Riga::*voce, int Riga::*id>
class TStampaLottiElenco : public TStampaLottiForm
{
public:
    int Righe() const override { return int(ClientDataSetLOTTISTAMPA.size()); }
    QString Voce(int nRiga) const override { return elemento(nRiga).*voce; }

    std::vector<Riga> ClientDataSetLOTTISTAMPA;

protected:
    using TStampaLottiForm::TStampaLottiForm;
    const Riga &elemento(int nRiga) const { return ClientDataSetLOTTISTAMPA[size_t(nRiga)]; }
    bool Scelto(int nRiga) const override { return elemento(nRiga).*id > 0; }
};

// Shows the dialog over the form's work list and runs the item chosen; a
// table that cannot be read is shown with its reason.
void EseguiStampaLotti(TStampaLottiForm &form);
