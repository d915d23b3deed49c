// The placeholders of base texts resolved over a fixture practice.

#include "testi_base_fixture.h"

#include "practice/texts/descrizione_soggetti.h"

#include <QTextCursor>

namespace
{

// The two UTF-8 strings of one case: a base text and the whole text that composing it must give.
// verifica converts both with fromUtf8, so accented letters can be typed as they are.
struct Caso {
    const char *testo;
    const char *atteso;
};

// Adds to the base-text fixture a table-driven check, used by the tests that compare many short
// texts. Tests that need another document name or a look at the file itself call componi or
// composizione directly.
class RisolviVariabileTest : public TestiBaseTest
{
protected:
    // Composes each text separately and compares the complete result, so a leftover placeholder or
    // a stray space fails the case. prepara is handed to every composition and changes the
    // composer before the text is resolved; left empty, the composer stays as the fixture makes
    // it.
    void verifica(std::initializer_list<Caso> casi,
                  const std::function<void(TComponiTestiBase &)> &prepara = {})
    {
        for (const Caso &caso : casi) {
            // The comparison below does not stop the loop, so the trace tells which text of the
            // table failed.
            SCOPED_TRACE(caso.testo);
            // Each case starts with the practice on its transferee.
            p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), bianchi);
            EXPECT_EQ(componi(QString::fromUtf8(caso.testo), prepara),
                      QString::fromUtf8(caso.atteso));
        }
    }
};

} // namespace

// Goes through the names one by one over the same practice. A name that is not known stays in the
// text as typed, and a name used twice, as $DATASTAMPA$ is, is replaced both times.
TEST_F(RisolviVariabileTest, EveryNameGivesItsValue)
{
    // The four property descriptions are set here and come back unchanged through the
    // $IMMOBILE-...$ names: IMMOBILISTATO holds "buono", and $IMMOBILE-STATODICONSERVAZIONE$ gives
    // "buono".
    edit(p.ClientDataSetDATI, {{"IMMOBILIDESCRIZIONECONFINI", "confina a nord con la strada"},
                               {"IMMOBILISTATO", "buono"},
                               {"IMMOBILIIMPIANTI", "a norma"},
                               {"IMMOBILIPARTICOMUNI", "cortile"}});
    // The expected strings rest on the fixture's rows. Two buildings give two dashed lines joined
    // by a line break, while the single land parcel is written without a dash. The square brackets
    // around $SITUAZIONE-URBANISTICA$ make an empty result visible as "[]".
    verifica({
        {"$ILSOTTOSCRITTOPROFESSIONISTA$", "La sottoscritta"},
        {"$DATI-PROFESSIONISTA$",
         "Geometra Anna Neri, iscritto all'Albo dei Geometri di Milano al numero 1234, con studio "
         "in Milano (MI), Via Dante 7, tel. 02 123456, fax 02 654321, e-mail studio@neri.it, "
         "partita IVA 09876543210, codice fiscale NRENNA80A41F205Z"},
        {"$COMUNE-IMMOBILE$", "San Donato Milanese"},
        {"$INDIRIZZO-IMMOBILE$", "Via Emilia, 12"},
        {"$DATI-CATASTALI$",
         "- foglio 12, particella 345, sub. 6, cat. A/2, classe 3, consistenza 5 vani, rendita "
         "Euro 1.234,50, graffata alla particella 346\n- foglio 12, particella 350"},
        {"$INTESTA-IMMOBILE$", "quale intestataria"},
        {"$LUOGOSTUDIO$", "Milano"},
        {"$LUOGOSTAMPA$", "Milano"},
        {"$DATASTAMPA$ e $DATASTAMPA$", "15 marzo 2026 e 15 marzo 2026"},
        {"$INTESTAZIONE-RAGIONESOCIALE$", "Studio Tecnico Neri"},
        {"$INTESTAZIONE-SEDE$", "MILANO"},
        {"$INTESTAZIONE-PROVINCIA$", "MI"},
        {"$INTESTAZIONE-CAP$", "20121"},
        {"$INTESTAZIONE-INDIRIZZO$", "Via Dante"},
        {"$INTESTAZIONE-NCIVICO$", "7"},
        {"$INTESTAZIONE-CODICEFISCALE$", "NRENNA80A41F205Z"},
        {"$INTESTAZIONE-PARTITAIVA$", "09876543210"},
        {"$INTESTAZIONE-TELEFONO$", "02 123456"},
        {"$INTESTAZIONE-FAX$", "02 654321"},
        {"$INTESTAZIONE-EMAIL$", "studio@neri.it"},
        {"$INTESTAZIONE-SITOWEB$", "www.neri.it"},
        {"$INTESTAZIONE-TITOLARE-PRIVACY$", "Anna Neri"},
        // The practice left the parties on the transferee.
        {"$ILSOTTOSCRITTO$, $DIRETTO-INTERESSATO$", "il sottoscritto, diretto interessato"},
        {"$DATI-CATASTALI-CT$",
         "foglio di mappa numero 7, particella 88, sezione B, consistenza 1200 mq"},
        {"[$SITUAZIONE-URBANISTICA$]", "[]"},
        {"$DANTICAUSA-NOMINATIVI$", "ROSSI MARIA e VERDI COSTRUZIONI S.R.L."},
        {"$AVENTICAUSA-NOMINATIVI$", "BIANCHI LUCA"},
        {"$IMMOBILE-DESCRIZIONE_E_CONFINI$", "confina a nord con la strada"},
        {"$IMMOBILE-STATODICONSERVAZIONE$", "buono"},
        {"$IMMOBILE-IMPIANTITECNOLOGICI$", "a norma"},
        {"$IMMOBILE-PARTICOMUNI$", "cortile"},
        {"$NON-UNA-VARIABILE$", "$NON-UNA-VARIABILE$"},
    });
}

