// A survey PDF read into the work table, offered in the dialog and
// transferred, or refused when it holds nothing.

#include "imports/surveys/importa_visure.h"
#include "imports/surveys/importa_visure_form.h"
#include "pdf_immagini_fixture.h"
#include "visura_sintetica.h"

#include "../platform/sheet/xlsx_readback.h"
#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "platform/data/data_grid.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Gives each test a new two-property survey, a new practice in the sandbox folder and a scripted
// dialog service that records the messages. The tests drive TImportaVisure by hand, open its form,
// or go through EseguiImportaVisure, and judge the outcome by the messages, the number of
// properties in the practice or the workbook.
class ImportaVisureTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        survey = temp.filePath("visura.pdf");
        // Each pair is a horizontal position and the text drawn there, so the position decides
        // which column a value falls in. 36 opens a numbered row; 401 comes at 165 with no new
        // number before it and is read as a parcel joined to 400. The pairs make three rows (400,
        // 401 and 9) but two properties.
        ScriviVisuraPDF(survey, {{
                                    {40, "Catasto Fabbricati"},
                                    {36, "1"},
                                    {118, "12"},
                                    {165, "400"},
                                    {306, "A/2"},
                                    {165, "401"},
                                    {36, "2"},
                                    {118, "13"},
                                    {165, "9"},
                                }});
        NuovaPratica(pratica, folder(QStringLiteral("lavoro")));
    }
    QString survey;
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    TPratica pratica;
};

TEST_F(ImportaVisureTest, TheSurveyFillsTheWorkTableAndTellsHowManyPropertiesItHolds)
{
    // Read for a conversion, without a practice: what was found. The work
    // table is one of its name, so the reader goes before the next.
    {
        TImportaVisure conversione;
        conversione.cFileName = survey;
        ASSERT_TRUE(conversione.LeggiVisuraPDF());
        EXPECT_EQ(conversione.ArcaTableIMMOBILIVISURA.RecordCount(), 3);
    }
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The joined parcel is no property of its own.
    EXPECT_EQ(dialogs.messages()[0].message.text,
              "Operazione terminata. Sono stati importati n. 2 immobili.");

    // Into a practice: nothing is said before the user chooses, and what
    // was imported after.
    TImportaVisure importa;
    importa.cFileName = survey;
    importa.fPraticaForm = &pratica;
    ASSERT_TRUE(importa.LeggiVisuraPDF());
    EXPECT_EQ(dialogs.messages().size(), 1);
    importa.SelezionaTuttiClick(false);
    const int prima = pratica.ClientDataSetIMMOBILI.RecordCount();
    // With no row selected the insert still runs and reports, with a count of 0, so the messages
    // go from one to two here and to three after the second insert.
    importa.ButtonINSERISCIClick();
    EXPECT_EQ(pratica.ClientDataSetIMMOBILI.RecordCount(), prima);
    importa.SelezionaTuttiClick(true);
    importa.ButtonINSERISCIClick();
    EXPECT_EQ(pratica.ClientDataSetIMMOBILI.RecordCount(), prima + 2);
    ASSERT_EQ(dialogs.messages().size(), 3);
    EXPECT_EQ(dialogs.messages()[1].message.text,
              "Operazione terminata. Sono stati importati n. 0 immobili.");
    EXPECT_EQ(dialogs.messages()[2].message.text,
              "Operazione terminata. Sono stati importati n. 2 immobili.");
}

TEST_F(ImportaVisureTest, AFileWithoutRowsSaysSoEvenWhenSilentAndShowsNoDialog)
{
    // The first file is a proper PDF with a cadastre heading and no rows, the second is empty and
    // so no PDF at all: both must end in the same message.
    for (const QString &file : {temp.filePath("vuota.pdf"), temp.filePath("non-pdf.pdf")}) {
        if (file.endsWith("vuota.pdf"))
            ScriviVisuraPDF(file, {{{40, "Catasto Fabbricati"}}});
        else
            QFile(file).open(QIODevice::WriteOnly);
        const qsizetype prima = dialogs.messages().size();
        // The third argument is the silent flag and the fourth asks for the workbook; being silent
        // does not hold back this message.
        EXPECT_FALSE(EseguiImportaVisure(file, &pratica, true, false));
        ASSERT_EQ(dialogs.messages().size(), prima + 1);
        EXPECT_EQ(dialogs.messages().last().message.text,
                  "Nessun dato disponibile nel file selezionato.");
    }
    // Read without a practice: no dialog, whatever is found.
    const qsizetype prima = dialogs.messages().size();
    // The survey has rows, so the result is true; with no practice and no workbook asked for,
    // nothing is left to say or show.
    EXPECT_TRUE(EseguiImportaVisure(survey, nullptr, true, false));
    EXPECT_EQ(dialogs.messages().size(), prima);
}

