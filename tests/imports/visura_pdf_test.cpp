// Surveys written as PDF, read back through the pdf layer's text runs.

#include "imports/righe_visura.h"
#include "platform/pdf/pdf_document.h"
#include "visura_sintetica.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

QList<RigaVisura> leggiPDF(const QString &path)
{
    pdf::PdfDocument pdf(path);
    QStringList pagine;
    for (int p = 1; p <= pdf.PageCount(); ++p)
        pagine << pdf.GetPageText(p);
    return LeggiRigheVisura(LineeVisura(pagine), OpzioniVisura{});
}

TEST(VisuraPdfTest, ASurveyOfBuildingsAndLandReadsBackFromItsPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("visura.pdf");
    ScriviVisuraPDF(
        path,
        {{
             {32, "Visura per soggetto"},
             {150, "Immobili siti nel Comune di SAN DONA` DI PIAVE (Codice H823)"},
             {40, "Catasto Fabbricati"},
             {36, "1"},
             {118, "12"},
             {165, "400"},
             {306, "A/2"},
             {350, "3"},
             {505, "Euro 1.234,56"},
             // MacRoman: 0x88 is "a" with a grave accent.
             {562, "VIA CAVOUR n. 2 (gi\x88 4);", "/F3"},
             {36, "2"},
             // A sheet drawn after an opening offset of TJ, in a font of
             // its own encoding.
             {118, "13", "/F4", -1000},
             {165, "401"},
         },
         {
             {40, "Catasto Terreni"},
             {65, "7"},
             {100, "88"},
             {164, "AA"},
             {190, "SEMINATIVO"},
             {270, "1"},
             {292, "23"},
             {316, "45"},
             {390, "Euro 10,50"},
             {164, "AB"},
             {190, "BOSCO"},
             {292, "5"},
             {390, "Euro 2,00"},
         }});
    const QList<RigaVisura> righe = leggiPDF(path);
    ASSERT_EQ(righe.size(), 3);
    EXPECT_EQ(righe[0].COMUNE, "SAN DONA' DI PIAVE");
    EXPECT_EQ(righe[0].FOGLIO, "12");
    EXPECT_EQ(righe[0].MAPPALE, "400");
    EXPECT_EQ(righe[0].CATEGORIA, "A/2");
    EXPECT_DOUBLE_EQ(righe[0].RENDITA.value_or(0), 1234.56);
    EXPECT_EQ(righe[0].UBICAZIONE, QString::fromUtf8("VIA CAVOUR n. 2 (già 4)"));
    EXPECT_EQ(righe[1].FOGLIO, "13");
    EXPECT_EQ(righe[1].MAPPALE, "401");
    const RigaVisura &terreno = righe[2];
    EXPECT_EQ(terreno.CATASTO, "CT");
    EXPECT_EQ(terreno.UBICAZIONE, "SEMINATIVO");
    EXPECT_EQ(terreno.CONSISTENZA, "001.23.45");
    EXPECT_EQ(terreno.UBICAZIONE2, "BOSCO");
    EXPECT_EQ(terreno.PORZIONE2, "AB");
    EXPECT_EQ(terreno.CONSISTENZA2, "000.05.00");
    EXPECT_DOUBLE_EQ(terreno.RENDITA2.value_or(0), 2.0);
}

} // namespace