// $DATI-SOGGETTO$ has a side effect: it leaves the parties on the ticked one. The grammar of the
// names after it then follows that party, so their order in the text matters.
TEST_F(RisolviVariabileTest, TheTickedPartyIsDescribedAndBecomesTheCurrentOne)
{
    // The expected description is taken from the party the dataset stands on, so the ticked party
    // has to be current first.
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), rossi);
    const QString descrizione = DescrizioneSoggetto(p, false, true, true, false, false).trimmed();
    // Moves away from the ticked party again. The second line would read "il sottoscritto" if
    // composing did not move the dataset, so the feminine form proves the move.
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), bianchi);
    EXPECT_EQ(componi(QStringLiteral("$DATI-SOGGETTO$\n$ILSOTTOSCRITTO$ $DIRETTO-INTERESSATO$")),
              QStringLiteral("- ") + descrizione +
                  QStringLiteral("\nla sottoscritta diretta interessata"));
    // The delegation describes the party without the dash, with the
    // photocopy clause, and the professional in the delegation form.
    const QString delega =
        componi(QStringLiteral("$DATI-PROFESSIONISTA$\n$DATI-SOGGETTO$"), {},
                QStringLiteral("Delega per l'accesso agli atti urbanistici.rtf"));
    // The delegation form puts an article before the title and drops telephone, fax, e-mail, VAT
    // number and register entry. The party's name right after the line break shows that there is
    // no dash.
    EXPECT_TRUE(delega.startsWith(QStringLiteral(
        "Il Geometra Anna Neri, con studio in Milano (MI), Via Dante 7, codice fiscale "
        "NRENNA80A41F205Z\nROSSI MARIA")))
        << delega.toStdString();
    EXPECT_TRUE(delega.contains(QStringLiteral("fotocopia"))) << delega.toStdString();
}

// The first party is ticked from the start, so ticking index 1 as well makes two. The document
// name is passed because it decides whether a second tick is accepted.
TEST_F(RisolviVariabileTest, TwoTickedPartiesGiveAPluralAndOneLineEach)
{
    // Only attestations let several parties be ticked.
    const QString testo = componi(
        QStringLiteral("$INTESTA-IMMOBILE$\n$DATI-SOGGETTO$"),
        [](TComponiTestiBase &c) { c.Spunta(1, true); },
        QStringLiteral("Attestazione di conformità.rtf"));
    const QStringList righe = testo.split(u'\n');
    // Stops here on a wrong count, since the checks below index three lines: one for the heading
    // and one for each party.
    ASSERT_EQ(righe.size(), 3) << testo.toStdString();
    // The plural comes from the number of ticks, not from the current party: with one ticked party
    // the same name gives "quale intestataria".
    EXPECT_EQ(righe[0], QStringLiteral("quali intestatari"));
    EXPECT_TRUE(righe[1].startsWith(QStringLiteral("- ROSSI MARIA")));
    EXPECT_TRUE(righe[2].startsWith(QStringLiteral("- VERDI COSTRUZIONI S.R.L.")));
}

