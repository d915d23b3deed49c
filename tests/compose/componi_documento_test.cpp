// The composed document: the privacy notice's copies, the output names, the
// escaping of values, the practice marked modified, missing base texts.

#include "testi_base_fixture.h"

#include "platform/office/office_converter.h"

#include <QProcess>
#include <QTextBlock>

namespace
{

// The notice is recognised by this file name, so the tests must write their text under it to get
// one copy per party.
const QString kInformativa = QString::fromUtf16(kInformativaPrivacy);

// Counts the blocks that start on a new page. A document of three copies on three pages therefore
// gives 2, and a trailing empty page would give 3.
int interruzioniDiPagina(const QTextDocument &d)
{
    int n = 0;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        n += bool(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    return n;
}

// Reads the RTF into the caller's document and returns a pointer to that same object; the caller
// keeps ownership.
QTextDocument *documento(const QString &cFile, QTextDocument &d)
{
    QFile in(cFile);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    richtext::readRtf(&d, in.readAll());
    return &d;
}

} // namespace

TEST_F(TestiBaseTest, ThePrivacyNoticeHasOneCopyPerPartyAndNoTrailingPage)
{
    // As the shipped notice: each copy ends on a page break and an empty line.
    const QString cFile =
        scrivi(kInformativa, QByteArrayLiteral("{\\rtf1\\ansi Informativa per $DATI-SOGGETTO$: "
                                               "$ILSOTTOSCRITTO$\\par Firma\\par\\page\\par}"));
    auto c = composizione(cFile);
    // There is nothing to choose, since every party of the practice gets a copy, so the party list
    // is hidden.
    EXPECT_FALSE(c->lSoggettiVisibili);
    const QString cOut = c->ComponiDocumento(false);
    QTextDocument d;
    documento(cOut, d);
    // Blocks come out separated by line feeds. Empty ones are dropped, which leaves two lines for
    // each copy, six for three parties.
    QStringList righe = d.toPlainText().split(u'\n');
    righe.removeAll(QString());
    ASSERT_EQ(righe.size(), 6) << d.toPlainText().toStdString();
    // The third party is not a transferor and is missing from the dialog's list, but still
    // receives the notice.
    const char *attese[] = {"ROSSI MARIA", "VERDI COSTRUZIONI S.R.L.", "BIANCHI LUCA"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(righe[2 * i].startsWith(QStringLiteral("Informativa per ") +
                                            QString::fromUtf8(attese[i])))
            << righe[2 * i].toStdString();
        EXPECT_EQ(righe[2 * i + 1], QStringLiteral("Firma"));
    }
    EXPECT_TRUE(righe[0].endsWith(QStringLiteral(": la sottoscritta")));
    EXPECT_TRUE(righe[2].endsWith(QStringLiteral(": il sottoscritto")));
    // The last copy loses its closing page break and empty line, so the signature is the final
    // block and only the breaks between copies remain.
    EXPECT_EQ(d.lastBlock().text(), QStringLiteral("Firma"));
    EXPECT_EQ(interruzioniDiPagina(d), 2);
}

TEST_F(TestiBaseTest, AnEditedPrivacyNoticeKeepsItsSignature)
{
    // This text does not end on a page break and an empty line. Trimming a fixed number of closing
    // lines would cut the signature here, so the end of each copy is compared.
    const QString cFile =
        testo(kInformativa, QStringLiteral("Per $DATI-SOGGETTO$\nLuogo e data\nFirma"));
    const QString out = composizione(cFile)->ComponiDocumento(false);
    const QString testoOut = letto(out);
    EXPECT_EQ(testoOut.count(QStringLiteral("Luogo e data\nFirma")), 3) << testoOut.toStdString();
    EXPECT_TRUE(testoOut.endsWith(QStringLiteral("Firma")));
}

TEST_F(TestiBaseTest, ThePrivacyNoticeOfAPracticeWithoutPartiesIsEmpty)
{
    // Delete moves on to a neighbouring record, so looping until the dataset is empty removes
    // every party.
    while (!p.ClientDataSetSOGGETTI.IsEmpty())
        p.ClientDataSetSOGGETTI.Delete();
    const QString cFile = testo(kInformativa, QStringLiteral("Per $DATI-SOGGETTO$\nFirma"));
    EXPECT_EQ(letto(composizione(cFile)->ComponiDocumento(false)), QString());
}

TEST_F(TestiBaseTest, OutputNamesInTheWorkingFolder)
{
    const QString cFile = testo(QStringLiteral("Richiesta.rtf"), QStringLiteral("Testo"));
    // The name is the print date as year, month and day, then the base text's name, then the
    // extension in capitals.
    const QString atteso =
        QDir(p.cArchivioPath).filePath(QStringLiteral("2026.03.15. Richiesta.RTF"));
    // Cleared first, so that finding it true afterwards can only come from the composition.
    p.lPraticaModificata = false;
    auto c = composizione(cFile);
    // With true the composed file is also handed to the opener, as the list below shows.
    EXPECT_EQ(c->ComponiDocumento(true), atteso);
    EXPECT_EQ(c->cFileName, atteso);
    EXPECT_EQ(opener.files, QStringList{atteso});
    EXPECT_TRUE(p.lPraticaModificata);

    // An earlier document of that name is replaced.
    EXPECT_EQ(composizione(cFile)->ComponiDocumento(false), atteso);
    // One match means that the second composition reused the name and did not add a numbered copy.
    EXPECT_EQ(QDir(p.cArchivioPath).entryList({QStringLiteral("*Richiesta*")}, QDir::Files).size(),
              1);

    // Without a print date the name is the base text's alone, never hidden.
    auto senzaData = composizione(cFile);
    // A null date must drop the whole prefix, dots included; a name starting with a dot would be
    // hidden on Unix systems.
    senzaData->cxDateEditDATASTAMPA = QDate();
    EXPECT_EQ(senzaData->ComponiDocumento(false),
              QDir(p.cArchivioPath).filePath(QStringLiteral("Richiesta.RTF")));
}

TEST_F(TestiBaseTest, AnOutputNameThatCannotBeFreedTakesTheNextNumber)
{
    const QString cFile = testo(QStringLiteral("Richiesta.rtf"), QStringLiteral("Testo"));
    // A folder in the way cannot be deleted as a file.
    QDir(p.cArchivioPath).mkdir(QStringLiteral("2026.03.15. Richiesta.RTF"));
    // The number goes before the extension, and the composition still succeeds without the name it
    // wanted.
    EXPECT_EQ(composizione(cFile)->ComponiDocumento(false),
              QDir(p.cArchivioPath).filePath(QStringLiteral("2026.03.15. Richiesta (1).RTF")));
}

TEST_F(TestiBaseTest, AMissingBaseTextIsShownAndNothingIsProduced)
{
    // The folder is listed beforehand, so that a partial or empty output file would show up as a
    // difference.
    const QStringList prima = QDir(p.cArchivioPath).entryList(QDir::Files);
    auto c = composizione(QDir(TestiPath).filePath(QStringLiteral("Assente.rtf")));
    EXPECT_EQ(c->ComponiDocumento(true), QString());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.contains(QStringLiteral("Assente.rtf")));
    EXPECT_EQ(QDir(p.cArchivioPath).entryList(QDir::Files), prima);
    EXPECT_TRUE(opener.files.isEmpty());
}

