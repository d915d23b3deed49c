/*
 * Keeps the dependent fields and views of a practice in step with edits and row moves. A new
 * category may propose a typology through a question; an accepted proposal runs the typology
 * handler, which rebuilds the relief items and clears a relief not found in them. The after-scroll
 * handler recognises the dataset by its address and acts according to the page in view. View
 * callbacks and registered hooks may be empty, so they are tested before they are called.
 */
#include "practice/properties/tipologie.h"

#include "common/messaggi.h"
#include "practice/document/pratica.h"
#include "practice/fields/gestori_campi.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/texts/testi_fiscali.h"

namespace
{

// The pages on which a row's attachments are listed, with their prefix.
struct PaginaAllegati {
    // A pointer to member, so that one constant table serves whichever practice the handler
    // receives.
    TClientDataSet TPratica::*dataSet;
    const char *pagina;
    const char *prefisso;
};

const PaginaAllegati kPagineAllegati[] = {
    {&TPratica::ClientDataSetIPOCATASTALE, "cxTabSheetIPOCATASTALE", "$IPO$"},
    {&TPratica::ClientDataSetURBANISTICA, "cxTabSheetURBANISTICA", "$URB$"},
    {&TPratica::ClientDataSetATTI, "cxTabSheetATTI", "$ATT$"},
    {&TPratica::ClientDataSetCERTIFICAZIONI, "cxTabSheetCERTIFICAZIONI", "$CER$"},
    {&TPratica::ClientDataSetALTRO, "cxTabSheetALTRO", "$ALT$"},
    {&TPratica::ClientDataSetSOPRALLUOGHI, "cxTabSheetSOPRALLUOGHI", "$SOP$"},
};

QString testo(const TDataSet &dataSet, const char *campo)
{
    return dataSet.FieldByName(QLatin1String(campo))->AsString();
}

bool inVista(const TPratica &pratica, const char *pagina)
{
    return pratica.Vista.cPagina == QLatin1String(pagina);
}

// Contract type 4 marks a division. An inactive DATI counts as no division, and its field is then
// not read.
bool divisione(const TPratica &pratica)
{
    return pratica.ClientDataSetDATI.Active() &&
           pratica.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() == 4;
}

// Returns true only when the user agrees and TIPOLOGIA has been written. Nothing is posted here:
// the write stays pending unless the typology handler, called next, posts the record.
bool proponiTipologia(TClientDataSet &immobili, const QString &tipologia)
{
    if (!DomandaSiNo(
            QStringLiteral("Impostare la tipologia dell'immobile ad \"%1\"?").arg(tipologia),
            platform::Button::No))
        return false;
    immobili.Edit();
    immobili.FieldByName(QStringLiteral("TIPOLOGIA"))->SetAsString(tipologia);
    return true;
}

void mostraAgevolazioni(TPratica &pratica, const QStringList &voci)
{
    // The second argument tells whether there is a real choice: a list with only the empty item
    // has size 1 and gives false, one with two reliefs has size 3 and gives true.
    if (pratica.Vista.AggiornaAgevolazioni)
        pratica.Vista.AggiornaAgevolazioni(voci, voci.size() > 1);
}

bool immobileCorrente(TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    return immobili.Active() && !immobili.IsEmpty();
}

} // namespace

QStringList CategorieCatastali()
{
    // Each pair is a letter and its highest number, counted from 1: 'A' with 11 gives A/1 to A/11,
    // and the six groups give 56 categories in all.
    static const std::pair<char, int> kGruppi[] = {{'A', 11}, {'B', 8},  {'C', 7},
                                                   {'D', 12}, {'E', 12}, {'F', 6}};
    QStringList categorie;
    for (const auto &[lettera, quante] : kGruppi)
        for (int n = 1; n <= quante; ++n)
            categorie << QStringLiteral("%1/%2").arg(QLatin1Char(lettera)).arg(n);
    return categorie;
}

void cxDBComboBoxCATEGORIAPropertiesEditValueChanged(TPratica &pratica)
{
    if (divisione(pratica) || !immobileCorrente(pratica))
        return;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const QString categoria = testo(immobili, "CATEGORIA");
    const QString tipologia = testo(immobili, "TIPOLOGIA");
    // A/8 on an ordinary dwelling proposes the luxury typology, and A/3 on a luxury property the
    // ordinary one. A/10 or C/6 on a luxury property proposes nothing.
    const bool lusso = categoria == QLatin1String("A/1") || categoria == QLatin1String("A/8") ||
                       categoria == QLatin1String("A/9");
    bool cambiata = false;
    // A luxury category on a luxury property asks nothing: the ordinary
    // typology is proposed only for the other dwelling categories.
    if (lusso && tipologia != TipologiaLusso)
        cambiata = proponiTipologia(immobili, TipologiaLusso);
    else if (!lusso && tipologia == TipologiaLusso && categoria.contains(QLatin1String("A/")) &&
             categoria != QLatin1String("A/10"))
        cambiata = proponiTipologia(immobili, TipologiaAbitativo);
    // The reliefs on offer must follow the typology just written, so its handler runs at once and
    // reads the new value from the record still in edit.
    if (cambiata)
        cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(pratica);
}