// Two rules for a missing value. Letterhead fields, town, cadastral lists and party names leave
// their placeholder in the text, where the user can see it; the zoning text and the property
// descriptions vanish, leaving "[][][]".
TEST_F(RisolviVariabileTest, EmptyValuesKeepOrRemoveTheirPlaceholders)
{
    p.ClientDataSetIMMOBILI.First();
    // Each deletion shortens the dataset and leaves it on a remaining row, so the loop ends when
    // none is left. With no property at all, both cadastral lists are without a value.
    while (!p.ClientDataSetIMMOBILI.IsEmpty())
        p.ClientDataSetIMMOBILI.Delete();
    edit(p.ClientDataSetDATI, {{"COMUNE", ""}});
    // Works on the composer rather than on the practice, so it has to be given to each
    // composition: it blanks three letterhead fields and unticks the only ticked party.
    const auto senzaStudioNeSoggetti = [](TComponiTestiBase &c) {
        edit(c.ClientDataSetINTESTAZIONE, {{"FAX", ""}, {"EMAIL", ""}, {"SITOWEB", ""}});
        c.Spunta(0, false);
    };
    verifica(
        {
            {"$INTESTAZIONE-FAX$ $INTESTAZIONE-EMAIL$ $INTESTAZIONE-SITOWEB$",
             "$INTESTAZIONE-FAX$ $INTESTAZIONE-EMAIL$ $INTESTAZIONE-SITOWEB$"},
            {"$COMUNE-IMMOBILE$ $DATI-CATASTALI$ $DATI-CATASTALI-CT$",
             "$COMUNE-IMMOBILE$ $DATI-CATASTALI$ $DATI-CATASTALI-CT$"},
            {"$DATI-SOGGETTO$ $INTESTA-IMMOBILE$", "$DATI-SOGGETTO$ $INTESTA-IMMOBILE$"},
            {"[$SITUAZIONE-URBANISTICA$][$IMMOBILE-PARTICOMUNI$][$IMMOBILE-STATODICONSERVAZIONE$]",
             "[][][]"},
        },
        senzaStudioNeSoggetti);
    // No fax: the sentence simply has no fax.
    const QString frase = componi(QStringLiteral("$DATI-PROFESSIONISTA$"), senzaStudioNeSoggetti);
    // Inside the sentence an empty field goes together with its label, unlike $INTESTAZIONE-FAX$
    // on its own, which stays in the text.
    EXPECT_FALSE(frase.contains(QStringLiteral("fax"))) << frase.toStdString();
    // The parts after the missing ones keep their order and their comma, so leaving out fax and
    // e-mail does not break the end of the sentence.
    EXPECT_TRUE(frase.endsWith(
        QStringLiteral(", partita IVA 09876543210, codice fiscale NRENNA80A41F205Z")));
}

// The wording depends on both the title and the document. In a letter the estate agent's register
// entry closes the sentence, whereas the surveyor's follows the name. In the delegation the title
// picks the article: "L'" for Agente Immobiliare and Architetto, "Il" for Dottore Agronomo, none
// for Notaio.
TEST_F(RisolviVariabileTest, ProfessionalSentenceByTitle)
{
    const struct {
        const char *titolo;
        // File name of the base text, which selects between the ordinary sentence and the
        // delegation form.
        const char *nome;
        const char *atteso;
    } casi[] = {
        {"Agente Immobiliare", "Lettera.rtf",
         "Agente Immobiliare Anna Neri, con studio in Milano (MI), Via Dante 7, tel. 02 123456, "
         "fax "
         "02 654321, e-mail studio@neri.it, partita IVA 09876543210, codice fiscale "
         "NRENNA80A41F205Z, iscritto nella Albo dei Geometri di Milano al n. 1234"},
        {"Agente Immobiliare", "Delega per l'accesso agli atti urbanistici.rtf",
         "L'Agente Immobiliare Anna Neri, con studio in Milano (MI), Via Dante 7, codice fiscale "
         "NRENNA80A41F205Z"},
        {"Architetto", "Delega per l'accesso agli atti urbanistici.rtf",
         "L'Architetto Anna Neri, con studio in Milano (MI), Via Dante 7, codice fiscale "
         "NRENNA80A41F205Z"},
        {"Dottore Agronomo", "Delega per l'accesso agli atti urbanistici.rtf",
         "Il Dottore Agronomo Anna Neri, con studio in Milano (MI), Via Dante 7, codice fiscale "
         "NRENNA80A41F205Z"},
        {"Notaio", "Delega per l'accesso agli atti urbanistici.rtf",
         "Notaio Anna Neri, con studio in Milano (MI), Via Dante 7, codice fiscale "
         "NRENNA80A41F205Z"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.titolo);
        const QString testo = componi(
            QStringLiteral("$DATI-PROFESSIONISTA$"),
            [&](TComponiTestiBase &c) {
                // Changes the title alone, so name, address and numbers stay the same in all cases
                // and a difference can come only from the title or the document.
                edit(c.ClientDataSetINTESTAZIONE, {{"TITOLOPROFESSIONALE", caso.titolo}});
            },
            QString::fromUtf8(caso.nome));
        EXPECT_EQ(testo, QString::fromUtf8(caso.atteso));
    }
}