TEST_F(TestiBaseTest, ValuesAreEscapedForOurReaderAndForLibreOffice)
{
    // Braces and the backslash are RTF syntax and the accented letter is outside ASCII; written as
    // they are, they would break the file or come out as other characters.
    const QString ragione = QStringLiteral("Studio {Neri} \\ Città");
    const QString cFile =
        testo(QStringLiteral("Lettera.rtf"), QStringLiteral("[$INTESTAZIONE-RAGIONESOCIALE$]"));
    auto c = composizione(cFile);
    // The letterhead is changed on the composition's own dataset, so it must be done after the
    // object is built and before composing.
    edit(c->ClientDataSetINTESTAZIONE, {{"RAGIONESOCIALE", ragione}});
    const QString cOut = c->ComponiDocumento(false);
    // The square brackets of the base text mark both ends of the value, so a lost or added
    // character at either end is noticed.
    EXPECT_EQ(letto(cOut), u'[' + ragione + u']');

    // Only the second reader needs LibreOffice; the check with our own reader has already run by
    // this point.
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString txt = QDir(temp.path()).filePath(QStringLiteral("letto.txt"));
    QString errore;
    ASSERT_TRUE(office::convertDocument(cOut, txt, &errore)) << errore.toStdString();
    QFile in(txt);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(in.readAll()).contains(u'[' + ragione + u']'));
}