void cxDBComboBoxTIPOLOGIAPropertiesEditValueChanged(TPratica &pratica)
{
    if (!immobileCorrente(pratica))
        return;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const QStringList voci = AgevolazioniTipologia(testo(immobili, "TIPOLOGIA"));
    mostraAgevolazioni(pratica, voci);
    // An empty list means that there is no typology, and the relief is then left alone. A typology
    // without reliefs still yields the empty item, so it goes on and loses its relief.
    if (voci.isEmpty())
        return;
    const QString agevolazione = testo(immobili, "AGEVOLAZIONI");
    // The relief stays when the items' text holds it; an empty relief is no
    // relief found.
    if (AgevolazioneAmmessa(agevolazione, voci))
        return;
    // The Post below would end the insertion and store a row the user is still filling in, so a
    // new row keeps its relief.
    if (immobili.State() == dsInsert)
        return;
    // An empty relief gets here too, because AgevolazioneAmmessa is false for it. When the
    // category handler has left a new typology in edit, the Post stores it together with the
    // cleared relief.
    immobili.Edit();
    immobili.FieldByName(QStringLiteral("AGEVOLAZIONI"))->Clear();
    immobili.Post();
}

void cxDBComboBoxNATURAPropertiesEditValueChanged(TPratica &pratica)
{
    // The row has not moved, but the party's detail page depends on its nature, so the
    // after-scroll work is run again, attachments included.
    ClientDataSetAfterScroll(pratica, pratica.ClientDataSetSOGGETTI);
}

// The four datasets with a branch of their own return from it; the rest fall through to the
// attachment table, where a dataset not listed does nothing.
void ClientDataSetAfterScroll(TPratica &pratica, TDataSet &dataSet)
{
    VistaPratica &vista = pratica.Vista;
    if (&dataSet == &pratica.ClientDataSetSOGGETTI) {
        if (!dataSet.Active() || !inVista(pratica, "cxTabSheetSOGGETTI"))
            return;
        // Page 1 is for a legal person; every other nature, an empty one included, shows page 0.
        if (vista.MostraDettaglioSoggetto)
            vista.MostraDettaglioSoggetto(
                testo(dataSet, "NATURA") == QLatin1String("PERSONA GIURIDICA") ? 1 : 0);
        if (vista.CaricaAllegati)
            vista.CaricaAllegati(dataSet, QStringLiteral("$SOG$"));
        return;
    }
    if (&dataSet == &pratica.ClientDataSetIMMOBILI) {
        if (inVista(pratica, "cxTabSheetIMMOBILI")) {
            FieldCATASTOChange(pratica);
            FieldCALVALORECATASTALEChange(pratica);
            // The relief editor holds only the reliefs of the typology it
            // last saw: those of the property now current.
            if (immobileCorrente(pratica))
                mostraAgevolazioni(pratica, AgevolazioniTipologia(testo(dataSet, "TIPOLOGIA")));
        } else if (pratica.ClientDataSetDETTAGLIOVALUTAZIONE.Active() &&
                   immobileCorrente(pratica)) {
            // Away from the properties page the valuation detail follows the current property: the
            // same id at both ends of the range leaves only the rows of that property.
            const int id = dataSet.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
            pratica.ClientDataSetDETTAGLIOVALUTAZIONE.SetRange({id}, {id});
        }
        return;
    }
    if (&dataSet == &pratica.ClientDataSetNEGOZI) {
        if (inVista(pratica, "cxTabSheetCALCOLOIMPOSTE") &&
            CalcoliPraticaRegistrati().CalcolaImposte)
            CalcoliPraticaRegistrati().CalcolaImposte(pratica, false);
        return;
    }
    if (&dataSet == &pratica.ClientDataSetDOCFOTO) {
        if (inVista(pratica, "cxTabSheetDOCUMENTAZIONEFOTO") && vista.CaricaFotografia)
            vista.CaricaFotografia();
        return;
    }
    // Both the dataset and its page must match, so a row move on a page out of view loads nothing.
    for (const PaginaAllegati &p : kPagineAllegati) {
        if (&dataSet != &(pratica.*p.dataSet) || !inVista(pratica, p.pagina))
            continue;
        if (vista.CaricaAllegati)
            vista.CaricaAllegati(dataSet, QLatin1String(p.prefisso));
        // This does not depend on the attachment callback: it runs for ATTI on its own page even
        // when the view has set none.
        if (&dataSet == &pratica.ClientDataSetATTI)
            FieldTIPOLOGIAChange(pratica);
    }
}

void cxDBButtonEditQUOTETESTOPropertiesButtonClick(TPratica &pratica)
{
    if (!immobileCorrente(pratica))
        return;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const DialoghiPratica &dialoghi = DialoghiPraticaRegistrati();
    const auto &editor =
        divisione(pratica) ? dialoghi.EseguiModificaQuoteDivisione : dialoghi.EseguiModificaQuote;
    // The editor starts from the stored shares and changes them in place, while their text starts
    // empty and comes from the editor alone.
    QString quote = testo(immobili, "QUOTE");
    QString quoteTesto;
    if (!editor ||
        !editor(pratica.ClientDataSetSOGGETTI, quote, quoteTesto, testo(immobili, "DIRITTO")))
        return;
    // The record enters edit only after confirmation, so a cancelled editor or an empty slot
    // leaves it untouched.
    immobili.Edit();
    immobili.FieldByName(QStringLiteral("QUOTE"))->SetAsString(quote);
    immobili.FieldByName(QStringLiteral("QUOTETESTO"))->SetAsString(quoteTesto);
    immobili.Post();
}
