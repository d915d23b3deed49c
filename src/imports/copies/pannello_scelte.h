#pragma once
// The view of a dialog's choice boxes: one group box per group, a caption
// and a combo box per choice, kept in line with the logic's state.

#include "imports/copies/scelte_dialogo.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;

class PannelloScelte : public QWidget
{
    Q_OBJECT
public:
    // `cambiata` receives a box's name and its new index when the user
    // changes it; the panel then shows the state again. Groups go one under
    // the other, or at the grid cells (row, column) given.
    PannelloScelte(std::vector<CasellaScelta> &caselle, const QStringList &aGruppi,
                   std::function<void(const QString &cNome, int nIndice)> cambiata,
                   const std::vector<std::pair<int, int>> &aCelle = {}, QWidget *parent = nullptr);

    // Shows the boxes' and the groups' state.
    void Aggiorna(const std::vector<bool> &aGruppiVisibili = {});

private:
    std::vector<CasellaScelta> &fCaselle;
    std::vector<QComboBox *> fBox;
    std::vector<QLabel *> fEtichette;
    std::vector<QLabel *> fNote;
    std::vector<QGroupBox *> fGruppi;
    bool fAggiornando = false;
};
