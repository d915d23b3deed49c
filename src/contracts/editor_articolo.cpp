/*
 * Steps through the records of a contract tree, which belongs either to a practice or to a model
 * being edited. Albero picks the owner's dataset, and every action goes through it, so the editor
 * keeps no copy of the article.
 */
#include "contracts/editor_articolo.h"

#include "common/dataset_helpers.h"
#include "contracts/editor_articolo_form.h"
#include "contracts/modifica_preliminare.h"
#include "practice/document/pratica.h"

#include <cassert>

TEditor::TEditor(TPratica *pratica, TModificaPreliminare *modifica)
    : fPraticaForm(pratica), fModificaPreliminareForm(modifica)
{
    // Comparing the two null tests for inequality demands exactly one owner.
    assert((pratica != nullptr) != (modifica != nullptr));
    assert(!pratica || pratica->DataSourceDOCUMENTO);
}

TClientDataSet &TEditor::Albero() const
{
    return fPraticaForm ? *fPraticaForm->DataSourceDOCUMENTO
                        : fModificaPreliminareForm->ClientDataSetPRELIMINARE;
}

void TEditor::cxButtonPRECClick()
{
    TClientDataSet &albero = Albero();
    DataSetAttivo(&albero);
    if (albero.RecNo() > 1)
        albero.Prior();
}

void TEditor::cxButtonSUCCClick()
{
    TClientDataSet &albero = Albero();
    DataSetAttivo(&albero);
    // RecNo counts from 1: with 3 records, record 3 stays put.
    if (albero.RecNo() < albero.RecordCount())
        albero.Next();
}

void TEditor::cxButtonCHIUDIClick()
{
    DataSetAttivo(&Albero());
}

void EseguiEditor(TPratica *pratica, TModificaPreliminare *modifica)
{
    if (pratica && (!pratica->DataSourceDOCUMENTO || !pratica->DataSourceDOCUMENTO->Active()))
        return;
    TEditor editor(pratica, modifica);
    TEditorForm form(editor);
    form.exec();
}
