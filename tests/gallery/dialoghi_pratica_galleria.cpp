// The practice routines' dialogs, each from its entry routine.
#include "fotografia.h"
#include "quote_fixture.h"

#include "compose/componi_testi_base_form.h"
#include "practice/properties/ricerca_immobile.h"
#include "practice/shares/calcola_quota.h"
#include "practice/shares/dividi_quota.h"
#include "practice/shares/modifica_quote.h"
#include "practice/shares/modifica_quote_divisione.h"
#include "practice/window/selezione_elenco.h"

namespace
{

// The base fixture supplies the practice and the party helper. The tests add rows to its tables
// and open dialogs on them.
class DialoghiPratica : public QuoteTest
{
};

TEST_F(DialoghiPratica, Quote)
{
    // Two parties of type 2 and two of type 1, a company among them, so the share dialogs have
    // rows on both sides.
    soggetto(2, "ROSSI", "MARIO", {1950, 3, 1});
    soggetto(2, "BIANCHI", "ANNA");
    soggetto(1, "VERDI", "LUCA");
    soggetto(1, "IMMOBILIARE SOLE S.R.L.");
    QString cQuote = "1\t2\t1\t2", cTesto;
    // This must come before the entry routine. It only starts a 400 ms timer, which fires inside
    // the dialog's own event loop; the modal call below returns once that timer has closed the
    // dialog.
    fotografaModale("modifica_quote");
    EseguiModificaQuote(pratica.ClientDataSetSOGGETTI, cQuote, cTesto,
                        QStringLiteral("PIENA PROPRIETA'"));
    fotografaModale("modifica_quote_divisione");
    EseguiModificaQuoteDivisione(pratica.ClientDataSetSOGGETTI, cQuote, cTesto,
                                 QStringLiteral("PIENA PROPRIETA'"));
    int n = 1, d = 2;
    fotografaModale("calcola_quota");
    EseguiCalcolaQuota(n, d);
    // The lists run in parallel: 1/2 and 1/2.
    QStringList dividendi{"1", "1"}, divisori{"2", "2"};
    fotografaModale("dividi_quota");
    EseguiDividiQuota(dividendi, divisori);
}

TEST_F(DialoghiPratica, RicercaESelezione)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // Posted before the dialog opens, so the search has one property to show.
    immobili.Append();
    immobili.FieldByName("MAPPALE")->SetAsString("120");
    immobili.Post();
    fotografaModale("ricerca_immobile");
    EseguiRicercaImmobile(immobili);
    QString scelti;
    fotografaModale("selezione_valore");
    EseguiStringListSelection({"PIENA PROPRIETA'", "NUDA PROPRIETA'", "USUFRUTTO"}, true,
                              QStringLiteral("Selezione valore"), scelti);
}

TEST_F(DialoghiPratica, ComposizioneTestiBase)
{
    soggetto(1, "VERDI", "LUCA");
    soggetto(1, "IMMOBILIARE SOLE S.R.L.");
    soggetto(2, "ROSSI", "MARIO");
    fotografaModale("composizione_testi_base");
    // The path is joined at compile time, so the source folder macro must be a string literal.
    EseguiComponiTestiBase(pratica, QStringLiteral(LANTICA_SOURCE_DIR
                                                   "/resources/testi/Attestazione di conformità "
                                                   "urbanistica.rtf"));
}

} // namespace
