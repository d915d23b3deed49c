// The technical report as a word-processor document: the front page, the
// model's blocks (grey headings, texts, tables, empty paragraphs, an RTF
// file under the report font), the phases of the progress window and the
// save by TIPOWP; rules and bold rows as our reader and LibreOffice read
// the saved RTF.

#include "compose/frontespizio_documento.h"
#include "compose/relazione_documento.h"
#include "compose/stampa_fascicolo.h"

#include "relazione_fixture.h"

#include "common/impostazioni_globali.h"
#include "common/progress_bar_form.h"
#include "platform/image/bitmap.h"
#include "platform/office/office_converter.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QXmlStreamReader>

#include <map>
#include <ostream>
#include <tuple>

// Makes failed comparisons show the text itself; being global, it is found through the type of its
// argument.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// The tables of a document in order, and the paragraphs outside them.
QList<QTextTable *> tabelle(const QTextDocument &d)
{
    // Looks at the direct children of the root frame, so a table nested in a cell would not be
    // listed.
    QList<QTextTable *> t;
    for (QTextFrame *f : d.rootFrame()->childFrames())
        if (auto *tabella = qobject_cast<QTextTable *>(f))
            t << tabella;
    return t;
}

// Selects from the first to the last position of the cell. Qt marks the paragraph ends in a
// selection with its own separator character, turned here into "\n"; a leading "\n" in an expected
// text therefore means an empty paragraph at the top of the cell.
QString cella(QTextTable *t, int r, int c)
{
    const QTextTableCell cell = t->cellAt(r, c);
    QTextCursor cur = cell.firstCursorPosition();
    cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cur.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// A table cell as LibreOffice reads it (its flat ODT): the text, a rule
// above it, and whether any of its text is bold.
struct CellaLetta {
    QString cTesto;
    bool lBordoSopra = false;
    bool lGrassetto = false;
};

// Reads the file in one pass, which works because the flat format puts the automatic styles before
// the body: when a cell names its style, the rule and the bold of that style are already in the
// map.
std::vector<CellaLetta> celleLibreOffice(const QByteArray &fodt)
{
    struct Stile {
        bool lBordoSopra = false, lGrassetto = false;
    };
    // A name not met before gets an entry with neither rule nor bold, which is right for cells and
    // paragraphs without a style.
    std::map<QString, Stile> stili;
    // An absent attribute and the value "none" both mean no rule.
    const auto regola = [](QStringView v) { return !v.isEmpty() && v != u"none"; };
    QXmlStreamReader x(fodt);
    // The properties are child elements of the style, so the name of the style just opened is kept
    // until they arrive.
    QString cStile;
    std::vector<CellaLetta> celle;
    std::vector<bool> grassetti; // of the open text elements inside a cell
    bool lInCella = false;
    while (!x.atEnd()) {
        x.readNext();
        const QXmlStreamAttributes a = x.attributes();
        if (x.isStartElement()) {
            if (x.qualifiedName() == u"style:style")
                cStile = a.value("style:name").toString();
            else if (x.qualifiedName() == u"style:table-cell-properties")
                stili[cStile].lBordoSopra =
                    regola(a.value("fo:border-top")) || regola(a.value("fo:border"));
            else if (x.qualifiedName() == u"style:text-properties" &&
                     a.value("fo:font-weight") == u"bold")
                stili[cStile].lGrassetto = true;
            else if (x.qualifiedName() == u"table:table-cell") {
                // The rule is known as soon as the cell opens; text and bold are added to this
                // last element while the cell is being read.
                celle.push_back({{}, stili[a.value("table:style-name").toString()].lBordoSopra});
                lInCella = true;
            } else if (lInCella &&
                       (x.qualifiedName() == u"text:p" || x.qualifiedName() == u"text:span")) {
                // Bold passes down: a span without a bold style inside a bold paragraph counts as
                // bold. Each open paragraph or span has its entry on the stack, with the parent's
                // state already included.
                const bool lSopra = !grassetti.empty() && grassetti.back();
                grassetti.push_back(lSopra ||
                                    stili[a.value("text:style-name").toString()].lGrassetto);
            }
        } else if (x.isEndElement()) {
            // Ends the cell before the next text elements are looked at, so paragraphs outside
            // tables never touch the stack.
            if (x.qualifiedName() == u"table:table-cell")
                lInCella = false;
            else if (lInCella && !grassetti.empty() &&
                     (x.qualifiedName() == u"text:p" || x.qualifiedName() == u"text:span"))
                grassetti.pop_back();
        } else if (x.isCharacters() && lInCella && !x.isWhitespace()) {
            // Pieces of text are joined without a separator, so a cell with two paragraphs would
            // read as one string. Whitespace alone is ignored, which keeps the file's indentation
            // out.
            celle.back().cTesto += x.text();
            if (!grassetti.empty() && grassetti.back())
                celle.back().lGrassetto = true;
        }
    }
    return celle;
}

// Writes reports into a document in memory or through the print form, under scripted dialogs and
// an opener that records files instead of launching them.
class RelazioneDocumentoTest : public RelazioneFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the titles are written into the practice it prepares.
        RelazioneFixture::SetUp();
        edit(p.ClientDataSetOPZIONISTAMPA, {{"TITOLO1", "Relazione tecnica"},
                                            {"SOTTOTITOLO1", "di stima"},
                                            {"TITOLO2", "Immobile in Milano"},
                                            {"TITOLO3", "Via Roma 1"}});
        // The registered chapters are shared by the whole process and outlive a test. They are
        // cleared on both sides, since a chapter may hold references to local variables of the
        // test that registered it.
        CancellaCapitoliRelazione();
    }
    void TearDown() override
    {
        CancellaCapitoliRelazione();
        RelazioneFixture::TearDown();
    }
    void letterhead(TStampaFascicolo &s)
    {
        // The form loads its own data first and the fixed letterhead is laid over it; in the other
        // order the loading could replace these values.
        s.FormShow();
        s.CaricaIntestazione();
        // The blank fields check that missing data leave no empty label on the page, and the
        // mixed-case address that it is printed in small letters.
        edit(s.ClientDataSetINTESTAZIONE, {{"RAGIONESOCIALE", "STUDIO BIANCHI"},
                                           {"ISEDELEG", "Via Dante"},
                                           {"NCIVICOSEDELEG", "3"},
                                           {"CAPSEDELEG", "20100"},
                                           {"LSEDELEG", "Milano"},
                                           {"PSEDELEG", "MI"},
                                           {"PIVA", ""},
                                           {"CODFIS", ""},
                                           {"NUMTEL", "02 123456"},
                                           {"FAX", "02 654321"},
                                           {"EMAIL", "Studio@Bianchi.IT"},
                                           {"SITOWEB", ""}});
        // A fixed print date, so the line above the signature does not depend on the day of the
        // run.
        s.cornice.dDataStampa = QDate(2026, 3, 5);
    }
    // Changes one option of the form; call it after letterhead, which runs FormShow.
    void opzione(TStampaFascicolo &s, const char *cCampo, const QVariant &valore)
    {
        s.ClientDataSetOPZIONI.Edit();
        s.ClientDataSetOPZIONI.FieldByName(cCampo)->SetAsVariant(valore);
        s.ClientDataSetOPZIONI.Post();
    }
    // True only when the file opens and the reader recognises it as RTF; plain text under an .RTF
    // name fails.
    static bool leggi(const QString &cFile, QTextDocument &d)
    {
        QFile f(cFile);
        return f.open(QIODevice::ReadOnly) && richtext::readRtf(&d, f.readAll()).wasRtf;
    }

    platform::ScriptedDialogService script;
    // Declared after the script it refers to, so it is destroyed before it.
    platform::ScopedDialogService dialogs{script};
    platform::RecordingFileOpener opener;
};

