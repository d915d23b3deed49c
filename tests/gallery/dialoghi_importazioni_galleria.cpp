// The import dialogs of other documents, each from its practice command.
#include "../imports/documenti_fixture.h"
#include "fotografia.h"

#include "imports/registra_importazioni.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"

#include <QToolButton>

namespace
{

class DialoghiImportazioni : public DocumentiTest
{
protected:
    // The base fixture comes first, then the commands and the imports are registered, and the
    // document is initialised last. The tests can then start each import by its command number
    // through Trafficator.
    void SetUp() override
    {
        DocumentiTest::SetUp();
        RegistraAzioniComandi();
        RegistraImportazioni();
        pratica.InizializzaDocumento();
    }
    void TearDown() override
    {
        // The registered services are cleared while the base fixture is still standing, the
        // reverse of the order in SetUp.
        AzzeraServiziComandi();
        DocumentiTest::TearDown();
    }
};

TEST_F(DialoghiImportazioni, CopiaDaAltraPratica)
{
    // The answer to the file choice is prepared before the command asks for it.
    dialogs.choose(salvaOrigine());
    fotografaModale("copia_dati_pratica",
                    [](QWidget &w) { w.findChild<QToolButton *>()->click(); });
    pratica.Trafficator(32, QString());
    // The same command is run again after changing the contract type to 4, for the dialog's other
    // form.
    impostaTipoContratto(pratica, 4);
    fotografaModale("copia_dati_pratica_divisione");
    pratica.Trafficator(32, QString());
}

TEST_F(DialoghiImportazioni, ImportaDaTelmor)
{
    TabellaDocumento immobili{{"IDLOTTO", ftInteger},      {"ORDINE", ftInteger},
                              {"TIPO", ftInteger},         {"COMUNE", ftWideString},
                              {"PROVINCIA", ftWideString}, {"FRAZIONE", ftWideString},
                              {"INDIRIZZO", ftWideString}, {"NCIVICO", ftWideString},
                              {"PIANO", ftWideString},     {"INTERNO", ftWideString}};
    TabellaDocumento lotti{{"DESCRIZIONE", ftWideString}};
    // The last argument numbers the lots 1 and 2, the values that IDLOTTO refers to in the rows
    // below: two properties in the first lot, one in the second.
    aggiungiRiga(lotti.d, {{"DESCRIZIONE", "LOTTO 1 - RESIDENZIALE"}}, 1);
    aggiungiRiga(lotti.d, {{"DESCRIZIONE", "LOTTO 2 - TERRENI"}}, 2);
    aggiungiRiga(immobili.d, {{"IDLOTTO", 1},
                              {"TIPO", 1},
                              {"COMUNE", "PAVIA"},
                              {"PROVINCIA", "PV"},
                              {"INDIRIZZO", "VIA ROMA"},
                              {"NCIVICO", "12"},
                              {"PIANO", "2"},
                              {"INTERNO", "5"}});
    // Same address as the row above but without floor and unit, so the dialog also meets a
    // property with those fields empty.
    aggiungiRiga(immobili.d, {{"IDLOTTO", 1},
                              {"TIPO", 1},
                              {"COMUNE", "PAVIA"},
                              {"PROVINCIA", "PV"},
                              {"INDIRIZZO", "VIA ROMA"},
                              {"NCIVICO", "12"}});
    aggiungiRiga(immobili.d, {{"IDLOTTO", 2},
                              {"TIPO", 2},
                              {"COMUNE", "LODI"},
                              {"PROVINCIA", "LO"},
                              {"FRAZIONE", "BORGO"}});
    const QString cFile =
        scriviDocumento("Stima.QV3", {{"IMMOBILI", &immobili.d}, {"LOTTI", &lotti.d}});
    // One file serves both contract types, 1 and 4. The file choice has to be prepared again in
    // each round, because each round runs the whole command.
    for (int nTipo : {1, 4}) {
        impostaTipoContratto(pratica, nTipo);
        dialogs.choose(cFile);
        fotografaModale(nTipo == 4 ? "importa_telmor_divisione" : "importa_telmor");
        pratica.Trafficator(48, QString());
    }
}

TEST_F(DialoghiImportazioni, ImportaDaBasquen)
{
    // No file is prepared here: the dialog is photographed as it first opens.
    fotografaModale("importa_basquen");
    pratica.Trafficator(56, QString());
}

} // namespace
