#pragma once
// "Divisione in quote": a portion divided into two or more shares that make
// the whole of it.

#include "platform/data/client_dataset.h"

#include <QStringList>

class DividiQuota
{
public:
    DividiQuota();

    // The caller's lists, filled on OK with the valid shares as texts.
    QStringList *slDivendo = nullptr;
    QStringList *slDivore = nullptr;
    bool lResult = false;

    // DESCRIZIONE, DIVENDO, DIVORE; starts with "Quota n. 1" 1/1.
    TClientDataSet ClientDataSetQUOTEDIVISIONE;

    void Appendi();
    // Deletes the current share after asking; at least one stays.
    void Elimina();
    bool cxButtonOKClick();
};

bool EseguiDividiQuota(QStringList &slDivendo, QStringList &slDivore);