TEST_F(RelazioneDocumentoTest, TheFrontPageHasTheLetterheadTheTitlesAndTheSpaceOfThePicture)
{
    // Runs without and with the signature block, which adds a third table and one empty paragraph.
    for (const bool lFirma : {false, true}) {
        SCOPED_TRACE(lFirma);
        TStampaFascicolo s(p, 2);
        letterhead(s);
        opzione(s, "STAMPAFIRMAFSPZ", lFirma);
        richtext::WpDocument doc;
        // The writer works on the document declared above it, so the results are read from doc.
        ScritturaDocumento scrittura{doc, 0, QStringLiteral("Arial"), folder("lavoro")};
        FrontespizioWP(scrittura, s.cornice);

        const QList<QTextTable *> t = tabelle(*doc.document());
        // The letterhead, the titles and, if asked for, the signature. An ASSERT, because the
        // tables are indexed below.
        ASSERT_EQ(t.size(), lFirma ? 3 : 2);
        EXPECT_EQ(cella(t[0], 0, 0), "STUDIO BIANCHI\nVia Dante, 3\n20100 - Milano (MI)\n"
                                     "Telefono: 02 123456 - Fax: 02 654321\n"
                                     "e-mail: studio@bianchi.it\n");
        // The first two titles come out in capitals although they were entered in mixed case; the
        // next two keep their case.
        EXPECT_EQ(cella(t[1], 0, 0), "RELAZIONE TECNICA");
        EXPECT_EQ(cella(t[1], 1, 0), "DI STIMA");
        // The leading line break is an empty paragraph that sets this title apart from the pair
        // above.
        EXPECT_EQ(cella(t[1], 2, 0), "\nImmobile in Milano");
        EXPECT_EQ(cella(t[1], 3, 0), "Via Roma 1");
        EXPECT_EQ(t[1]->cellAt(0, 0).firstCursorPosition().charFormat().fontPointSize(), 25);
        EXPECT_TRUE(t[1]->cellAt(3, 0).firstCursorPosition().charFormat().font().bold());
        // The empty paragraphs between the titles and the signature, or the
        // end of the page; a table keeps an empty paragraph before it.
        int nVuoti = 0;
        // Starts from the block after the titles and stops at the next table or at the document's
        // last block, which is not counted. Without a signature the total is 30, with it 31.
        for (QTextBlock b = doc.document()->findBlock(t[1]->lastPosition() + 1);
             b.isValid() && b.next().isValid() && !QTextCursor(b).currentTable(); b = b.next())
            nVuoti += b.text().isEmpty();
        EXPECT_EQ(nVuoti, 2 + 28 + (lFirma ? 1 : 0));
        if (lFirma) {
            EXPECT_EQ(cella(t[2], 0, 0), "Milano, 5 marzo 2026");
        }
    }
}

