/*
 * Checks what becomes of files dropped on a practice, depending on the page in view and the target
 * of the drop. A test shows a page with mostra(), creates files in a separate folder with fuori(),
 * calls the drop routine and compares the table rows with the names nomi() finds in the practice
 * folder. Callbacks put in pratica.Vista count the refreshes; they capture locals by reference, so
 * they must not run after the test body ends.
 */
#include "practice/attachments/rilascio_allegati.h"

#include "practice/attachments/allegati.h"
#include "pratica_vista_fixture.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace
{

using platform::Button;

class DropAllegatiTest : public PraticaInVista
{
protected:
    // Pictures are written as real JPEG data so that they can be decoded; other files get just a
    // PDF header line, whatever their extension. The QFile closes as it leaves its block, so the
    // content is written before the path is returned.
    QString fuori(const QString &nome, bool immagine = false)
    {
        const QString path = folder(QStringLiteral("desktop")) + u'/' + nome;
        if (immagine) {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            picture.save(path, "JPEG");
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("%PDF-1.4\n");
        }
        return path;
    }
    // Leaves out .XML and .rtf files, with a case-sensitive suffix test. Sorting by name lets the
    // tests compare whole lists.
    QStringList nomi() const
    {
        QStringList result;
        for (const QString &n : QDir(pratica.cArchivioPath).entryList(QDir::Files, QDir::Name))
            if (!n.endsWith(QLatin1String(".XML")) && !n.endsWith(QLatin1String(".rtf")))
                result << n;
        return result;
    }
};

TEST(FileTrascinati, OnlyLocalFilesCount)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/a/atto.pdf")),
                  QUrl(QStringLiteral("https://example.org/b.pdf")),
                  QUrl::fromLocalFile(QStringLiteral("/home/a/foto uno.jpg"))});
    EXPECT_EQ(FileTrascinati(mime), (QStringList{"/home/a/atto.pdf", "/home/a/foto uno.jpg"}));
}

TEST_F(DropAllegatiTest, OnTheDeedsGridEachFileBecomesARow)
{
    mostra("cxTabSheetATTI", FuocoPratica::Allegati);
    int ricaricati = 0;
    pratica.Vista.CaricaAllegati = [&ricaricati](TDataSet &, const QString &) { ++ricaricati; };
    // The .docx and the empty path are skipped without using up a number, so nota.pdf becomes 002,
    // not 004.
    DMTextTargetALLEGATIDETAILDrop(
        pratica, {fuori("rogito.pdf"), fuori("lettera.docx"), QString(), fuori("nota.pdf")},
        BersaglioDrop::Elenco);
    TClientDataSet &atti = pratica.ClientDataSetATTI;
    ASSERT_EQ(atti.RecordCount(), 2);
    EXPECT_EQ(valori(atti, "IDUNICO"), (QList<int>{1, 2}));
    atti.First();
    EXPECT_EQ(atti.FieldByName("TIPOLOGIA")->AsString(), QStringLiteral("rogito"));
    EXPECT_TRUE(atti.FieldByName("STAMPAALLEGATI")->AsBoolean());
    EXPECT_EQ(nomi(), (QStringList{"$ATT$001-rogito.pdf", "$ATT$002-nota.pdf"}));
    EXPECT_GE(ricaricati, 1);

    // On the attachments list the current row takes the file.
    atti.Last();
    // The picture is stored as a PDF under the row's existing number 002, and no row is added.
    DMTextTargetALLEGATIDETAILDrop(pratica, {fuori("planimetria.jpg", true)},
                                   BersaglioDrop::Dettaglio);
    EXPECT_EQ(atti.RecordCount(), 2);
    EXPECT_TRUE(nomi().contains(QStringLiteral("$ATT$002-planimetria.PDF")));
}

TEST_F(DropAllegatiTest, TheRegisterCopiesAnyFileAndThePartiesNeedAParty)
{
    mostra("cxTabSheetALLEGATI", FuocoPratica::RegistroDocumenti);
    int registro = 0;
    pratica.Vista.CaricaDocumentazione = [&registro] { ++registro; };
    DMTextTargetALLEGATIDETAILDrop(pratica, {fuori("lettera.docx")}, BersaglioDrop::Dettaglio);
    // The register takes the .docx that the deeds grid skipped and keeps its name, without prefix
    // or number.
    EXPECT_EQ(nomi(), QStringList{"lettera.docx"});
    EXPECT_EQ(registro, 1);

    mostra("cxTabSheetSOGGETTI", FuocoPratica::Allegati);
    DMTextTargetALLEGATIDETAILDrop(pratica, {fuori("carta.pdf")}, BersaglioDrop::Dettaglio);
    EXPECT_EQ(nomi(), QStringList{"lettera.docx"}) << "no party on this side";
    pratica.ClientDataSetSOGGETTI.Append();
    pratica.ClientDataSetSOGGETTI.FieldByName("TIPO")->SetAsInteger(1);
    pratica.ClientDataSetSOGGETTI.Post();
    DMTextTargetALLEGATIDETAILDrop(pratica, {fuori("carta.pdf")}, BersaglioDrop::Dettaglio);
    EXPECT_TRUE(nomi().contains(QStringLiteral("$SOG$001-carta.pdf")));
    // The file goes to the party already there; the drop adds no party of its own.
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 1);
}

TEST_F(DropAllegatiTest, ThreePhotosAskOnceAndMakeThreeRows)
{
    mostra("cxTabSheetDOCUMENTAZIONEFOTO");
    int mostrate = 0;
    pratica.Vista.CaricaFotografia = [&mostrate] { ++mostrate; };
    // Queued before the drop because the question is answered while the drop runs.
    dialoghi.press(Button::No);
    DMTextTargetALLEGATIDETAILDrop(pratica,
                                   {fuori("cucina.jpg", true), fuori("leggimi.txt"),
                                    fuori("bagno.jpg", true), fuori("sala.jpg", true)},
                                   BersaglioDrop::Elenco);
    const auto asked = dialoghi.messages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(
        asked[0].message.text,
        QStringLiteral("Adattare automaticamente la dimensione delle foto al formato di stampa?"));
    EXPECT_EQ(asked[0].message.defaultButton, Button::Yes);
    TClientDataSet &foto = pratica.ClientDataSetDOCFOTO;
    ASSERT_EQ(foto.RecordCount(), 3);
    foto.First();
    EXPECT_EQ(foto.FieldByName("NOTE")->AsString(), QStringLiteral("cucina"));
    EXPECT_EQ(foto.FieldByName("DATA")->AsDateTime().date(), kAdesso.date());
    // The files lose their own names on disk, though NOTE keeps cucina, and leggimi.txt takes no
    // number.
    EXPECT_EQ(nomi(), (QStringList{"$DOC$001.jpg", "$DOC$002.jpg", "$DOC$003.jpg"}));
    EXPECT_GE(mostrate, 1);
}

TEST_F(DropAllegatiTest, ThePropertyListTakesNoDropWithoutTheSurveyImport)
{
    EXPECT_FALSE(AccettaVisureTrascinate());
    // Even when called directly, the drop copies nothing into the practice folder.
    DMTextTargetIMMOBILIDrop(pratica, {fuori("visura.pdf")});
    EXPECT_TRUE(nomi().isEmpty());
}

} // namespace
