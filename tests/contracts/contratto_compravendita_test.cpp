// The shipped contracts of a sale of a flat and its garage, composed to PDF
// and RTF and read back as the professional reads them.

#include "contracts/stampa_preliminare.h"

#include "platform/richtext/rtf_reader.h"

#include "../calc/intestazione_fixture.h"
#include "../platform/report/pdf_readback.h"
#include "contratti_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;

namespace
{

// The tests share one practice holding both kinds of contract at once: the fields ending in 1 feed
// the proposal (kind 1), those ending in 2 the preliminary (kind 2). A test changes a few fields
// or records, calls testo to compose and read back one kind in one format, then searches the words
// it returns.
class ContrattoCompravenditaTest : public ContrattiSandbox
{
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so without this line the sandbox's own
        // set-up would not run at all.
        ContrattiSandbox::SetUp();
        scriviIntestazione(QStringLiteral("Studio Tecnico Verdi"));
        // A deposit with each kind of contract, no advance.
        dati({{"DATASTIPULA1", QDate(2026, 3, 2)},
              {"DATASTIPULA2", QDate(2026, 4, 15)},
              {"LUOGOSTIPULA1", "LUCCA"},
              {"LUOGOSTIPULA2", "LUCCA"},
              {"COMUNE", "LUCCA"},
              {"PROVINCIA", "LU"},
              {"INDIRIZZO", "Via Fillungo"},
              {"NCIVICO", "12"},
              {"PIANO", "2"},
              {"PREZZO1", 200000.0},
              {"CAPARRAIMPORTO1", 10000.0},
              {"CAPARRAMEZZO1", "Assegno circolare"},
              {"PREZZO2", 200000.0},
              {"CAPARRAIMPORTO2", 20000.0},
              {"CAPARRAMEZZO2", "Bonifico"},
              {"DATASCADENZAPROPOSTA", QDate(2026, 3, 16)},
              {"DATAPREVISTAPRELIMINARE", QDate(2026, 4, 15)},
              {"DATAPREVISTAATTO1", QDate(2026, 9, 30)},
              {"DATAPREVISTAATTO2", QDate(2026, 9, 30)}});
        // One natural person for each side, TIPO 1 and TIPO 2, one of each sex.
        aggiungi(pratica.ClientDataSetSOGGETTI, {{"TIPO", 1},
                                                 {"NATURA", "PERSONA FISICA"},
                                                 {"COGNOME-RAGSOC", "ROSSI"},
                                                 {"NOME", "MARIO"},
                                                 {"SESSO", "MASCHILE"}});
        aggiungi(pratica.ClientDataSetSOGGETTI, {{"TIPO", 2},
                                                 {"NATURA", "PERSONA FISICA"},
                                                 {"COGNOME-RAGSOC", "BIANCHI"},
                                                 {"NOME", "ANNA"},
                                                 {"SESSO", "FEMMINILE"}});
        // The flat. Its fields come back in kUnita as the contract words them: MAPPALE as
        // "particella", RENDITA 987.65 as "€ 987,65".
        aggiungi(pratica.ClientDataSetIMMOBILI, {{"ORDINE", 1},
                                                 {"TIPOLOGIA", "IMMOBILE ABITATIVO"},
                                                 {"CATASTO", "CF"},
                                                 {"FOGLIO", "12"},
                                                 {"MAPPALE", "345"},
                                                 {"SUB", "6"},
                                                 {"CATEGORIA", "A/2"},
                                                 {"CLASSE", "3"},
                                                 {"CONSISTENZA", "5,5 vani"},
                                                 {"RENDITA", 987.65}});
        // The garage, on the same sheet and parcel as the flat and told apart by SUB 14. Its
        // TIPOLOGIA makes it an appurtenance, which the contract joins to the flat's sentence with
        // "con la pertinenza".
        aggiungi(pratica.ClientDataSetIMMOBILI, {{"ORDINE", 2},
                                                 {"TIPOLOGIA", "PERTINENZA DI IMMOBILE ABITATIVO"},
                                                 {"CATASTO", "CF"},
                                                 {"FOGLIO", "12"},
                                                 {"MAPPALE", "345"},
                                                 {"SUB", "14"},
                                                 {"CATEGORIA", "C/6"},
                                                 {"CLASSE", "2"},
                                                 {"CONSISTENZA", "18 mq"},
                                                 {"RENDITA", 78.09}});
    }