TEST_F(RelazioneDocumentoTest, APictureTakesThePlaceOfTheSpaceAndAnUnreadableLogoIsLeftOut)
{
    TStampaFascicolo s(p, 2);
    letterhead(s);
    // Without the signature nothing but the space follows the picture, which keeps the count at
    // the end simple.
    opzione(s, "STAMPAFIRMAFSPZ", false);
    // Bytes that no image format accepts: the letterhead must do without its logo and the page
    // must still be written.
    edit(s.ClientDataSetINTESTAZIONE, {{"FIGURA", QByteArray("non un'immagine")}});
    // Twice as wide as high, so a distorted picture shows in the ratio whatever its final size.
    QImage foto(400, 200, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    image::TBitmap bmp;
    bmp.picture = foto;
    edit(p.ClientDataSetOPZIONISTAMPA, {{"IMMAGINEFSPZ", bmp.SaveToBmp()}});
    richtext::WpDocument doc;
    const QString cLavoro = folder("lavoro");
    ScritturaDocumento scrittura{doc, 0, QStringLiteral("Arial"), cLavoro};
    FrontespizioWP(scrittura, s.cornice);

    QList<QTextImageFormat> immagini;
    QTextBlock bloccoImmagine;
    // A picture is a fragment with an image format inside a block, so the search goes through
    // fragments and covers the cells of the tables too.
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                immagini << it.fragment().charFormat().toImageFormat();
                bloccoImmagine = b;
            }
    // One picture: the front page's own. The logo would have made it two.
    ASSERT_EQ(immagini.size(), 1);
    EXPECT_NEAR(immagini[0].width() / immagini[0].height(), 2, 0.01);
    // The remaining picture stands outside any table, while the letterhead is one; this tells
    // which of the two was kept.
    EXPECT_FALSE(QTextCursor(bloccoImmagine).currentTable()) << "the logo is left out";
    // After the picture its line break, two empty paragraphs and four more
    // in place of the 28 of a front page without picture.
    int nDopo = 0;
    // A block with text adds 100, so the sum can be 7 only if exactly seven blocks follow and they
    // are empty.
    for (QTextBlock b = bloccoImmagine.next(); b.isValid(); b = b.next())
        nDopo += b.text().isEmpty() ? 1 : 100;
    EXPECT_EQ(nDopo, 1 + 2 + 4);
    // Files written to the working folder for the pictures must be gone once the page is done.
    EXPECT_TRUE(QDir(cLavoro).isEmpty());
}

