#include "practice/lots/lotti_appartenenza.h"

#include "practice/document/pratica.h"
#include "practice/lots/albero_lotti.h"
#include "practice/window/cornice_dialogo.h"

#include "common/messaggi.h"
#include "platform/data/field.h"

#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <map>

TLottoAppartenenzaForm::TLottoAppartenenzaForm(QWidget *parent)
    : QDialog(parent), cxDBTreeListLOTTI(new AlberoLotti(true))
{
    setObjectName(QStringLiteral("TLottoAppartenenzaForm"));
    auto *content = new QVBoxLayout;
    content->addWidget(cxDBTreeListLOTTI);
    cxDBTreeListLOTTI->setMinimumSize(700, 320);
    ComponiDialogo(*this, QStringLiteral("Lotti di appartenenza"), content,
                   PulsanteChiudi(*this, cxButtonANNULLA), DimensioneDialogo::Libera);
    connect(cxButtonANNULLA, &QPushButton::clicked, this, &QDialog::reject);
}

bool TLottoAppartenenzaForm::PreparaLottiAppartenenza()
{
    TDataSet &immobili = fPraticaForm->ClientDataSetIMMOBILI;
    TClientDataSet &d = ClientDataSetLOTTITEMP;
    d.CloneCursor(&fPraticaForm->ClientDataSetLOTTI, true);
    const int nImmobile = immobili.IsEmpty() ? 0 : immobili.FieldByName("IDUNICO")->AsInteger();
    d.SetFilter(QStringLiteral("TIPO=2 AND IDTIPO=%1").arg(nImmobile));
    d.SetFiltered(true);
    if (d.IsEmpty()) {
        Messaggio(
            QStringLiteral("L'immobile selezionato non risulta essere associato ad alcun lotto"));
        return false;
    }
    QList<int> immobiliNodi;
    for (d.First(); !d.Eof(); d.Next())
        immobiliNodi << d.FieldByName("IDUNICO")->AsInteger();
    d.SetFiltered(false);
    d.SetFilter(QString());

    std::map<int, int> padri;
    std::multimap<int, int> figli;
    for (d.First(); !d.Eof(); d.Next()) {
        const int id = d.FieldByName("IDUNICO")->AsInteger();
        const int padre = d.FieldByName("PADRE")->AsInteger();
        padri[id] = padre;
        figli.emplace(padre, id);
    }
    QSet<int> mostrati;
    for (int nodo : immobiliNodi) {
        // Its ancestors, as long as each parent exists.
        for (auto up = padri.find(padri[nodo]); up != padri.end() && !mostrati.contains(up->first);
             up = padri.find(up->second))
            mostrati.insert(up->first);
        // The node and its whole branch.
        QList<int> ramo{nodo};
        while (!ramo.isEmpty()) {
            const int n = ramo.takeLast();
            if (mostrati.contains(n) && n != nodo)
                continue;
            mostrati.insert(n);
            for (auto [it, end] = figli.equal_range(n); it != end; ++it)
                ramo << it->second;
        }
    }
    bool lScritto = false;
    for (d.First(); !d.Eof(); d.Next()) {
        const bool lNascosto = !mostrati.contains(d.FieldByName("IDUNICO")->AsInteger());
        TField *hidden = d.FieldByName("HIDDEN");
        if (hidden->IsNull() || hidden->AsBoolean() != lNascosto) {
            d.Edit();
            hidden->SetAsBoolean(lNascosto);
            d.Post();
            lScritto = true;
        }
    }
    // HIDDEN is saved with the practice: its LOTTI has changed.
    if (lScritto)
        fPraticaForm->ClientDataSetAfterPost(fPraticaForm->ClientDataSetLOTTI);
    d.SetFilter(QStringLiteral("NOT HIDDEN"));
    d.SetFiltered(true);
    d.First();
    return true;
}

void TLottoAppartenenzaForm::FormShow()
{
    cxDBTreeListLOTTI->setDataSet(&ClientDataSetLOTTITEMP);
    cxDBTreeListLOTTI->expandAll();
}

bool EseguiLottoAppartenenza(TPratica &pratica)
{
    TLottoAppartenenzaForm form;
    form.fPraticaForm = &pratica;
    if (!form.PreparaLottiAppartenenza())
        return false;
    form.FormShow();
    form.exec();
    form.cxDBTreeListLOTTI->setDataSet(nullptr);
    return true;
}
