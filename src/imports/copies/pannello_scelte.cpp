/*
 * Shows a list of choice boxes as captioned combo boxes and reports the user's changes. The panel
 * refers to the caller's vector, so `cambiata` must store the new index there: Aggiorna() then
 * sets every combo box from that vector, and an index not stored would jump back. fBox, fEtichette
 * and fNote run parallel to it.
 */
#include "imports/copies/pannello_scelte.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

PannelloScelte::PannelloScelte(std::vector<CasellaScelta> &caselle, const QStringList &aGruppi,
                               std::function<void(const QString &cNome, int nIndice)> cambiata,
                               const std::vector<std::pair<int, int>> &aCelle, QWidget *parent)
    : QWidget(parent), fCaselle(caselle)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<QFormLayout *> forme;
    for (int g = 0; g < aGruppi.size(); ++g) {
        auto *gruppo = new QGroupBox(aGruppi[g], this);
        forme.push_back(new QFormLayout(gruppo));
        fGruppi.push_back(gruppo);
        // A group without a given cell goes to row g, column 0.
        const auto [riga, colonna] =
            size_t(g) < aCelle.size() ? aCelle[size_t(g)] : std::pair<int, int>(g, 0);
        // A group alone at the top of a column runs down beside the others.
        const int nRighe = riga == 0 && colonna > 0 ? int(aGruppi.size()) : 1;
        // With three groups, cell (0, 1) spans three rows, while (0, 0) and (1, 1) span one.
        layout->addWidget(gruppo, riga, colonna, nRighe, 1, Qt::AlignTop);
    }
    for (size_t k = 0; k < fCaselle.size(); ++k) {
        const CasellaScelta &c = fCaselle[k];
        QWidget *padre = fGruppi[size_t(c.nGruppo)];
        auto *box = new QComboBox(padre);
        box->setObjectName(c.cNome);
        box->addItems(c.aVoci);
        box->setMinimumWidth(220);
        auto *etichetta = new QLabel(c.cDidascalia, padre);
        etichetta->setBuddy(box);
        forme[size_t(c.nGruppo)]->addRow(etichetta, box);
        QLabel *nota = nullptr;
        if (!c.cNota.isEmpty()) {
            nota = new QLabel(c.cNota, padre);
            nota->setWordWrap(true);
            forme[size_t(c.nGruppo)]->addRow(QString(), nota);
        }
        fBox.push_back(box);
        fEtichette.push_back(etichetta);
        // Null is stored when there is no note, to keep the positions aligned with fCaselle.
        fNote.push_back(nota);
        // Connected after the items are added, since filling an empty combo box already changes
        // its index.
        connect(box, &QComboBox::currentIndexChanged, this, [this, k, cambiata](int nIndice) {
            if (fAggiornando)
                return;
            cambiata(fCaselle[k].cNome, nIndice);
            Aggiorna();
        });
    }
    Aggiorna();
}

void PannelloScelte::Aggiorna(const std::vector<bool> &aGruppiVisibili)
{
    // setCurrentIndex emits the same signal as a user's choice; the flag keeps it from reaching
    // `cambiata` and calling this method again.
    fAggiornando = true;
    // The widgets are made only in the constructor, so the vector must not grow afterwards.
    for (size_t k = 0; k < fCaselle.size(); ++k) {
        const CasellaScelta &c = fCaselle[k];
        fBox[k]->setCurrentIndex(c.nIndice);
        fBox[k]->setEnabled(c.lAbilitato);
        fBox[k]->setVisible(c.lVisibile);
        fEtichette[k]->setText(c.cDidascalia);
        fEtichette[k]->setVisible(c.lVisibile);
        if (fNote[k])
            fNote[k]->setVisible(c.lVisibile);
    }
    // Groups beyond the shorter list keep their state; the default empty list changes none.
    for (size_t g = 0; g < aGruppiVisibili.size() && g < fGruppi.size(); ++g)
        fGruppi[g]->setVisible(aGruppiVisibili[g]);
    fAggiornando = false;
}
