// The party list of a composition, its default ticks, "Stampa", and the
// composition without dialog.

#include "compose/componi_testi_base.h"

#include "common/global_settings.h"
#include "common/intestazione_studio.h"
#include "common/messaggi.h"
#include "platform/system/clock.h"
#include "practice/document/pratica.h"
#include "practice/texts/scrittura_testi.h"


#include <QFileInfo>

#include <algorithm>

TComponiTestiBase::TComponiTestiBase() = default;
TComponiTestiBase::~TComponiTestiBase() = default;

bool TComponiTestiBase::attestazione() const
{
    // The file's own name: a folder named "Attestazioni" makes no text an
    // attestation.
    return nomeTesto().toUpper().contains(QLatin1String("ATTESTAZIONE"));
}

// Needs cFileName and fPraticaForm set beforehand, as the text's name decides which parties are
// ticked and how they are chosen. Run it before composing.
bool TComponiTestiBase::FormShow()
{
    // The texts read the letterhead's fields through their placeholders,
    // which leave out a field the file lacks: only the file must be readable.
    if (!CaricaIntestazionePerStampa(ClientDataSetINTESTAZIONE, {})) {
        // With this off, cxButtonSTAMPAClick refuses to run.
        lStampaAbilitata = false;
        return false;
    }
    cxDateEditDATASTAMPA = platform::Clock::today();

    const QString nome = nomeTesto();
    // The privacy notice makes a copy for every party by itself, so no list is loaded; hiding it
    // also lifts the demand for a tick in cxButtonSTAMPAClick.
    if (nome == QStringView(kInformativaPrivacy)) {
        lSoggettiVisibili = false;
        return true;
    }
    CaricaSoggetti();
    // Without the parties it was told that they are needed: nothing to show.
    if (cxCheckListBoxSOGGETTI.empty())
        return false;
    if (nome == QStringView(kRichiestaCDU)) {
        cCaptionSoggetti = QStringLiteral("Selezione soggetto richiedente");
        lSceltaSingola = true;
    } else if (nome == QStringView(kDelegaAttiUrbanistici) ||
               nome == QStringView(kDelegaPlanimetrie)) {
        cCaptionSoggetti = QStringLiteral("Selezione soggetto");
        lSceltaSingola = true;
    } else if (!attestazione()) {
        // An attestation is thus the one text with a list that keeps the initial caption and
        // allows several parties.
        cCaptionSoggetti = QStringLiteral("Selezione soggetto");
        lSceltaSingola = true;
    }
    return true;
}

void TComponiTestiBase::CaricaSoggetti()
{
    cxCheckListBoxSOGGETTI.clear();
    TClientDataSet &soggetti = fPraticaForm->ClientDataSetSOGGETTI;
    // Taken before the range is set and restored after it is cancelled, so the practice stays on
    // the record it was on.
    const TBookmark posizione = soggetti.GetBookmark();
    const QString nome = nomeTesto();
    const bool richiesta = nome == QStringView(kRichiestaCDU);
    const bool lAttestazione = attestazione();
    bool richiedenteTrovato = false;
    int committenti = 0;
    // Limits the walk to records whose first field in the current index is 1. The range must be
    // cancelled before returning, or other users of this shared table would see only those
    // records.
    soggetti.SetRange({1}, {1});
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
        VoceSoggetto voce;
        voce.cTesto = fieldText(soggetti, QStringLiteral("COGNOME-RAGSOC"));
        if (fieldText(soggetti, QStringLiteral("NATURA")) == QLatin1String("PERSONA FISICA"))
            voce.cTesto += u' ' + fieldText(soggetti, QStringLiteral("NOME"));
        voce.nTag = soggetti.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
        const bool richiedente = soggetti.FieldByName(QStringLiteral("RICHIEDENTE"))->AsBoolean();
        if (richiesta) {
            // Only the first applicant is ticked, since this text takes a single party: flags no,
            // yes, yes give ticks no, yes, no.
            voce.lSpuntato = richiedente && !richiedenteTrovato;
            richiedenteTrovato = richiedenteTrovato || richiedente;
        } else if (lAttestazione) {
            voce.lSpuntato = soggetti.FieldByName(QStringLiteral("COMMITTENTE"))->AsBoolean();
            // The tick adds 0 or 1; the total decides on the fallback at the end.
            committenti += voce.lSpuntato;
        } else {
            voce.lSpuntato = richiedente;
        }
        cxCheckListBoxSOGGETTI.push_back(voce);
    }
    soggetti.CancelRange();
    if (!posizione.isEmpty() && soggetti.BookmarkValid(posizione))
        soggetti.GotoBookmark(posizione);

    // FormShow recognises this case by the empty list and returns false. A practice without
    // TIPOCONTRATTO gets the second wording.
    if (cxCheckListBoxSOGGETTI.empty()) {
        lStampaAbilitata = false;
        const TField *tipo =
            fPraticaForm->ClientDataSetDATI.FindField(QStringLiteral("TIPOCONTRATTO"));
        Messaggio(tipo && tipo->AsInteger() == 4
                      ? QStringLiteral("Per procedere con la composizione è necessario inserire "
                                       "almeno un soggetto")
                      : QStringLiteral("Per procedere con la composizione è necessario inserire "
                                       "almeno un soggetto dante causa"));
        return;
    }
    // A lone party is ticked whatever its flags say, as there is nothing to choose.
    if (cxCheckListBoxSOGGETTI.size() == 1)
        cxCheckListBoxSOGGETTI.front().lSpuntato = true;
    // Without a dialog nobody can tick a party, so an attestation with no client flagged falls
    // back on the first one. This relies on lVisibile being set before FormShow.
    if (lAttestazione && !lVisibile && committenti == 0)
        cxCheckListBoxSOGGETTI.front().lSpuntato = true;
}

