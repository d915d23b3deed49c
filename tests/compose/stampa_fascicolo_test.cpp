// The technical report's OK action: the options written back, the report
// and the attachments-only PDF named and opened, the lots of a division
// project built, the attachments merged behind their dividers.

#include "compose/stampa_fascicolo.h"
#include "compose/stampa_fascicolo_form.h"

#include "relazione_fixture.h"
#include "../calc/intestazione_fixture.h"

#include "common/impostazioni_globali.h"
#include "platform/pdf/pdf_document.h"
#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>

#include <functional>
#include <ostream>

// GoogleTest finds this overload by argument lookup, because QString lives in the global
// namespace, and prints the text itself in failure messages. It must therefore stay outside the
// unnamed namespace below.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// Runs the report over a practice with a fixed clock, scripted dialogs and a recording opener, so
// that names, messages and opened files can be checked without a screen.
class StampaFascicoloTest : public RelazioneFixture
{
protected:
    void SetUp() override
    {
        RelazioneFixture::SetUp();
        // The base set-up has already made sure that a row of options exists, and this edit needs
        // one.
        edit(p.ClientDataSetOPZIONISTAMPA, {{"TITOLO1", "Relazione tecnica"}});
    }
    void TearDown() override
    {
        // Registered chapters are held outside the fixture; without this, one test's chapter would
        // be printed in the reports of the next.
        CancellaCapitoliRelazione();
        RelazioneFixture::TearDown();
    }
    // The raw bytes of the options file, for before and after comparisons. A file that cannot be
    // opened reads as empty.
    QByteArray opzioniSuDisco() const
    {
        QFile f(QDir(SystemPath).filePath("OPZIONI.CDS"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Changes the report's own copy of the options, as ticking a box does. Nothing reaches the
    // disk until ButtonOKClick.
    void imposta(TStampaFascicolo &s, const char *cCampo, bool lValore)
    {
        s.ClientDataSetOPZIONI.Edit();
        s.ClientDataSetOPZIONI.FieldByName(cCampo)->SetAsBoolean(lValore);
        s.ClientDataSetOPZIONI.Post();
    }

    platform::ScriptedDialogService script;
    // Refers to script, so it must be declared after it: members are built in this order and
    // destroyed in reverse.
    platform::ScopedDialogService dialogs{script};
    platform::RecordingFileOpener opener;
};

TEST_F(StampaFascicoloTest, CancellingLeavesTheOptionsFileAndOkWritesIt)
{
    const QByteArray prima = opzioniSuDisco();
    {
        // The inner block destroys the cancelled report before the file is compared, so a write
        // made on closing would be caught too.
        TStampaFascicolo annullato(p, 1);
        annullato.FormShow();
        imposta(annullato, "STAMPAFIRMAFSPZ", true);
    }
    EXPECT_EQ(opzioniSuDisco(), prima);

    TStampaFascicolo s(p, 1);
    s.FormShow();
    imposta(s, "STAMPAFIRMAFSPZ", true);
    const QStringList file = s.ButtonOKClick();
    ASSERT_EQ(file.size(), 1);
    // The prefix is the fixed clock's date, 5 March 2026, written as 2026.03.05.
    EXPECT_EQ(file[0], p.cArchivioPath + "/2026.03.05. Relazione tecnica.PDF");
    EXPECT_EQ(opener.files, file);
    EXPECT_TRUE(p.lPraticaModificata);
    // A new object has only the file to read from, so the tick it shows was really saved and is
    // not left over in s.
    TStampaFascicolo riletto(p, 1);
    riletto.FormShow();
    EXPECT_TRUE(riletto.ClientDataSetOPZIONI.FieldByName("STAMPAFIRMAFSPZ")->AsBoolean());
}

// A letterhead the report cannot read stops both formats with its reason:
// nothing is raised out of the command, written or opened.
TEST_F(StampaFascicoloTest, AnUnreadableLetterheadIsShownAndNothingIsWritten)
{
    const QString file = QDir(SystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS"));
    const struct {
        const char *caso;
        std::function<void()> prepara;
        const char *motivo;
    } casi[] = {
        {"missing", [&] { QFile::remove(file); }, "INTESTAZIONE.CDS"},
        {"damaged",
         [&] {
             // The file is closed, and so flushed, when f goes out of scope, before the report
             // reads it.
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("non un archivio");
         },
         "INTESTAZIONE.CDS"},
        // An older letterhead with its name only: the report prints the
        // professional's title, address and logo too.
        {"without the fields the report reads",
         [] { scriviIntestazione(QStringLiteral("Studio Bianchi")); }, "manca il campo"},
    };
    // Every cause is tried with both formats. Each case puts the letterhead into its own state
    // again, so the order of the cases does not matter.
    for (const int nFormato : {1, 2}) {
        for (const auto &c : casi) {
            SCOPED_TRACE(std::string(c.caso) + " format " + std::to_string(nFormato));
            c.prepara();
            // The script keeps its messages over all six rounds, so the check below looks for
            // exactly one more than before.
            const qsizetype chiesti = script.messages().size();
            TStampaFascicolo s(p, nFormato);
            s.FormShow();
            QStringList prodotti;
            // The assignment sits inside the macro so the returned list can be checked afterwards;
            // an exception would be reported and the loop would go on.
            EXPECT_NO_THROW(prodotti = s.ButtonOKClick());
            EXPECT_TRUE(prodotti.isEmpty());
            EXPECT_TRUE(opener.files.isEmpty());
            EXPECT_TRUE(QDir(p.cArchivioPath)
                            .entryList({QStringLiteral("*Relazione*")}, QDir::Files)
                            .isEmpty());
            ASSERT_EQ(script.messages().size(), chiesti + 1);
            const QString cTesto = script.messages().last().message.text;
            // All causes share the same opening words; the part after them must name the file or
            // the missing field.
            EXPECT_TRUE(cTesto.startsWith("L'intestazione dello studio")) << cTesto.toStdString();
            EXPECT_TRUE(cTesto.contains(QString::fromUtf8(c.motivo))) << cTesto.toStdString();
        }
    }
}

// The tick saved by the first report is ignored by format 2, which starts without it each time.
// The last report, again in format 1, still finds it, so showing format 2 did not overwrite the
// saved option.
TEST_F(StampaFascicoloTest, FormatTwoOffersTheAttachmentsAsPdfUntickedEachTime)
{
    {
        TStampaFascicolo s(p, 1);
        s.FormShow();
        imposta(s, "FASCICOLOALLEGATI", true);
        s.ButtonOKClick();
    }
    TStampaFascicolo s(p, 2);
    s.FormShow();
    EXPECT_EQ(s.CaptionAllegati(), "Stampa allegati in formato PDF");
    EXPECT_FALSE(s.ClientDataSetOPZIONI.FieldByName("FASCICOLOALLEGATI")->AsBoolean());
    TStampaFascicolo pdf(p, 1);
    pdf.FormShow();
    EXPECT_EQ(pdf.CaptionAllegati(), "Inserisci allegati nella relazione");
    EXPECT_TRUE(pdf.ClientDataSetOPZIONI.FieldByName("FASCICOLOALLEGATI")->AsBoolean());
}

TEST_F(StampaFascicoloTest, TheAttachmentsOnlyPdfHasNoFrontPageNorChapters)
{
    // Registers a chapter whose title would be printed in a full report. Its absence below then
    // proves that chapters are skipped, not merely that none existed.
    RegistraCapitoloRelazione(posizione_capitolo::kSoggetti,
                              [](ModelloRelazione &m, ContestoRelazione &c) {
                                  m.AggiungiTitolo(c.TitoloCapitolo("DATI ANAGRAFICI"));
                              });
    TStampaFascicolo s(p, 1);
    s.FormShow();
    // ButtonOKClick is bypassed here, so the model is composed by hand before printing.
    s.ComponiModello();
    s.cornice.lStampaFspz = false;
    const QString cFile = s.StampaRelazionePDF(true);
    EXPECT_EQ(cFile, p.cArchivioPath + "/2026.03.05. Allegati alla relazione tecnica.PDF");
    pdf::PdfDocument doc(cFile);
    EXPECT_EQ(doc.PageCount(), 1);
    QStringList testi;
    // A PDF may split a line into several runs; joining neighbours lets "Pagina 1 di 1" be found
    // as one string.
    for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(1)))
        testi << r.text.trimmed();
    EXPECT_TRUE(testi.contains("Pagina 1 di 1")) << testi.join('|').toStdString();
    EXPECT_FALSE(testi.join('|').contains("DATI ANAGRAFICI"));
}

// Contract type 4 stands for a division project. AttestazioneVisibile reads the type on each call,
// so the same object changes its answer after the edit.
TEST_F(StampaFascicoloTest, ADivisionProjectHidesTheAttestationAndBuildsTheLotsPerParty)
{
    TStampaFascicolo s(p, 1);
    EXPECT_TRUE(s.AttestazioneVisibile());
    edit(p.ClientDataSetDATI, {{"TIPOCONTRATTO", 4}});
    EXPECT_FALSE(s.AttestazioneVisibile());
    // Added before the form is shown and OK is pressed; this one lot must give exactly one row in
    // the lots to print.
    append(p.ClientDataSetLOTTI, {{"PADRE", 0}, {"TIPO", 0}, {"IDTIPO", 3}});
    s.FormShow();
    s.ButtonOKClick();
    EXPECT_EQ(s.ClientDataSetLOTTISTAMPA.RecordCount(), 1);
}

// Dividers need temporary files. The test compares the temporary folder before and after and also
// checks that the intermediate FSPZTEMP.PDF is gone.
TEST_F(StampaFascicoloTest, DividersAreDrawnInAScratchFolderThatIsRemoved)
{
    TClientDataSet indice;
    CreaIndiceAllegati(indice);
    append(indice, {{"CAPITOLO", "A"},
                    {"PARAGRAFO", 1},
                    {"TIPO", "$SOG$"},
                    {"TIPODESCRIZIONE", "Soggetti"},
                    {"ID", 7}});
    SalvaIndiceAllegati(indice, p.cArchivioPath);
    TStampaFascicolo s(p, 1);
    s.FormShow();
    imposta(s, "FASCICOLOALLEGATI", true);
    imposta(s, "FASCICOLODIVISORI", true);
    // The name carries type and number, ID 7 as $SOG$007. No such file is created here, so the
    // divider is the only attachment page in the count.
    s.slAllegati << QDir(p.cArchivioPath).filePath("$SOG$007-a.pdf");
    // Taken after the set-up and just before printing, with folders included, so only what
    // printing leaves behind can make a difference.
    const QStringList prima = QDir(TempPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString cFile = s.StampaRelazionePDF(false);
    pdf::PdfDocument doc(cFile);
    EXPECT_EQ(doc.PageCount(), 3); // front page, an empty report page, the divider
    EXPECT_EQ(QDir(TempPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), prima);
    EXPECT_FALSE(QFile::exists(QDir(p.cArchivioPath).filePath("FSPZTEMP.PDF")));
}

// A full-page landscape photo as the first attachment leaves an empty page in front of it.
// lDeletePageOne records that this page has to go, and the merged file then has three pages
// instead of four.
TEST_F(StampaFascicoloTest, PhotosAreMergedWithoutTheEmptyPageALandscapeFirstPhotoLeaves)
{
    TClientDataSet indice;
    CreaIndiceAllegati(indice);
    append(indice, {{"CAPITOLO", "A"},
                    {"PARAGRAFO", 1},
                    {"TIPO", "$DOC$"},
                    {"DESCRIZIONE", "Panorama"},
                    {"PAGINAINTERA", "1"},
                    {"ID", 1}});
    SalvaIndiceAllegati(indice, p.cArchivioPath);
    // Twice as wide as high, which makes the photo landscape; a portrait image would not lead to
    // the case under test.
    QImage panorama(800, 400, QImage::Format_RGB32);
    panorama.fill(Qt::darkCyan);
    const QString cFoto = QDir(p.cArchivioPath).filePath("$DOC$001.JPG");
    ASSERT_TRUE(panorama.save(cFoto, "JPG"));

    TStampaFascicolo s(p, 1);
    s.FormShow();
    imposta(s, "FASCICOLOALLEGATI", true);
    imposta(s, "FASCICOLODIVISORI", false);
    s.slAllegati << cFoto;
    const QStringList prima = QDir(TempPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString cFile = s.StampaRelazionePDF(false);
    EXPECT_TRUE(s.lDeletePageOne);
    pdf::PdfDocument doc(cFile);
    // Fatal, because page 3 is read next.
    ASSERT_EQ(doc.PageCount(), 3); // front page, an empty report page, the photo
    QString cTesto;
    for (const pdf::TextRun &r : pdf::joinAdjacentRuns(doc.TextRuns(3)))
        cTesto += r.text;
    // The caption joins the index fields: chapter A, paragraph 1 and the description give
    // "Fotografia A.1 - Panorama".
    EXPECT_TRUE(cTesto.contains("Fotografia A.1 - Panorama")) << cTesto.toStdString();
    EXPECT_EQ(QDir(TempPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), prima);
}

// Uses the real form: a click on a box must reach the options at once, and the Modifica button
// must follow the attestation box.
TEST_F(StampaFascicoloTest, TheDialogPostsItsBoxesAndEnablesModificaWithTheAttestation)
{
    const QByteArray prima = opzioniSuDisco();
    {
        TStampaFascicoloForm form(p, 1);
        EXPECT_EQ(form.windowTitle(), "Stampa relazione tecnica (fascicolo della pratica)");
        // Unticked first, so that the tick that follows is a real change and sends its signal
        // whatever the saved option was.
        form.cxDBCheckBoxSTAMPAATTESTAZIONE->setChecked(false);
        EXPECT_FALSE(form.cxButtonMODIFICA->isEnabled());
        form.cxDBCheckBoxSTAMPAATTESTAZIONE->setChecked(true);
        EXPECT_TRUE(form.cxButtonMODIFICA->isEnabled());
        EXPECT_TRUE(
            form.fascicolo.ClientDataSetOPZIONI.FieldByName("STAMPAATTESTAZIONE")->AsBoolean());
        // Browse state means the change has been posted and no edit is left pending for the OK
        // action to lose.
        EXPECT_EQ(form.fascicolo.ClientDataSetOPZIONI.State(), dsBrowse);
        form.cxButtonANNULLA->click();
    }
    // The boxes were posted in memory only, so cancelling leaves the file byte for byte as it was.
    EXPECT_EQ(opzioniSuDisco(), prima);
    edit(p.ClientDataSetDATI, {{"TIPOCONTRATTO", 4}});
    TStampaFascicoloForm divisione(p, 2);
    // isHidden is asked because the form is never shown: isVisible would be false for every widget
    // on it, hidden on purpose or not.
    EXPECT_TRUE(divisione.cxDBCheckBoxSTAMPAATTESTAZIONE->isHidden());
    EXPECT_TRUE(divisione.cxButtonMODIFICA->isHidden());
    EXPECT_EQ(divisione.cxDBCheckBoxALLEGATI->text(), "Stampa allegati in formato PDF");
}

} // namespace