TEST_F(RelazioneDocumentoTest, TheModelGoesInWithGreyHeadingsTablesAndTheReportFontOverRtf)
{
    const QString cRtf = folder("rtf") + "/a.rtf";
    {
        QFile f(cRtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A font other than the report's and an accented letter written as an escape: the text
        // must come out as "conformità", in Arial. The enclosing braces close the file before the
        // model's writer reads it.
        f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0 Attesto la conformit\\'e0.\\par}");
    }
    ModelloRelazione m;
    m.AggiungiTitolo(QStringLiteral("1. DATI ANAGRAFICI"));
    m.AggiungiParagrafo(QStringLiteral("Rossi Mario.\r\n"));
    // Meant for the PDF alone, so the document must not contain it.
    m.AggiungiParagrafo(QStringLiteral("Solo nel PDF"), 0, Resa::PDF);
    m.AggiungiRigheVuote(1, 2);
    m.AggiungiSottoTitolo(QStringLiteral("DESCRIZIONE"), 7);
    // The flag makes the row bold. The number after it is a set of bits, one for each column: 2 is
    // binary 10, a rule above the second cell.
    TabellaRelazione importi{7, ColonneImporti(), {{{"Sommano", "€ 5,00"}, true, 2}}};
    m.AggiungiTabella(importi);
    TitoloRelazione attestazione{QStringLiteral("2. ATTESTAZIONE DI CONFORMITA'")};
    // Asks for a page break before this heading, looked for further down.
    attestazione.lNuovaPagina = true;
    m.AggiungiTitolo(attestazione);
    m.AggiungiFileRTF(cRtf);

    richtext::WpDocument doc;
    ScritturaDocumento s{doc, 0, QStringLiteral("Arial"), folder("lavoro")};
    ScriviRelazioneDocumento(s, m);

    const QString cTesto = doc.document()->toPlainText();
    EXPECT_FALSE(cTesto.contains("Solo nel PDF"));
    // The first line break ends the paragraph and the other two are empty paragraphs; the "\r\n"
    // in the model's text leaves no stray character.
    EXPECT_TRUE(cTesto.contains("Rossi Mario.\n\n\nDESCRIZIONE")) << cTesto.toStdString();
    EXPECT_TRUE(cTesto.contains(u"Attesto la conformità.")) << cTesto.toStdString();
    const QList<QTextTable *> t = tabelle(*doc.document());
    // Each numbered heading is a table of its own, with the amounts between them. The subtitle is
    // an ordinary paragraph and adds none.
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(cella(t[0], 0, 0), "1. DATI ANAGRAFICI");
    EXPECT_EQ(t[0]->cellAt(0, 0).format().background().color(), QColor(192, 192, 192));
    // The grey belongs to the heading's cell; text after a heading must not inherit it as a
    // background of its own.
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!QTextCursor(b).currentTable()) {
                EXPECT_FALSE(it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush))
                    << it.fragment().text().toStdString();
            }
    EXPECT_TRUE(t[0]->cellAt(0, 0).firstCursorPosition().charFormat().font().bold());
    EXPECT_EQ(cella(t[1], 0, 1), "€ 5,00");
    EXPECT_TRUE(t[1]->cellAt(0, 0).firstCursorPosition().charFormat().font().bold());
    // One width for each of the two columns of amounts.
    EXPECT_EQ(t[1]->format().columnWidthConstraints().size(), 2);
    // The heading of the attestation begins a page; the inserted text, like
    // everything else, is in the report's font.
    int nSalto = -1;
    // The policy is a set of flags, hence the bit test. The position of the last such block is
    // kept, and -1 would mean that no page break was written.
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            nSalto = b.position();
    EXPECT_GE(nSalto, 0);
    // The break may sit on a paragraph just before the heading's table or on the table's first
    // block; both come no later than its first position.
    EXPECT_LE(nSalto, t[2]->firstPosition());
    // Goes through the text inside and outside tables. An empty list of families gives an empty
    // name, which fails the comparison as it should.
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList().value(0), "Arial")
                << it.fragment().text().toStdString();
}