bool TComponiTestiBase::SoggettoSelezionato() const
{
    return std::any_of(cxCheckListBoxSOGGETTI.begin(), cxCheckListBoxSOGGETTI.end(),
                       [](const VoceSoggetto &v) { return v.lSpuntato; });
}

void TComponiTestiBase::Spunta(int nIndice, bool lSpuntato)
{
    // Indexes outside the list are ignored, among them the -1 a list widget gives for an item it
    // does not hold.
    if (nIndice < 0 || size_t(nIndice) >= cxCheckListBoxSOGGETTI.size())
        return;
    VoceSoggetto &voce = cxCheckListBoxSOGGETTI[size_t(nIndice)];
    // Only a new tick clears the others: with yes, no, no, ticking index 2 gives no, no, yes.
    // Removing a tick leaves the rest alone, so the list can end up with none.
    if (lSceltaSingola && lSpuntato && !voce.lSpuntato)
        for (VoceSoggetto &altra : cxCheckListBoxSOGGETTI)
            altra.lSpuntato = false;
    voce.lSpuntato = lSpuntato;
}

bool TComponiTestiBase::cxButtonSTAMPAClick()
{
    if (!lStampaAbilitata)
        return false;
    if (lSoggettiVisibili && !SoggettoSelezionato()) {
        Messaggio(QStringLiteral("Per proseguire è necessario selezionare almeno un soggetto"));
        return false;
    }
    // Switched off only after the checks, so a missing tick can be corrected and the button
    // pressed again, while a second press after a composition has started does nothing.
    lStampaAbilitata = false;
    // The extension is compared in capitals, so .rtf and .RTF are alike; every other extension
    // goes the way of the PDF form.
    if (QFileInfo(cFileName).suffix().toUpper() == QLatin1String("RTF"))
        ComponiDocumento(true);
    else
        ComponiDelegaPlanimetrie();
    return true;
}

void TComponiTestiBase::ComponiSenzaDialogo()
{
    // Must come before FormShow, whose default ticks depend on it.
    lVisibile = false;
    if (!FormShow())
        return;
    // FormShow has just set today's date, so the caller's date can only be put in afterwards.
    cxDateEditDATASTAMPA = dDataStampa;
    cResult = ComponiDocumento(false);
}

// Each call works on its own object: the caller's cFileName stays as it was, although the
// composition replaces its copy with the saved path. cResult is overwritten in any case, and is
// empty when FormShow fails.
void ComponiTestoBase(TPratica &pratica, const QString &cFileName, QWidget *host, QString &cResult,
                      const QDate &dDataStampa)
{
    // The work documents need no window, so nothing is put on the host.
    Q_UNUSED(host);
    TComponiTestiBase composizione;
    composizione.cFileName = cFileName;
    composizione.fPraticaForm = &pratica;
    composizione.dDataStampa = dDataStampa;
    composizione.ComponiSenzaDialogo();
    cResult = composizione.cResult;
}
