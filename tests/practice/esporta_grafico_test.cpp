/*
 * Checks the export of the lots chart to a BMP, JPG or PDF file, first through SalvaGraficoLotti
 * with a ready picture, then through the menu command with its dialogs. The fixture shows a page
 * in a small window and takes the chart from it. Answers for the dialogs are queued in dialoghi
 * before the command runs, in the order they are needed: the file chooser, then the question
 * whether to open the file. A recording opener notes the files the command asks to open.
 */
#include "lotti_pagina_fixture.h"

#include "common/global_settings.h"
#include "platform/orgchart/org_chart.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_pictures.h"
#include "platform/system/file_opener.h"
#include "practice/lots/esporta_grafico.h"
#include "practice/lots/pagina_lotti.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

namespace
{

using platform::Button;

QStringList files(const QString &folder)
{
    // Sorted by name with capitals before small letters, so the result can be compared with a
    // fixed list: lotti.JPG comes before lotti.jpg.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class EsportaGraficoTest : public LottiFixture
{
protected:
    void SetUp() override
    {
        // The page is built on pratica, so the base fixture has to be set up first.
        LottiFixture::SetUp();
        pagina = std::make_unique<PaginaLotti>(pratica);
        pagina->resize(400, 300); // the chart is far larger than its view
        pagina->show();
        pagina->collega();
        out = folder(QStringLiteral("out"));
    }
    void TearDown() override
    {
        // For the same reason the page goes before the base fixture is taken down.
        pagina.reset();
        LottiFixture::TearDown();
    }
    OrgChart &chart() { return *pagina->dxDbOrgChartLOTTI(); }

    std::unique_ptr<PaginaLotti> pagina;
    QString out;
};

TEST_F(EsportaGraficoTest, TheProposedNameFollowsTheDocument)
{
    // No document gives the bare title. Otherwise the file name follows in brackets, without its
    // folder and without the ending QV1 in capitals or small letters.
    const struct {
        const char *documento, *nome;
    } casi[] = {
        {"", "Lotti e porzioni"},
        {"/home/u/Pratiche/Divisione.QV1", "Lotti e porzioni (Divisione)"},
        {"/home/u/Pratiche/Divisione Rossi.qv1", "Lotti e porzioni (Divisione Rossi)"},
        {"/home/u/Pratiche/senza estensione", "Lotti e porzioni (senza estensione)"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(NomeGraficoLotti(QString::fromUtf8(c.documento)), QString::fromUtf8(c.nome));
}

TEST_F(EsportaGraficoTest, EachKindIsWrittenUnderTheChosenNameWithTheWholeChart)
{
    chart().fullExpand();
    const QImage picture = chart().picture();
    ASSERT_EQ(QSizeF(picture.size()), chart().chartRect().size());
    // The page was made 400 pixels wide, so a wider picture cannot be just the part in view.
    ASSERT_GT(picture.width(), 400);
    // lasciati is what the folder must hold after the export, in the order files() returns it.
    // Names in it other than nome are put there beforehand. For lotti.jpg these are lotti.BMP and
    // lotti.JPG, so the file system must tell capitals from small letters.
    const struct {
        TFormatoGrafico formato;
        const char *nome;
        QStringList lasciati;
    } casi[] = {
        {TFormatoGrafico::Bmp, "Lotti.BMP", {"Lotti.BMP"}},
        {TFormatoGrafico::Jpg, "Lotti.JPG", {"Lotti.JPG"}},
        {TFormatoGrafico::Pdf, "Lotti.PDF", {"Lotti.PDF"}},
        // The user's spelling is kept, and the files beside the chosen one
        // under the converters' own names are not touched.
        {TFormatoGrafico::Jpg, "lotti.jpg", {"lotti.BMP", "lotti.JPG", "lotti.jpg"}},
        {TFormatoGrafico::Jpg, "Lotti.jpeg", {"Lotti.BMP", "Lotti.JPG", "Lotti.jpeg"}},
        {TFormatoGrafico::Pdf, "lotti.pdf", {"lotti.BMP", "lotti.PDF", "lotti.pdf"}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Without a fresh folder, files of the case before would turn up in the comparison.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString file = QDir(out).filePath(QLatin1String(c.nome));
        // What stands beside the chosen name keeps its bytes.
        QStringList vicini;
        for (const QString &nome : c.lasciati)
            if (nome != QLatin1String(c.nome))
                vicini << nome;
        for (const QString &nome : vicini) {
            QFile f(QDir(out).filePath(nome));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("del professionista");
        }
        ASSERT_TRUE(SalvaGraficoLotti(picture, file, c.formato));
        // The exact list also shows that no intermediate file stays behind.
        EXPECT_EQ(files(out), c.lasciati);
        for (const QString &nome : vicini) {
            QFile f(QDir(out).filePath(nome));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "del professionista") << nome.toStdString();
        }
        if (c.formato == TFormatoGrafico::Pdf) {
            EXPECT_EQ(pdf::PdfDocument(file).PageCount(), 1);
            // A PDF point is 1/72 inch, so at 72 dots per inch one point gives one pixel and the
            // page must come out as large as the picture.
            EXPECT_EQ(pdf::RenderPage(file, 1, 72).size(), picture.size());
        } else {
            QImageReader reader(file);
            // The format is read off the data still to come, so it is asked for before read()
            // consumes the image.
            const QByteArray format = reader.format();
            const QImage back = reader.read();
            ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
            EXPECT_EQ(back.size(), picture.size());
            EXPECT_EQ(format, QByteArray(c.formato == TFormatoGrafico::Bmp ? "bmp" : "jpeg"));
        }
    }
}

TEST_F(EsportaGraficoTest, TheCommandAsksInTheTemporaryFolderAndOffersToOpenTheFile)
{
    platform::RecordingFileOpener opener;
    pratica.cNomeFilePraticaQV = QStringLiteral("/home/u/Divisione.QV1");
    const QString file =
        QDir(TempPath).filePath(QStringLiteral("Lotti e porzioni (Divisione).JPG"));
    // The chart starts with a selected and collapsed root, so the checks below can tell that the
    // command undid both.
    chart().setSelectedNode(chart().model()->index(0, 0));
    chart().setExpanded(chart().model()->index(0, 0), false);
    dialoghi.choose(file);
    dialoghi.press(Button::Yes);
    MenuItemESPORTABMPClick(chart(), pratica, TFormatoGrafico::Jpg);
    ASSERT_EQ(dialoghi.asked().size(), 2);
    const platform::FileRequest &scelta = dialoghi.asked()[0].file;
    EXPECT_EQ(scelta.folder, TempPath);
    // The proposed name has no extension; the suffix is handed to the chooser separately.
    EXPECT_EQ(scelta.fileName, "Lotti e porzioni (Divisione)");
    EXPECT_EQ(scelta.defaultSuffix, "JPG");
    EXPECT_EQ(scelta.filters, QStringList{"Immagine JPG (*.JPG)"});
    const platform::MessageRequest &domanda = dialoghi.asked()[1].message;
    EXPECT_EQ(domanda.text, "Il grafico dei lotti è stato correttamente salvato nel file\n\n" +
                                QDir::toNativeSeparators(file) +
                                "\n\nSi desidera visualizzare il file?");
    // As No is the default, the file is opened below only because of the queued Yes.
    EXPECT_EQ(domanda.defaultButton, Button::No);
    EXPECT_EQ(opener.files, QStringList{file});
    // The whole chart, expanded and without its selection.
    EXPECT_TRUE(chart().isExpanded(chart().model()->index(0, 0)));
    EXPECT_FALSE(chart().selectedNode().isValid());
    EXPECT_EQ(QImage(file).size(), chart().chartRect().size().toSize());

    // No keeps the file closed; Cancel in the chooser writes nothing.
    dialoghi.choose(QDir(TempPath).filePath(QStringLiteral("Lotti.BMP")));
    dialoghi.press(Button::No);
    MenuItemESPORTABMPClick(chart(), pratica, TFormatoGrafico::Bmp);
    dialoghi.cancel();
    MenuItemESPORTABMPClick(chart(), pratica, TFormatoGrafico::Pdf);
    // Still the one file of the first run: neither the No nor the cancelled chooser added another.
    EXPECT_EQ(opener.files.size(), 1);
    EXPECT_TRUE(dialoghi.allAnswered());
    EXPECT_FALSE(QFile::exists(QDir(TempPath).filePath(QStringLiteral("Lotti.PDF"))));
}

TEST_F(EsportaGraficoTest, AFolderThatCannotBeWrittenGivesTheError)
{
    // A file where the folder should be: no one can write there.
    QFile blocco(QDir(out).filePath(QStringLiteral("chiusa")));
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    const QString chiusa = blocco.fileName();
    // The chosen name ends in BMP for all three formats, and the message must repeat that path as
    // it was chosen.
    for (TFormatoGrafico f : {TFormatoGrafico::Bmp, TFormatoGrafico::Jpg, TFormatoGrafico::Pdf}) {
        const QString file = QDir(chiusa).filePath(QStringLiteral("Lotti.BMP"));
        dialoghi.choose(file);
        MenuItemESPORTABMPClick(chart(), pratica, f);
        ASSERT_FALSE(dialoghi.asked().isEmpty());
        // The record of dialogs grows with each pass, so the newest entry is the message of this
        // one.
        EXPECT_EQ(dialoghi.asked().back().message.text.toStdString(),
                  ("Errore durante la creazione del file " + QDir::toNativeSeparators(file) + ".")
                      .toStdString());
    }
    // Nothing was written beside the blocking file either.
    EXPECT_EQ(files(out), QStringList{"chiusa"});
}

} // namespace
