#pragma once
// "Tabella comuni e C.A.P." and "Tabella dei codici ufficio (Agenzia delle
// Entrate)": the shared municipalities and offices edited in place in a grid,
// with a quick search and a popup to append and delete rows. Both editors are
// one form; what sets them apart is their TabellaRiferimento.

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class DataGrid;
class QLabel;
class QLineEdit;
class QMenu;
class TClientDataSet;
class TDataSet;
struct GridColumn;

// The urban zones of a municipality: its AUTOINC, the title COMUNE + " (" +
// PROVINCIA + ")" and the zone preselected (-1: none). The zones dialog sits
// with the main window's commands, which register it at start-up; until then
// the municipalities editor offers nothing in its place.
using TabellaZoneUrbanisticheHook =
    std::function<void(int nIDComune, const QString &cComune, int nIDZona)>;
void RegistraTabellaZoneUrbanistiche(TabellaZoneUrbanisticheHook hook);

struct TabellaRiferimento {
    QString cCaption;
    TClientDataSet &(*dataSet)();
    QString cCampoRicerca;
    std::vector<GridColumn> (*colonne)();
    QString cVoceAppendi;
    QString cDomandaAppendi;
    QString cNuovaRiga;  // the value of cCampoRicerca of an appended row
    bool lRegistraNuova; // posted at once, or left in editing
    QString cVoceElimina;
    QString (*domandaElimina)(TDataSet &dataSet);
    // Yes/No with No preselected, else OK/Annulla with Annulla preselected.
    bool lEliminaSiNo;
    bool lSoppressiArgento; // rows whose SOPPRESSO is true drawn in silver
    bool lZone;             // the urban zones of the current row
    QString cFile;          // in SystemPath, saved on closing
};

const TabellaRiferimento &TabellaComuni();
const TabellaRiferimento &TabellaUffici();

class TTabellaRiferimentoForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTabellaRiferimentoForm(const TabellaRiferimento &tabella, QWidget *parent = nullptr);

    DataGrid *DBGrid1;
    QLineEdit *EditRICERCA;
    QLabel *LabelZONE; // null without urban zones
    QMenu *PopupMenu1;

    // The popup's items.
    void AppendiClick();
    void EliminaClick();
    void VisualizzaZoneClick();
    // Posts the pending edit, saves the table and refreshes the look-up copy
    // of the municipalities. False, after the dataset's message, when the
    // edit cannot be posted: the window stays open with it.
    bool Chiudi();

    // Every way of closing ("Chiudi", Escape, the title bar) passes here.
    void done(int r) override;

private:
    void EditRICERCAChange(const QString &cTesto);

    const TabellaRiferimento &m_tabella;
};

class TTabellaComuniForm : public TTabellaRiferimentoForm
{
    Q_OBJECT
public:
    explicit TTabellaComuniForm(QWidget *parent = nullptr)
        : TTabellaRiferimentoForm(TabellaComuni(), parent)
    {
    }
};

class TTabellaUfficiForm : public TTabellaRiferimentoForm
{
    Q_OBJECT
public:
    explicit TTabellaUfficiForm(QWidget *parent = nullptr)
        : TTabellaRiferimentoForm(TabellaUffici(), parent)
    {
    }
};

void EseguiTabellaComuni();
void EseguiTabellaUffici();