// The zoning text is built from up to three parts in a fixed order: the notes, one line for each
// permit, the attestation. A blank line separates them.
TEST_F(RisolviVariabileTest, ZoningTextFromNotesPermitsAndAttestation)
{
    // A permit with every field filled gives the longest line: type, authorisation number and
    // date, then the application's date and protocol number in brackets, then the note after a
    // colon. The first day of a month is written "1°".
    append(p.ClientDataSetURBANISTICA, {{"TIPOPRATICAEDILIZIA", "Permesso di costruire"},
                                        {"NUMERODOCAUTORIZZATIVO", "45"},
                                        {"DATADOCAUTORIZZATIVO", QDate(2001, 6, 1)},
                                        {"NUMEROPRATICAEDILIZIA", "1234"},
                                        {"DATAPRATICAEDILIZIA", QDate(2001, 2, 10)},
                                        {"NOTE", "ampliamento"}});
    // Without an authorisation number the application's own number and date follow the type, as
    // "SCIA, prot.77 del 1° aprile 2019".
    append(p.ClientDataSetURBANISTICA, {{"TIPOPRATICAEDILIZIA", "SCIA"},
                                        {"NUMEROPRATICAEDILIZIA", "77"},
                                        {"DATAPRATICAEDILIZIA", QDate(2019, 4, 1)}});
    // With only the type filled in, the line is the type alone, with no dangling comma or "n.".
    append(p.ClientDataSetURBANISTICA, {{"TIPOPRATICAEDILIZIA", "Licenza edilizia"}});
    // Composed before the notes and the attestation are set, so it holds the permits alone and can
    // serve as the middle part of the second expected text.
    const QString solo = componi(QStringLiteral("$SITUAZIONE-URBANISTICA$"));
    EXPECT_EQ(solo, QStringLiteral("- Permesso di costruire n. 45 del 1° giugno 2001 (domanda in "
                                   "data 10 febbraio 2001, prot.1234): ampliamento\n"
                                   "- SCIA, prot.77 del 1° aprile 2019\n- Licenza edilizia"));
    edit(p.ClientDataSetDATI, {{"NOTEURBANISTICA", "Edificio anteriore al 1967."},
                               {"ATTESTAZIONEURBANISTICATESTO", "Si attesta la conformità."}});
    const QString tutto = componi(QStringLiteral("$SITUAZIONE-URBANISTICA$"));
    EXPECT_EQ(tutto, QStringLiteral("Edificio anteriore al 1967.\n\n") + solo +
                         QStringLiteral("\n\nSi attesta la conformità."));
}

// $DATI-CATASTALI$ lists buildings only. With just the land parcel left in the dataset it has no
// value and stays in the text, the same as with no property at all.
TEST_F(RisolviVariabileTest, OnlyLandPropertiesLeaveTheBuildingListInPlace)
{
    // The two buildings are the last rows of the fixture's properties; a new property appended
    // there would change what is deleted here.
    p.ClientDataSetIMMOBILI.Last();
    p.ClientDataSetIMMOBILI.Delete();
    // Goes to the end again, so the second deletion does not depend on where the first one left
    // the dataset.
    p.ClientDataSetIMMOBILI.Last();
    p.ClientDataSetIMMOBILI.Delete();
    EXPECT_EQ(componi(QStringLiteral("$DATI-CATASTALI$")), QStringLiteral("$DATI-CATASTALI$"));
}

// The markup is applied after the name inside it is resolved: "il sottoscritto" becomes "Il
// sottoscritto" and the town is written in capitals. The keyword and its brackets disappear from
// the result.
TEST_F(RisolviVariabileTest, CaseMarkupActsOnTheValues)
{
    EXPECT_EQ(componi(QStringLiteral("PrimaLetteraMaiuscola[$ILSOTTOSCRITTO$] dichiara; "
                                     "TuttoMaiuscolo[$COMUNE-IMMOBILE$]")),
              QStringLiteral("Il sottoscritto dichiara; SAN DONATO MILANESE"));
}