// The composed file keeps the base text's page; a base text without one is
// written on A4 with 2 cm margins, not left to open as US Letter.
TEST_F(TestiBaseTest, TheComposedFileIsA4OrTheBaseTextsOwnPage)
{
    // A twip is 1/1440 inch, so 11906 twips are 210 mm and 1134 are 20 mm. Rounding absorbs the
    // fraction lost when millimetres are stored as twips.
    const auto mm = [](int twips) { return qRound(twips * 25.4 / 1440); };
    // The first text gives no page size and must come out as portrait A4. The second is landscape
    // with unequal margins, so swapped sides or forced defaults would be noticed.
    const struct {
        const char *rtf;
        int larghezza, altezza, sinistro, destro;
    } casi[] = {
        {"{\\rtf1\\ansi Testo $COMUNE-IMMOBILE$\\par}", 210, 297, 20, 20},
        {"{\\rtf1\\ansi\\paperw16838\\paperh11906\\margl1134\\margr567 Testo\\par}", 297, 210, 20,
         10},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.rtf);
        const QString cFile = scrivi(QStringLiteral("Richiesta.rtf"), QByteArray(c.rtf));
        QFile in(composizione(cFile)->ComponiDocumento(false));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QTextDocument d;
        // The page set-up is returned by the reader beside the text, so the check covers what was
        // really written to the file.
        const richtext::RtfPageSetup pagina = richtext::readRtf(&d, in.readAll()).page;
        EXPECT_EQ(mm(pagina.paperWidth), c.larghezza);
        EXPECT_EQ(mm(pagina.paperHeight), c.altezza);
        EXPECT_EQ(mm(pagina.marginLeft), c.sinistro);
        EXPECT_EQ(mm(pagina.marginRight), c.destro);
    }
}

// Placeholders the practice cannot fill stay in the document, and the user
// is told which and what they wait for before it opens; a complete
// composition opens without a word.
TEST_F(TestiBaseTest, UnresolvedPlaceholdersAreNamedBeforeTheDocumentOpens)
{
    const QString cFile = scrivi(QStringLiteral("Richiesta.rtf"),
                                 QByteArrayLiteral("{\\rtf1\\ansi Immobile sito in $COMUNE-IMMOBILE$, "
                                                   "$INDIRIZZO-IMMOBILE$\\par}"));
    const QString composto = composizione(cFile)->ComponiDocumento(true);
    EXPECT_EQ(opener.files, QStringList{composto});
    EXPECT_TRUE(script.messages().isEmpty());

    // Only the town is emptied. The address still resolves, so the message must name one
    // placeholder and not both.
    edit(p.ClientDataSetDATI, {{"COMUNE", ""}});
    // Forgetting the first file lets the later comparison prove that the incomplete document was
    // opened once.
    opener.files.clear();
    const QString incompleto = composizione(cFile)->ComponiDocumento(true);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().last().message.text,
              "Nel documento sono rimasti segnaposto senza valore:\r\n$COMUNE-IMMOBILE$ (dato "
              "mancante: il comune degli immobili nei dati generali)\r\n\r\nCompletare il "
              "documento oppure inserire i dati mancanti e comporlo di nuovo.");
    // The message is a warning and not a refusal: the document opens anyway, with the placeholder
    // still in its text.
    EXPECT_EQ(opener.files, QStringList{incompleto});
    EXPECT_TRUE(letto(incompleto).contains("$COMUNE-IMMOBILE$"));
}

// The place of a request is the town of the transferor ticked as requester on
// the parties' page: a transferor chosen in the dialog alone leaves it
// unresolved, and the warning says what is really missing.
TEST_F(TestiBaseTest, AnUnresolvedPlaceOfPrintNamesTheRequesterTickAndItsTown)
{
    const QString cFile =
        scrivi(QStringLiteral("Richiesta.rtf"), QByteArrayLiteral("{\\rtf1\\ansi $LUOGOSTAMPA$\\par}"));
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), rossi);
    // The person stays available as the dialog's choice, but no longer counts as requester, so the
    // place has no source.
    edit(p.ClientDataSetSOGGETTI, {{"RICHIEDENTE", false}});
    composizione(cFile)->ComponiDocumento(true);
    ASSERT_EQ(script.messages().size(), 1);
    const QString cTesto = script.messages().last().message.text;
    EXPECT_TRUE(cTesto.contains("$LUOGOSTAMPA$ (dato mancante: il comune di residenza o sede del "
                                "dante causa con la spunta \"Richiedente/firmatario\" nei "
                                "soggetti)"))
        << cTesto.toStdString();

    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), verdi);
    edit(p.ClientDataSetSOGGETTI, {{"RICHIEDENTE", true}});
    const QString composto = composizione(cFile)->ComponiDocumento(true);
    // The count is still the one from the first run, so the second composition raised no warning.
    EXPECT_EQ(script.messages().size(), 1);
    // The town now comes from the company's seat, because the company is the transferor ticked as
    // requester.
    EXPECT_EQ(letto(composto).trimmed(), "Roma");
}