// A file whose pages unpack beyond any survey: the user reads why, no
// dialog opens and the practice gains nothing.
TEST_F(ImportaVisureTest, AFileThatUnpacksBeyondAnySurveyIsRefusedWithTheReason)
{
    const QString file = temp.filePath("bomba.pdf");
    PaginaFixture pagina;
    // One short line repeated many times deflates to very little, so the file stays small on disk
    // while its page unpacks to far more. 40 << 20 is 41943040.
    pagina.contenutoFlate = flateRipetuto("BT /F1 8 Tf 118 40 Td (12) Tj ET\n", size_t(40) << 20);
    scriviPdfImmagini(file, {pagina});
    const int prima = pratica.ClientDataSetIMMOBILI.RecordCount();
    const qsizetype messaggi = dialogs.messages().size();
    EXPECT_FALSE(EseguiImportaVisure(file, &pratica, false, false));
    ASSERT_EQ(dialogs.messages().size(), messaggi + 1);
    EXPECT_EQ(dialogs.messages().last().message.text,
              QString::fromUtf8("Il file PDF \"%1\" contiene più testo e grafica di quanto si "
                                "possa leggere.")
                  .arg(QDir::toNativeSeparators(file)));
    EXPECT_EQ(pratica.ClientDataSetIMMOBILI.RecordCount(), prima);
}

TEST_F(ImportaVisureTest, TheDialogShowsTheRowsAndOkTransfersThemWithoutTheSecondPortions)
{
    TImportaVisure importa;
    importa.cFileName = survey;
    importa.lSilent = true;
    importa.fPraticaForm = &pratica;
    ASSERT_TRUE(importa.LeggiVisuraPDF());
    // The form works on this same importer, not on a copy: clearing its check box below changes
    // lDividiPorzioni in importa, and OK transfers the rows importa has read.
    TImportaVisureForm form(importa);
    EXPECT_EQ(form.windowTitle(), "Importa dati da visura (formato PDF)");
    EXPECT_TRUE(form.cxCheckBoxDIVIDIINPORZIONI->isChecked());
    EXPECT_EQ(form.cxGridDATICATASTALI->dataModel()->rowCount(), 3);
    form.cxCheckBoxDIVIDIINPORZIONI->setChecked(false);
    EXPECT_FALSE(importa.lDividiPorzioni);
    const int prima = pratica.ClientDataSetIMMOBILI.RecordCount();
    // click() runs the handler at once, so the result can be read without showing the dialog. The
    // three rows of the grid add two properties, since the joined parcel 401 gets no record of its
    // own.
    form.cxButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(pratica.ClientDataSetIMMOBILI.RecordCount(), prima + 2);
}

TEST_F(ImportaVisureTest, WithoutAPracticeTheSurveyBecomesAWorkbookByCadastreAndMunicipality)
{
    const QString file = temp.filePath("due.pdf");
    // A municipality line holds for the rows after it until the next one, and a cadastre heading
    // changes the column positions: buildings have the sheet at 118 and the parcel at 165, land
    // has them at 65 and 100.
    ScriviVisuraPDF(file, {{
                              {150, "Comune di ASOLO (Codice A471)"},
                              {40, "Catasto Fabbricati"},
                              {36, "1"},
                              {118, "12"},
                              {165, "400"},
                              {505, "Euro 1.234,56"},
                              {165, "401"},
                              {150, "Comune di MASER (Codice F009)"},
                              {36, "2"},
                              {118, "3"},
                              {165, "9"},
                              {40, "Catasto Terreni"},
                              {65, "7"},
                              {100, "88"},
                          }});
    platform::RecordingFileOpener opener;
    ASSERT_TRUE(EseguiImportaVisure(file, nullptr, true, true));
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(opener.files[0], QDir(TempPath).filePath("Visure.XLSX"));
    const QString libro = xlsxPart(opener.files[0], "xl/workbook.xml");
    EXPECT_TRUE(libro.contains("Catasto Fabbricati"));
    EXPECT_TRUE(libro.contains("Catasto Terreni"));
    // Text in a workbook usually sits in the shared strings while numbers stay in the sheet, so
    // both parts are searched together. Euro 1.234,56 must come out as the number 1234.56, and the
    // joined parcel 401 must name the parcel it belongs to, 400.
    const QString testi = xlsxPart(opener.files[0], "xl/sharedStrings.xml") +
                          xlsxPart(opener.files[0], "xl/worksheets/sheet1.xml");
    for (const char *t : {"Comune di ASOLO", "Comune di MASER", "Graffato al mappale num. 400",
                          "<v>1234.56</v>", "Consistenza", "Superficie", "Ubicazione"})
        EXPECT_TRUE(testi.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(xlsxPart(opener.files[0], "xl/sharedStrings.xml").contains("Ral"));
}

} // namespace