    // The contract of the kind in the format (1 PDF, 2 RTF), its words on
    // one line as a reader finds them; the file opened last in fFile.
    QString testo(int nTipo, int nFormato)
    {
        // The constructor takes the format before the kind, the reverse of this method's own
        // order. Both are int, so a swap would compile and compose another document.
        TStampaPreliminare s(pratica, nFormato, nTipo);
        s.FormShow();
        // Page numbers are switched off after FormShow and before printing: a number read between
        // two pages would split a sentence that runs across them, and the search for that sentence
        // would fail.
        modifica(s.ClientDataSetPARAMETRI, {{"STAMPANUMEROPAGINE", false}});
        s.cxButtonSTAMPAClick();
        const QString cFile = s.FileStampato();
        // Kept before the file is read, so that a test can compare the path with the one handed to
        // the file opener.
        fFile = cFile;
        if (nFormato == 1) {
            QString cTesto;
            // Pages count from 1. The space added after each keeps the last word of a page apart
            // from the first of the next, and simplified() then turns line breaks and repeated
            // spaces into single ones, so a phrase matches wherever the layout broke it.
            for (int pagina = 1; pagina <= s.nTotalePaginePDF; ++pagina)
                cTesto += pageText(cFile, pagina) + u' ';
            return cTesto.simplified();
        }
        QFile f(cFile);
        // An RTF that can't be opened gives an empty text, in which no expected phrase is found.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The RTF goes through the application's own reader into a scratch document; the plain
        // text drops the formatting, and simplified() makes it comparable with the PDF's.
        QTextDocument documento;
        richtext::readRtf(&documento, f.readAll());
        return documento.toPlainText().simplified();
    }

    // Path of the document composed by the latest call of testo; the next call overwrites it.
    QString fFile;
};

// The two units as one run of words, ending in a comma because the contract's sentence goes on.
// The preliminary has it as it stands; the proposal begins it with a capital, which the test gets
// by writing "U" and skipping the first character. That works because "u" is a single byte in
// UTF-8.
const char *const kUnita =
    "unità immobiliare sita nel Comune di Lucca (LU), Via Fillungo n. 12, piano 2, censita al "
    "foglio 12, particella 345, sub. 6, categoria A/2, classe 3, consistenza 5,5 vani, rendita "
    "catastale € 987,65, con la pertinenza censita al foglio 12, particella 345, sub. 14, "
    "categoria C/6, classe 2, consistenza 18 mq, rendita catastale € 78,09,";

TEST_F(ContrattoCompravenditaTest, TheFlatAndItsGarageAreTwoUnitsAndNoClausePaysNothing)
{
    // The balance is the price less the deposit of the same kind: 200000 - 20000 = 180000 for the
    // preliminary, 200000 - 10000 = 190000 for the proposal. With no advance entered, the balance
    // must be item b), right after the deposit.
    const struct {
        int nTipo;
        std::string oggetto, caparra, saldo;
    } casi[] = {
        {2,
         std::string("promette di acquistare, la piena ed esclusiva proprietà del seguente "
                     "immobile: ") +
             kUnita,
         "a) quanto a € 20.000,00 (Euro ventimila/00), alla sottoscrizione del presente "
         "contratto, a titolo di caparra confirmatoria;",
         "b) quanto al saldo di € 180.000,00 (Euro centoottantamila/00), contestualmente alla "
         "stipula dell'atto definitivo di compravendita."},
        {1,
         std::string("La proposta ha per oggetto la piena ed esclusiva proprietà del seguente "
                     "immobile: U") +
             (kUnita + 1),
         "a) quanto a € 10.000,00 (Euro diecimila/00), versati alla sottoscrizione della "
         "presente proposta",
         "b) quanto al saldo di € 190.000,00 (Euro centonovantamila/00), contestualmente alla "
         "stipula dell'atto pubblico di compravendita."},
    };
    for (const auto &caso : casi) {
        for (const int nFormato : {1, 2}) {
            const std::string letto = testo(caso.nTipo, nFormato).toStdString();
            SCOPED_TRACE("tipo " + std::to_string(caso.nTipo) + " formato " +
                         std::to_string(nFormato));
            EXPECT_THAT(letto, HasSubstr(caso.oggetto));
            EXPECT_THAT(letto, HasSubstr(caso.caparra));
            EXPECT_THAT(letto, HasSubstr(caso.saldo));
            // Traces that must not survive: wording for advances that were not entered, a zero
            // amount or one with no words in its brackets, and a "$", which would mean a
            // placeholder left unfilled.
            for (const char *assente :
                 {"così censita", "es. composta", "€ 0,00", "(Euro )", "ulteriori acconti", "acconto sul",
                  "$"})
                EXPECT_THAT(letto, Not(HasSubstr(assente)));
        }
    }
}

