#pragma once
// The columns a practice grid shows, as the user chose them for the
// practice. GRIDLAYOUT.XML of the working folder holds one row per
// customised grid: IDGRID, the Tag of the grid, and SETTAGGI, one character
// per customisable column in column order, "1" shown and "0" hidden. A
// column's tag says what the user may do with it (GridColumn::tag): 0 show
// or hide it, positive only see it listed, negative nothing (it is neither
// listed nor counted). The file travels inside the document file; changing
// a layout writes it at once without marking the practice modified.

#include "platform/data/grid_column.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class DataSetModel;
class QListWidget;
class QPushButton;

// The property list of the valuation page of a division project.
inline constexpr int IdGridVALUTAZIONEIMMOBILI = 1;
// Its columns in order, with their tags and the visibility of a new
// practice; the "#" column numbers the rows.
std::vector<GridColumn> ColonneVALUTAZIONEIMMOBILI();

// Shows or hides the customisable columns of `view` as `cSettaggi` says:
// the k-th column whose tag is not negative follows character k, and a
// position beyond the end of the text counts as hidden.
void ApplicaSettaggi(DataSetModel &view, const QString &cSettaggi);

// The practice window's grids by number: null for a number it has no grid
// for.
using VisteGriglia = std::function<DataSetModel *(int nIDGrid)>;

// Applies the stored layout of grid `nIDGrid`, or of every stored grid
// when it is -1; a grid without a stored row keeps its columns. A missing
// or unreadable file raises the dataset engine's error.
void SettaImpostazioniGrid(const QString &cArchivioPath, int nIDGrid, const VisteGriglia &viste);

// What the dialog does, without a window.
class TPersonalizzazioneLayout
{
public:
    struct Voce {
        QString caption;
        bool checked;
        bool enabled; // only a column with tag 0 can be changed
    };

    // Lists the columns of the view with a tag of 0 or more, in order,
    // checked when they are shown.
    void FormShow(const DataSetModel &view);
    const QList<Voce> &Voci() const { return fVoci; }
    // Ignored for an entry that cannot be changed.
    void SetChecked(int index, bool checked);
    // One character per entry, "1" checked and "0" not.
    QString Settaggi() const;

    // Writes the entries into the grid's row of GRIDLAYOUT.XML (added when
    // there is none), keeping every other row; a failure raises the
    // dataset engine's error and leaves lResult false.
    void ButtonOKClick(const QString &cArchivioPath, int nIDGrid);

    bool lResult = false;

private:
    QList<Voce> fVoci;
};

class TPersonalizzazioneLayoutForm : public QDialog
{
    Q_OBJECT
public:
    TPersonalizzazioneLayoutForm(const DataSetModel &view, QString cArchivioPath, int nIDGrid,
                                 QWidget *parent = nullptr);

    TPersonalizzazioneLayout logica;
    QListWidget *cxCheckListBox1;
    QPushButton *ButtonOK;
    QPushButton *ButtonANNULLA;

private:
    void ButtonOKClick();

    QString fArchivioPath;
    int fIDGrid;
};

// Shows the dialog for a grid view; true when the user confirmed and the
// layout was written. A failure to write is shown and gives false.
bool EseguiPersonalizzazioneLayout(const DataSetModel &view, const QString &cArchivioPath,
                                   int nIDGrid);

// The popup item "Personalizza layout ...": `vistaAttiva` is the grid that
// holds the focus (none: nothing happens) and `nTag` its Tag, the grid's
// number; a confirmed change is applied to that grid at once.
void MenuItemPERSONALIZZALAYOUTClick(DataSetModel *vistaAttiva, int nTag,
                                     const QString &cArchivioPath, const VisteGriglia &viste);
