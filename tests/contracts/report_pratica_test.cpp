/*
 * Checks the frame around a composed report: the progress window that lives as long as the
 * ComposizioneReport, the page set-up of its document, and the file that Salva writes and opens
 * for each word processor code. Both tests put the composition in an inner block, since part of
 * what they check holds only after its destructor has run.
 */
#include "contracts/report_pratica.h"

#include "common/progress_bar_form.h"

#include "report_pratica_fixture.h"

#include <QLabel>
#include <QStandardPaths>

namespace
{

using ReportPraticaFrameTest = ReportPraticaTest;

TEST_F(ReportPraticaFrameTest, TheCompositionRunsOnItsOwnProgressWindow)
{
    {
        ComposizioneReport composizione(QStringLiteral("Composizione schede immobili"),
                                        QStringLiteral("Arial"));
        ASSERT_TRUE(ProgressBarForm);
        EXPECT_EQ(ProgressBarForm->cxLabelWORK->text(), "Composizione schede immobili");
        const richtext::WpDocument &doc = composizione.Documento();
        EXPECT_EQ(doc.PageWidth(), 11906);
        EXPECT_EQ(doc.PageHeight(), 16837);
        EXPECT_EQ(doc.PageMarginL(), 850);
        EXPECT_EQ(doc.PageMarginR(), 850);
        EXPECT_EQ(doc.FontSize(), 11);
        EXPECT_EQ(doc.FontName(), "Arial");
        // The argument is the total; the composition counts the steps itself, so two equal calls
        // show 1 and then 2 of 3.
        composizione.Fase(3);
        EXPECT_EQ(ProgressBarForm->cxLabelSTEP->text(), "Fase 1 di 3");
        composizione.Fase(3);
        EXPECT_EQ(ProgressBarForm->cxLabelSTEP->text(), "Fase 2 di 3");
    }
    EXPECT_EQ(ProgressBarForm, nullptr);
}

// Only the first character decides: "3 RTF" gives the same file type as "3", while " 3" begins
// with a blank and is refused like an unknown code.
TEST_F(ReportPraticaFrameTest, TheWordProcessorFormatByTheFirstCharacter)
{
    const struct {
        const char *tipo;
        const char *estensione; // none: the message and no file
    } casi[] = {{"1", "PNL"},   {"2", "DOC"},  {"3", "RTF"},   {"3 RTF", "RTF"},
                {"4", nullptr}, {"", nullptr}, {" 3", nullptr}};
    for (const auto &c : casi) {
        if (c.estensione && QLatin1String(c.estensione) == QLatin1String("DOC") &&
            QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            continue;
        // The dialog log grows over the whole test, so each case compares with the count before
        // it; the opener's list is simply cleared.
        const qsizetype chiesti = dialoghi.asked().size();
        opener.files.clear();
        {
            ComposizioneReport composizione(QStringLiteral("Prova"), QStringLiteral("Arial"));
            composizione.Testo(QStringLiteral("Testo"));
            composizione.Salva(pratica, QStringLiteral(". Prova"), QString::fromLatin1(c.tipo));
        }
        if (c.estensione) {
            EXPECT_EQ(opener.files, QStringList{QDir(pratica.cArchivioPath)
                                                    .filePath(QStringLiteral("2026.03.15. Prova.") +
                                                              QLatin1String(c.estensione))})
                << c.tipo;
            EXPECT_EQ(dialoghi.asked().size(), chiesti) << c.tipo;
        } else {
            EXPECT_TRUE(opener.files.isEmpty()) << c.tipo;
            ASSERT_EQ(dialoghi.asked().size(), chiesti + 1) << c.tipo;
            EXPECT_EQ(dialoghi.asked().last().message.text,
                      "Errore durante la creazione documento.");
        }
    }
    // Codes "3" and "3 RTF" save under the same name and leave one file, so PNL, RTF and, with
    // LibreOffice, DOC make three. The refused codes leave nothing behind.
    EXPECT_EQ(QDir(pratica.cArchivioPath).entryList({"*Prova*"}).size(),
              QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ? 2 : 3);
}

} // namespace