TEST_F(RisolviVariabileTest, ValuesHoldingPlaceholdersOrTypedInLowerCase)
{
    // A value holding its own placeholder is inserted once and never read
    // again; a name in lower case stays and does not stop the later ones.
    const QString testo =
        componi(QStringLiteral("$intestazione-ragionesociale$ / $INTESTAZIONE-RAGIONESOCIALE$ / "
                               "$INTESTAZIONE-RAGIONESOCIALE$"),
                [](TComponiTestiBase &c) {
                    // The value also holds braces, a backslash and an accented letter, which have
                    // a special meaning or need escaping in RTF. They must come back as plain
                    // characters.
                    edit(c.ClientDataSetINTESTAZIONE,
                         {{"RAGIONESOCIALE", "Studio $INTESTAZIONE-RAGIONESOCIALE$ {\\à}"}});
                });
    EXPECT_EQ(testo, QStringLiteral("$intestazione-ragionesociale$ / Studio "
                                    "$INTESTAZIONE-RAGIONESOCIALE$ {\\à} / Studio "
                                    "$INTESTAZIONE-RAGIONESOCIALE$ {\\à}"));
}

// Reads the written file back instead of comparing plain text, because formatting and paragraphs
// are what is checked here.
TEST_F(RisolviVariabileTest, AValueTakesThePlaceholdersFormatAndBreaksParagraphs)
{
    QTextDocument base;
    // Only the placeholder is bold, with plain text on both sides, so the bold found later can
    // come only from the placeholder's own format.
    base.setHtml(QStringLiteral("<p>Oggetto: <b>$DATI-CATASTALI$</b> fine</p>"));
    auto c = composizione(scrivi(QStringLiteral("Lettera.rtf"), richtext::writeRtf(&base)));
    const QString cFile = c->ComponiDocumento(false);
    QFile in(cFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QTextDocument letto;
    richtext::readRtf(&letto, in.readAll());
    // The value has two lines, and its single line break splits the one paragraph of the base text
    // into two.
    ASSERT_EQ(letto.blockCount(), 2) << letto.toPlainText().toStdString();
    for (const QString &parola : {QStringLiteral("foglio 12, particella 345"),
                                  QStringLiteral("foglio 12, particella 350")}) {
        const QTextCursor trovato = letto.find(parola);
        // A null cursor means the words are not there, and its format would say nothing about the
        // value.
        ASSERT_FALSE(trovato.isNull());
        EXPECT_TRUE(trovato.charFormat().font().bold()) << parola.toStdString();
    }
    // The bold must not spread to the text before the placeholder.
    EXPECT_FALSE(letto.find(QStringLiteral("Oggetto")).charFormat().font().bold());
}

// Resolving a list walks through a whole dataset that the rest of the program shares, so each one
// must be put back on its row afterwards.
TEST_F(RisolviVariabileTest, TheListsLeaveTheDatasetsWhereTheyStood)
{
    // Two permits are needed: with a single one, first and last row would be the same and a lost
    // position would not show.
    append(p.ClientDataSetURBANISTICA, {{"TIPOPRATICAEDILIZIA", "SCIA"}});
    append(p.ClientDataSetURBANISTICA, {{"TIPOPRATICAEDILIZIA", "CILA"}});
    p.ClientDataSetURBANISTICA.First();
    p.ClientDataSetIMMOBILI.First();
    // The second property is neither the first nor the last of the three, so a cursor left at
    // either end is noticed.
    p.ClientDataSetIMMOBILI.Next();
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), bianchi);
    componi(QStringLiteral("$DATI-CATASTALI$ $DATI-CATASTALI-CT$ $SITUAZIONE-URBANISTICA$ "
                           "$DANTICAUSA-NOMINATIVI$ $LUOGOSTAMPA$"),
            [](TComponiTestiBase &c) { c.Spunta(0, false); });
    EXPECT_EQ(p.ClientDataSetIMMOBILI.RecNo(), 2);
    EXPECT_EQ(p.ClientDataSetURBANISTICA.RecNo(), 1);
    EXPECT_EQ(id(), bianchi);
    // A range left on the parties would hide rows from whatever reads them next.
    EXPECT_FALSE(p.ClientDataSetSOGGETTI.Ranged());
}