// A rule above only where the row asks for it, and the bold of the balance
// kept off the signature block after it: in the document, in the RTF read
// back by our reader, and in LibreOffice's reading of that RTF.
TEST_F(RelazioneDocumentoTest, RulesAndBoldRowsStayWhereTheModelPutsThem)
{
    ModelloRelazione m;
    m.AggiungiTabella(
        {7, ColonneImporti(), {{{"Immobile 1", "€ 1,00"}}, {{"Sommano", "€ 2,00"}, true, 0b10}}});
    m.AggiungiRigheVuote(0, 1);
    // Bold without a rule: the two settings are independent, and the rows after this one must take
    // over neither.
    m.AggiungiTabella({7, ColonneImporti(), {{{"Conguaglio da ricevere", "€ 3,00"}, true}}});
    m.AggiungiRigheVuote(0, 4);
    TabellaRelazione firma;
    firma.colonne = {{80, 5100, Allineamento::Sinistra, 0}, {80, 4000, Allineamento::Centro, 5}};
    // The opposite case: a rule above the second cell in ordinary weight, then a row with neither.
    // The empty first cells drop out of the comparison.
    firma.righe = {{{QString(), "Rossi Mario"}, false, 0b10},
                   {{QString(), "Firma per accettazione"}}};
    m.AggiungiTabella(firma);
    // Ordinary text after the last table, used below to check that the bold has ended there as
    // well.
    m.AggiungiParagrafo(QStringLiteral("Testo seguente"));
    richtext::WpDocument doc;
    ScritturaDocumento s{doc, 0, QStringLiteral("Arial"), folder("lavoro")};
    ScriviRelazioneDocumento(s, m);
    const QString cRtf = folder("rtf") + "/regole.rtf";
    ASSERT_TRUE(doc.Save(cRtf, 0, richtext::WpRtf)) << doc.errorString().toStdString();

    // The cells with text, in order: text, rule above, bold.
    const std::vector<std::tuple<QString, bool, bool>> attese = {
        {"Immobile 1", false, false},
        {"€ 1,00", false, false},
        {"Sommano", false, true},
        {"€ 2,00", true, true},
        {"Conguaglio da ricevere", false, true},
        {"€ 3,00", false, true},
        {"Rossi Mario", true, false},
        {"Firma per accettazione", false, false}};
    // Empty cells are dropped, because the expected list names just those with text; order, rule
    // and bold must then agree one by one.
    const auto controlla = [&](const std::vector<CellaLetta> &celle) {
        std::vector<std::tuple<QString, bool, bool>> lette;
        for (const CellaLetta &c : celle)
            if (!c.cTesto.isEmpty())
                lette.emplace_back(c.cTesto, c.lBordoSopra, c.lGrassetto);
        EXPECT_EQ(lette, attese);
    };
    // Judges a cell's bold by its first fragment, which is enough here because a row is bold as a
    // whole. The same function serves the document and its copy read back.
    const auto nostre = [](const QTextDocument &d) {
        std::vector<CellaLetta> celle;
        for (QTextTable *t : tabelle(d))
            for (int r = 0; r < t->rows(); ++r)
                for (int k = 0; k < t->columns(); ++k) {
                    const QTextTableCell c = t->cellAt(r, k);
                    celle.push_back({cella(t, r, k), c.format().toTableCellFormat().topBorder() > 0,
                                     c.firstCursorPosition()
                                             .block()
                                             .begin()
                                             .fragment()
                                             .charFormat()
                                             .fontWeight() >= QFont::Bold});
                }
        return celle;
    };
    {
        SCOPED_TRACE("the document");
        // If this part fails the writer is at fault; if it passes and a later one fails, the loss
        // is in the saved RTF or in its reading.
        controlla(nostre(*doc.document()));
    }
    QTextDocument letto;
    ASSERT_TRUE(leggi(cRtf, letto));
    {
        SCOPED_TRACE("our reader");
        controlla(nostre(letto));
    }
    EXPECT_FALSE(letto.find("Testo seguente").charFormat().font().bold());

    // Skipping ends the test here, but the two comparisons above have already counted.
    if (office::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed: its reading is not checked";
    // The flat form is a single XML file, which the reader above can take without unpacking.
    const QString cFodt = folder("rtf") + "/regole.fodt";
    QString cErrore;
    ASSERT_TRUE(office::convertDocument(cRtf, cFodt, &cErrore)) << cErrore.toStdString();
    QFile f(cFodt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    SCOPED_TRACE("LibreOffice");
    controlla(celleLibreOffice(f.readAll()));
}

TEST_F(RelazioneDocumentoTest, FormatTwoStepsEveryPhaseAndSavesByTipoWP)
{
    QStringList fasi;
    // Two chapters that differ only in position. Each one notes, while it is being built, what the
    // progress window shows at that moment.
    for (const int nPosizione : {posizione_capitolo::kSoggetti, posizione_capitolo::kImmobili})
        RegistraCapitoloRelazione(nPosizione, [&](ModelloRelazione &m, ContestoRelazione &c) {
            fasi << ProgressBarForm->cxLabelWORK->text() + ": " +
                        ProgressBarForm->cxLabelSTEP->text();
            // The context supplies the number in front of the title, so the same words become "1.
            // DATI ANAGRAFICI" and "2. DATI ANAGRAFICI".
            m.AggiungiTitolo(c.TitoloCapitolo("DATI ANAGRAFICI"));
        });
    // The files are told apart by their first bytes, not just by extension. The length is given
    // for the binary ones because a zero byte would otherwise end the constant early.
    const struct {
        const char *cTipo;
        const char *cEstensione;
        QByteArray inizio;
    } casi[] = {{"1", "PNL", QByteArray("\xbc\x02\x00\x00", 4)},
                {"2", "DOC", QByteArray("\xd0\xcf\x11\xe0", 4)},
                {"3", "RTF", QByteArray("{\\rtf")}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.cTipo);
        // Both lists gather across rounds, so they are emptied before each one.
        fasi.clear();
        opener.files.clear();
        // A new form for each type, so that no option of the previous round carries over.
        TStampaFascicolo s(p, 2);
        letterhead(s);
        opzione(s, "TIPOWP", caso.cTipo);
        const QStringList file = s.ButtonOKClick();
        const QString cAtteso =
            p.cArchivioPath + "/2026.03.05. Relazione tecnica." + caso.cEstensione;
        // The button's handler returns the files it wrote: one here, with the extension belonging
        // to the type.
        ASSERT_EQ(file, QStringList{cAtteso});
        EXPECT_EQ(opener.files, file);
        // Two chapters make three phases; the first is over before a chapter runs, so the chapters
        // see 2 and 3.
        EXPECT_EQ(fasi, QStringList({"Composizione relazione tecnica: Fase 2 di 3",
                                     "Composizione relazione tecnica: Fase 3 di 3"}));
        // The progress window must be gone, and its global pointer cleared, once the report is
        // finished.
        EXPECT_EQ(ProgressBarForm, nullptr);
        QFile f(cAtteso);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(caso.inizio.size()) == caso.inizio);
        // Of the three formats this is the one our reader takes; the text confirms that both
        // chapters were written and numbered in order.
        if (QByteArray(caso.cTipo) == "3") {
            QTextDocument d;
            ASSERT_TRUE(leggi(cAtteso, d));
            EXPECT_TRUE(d.toPlainText().contains("1. DATI ANAGRAFICI"));
            EXPECT_TRUE(d.toPlainText().contains("2. DATI ANAGRAFICI"));
        }
    }

    opener.files.clear();
    TStampaFascicolo s(p, 2);
    letterhead(s);
    // A type outside the three above: no file is returned or opened, and the user gets an error
    // message instead.
    opzione(s, "TIPOWP", "9");
    EXPECT_TRUE(s.ButtonOKClick().isEmpty());
    EXPECT_TRUE(opener.files.isEmpty());
    // Checked first, since the next line takes the last message of the list.
    ASSERT_FALSE(script.messages().isEmpty());
    EXPECT_EQ(script.messages().last().message.text, "Errore durante la creazione documento.");
}

} // namespace
