#pragma once
// The technical report of a practice: the options of its dialog, the OK
// action with its steps, the PDF run and the attachments-only PDF. The
// dialog is a thin view over this class.

#include "compose/allegati_relazione.h"
#include "compose/cornice_relazione.h"
#include "compose/modello_relazione.h"
#include "platform/data/client_dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TPratica;

class TStampaFascicolo
{
public:
    TStampaFascicolo(TPratica &pratica, int nFormatoStampa);

    TPratica *fPraticaForm;
    int nFormatoStampa;
    bool lSoloAllegati = false;
    bool lDeletePageOne = false;
    QStringList slAllegati;
    QDate dDataStampa;
    CorniceRelazione cornice;
    ModelloRelazione modello;
    TClientDataSet ClientDataSetOPZIONI, ClientDataSetINTESTAZIONE, ClientDataSetLOTTISTAMPA;

    // The dialog's show: the options loaded; in format 2 the attachments box
    // starts unticked.
    void FormShow();
    QString CaptionAllegati() const;
    // A division project has no conformity attestation.
    bool AttestazioneVisibile() const;
    // OK: the report, then OPZIONI.CDS written whatever happened. Returns
    // the files made; a failure is raised after the options are saved.
    QStringList ButtonOKClick();
    // The registered chapters composed into the model, once per OK; fills
    // slAllegati with the files the chapters refer to.
    void ComponiModello(const std::function<void()> &onCapitolo = {});
    // The PDF run: the report (lAllegati false) or the attachments-only PDF.
    QString StampaRelazionePDF(bool lAllegati);
    // Format 2: the report composed on the progress window's document and
    // saved in the format TIPOWP names; the file, or empty when none was
    // saved (its message shown).
    QString ComponiRelazioneWP();
    // The letterhead with every field the report reads; false, its reason
    // shown, when it cannot be read.
    bool CaricaIntestazione();

    // A divider page of an attachment chapter, written to cFile.
    QString StampaDivisorioAllegati(const CapitoloAllegati &capitolo, const QString &cFile);

private:
    bool opzione(const char *cNome) const;
    // The base-text placeholders and the places without a municipality left
    // in the rendering's text, inserted files included, told to the user
    // before the report opens.
    void avvisaSegnapostoIrrisolti(Resa resa) const;
    QStringList fFileProdotti;
};
