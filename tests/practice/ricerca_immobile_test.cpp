/*
 * Runs the property search against a table of five properties and checks where the cursor ends up.
 * The fixture numbers the rows through ORDINE, and the test reads that field back after the OK
 * handler to learn which row is current. Dialogs are scripted, so an answer is queued before a
 * search that ends in the not-found message.
 */
#include "practice/properties/ricerca_immobile.h"

#include "quote_fixture.h"

namespace
{

class RicercaImmobileTest : public QuoteTest
{
protected:
    void SetUp() override
    {
        QuoteTest::SetUp();
        TClientDataSet &i = pratica.ClientDataSetIMMOBILI;
        int ordine = 0;
        for (const auto &[foglio, mappale, sub] : {std::tuple{"3", "120", "1"},
                                                   {"5", "0120", ""},
                                                   {"5", "120", "2"},
                                                   {"5", "120", "7"},
                                                   {"a", "B", ""}}) {
            i.Append();
            i.FieldByName("ORDINE")->SetAsInteger(++ordine);
            i.FieldByName("FOGLIO")->SetAsString(foglio);
            i.FieldByName("MAPPALE")->SetAsString(mappale);
            i.FieldByName("SUB")->SetAsString(sub);
            i.Post();
        }
        i.Last();
    }
    int found() { return pratica.ClientDataSetIMMOBILI.FieldByName("ORDINE")->AsInteger(); }
};

TEST_F(RicercaImmobileTest, FindsTheFirstPropertyWithTheFilledFields)
{
    struct Case {
        const char *foglio, *numero, *sub;
        int ordine; // 0: not found
    };
    // Filled fields must all match one row, and empty ones are ignored. The match is on the whole
    // text with case: 120 is not 0120, 12 does not find 120, and A/B misses a/B.
    const Case cases[] = {
        {"", "120", "", 1}, {"", "0120", "", 2}, {"5", "120", "", 3}, {"5", "120", "7", 4},
        {"", "", "7", 4},   {"A", "B", "", 0},   {"5", "12", "", 0},  {"3", "120", "2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.foglio << "/" << c.numero << "/" << c.sub);
        // Starts from row 5, which no case expects to find, so an unmoved cursor cannot pass for a
        // hit.
        pratica.ClientDataSetIMMOBILI.Last();
        RicercaImmobile form;
        form.ClientDataSetTEMP = &pratica.ClientDataSetIMMOBILI;
        form.cFoglio = c.foglio;
        form.cNumero = c.numero;
        form.cSub = c.sub;
        EXPECT_TRUE(form.OKAbilitato());
        if (!c.ordine)
            dialogs.press(platform::Button::OK);
        EXPECT_EQ(form.cxButtonOKClick(), c.ordine != 0);
        // Not found leaves the current property where it was.
        EXPECT_EQ(found(), c.ordine ? c.ordine : 5);
        if (!c.ordine) {
            EXPECT_EQ(dialogs.messages().last().message.text, "Immobile non trovato.");
        }
    }
    // One message for each of the three cases with ordine 0.
    EXPECT_EQ(dialogs.messages().size(), 3);
    RicercaImmobile vuota;
    EXPECT_FALSE(vuota.OKAbilitato());
}

} // namespace
