#pragma once
// "Modifica contratto": one model of a contract library edited outside any
// practice, its article tree, each article's title and text and their
// order, saved back to the model's file or under a new name in the same
// library. The logic works on the model's tree without a window.

#include "platform/data/client_dataset.h"

#include <QString>

class TModificaPreliminare
{
public:
    explicit TModificaPreliminare(const QString &cFileName);

    // The model file; its folder tells the library, and so the kind.
    QString cFileName;
    TClientDataSet ClientDataSetPRELIMINARE;

    // Loads the tree in the order of its articles. False (shown, naming the
    // file) when the model cannot be read: the editor must not open then.
    bool FormShow();
    // "Modifica contratto [name]".
    QString Caption() const;
    // 1 for a model of the purchase proposals, 2 for a preliminary contract.
    int Tipo() const;
    // The heading is the tree's root; every other node is an article.
    bool SuArticolo();

    void AppendiClick();
    void InserisciClick();
    void DuplicaClick();
    void EliminaClick();
    void SpostaClick(bool lSu);
    // False (shown) when the file cannot be written.
    bool SalvaClick();
    // An article or the tree changed since the model was read or saved.
    bool Modificato() const;
    // True when the editor closes: the model was saved under the new name
    // in its own library.
    bool SalvaConNomeClick();

private:
    bool salvaIn(const QString &cFile);
    void nuovoArticolo(int nOrdine);
};

// Shows the editor modally on the model file.
void EseguiModificaPreliminare(const QString &cFileName);
