#pragma once
// The lots tree as a tree list (cxDBTreeListLOTTI): the description, value,
// share and balancing columns, the kind and identifier hidden, every node
// drawn by its kind and depth, rows as high as their text. The lots page
// adds a footer with the totals of the top-level rows; the dialog of a
// property's lots shows the value of properties and portions only.

#include "platform/data/dataset_tree_model.h"

#include <QTreeView>

class QLabel;

// A column of a lots view over one field of LOTTI.
GridColumn ColonnaLotti(const QString &caption, const char *campo, int width = 0);

class AlberoLotti : public QTreeView
{
    Q_OBJECT
public:
    // The columns in their order.
    enum Colonna { cDescrizione, cValore, cQuota, cConguaglio, cTipo, cIdUnico };

    // lValoreSoloImmobili: "Valore" is empty for parties and lots.
    explicit AlberoLotti(bool lValoreSoloImmobili = false, QWidget *parent = nullptr);

    // Null unbinds.
    void setDataSet(TDataSet *dataSet);
    TDataSet *dataSet() const { return fModel->dataSet(); }
    DataSetTreeModel *treeModel() const { return fModel; }
    // Node depth, 0 at the top.
    static int livello(const QModelIndex &index);

    // The sums of VALORE and QUOTA over the top-level rows, as the footer
    // shows them.
    QString totaleValore() const;
    QString totaleQuota() const;

private:
    bool fValoreSoloImmobili;
    DataSetTreeModel *fModel;
};

// The tree list with its footer of totals under the value and share columns.
class AlberoLottiConTotali : public QWidget
{
    Q_OBJECT
public:
    explicit AlberoLottiConTotali(QWidget *parent = nullptr);
    AlberoLotti *albero() const { return fAlbero; }
    QLabel *piedeValore() const { return fValore; }
    QLabel *piedeQuota() const { return fQuota; }
    void aggiornaPiede();

private:
    void allineaPiede();

    AlberoLotti *fAlbero;
    QWidget *fPiede;
    QLabel *fValore;
    QLabel *fQuota;
};
