#pragma once
// The composition of a base text for a practice: the party list with its
// default ticks, the placeholders resolved from the practice, the letterhead
// and the chosen parties, the dated RTF document in the working folder, and
// the PDF-form base text filled through its positions table. The dialog
// shows this; the technical report uses it without any window.

#include "platform/data/client_dataset.h"
#include "platform/richtext/rtf_reader.h"

#include <QDate>
#include <QString>
#include <QTextDocument>

#include <vector>

class TPratica;
class QWidget;

// The three base texts that compose in their own way, compared exactly.
inline constexpr char16_t kInformativaPrivacy[] =
    u"Informativa relativa al trattamento dei dati personali.rtf";
inline constexpr char16_t kDelegaAttiUrbanistici[] =
    u"Delega per l'accesso agli atti urbanistici.rtf";
inline constexpr char16_t kRichiestaCDU[] =
    u"Richiesta certificato di destinazione urbanistica.rtf";
inline constexpr char16_t kDelegaPlanimetrie[] = u"Delega per l'accesso alle planimetrie.pdf";

// The positions table every PDF base text is filled with, in TestiPath.
inline constexpr char16_t kPosizioniDelegaPlanimetrie[] =
    u"DELEGA PER L'ACCESSO ALLE PLANIMETRIE.CDS";
// Records the PDF base text writes.
inline constexpr int kRecordDelegaPlanimetrie = 79;

// The placeholders of base texts, in the order the composition seeks them.
const std::vector<QString> &VariabiliTestiBase();

// One entry of the party list: the party's name, its IDUNICO, the tick.
struct VoceSoggetto {
    QString cTesto;
    int nTag = 0;
    bool lSpuntato = false;
};

class TComponiTestiBase
{
public:
    TComponiTestiBase();
    ~TComponiTestiBase();
    TComponiTestiBase(const TComponiTestiBase &) = delete;
    TComponiTestiBase &operator=(const TComponiTestiBase &) = delete;

    // The base text; after an RTF composition the composed document.
    QString cFileName;
    TPratica *fPraticaForm = nullptr;
    QString cResult;
    QDate dDataStampa;
    // False while the dialog has no window (the composition without dialog).
    bool lVisibile = true;

    // What the dialog shows.
    QString cCaptionSoggetti = QStringLiteral("Selezionare soggetti affidatari dell'incarico");
    bool lSoggettiVisibili = true;
    bool lSceltaSingola = false;
    bool lStampaAbilitata = true;
    std::vector<VoceSoggetto> cxCheckListBoxSOGGETTI;
    QDate cxDateEditDATASTAMPA;

    TClientDataSet ClientDataSetINTESTAZIONE;
    TClientDataSet ClientDataSetPOSIZIONI;
    // The work copy of the base text and the composed document.
    QTextDocument cxRichEditRTF;
    QTextDocument cxRichEditTESTOBASE;
    // The page of the base text as read, which the composed file keeps.
    richtext::RtfPageSetup paginaTesto;

    // The letterhead, today's date, the party list and how it is chosen.
    // False when the letterhead cannot be read or the practice has none of
    // the parties the text needs (shown): nothing can be composed then.
    bool FormShow();
    void CaricaSoggetti();
    bool SoggettoSelezionato() const;
    // The user sets an item's tick; with single choice a new tick clears
    // the others.
    void Spunta(int nIndice, bool lSpuntato);
    // "Stampa": true when the dialog closes.
    bool cxButtonSTAMPAClick();

    // Composes the RTF base text into the working folder; opens it with
    // lApri. The saved path (also in cFileName), or empty when nothing
    // was produced (the reason shown).
    QString ComponiDocumento(bool lApri);
    // The value of one placeholder as found in the text; anything that is
    // not one of the names comes back as it was.
    QString RisolviVariabile(const QString &cTesto);
    // Fills the PDF-form base text; true when the form was produced.
    bool ComponiDelegaPlanimetrie();
    void ComponiSenzaDialogo();

private:
    // The base text's bare file name.
    QString nomeTesto() const;
    bool attestazione() const;
    bool leggiTesto();
    void risolviCopia();
    QString datiSoggetto(const QString &cTesto);
    QString datiProfessionista(bool lDelega) const;
    QString intestazione(const char *campo) const;
};

// Composes the RTF base text for the practice without a window and returns
// the composed document's path (empty when nothing was composed). The host
// form is the caller's own window; nothing is parented to it.
void ComponiTestoBase(TPratica &pratica, const QString &cFileName, QWidget *host, QString &cResult,
                      const QDate &dDataStampa);
