// Surveys written as PDF, read back through the pdf layer's text runs.

#include "../support/peer_files.h"
#include "imports/surveys/limite_visure.h"
#include "imports/surveys/righe_soggetti.h"
#include "imports/surveys/righe_visura.h"
#include "pdf_immagini_fixture.h"
#include "platform/pdf/pdf_document.h"
#include "visura_sintetica.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

QStringList lineePDF(const QString &path)
{
    pdf::PdfDocument pdf(path);
    QStringList pagine;
    for (int p = 1; p <= pdf.PageCount(); ++p)
        pagine << pdf.GetPageText(p);
    return LineeVisura(pagine);
}

// The most memory the process has held, in megabytes (each test runs in a
// process of its own).
qint64 piccoMemoriaMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

QList<RigaVisura> leggiPDF(const QString &path)
{
    return LeggiRigheVisura(lineePDF(path), OpzioniVisura{});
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

// The same survey printed by reportlab (a text operation per cell) and by
// cairo (a line's cells in one operation, moved apart by offsets): the
// same rows and the same owners, field by field. The building row ends at
// the land heading, so the land's class at x 240 is no census zone.
TEST(VisuraPdfTest, ASurveyReadsTheSameWhoeverPrintedIt)
{
    const std::vector<std::string> righeAttese = {
        "CF|PESARO||12|400|3|1|A/2|3|5,5 vani|VIA ROMA n. 10 piano T-1|0||1022.80|-",
        "CF|PESARO||13|9|||C/6|U|18 m2|VIA MOLINO n. 2 piano S1|0||98.50|-",
        "CT|PESARO||7|88|||||001.23.45|PRATO|0||12.30|4.50",
    };
    const std::vector<std::string> soggettiAttesi = {
        "BIANCHI|LUCIA|PESARO|1970-04-03|BNCLCU70D43G479X",
        "ROSSI|MARIO|URBINO|1960-02-01|RSSMRA60B01L500K",
    };
    for (const char *nome : {"visura_reportlab.pdf", "visura_cairo.pdf"}) {
        SCOPED_TRACE(nome);
        const QStringList linee =
            lineePDF(peers::file(QStringLiteral("visure_pdf.py"), QString::fromLatin1(nome)));
        std::vector<std::string> righe, soggetti;
        for (const RigaVisura &r : LeggiRigheVisura(linee, OpzioniVisura{}))
            righe.push_back(RiassuntoRigaVisura(r));
        for (const SoggettoVisura &s : LeggiSoggettiVisura(linee))
            soggetti.push_back(QStringList{s.COGNOME, s.NOME, s.LDINAS,
                                           s.DDINAS.toString(Qt::ISODate), s.CODICEFISCALE}
                                   .join(u'|')
                                   .toStdString());
        EXPECT_EQ(righe, righeAttese);
        EXPECT_EQ(soggetti, soggettiAttesi);
    }
}

// A file of a few hundred kilobytes whose content unpacks to more than any
// survey holds, and one whose content stays within that bound but draws
// more runs than any survey: each ends quickly with the reason, neither
// holds its content in memory.
TEST(VisuraPdfTest, AHostileFileEndsQuicklyWithItsReason)
{
    QTemporaryDir dir;
    const struct {
        const char *nome;
        std::string unita;
        size_t contenuto;
    } casi[] = {
        {"contenuto.pdf", "BT /F1 8 Tf 118 40 Td (PESARO) Tj ET\n", size_t(100) << 20},
        {"run.pdf", "(x)Tj ", size_t(24) << 20},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString path = dir.filePath(QLatin1String(c.nome));
        PaginaFixture pagina;
        pagina.contenutoFlate = flateRipetuto(c.unita, c.contenuto);
        scriviPdfImmagini(path, {pagina});
        EXPECT_LT(QFileInfo(path).size(), 1 << 20);
        QElapsedTimer tempo;
        tempo.start();
        const TestiVisuraPDF testi = LeggiTestiVisuraPDF(path);
        EXPECT_LT(tempo.elapsed(), 10000);
        EXPECT_TRUE(testi.pagine.isEmpty());
        EXPECT_EQ(testi.errore,
                  QString::fromUtf8("Il file PDF \"%1\" contiene più testo e grafica di quanto si "
                                    "possa leggere")
                      .arg(QDir::toNativeSeparators(path)));
    }
    EXPECT_LT(piccoMemoriaMB(), 500);
}

// The reading asks before each page whether to go on; a stop gives no
// pages and no error.
TEST(VisuraPdfTest, AReadingStoppedByTheUserGivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tre.pdf");
    ScriviVisuraPDF(path, {{{40, "Catasto Fabbricati"}}, {{36, "1"}}, {{118, "12"}}});
    std::vector<std::pair<int, int>> chieste;
    const TestiVisuraPDF testi = LeggiTestiVisuraPDF(path, [&](int pagina, int pagine) {
        chieste.emplace_back(pagina, pagine);
        return pagina < 2;
    });
    EXPECT_TRUE(testi.annullata);
    EXPECT_TRUE(testi.pagine.isEmpty());
    EXPECT_TRUE(testi.errore.isEmpty());
    EXPECT_EQ(chieste, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_EQ(LeggiTestiVisuraPDF(path).pagine.size(), 3);
}

} // namespace
