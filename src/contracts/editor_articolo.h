#pragma once
// "Editor": one article of a contract tree in a large window, the tree of
// the practice's current document or of the model being edited, with a
// zoom and steps to the previous and next article. The window edits the
// tree's current record in place; saving the tree stays its owner's.

#include <QString>

class TClientDataSet;
class TModificaPreliminare;
class TPratica;

class TEditor
{
public:
    // Exactly one owner is given.
    TEditor(TPratica *pratica, TModificaPreliminare *modifica);

    TPratica *fPraticaForm;
    TModificaPreliminare *fModificaPreliminareForm;
    // Points added to the shown text; the stored text keeps its own sizes.
    int nZoom = 0;

    // The owner's tree: the practice's current document or the model's.
    TClientDataSet &Albero() const;

    void ZoomClick(int nPasso) { nZoom += nPasso; }
    // One record back or forward in the tree's order, the heading
    // included; nothing at either end.
    void cxButtonPRECClick();
    void cxButtonSUCCClick();
    // Posts the owner's pending edit.
    void cxButtonCHIUDIClick();
};

// Shows the editor modally over the owner's tree.
void EseguiEditor(TPratica *pratica, TModificaPreliminare *modifica);
