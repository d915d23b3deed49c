#pragma once
// The choice boxes of the import dialogs as data: each box's name, caption,
// items and group, and its state (index, shown, enabled, caption) that the
// dialog's logic sets and the view shows.

#include <QString>
#include <QStringList>

#include <vector>

struct CasellaScelta {
    QString cNome;       // the box's object name ("cxComboBoxDATI")
    QString cDidascalia; // the caption beside it
    int nGruppo = 0;     // position in the dialog's list of groups
    QStringList aVoci;
    int nIndice = 0;
    bool lVisibile = true;
    bool lAbilitato = true;
    QString cNota = {}; // a note under the box, when there is one
};

// The item lists the dialogs share.
QStringList VociDati();         // "NON COPIARE I DATI", "SOVRASCRIVI I DATI"
QStringList VociDatiAggiungi(); // the same and "AGGIUNGI I DATI"
QStringList VociSezione();      // "NON COPIARE DATI", "SOVRASCRIVI DATI", "AGGIUNGI DATI"
QStringList VociSezioneDue();   // "NON COPIARE DATI", "SOVRASCRIVI DATI"
QStringList VociLatoSoggetti(); // "DANTI CAUSA", "AVENTI CAUSA"

// The box of that name; asserts that there is one.
CasellaScelta &Casella(std::vector<CasellaScelta> &caselle, const QString &cNome);
const CasellaScelta &Casella(const std::vector<CasellaScelta> &caselle, const QString &cNome);
