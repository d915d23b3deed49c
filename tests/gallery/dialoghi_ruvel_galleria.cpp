// The succession import's wizard, from the practice window's command with a
// "Modello 4" file, on both its pages.
#include "fotografia.h"
#include "quote_fixture.h"
#include "ruvel_fixture.h"

#include "imports/registra_importazioni.h"
#include "imports/successions/importa_ruvel_form.h"
#include "practice/document/pratica.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"

#include <QPushButton>

namespace
{

// The practice window's commands, with the imports' slots filled, are made
// before the practice opens.
class DialoghiRuvel : public QuoteTest
{
protected:
    // Both registries are emptied before they are filled, so slots left by an earlier test cannot
    // linger. They are shared by the whole process, not owned by the fixture.
    void SetUp() override
    {
        AzzeraAzioniPratica();
        AzzeraServiziComandi();
        RegistraAzioniComandi();
        RegistraImportazioni();
        QuoteTest::SetUp();
    }
    // Empties the registries before the base class takes the practice down, so the next test
    // starts without these commands.
    void TearDown() override
    {
        AzzeraServiziComandi();
        AzzeraAzioniPratica();
        QuoteTest::TearDown();
    }
};

TEST_F(DialoghiRuvel, ImportazioneDaRuvel)
{
    // The import file is put together in memory, one record after another: four parties with code
    // 04, then two properties with code 05.
    QByteArray file;
    // The types 1, 2 and 3 all occur. Only the third party has a state, and the company leaves
    // first name and birth date empty.
    const struct {
        const char *numero, *tipo, *stato, *cognome, *nome, *nascita;
    } soggetti[] = {{"1", "1", "", "ROSSI", "MARIO", "03041961"},
                    {"2", "1", "", "ROSSI", "GIULIA", "12111965"},
                    {"3", "2", "1", "ROSSI", "PAOLO", "01011970"},
                    {"4", "3", "", "IMMOBILIARE SOLE S.R.L.", "", ""}};
    // Only the six values of the table change from row to row. Birthplace, tax code and address
    // are the same for all four, which is enough for a picture.
    for (const auto &s : soggetti)
        file += LineaModello4("04", {{"numero", s.numero},
                                     {"tipo", s.tipo},
                                     {"stato", s.stato},
                                     {"cognome", s.cognome},
                                     {"nome", s.nome},
                                     {"ldinas", "COMO"},
                                     {"pdinas", "CO"},
                                     {"ddinas", s.nascita},
                                     {"sesso", "1"},
                                     {"codfis", "RSSMRA61D03C933X"},
                                     {"ldires", "CANTÙ"},
                                     {"pdires", "CO"},
                                     {"idires", "VIA ROMA"},
                                     {"ncivico", "12"},
                                     {"cap", "22063"}});
    // A CF property, with category, class and rooms.
    file += LineaModello4("05", {{"comune", "CANTÙ"},
                                 {"provincia", "CO"},
                                 {"catasto", "CF"},
                                 {"foglio", "12"},
                                 {"mappale", "400"},
                                 {"sub", "3"},
                                 {"ubicazione", "VIA ROMA 12 piano 1"},
                                 {"categoria", "A/2"},
                                 {"classe", "3"},
                                 {"vani", "5.5"},
                                 {"rendita", "00000081342"}});
    // A CT property has an area in place of category, class and rooms, and no subunit or location,
    // so the grid shows both kinds.
    file += LineaModello4("05", {{"comune", "CANTÙ"},
                                 {"provincia", "CO"},
                                 {"catasto", "CT"},
                                 {"foglio", "9"},
                                 {"mappale", "77"},
                                 {"ettari", "0.1520"},
                                 {"rendita", "00000001250"}});
    const QString cFile = temp.filePath("successione.RUVEL");
    ScriviFile(cFile, file);
    // The answer to the file dialog is set before the command that asks for it, and again before
    // the second run.
    dialogs.choose(cFile);
    fotografaModale("importa_ruvel_soggetti");
    // Blocks until the photograph's timer has rejected the wizard, so the first run ends on the
    // parties page.
    pratica.Trafficator(16, QString());
    dialogs.choose(cFile);
    // The second run starts again from the parties. One click on OK moves to the properties, and
    // the picture is taken 300 ms later.
    fotografaModale("importa_ruvel_immobili",
                    [](QWidget &w) { static_cast<TImportaRuvelForm &>(w).cxButtonOK->click(); });
    pratica.Trafficator(16, QString());
}

} // namespace