// A contract without a deposit and without deeds: the deposit's article and
// the preliminary's provenance article, the deeds' list alone, are left out
// and the articles after them numbered on; the proposal's provenance
// sentence closes without announcing a list.
TEST_F(ContrattoCompravenditaTest, NoDepositLeavesOutItsArticleAndNoDeedsTheirLeadIn)
{
    dati({{"CAPARRAIMPORTO2", 0.0}});
    TClientDataSet &atti = pratica.ClientDataSetATTI;
    // The loop has no Next because Delete brings the following record under the cursor; stepping
    // as well would skip every second deed.
    for (atti.First(); !atti.Eof();)
        atti.Delete();
    dati({{"CAPARRAIMPORTO1", 0.0}});
    for (const auto &[nTipo, nFormato] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}}) {
        SCOPED_TRACE("tipo " + std::to_string(nTipo) + " formato " + std::to_string(nFormato));
        const QString letto = testo(nTipo, nFormato);
        // Searching for the headings shows that the articles are gone altogether, not printed with
        // an empty body.
        for (const char *assente : {"€ 0,00", "CAPARRA CONFIRMATORIA", "SOMMA VERSATA A GARANZIA",
                                    "Art. 3 - PROVENIENZA.", "seguenti titoli", "$"})
            EXPECT_FALSE(letto.contains(QString::fromUtf8(assente))) << assente;
        // Only the proposal carries this sentence. The full stop followed by a space shows that it
        // ends there and that more text comes after it.
        if (nTipo == 1) {
            EXPECT_TRUE(letto.contains("esclusiva proprietà e disponibilità dell'immobile. "))
                << letto.toStdString();
        }
        // Reads the article numbers in the order they appear and expects 1, 2, 3 and so on. Had an
        // article been dropped without renumbering, say 1, 2, 4, the 4 would be compared with 3
        // and fail.
        static const QRegularExpression kArticolo(QStringLiteral("Art\\. (\\d+) -"));
        int nAtteso = 1;
        for (const QRegularExpressionMatch &m : kArticolo.globalMatch(letto))
            EXPECT_EQ(m.captured(1).toInt(), nAtteso++);
        // The counter ends one above the number of headings found, so this asks for at least five.
        // Without it a text with no headings would pass the loop unchecked.
        EXPECT_GT(nAtteso, 5);
    }
}

// A placeholder left without its value stays in the contract, and the user
// is told which and what it waits for before the document opens; a
// complete contract opens without a word.
TEST_F(ContrattoCompravenditaTest, PlaceholdersLeftWithoutAValueAreNamedBeforeTheContractOpens)
{
    // The complete proposal first, in both formats: a message here would mean that a placeholder
    // is reported although its value is present.
    for (const int nFormato : {1, 2}) {
        testo(1, nFormato);
        EXPECT_TRUE(dialoghi.messages().isEmpty()) << nFormato;
    }
    // No expiry after the proposal's date, and an article with a variable
    // of the proposal's left empty.
    dati({{"DATASCADENZAPROPOSTA", QVariant()}});
    // The variable exists but its text is empty, so $NOTAIO$ has a definition and still nothing to
    // be replaced with.
    aggiungi(pratica.ClientDataSetVARIABILI,
             {{"TIPO", 1}, {"ORDINE", 5}, {"NOME", "NOTAIO"}, {"TESTO", ""}});
    // The new article becomes a sibling of the tree's last node by taking its PADRE, and ORDINE 99
    // is meant to put it at the end. DASTAMPARE must be true for it to be printed; \'e0 in its RTF
    // is the "à" of "sarà".
    TClientDataSet &albero = pratica.ClientDataSetPROPOSTA;
    albero.Last();
    const int nPadre = albero.FieldByName("PADRE")->AsInteger();
    aggiungi(albero, {{"PADRE", nPadre},
                      {"ORDINE", 99},
                      {"TIPONODO", 1},
                      {"DASTAMPARE", true},
                      {"DESCRIZIONE", "NOTAIO"},
                      {"TESTO", "{\\rtf1\\ansi Il notaio sar\\'e0 $NOTAIO$.\\par}"}});
    for (const int nFormato : {1, 2}) {
        SCOPED_TRACE(nFormato);
        // Messages pile up over the two formats, so the new one is counted from here, while the
        // list of opened files is emptied to hold just this round's document.
        const qsizetype nPrima = dialoghi.messages().size();
        opener.files.clear();
        // The PDF may break the line at a hyphen of the name.
        const std::string letto = testo(1, nFormato).remove(u' ').toStdString();
        // Fatal on purpose: the next line takes the last message, which must exist.
        ASSERT_EQ(dialoghi.messages().size(), nPrima + 1);
        EXPECT_EQ(dialoghi.messages().last().message.text,
                  "Nel documento sono rimasti segnaposto senza valore:\r\n"
                  "$DURATA-GG-PROPOSTA$ (dato mancante: una data di scadenza della proposta "
                  "successiva alla data di stipula)\r\n"
                  "$NOTAIO$ (dato mancante: il testo della variabile nei dati del documento)"
                  "\r\n\r\nCompletare il documento oppure inserire i dati mancanti e comporlo "
                  "di nuovo.");
        // The warning doesn't stop the contract: the same file is still handed to the opener,
        // once.
        EXPECT_EQ(opener.files, QStringList{fFile});
        // The spaces were removed from the text read back, so the expected words are written
        // without them too.
        EXPECT_THAT(letto, HasSubstr("per$DURATA-GG-PROPOSTA$giorni"));
        EXPECT_THAT(letto, HasSubstr("Ilnotaiosarà$NOTAIO$."));
    }
}

} // namespace
