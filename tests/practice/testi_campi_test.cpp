/*
 * Checks the short texts, colours and permissions that fields and cells show, each worked out from
 * the values of one record. A small in-memory dataset is built with just the fields a test names,
 * its single row is filled through the call operator, and the function under test reads it from
 * there. The last test needs no dataset, because its functions work on plain numbers.
 */
#include "practice/fields/testi_campi.h"

#include "platform/data/client_dataset.h"

#include <gtest/gtest.h>

namespace
{

// One row with the given text and date fields; unnamed fields stay null.
class Riga
{
public:
    // Fields must be defined before CreateDataSet fixes the structure. The posted empty row then
    // gives the functions a current record whose values are null. The two flags are added for each
    // row, though only the highlighting test sets them.
    Riga(std::initializer_list<const char *> testi, std::initializer_list<const char *> date)
    {
        for (const char *t : testi)
            d.FieldDefs.Add(t, ftWideString, 60);
        for (const char *t : date)
            d.FieldDefs.Add(t, ftDate);
        d.FieldDefs.Add("SISTEMA", ftBoolean);
        d.FieldDefs.Add("DETTAGLIOVALORESTIMATO", ftBoolean);
        d.CreateDataSet();
        d.Append();
        d.Post();
    }
    // Posts after each value and returns the row itself, so assignments can be chained.
    Riga &operator()(const char *campo, const QVariant &valore)
    {
        d.Edit();
        d.FieldByName(campo)->SetAsVariant(valore);
        d.Post();
        return *this;
    }
    TClientDataSet d;
};

// The row is built directly in the caller's variable, so its dataset is never copied.
Riga atto()
{
    return Riga({"TIPOLOGIA", "DESCRIZIONE", "REGISTRATOPRESSO", "REGISTRATONUM",
                 "REGISTRATOVOLUME", "TRASCRITTOPRESSO"},
                {"REGISTRATODATA", "TRASCRITTODATA"});
}

TEST(TestiCampiTest, DeedRegistrationAndTranscriptionTexts)
{
    const QDate data(2019, 5, 7);
    struct Caso {
        QList<std::pair<const char *, QVariant>> valori;
        const char *registrazione;
        const char *trascrizione;
    };
    // The leading word appears only when some value follows it. The slash joins number and volume
    // when both are present; one alone keeps "al" without it.
    const Caso casi[] = {
        {{}, "", ""},
        {{{"REGISTRATOPRESSO", "Lecco"},
          {"REGISTRATODATA", data},
          {"REGISTRATONUM", "123"},
          {"REGISTRATOVOLUME", "4"}},
         "Registrato a Lecco il 07/05/2019 al Num. 123 / Vol. 4",
         ""},
        {{{"REGISTRATOVOLUME", "4"}}, "Registrato al Vol. 4", ""},
        {{{"REGISTRATONUM", "9"}}, "Registrato al Num. 9", ""},
        {{{"REGISTRATODATA", data}}, "Registrato il 07/05/2019", ""},
        {{{"TRASCRITTOPRESSO", "Como"}}, "", "Trascritto a Como"},
        {{{"TRASCRITTOPRESSO", "Como"}, {"TRASCRITTODATA", data}},
         "",
         "Trascritto a Como il 07/05/2019"},
    };
    for (const Caso &c : casi) {
        Riga r = atto();
        for (const auto &[campo, valore] : c.valori)
            r(campo, valore);
        EXPECT_EQ(TestoRegistrazioneAtto(r.d), QLatin1String(c.registrazione));
        EXPECT_EQ(TestoTrascrizioneAtto(r.d), QLatin1String(c.trascrizione));
    }
}

TEST(TestiCampiTest, DeedKindShowsTheDescriptionOfAnOtherDeed)
{
    // With no description the kind itself is shown. A description replaces it only for "Altro", so
    // it is ignored once the kind becomes "Compravendita".
    Riga r = atto();
    r("TIPOLOGIA", "Altro");
    EXPECT_EQ(TestoTipologiaAtto(r.d), "Altro");
    r("DESCRIZIONE", "Permuta");
    EXPECT_EQ(TestoTipologiaAtto(r.d), "Permuta");
    r("TIPOLOGIA", "Compravendita");
    EXPECT_EQ(TestoTipologiaAtto(r.d), "Compravendita");
}

TEST(TestiCampiTest, OtherDocumentationAndPaymentTexts)
{
    Riga altro({"DESCRIZIONE", "NOTE"}, {});
    EXPECT_EQ(TestoDescrizioneAltro(altro.d), "");
    // Notes without a description give no text, because the description is the heading they go
    // under. It is shown in capitals.
    altro("NOTE", "solo note");
    EXPECT_EQ(TestoDescrizioneAltro(altro.d), "");
    altro("DESCRIZIONE", "Perizia");
    EXPECT_EQ(TestoDescrizioneAltro(altro.d), "[PERIZIA]\nsolo note");
    // An empty variant sets the field back to null, and the line break goes away with the notes.
    altro("NOTE", QVariant());
    EXPECT_EQ(TestoDescrizioneAltro(altro.d), "[PERIZIA]");

    Riga acconto({"MEZZO"}, {"DATA"});
    acconto("DATA", QDate(2024, 1, 31))("MEZZO", "assegno");
    EXPECT_EQ(TestoAcconto(acconto.d), "Acconto del 31/01/2024, pagamento a mezzo assegno");
}

TEST(TestiCampiTest, IdentityDocumentSentence)
{
    struct Caso {
        const char *tipo, *numero, *autorita;
        QDate rilascio, scadenza;
        const char *testo;
    };
    const QDate d1(2020, 2, 3), d2(2030, 2, 3);
    // Kind and number are both required, otherwise the text is empty. The issuing part needs
    // authority and date together, so the third and last cases drop it, while the expiry date
    // stands on its own. "Carta" takes "rilasciata", "Passaporto" takes "rilasciato".
    const Caso casi[] = {
        {"Carta d'identità", "", "Comune", d1, d2, ""},
        {"", "AB1", "Comune", d1, d2, ""},
        {"Carta d'identità", "AB1", "", d1, {}, "Carta d'identità n. AB1"},
        {"Carta d'identità",
         "AB1",
         "Comune di Lecco",
         d1,
         {},
         "Carta d'identità n. AB1 rilasciata da Comune di Lecco in data 03/02/2020"},
        {"Passaporto", "YA2", "Questura", d1, d2,
         "Passaporto n. YA2 rilasciato da Questura in data 03/02/2020 con scadenza il 03/02/2030"},
        {"Patente", "P3", "Motorizzazione", {}, d2, "Patente n. P3 con scadenza il 03/02/2030"},
    };
    for (const Caso &c : casi) {
        Riga r({"TIPODOCCCF", "NUMDOCCCF", "AUTDOCCCF"}, {"DATADOCCCF", "DATASCADENZACCF"});
        r("TIPODOCCCF", c.tipo)("NUMDOCCCF", c.numero)("AUTDOCCCF", c.autorita);
        // A date the case leaves out is not assigned, so the field stays null.
        if (c.rilascio.isValid())
            r("DATADOCCCF", c.rilascio);
        if (c.scadenza.isValid())
            r("DATASCADENZACCF", c.scadenza);
        EXPECT_EQ(TestoDocumentoIdentita(r.d), QString::fromUtf8(c.testo));
        // The field shows the sentence for display and for editing alike.
        QString testo;
        ClientDataSetSOGGETTITIPODOCCFGetText(*r.d.FieldByName("TIPODOCCCF"), testo, false);
        EXPECT_EQ(testo, QString::fromUtf8(c.testo));
    }
}

TEST(TestiCampiTest, SystemVariablesAndDetailValuesAreHighlighted)
{
    EXPECT_EQ(ColoreEvidenza(), QColor(240, 202, 166));
    // The SISTEMA flag is still null here and counts as false: nothing is highlighted and the
    // three columns can be edited.
    Riga v({"DESCRIZIONE", "NOME", "TESTO"}, {});
    for (const char *c : {"DESCRIZIONE", "NOME", "TESTO"}) {
        EXPECT_FALSE(EvidenziaCellaVariabile(v.d, c));
        EXPECT_TRUE(CellaVariabileModificabile(v.d, c));
    }
    v("SISTEMA", true);
    EXPECT_TRUE(EvidenziaCellaVariabile(v.d, "DESCRIZIONE"));
    EXPECT_FALSE(CellaVariabileModificabile(v.d, "NOME"));
    // Of a system variable the text stays editable, and so it is not highlighted either.
    EXPECT_TRUE(CellaVariabileModificabile(v.d, "TESTO"));
    EXPECT_FALSE(EvidenziaCellaVariabile(v.d, "TESTO"));

    EXPECT_FALSE(EvidenziaValoreStimato(v.d, false));
    v("DETTAGLIOVALORESTIMATO", true);
    EXPECT_TRUE(EvidenziaValoreStimato(v.d, false));
    // The second argument switches the highlight off even when the flag is set.
    EXPECT_FALSE(EvidenziaValoreStimato(v.d, true));
}

TEST(TestiCampiTest, FooterTotalRowNumbersAndSummaryGroups)
{
    EXPECT_EQ(TestoPiedeValoreStimato(1234567.5), "1.234.567,50");
    EXPECT_EQ(TestoPiedeValoreStimato(0), "0,00");
    // Record 5 focused on row 2: row 0 is record 3, row 4 record 7.
    EXPECT_EQ(TestoNumeroRiga(5, 0, 2), "3");
    // The number shown is the focused record plus the distance between the rows: 5 + 4 - 2 = 7.
    EXPECT_EQ(TestoNumeroRiga(5, 4, 2), "7");
    // Group level 0 is bold and level 1 is not.
    EXPECT_TRUE(RiepilogoInGrassetto(0));
    EXPECT_FALSE(RiepilogoInGrassetto(1));
}

} // namespace
