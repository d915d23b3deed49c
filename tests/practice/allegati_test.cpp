/*
 * Checks how files in a practice folder are tied to table rows purely by name: a prefix for the
 * table, the row number padded to three digits, a dash and the attached name, as in
 * $ATT$007-atto.pdf. The functions that read and build names are tested on their own first. The
 * other tests put files in the folder of an open practice and then list, delete, attach or scan,
 * comparing the folder or the returned names with what is expected. A data set comes in just where
 * a row is deleted or its STAMPAALLEGATI flag is set.
 */
#include "practice/attachments/allegati.h"

#include "practice/rows/operazioni_righe.h"
#include "pratica_vista_fixture.h"

#include <QFile>
#include <QImage>

namespace
{

using platform::Button;

class AllegatiTest : public PraticaInVista
{
protected:
    QString cartella() const { return pratica.cArchivioPath; }
    void file(const QString &nome, const QByteArray &contenuto = "x")
    {
        QFile f(cartella() + u'/' + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }
    QStringList nomi(const QList<VoceAllegato> &voci)
    {
        QStringList result;
        for (const VoceAllegato &v : voci)
            result << v.cNome;
        return result;
    }
    QStringList fileCartella() const
    {
        QStringList result;
        // The tables and RTF documents belonging to the practice are left out, so what remains is
        // what a test put there. The suffixes are compared with case, so a name ending in ".xml"
        // would be listed. Sorting by name keeps the expected lists stable.
        for (const QString &n : QDir(cartella()).entryList(QDir::Files, QDir::Name))
            if (!n.endsWith(QLatin1String(".XML")) && !n.endsWith(QLatin1String(".rtf")))
                result << n;
        return result;
    }
    // ATTI rows with the given identities.
    void atti(const QList<int> &identita)
    {
        TClientDataSet &d = pratica.ClientDataSetATTI;
        for (int id : identita) {
            d.Append();
            // The numbers are set by hand so that a test can have rows 100 and 1000 without
            // creating those in between.
            d.FieldByName("IDUNICO")->SetAsInteger(id);
            d.FieldByName("ORDINE")->SetAsInteger(id);
            d.Post();
        }
    }
    // Writes a real image, because attaching it means converting it to PDF. It lies outside the
    // practice folder so that the source does not appear among the attachments.
    QString picture(const QString &nome)
    {
        const QString path = folder(QStringLiteral("fuori")) + u'/' + nome;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "JPEG");
        return path;
    }
};

// Whatever stands between prefix and dash must be a number in full: "10a", nothing at all or a
// missing dash give -1. Leading zeros do not count, so 0012 is row 12, and the prefix matches in
// any case.
TEST(NomiAllegati, TheRecordIsTheWholeNumberBeforeTheDash)
{
    const struct {
        const char *nome;
        const char *prefisso;
        int id;
    } casi[] = {
        {"$ATT$007-atto.pdf", "$ATT$", 7},     {"$att$100-atto.pdf", "$ATT$", 100},
        {"$ATT$1000-atto.pdf", "$ATT$", 1000}, {"$ATT$0012-atto.pdf", "$ATT$", 12},
        {"$ATT$10a-atto.pdf", "$ATT$", -1},    {"$ATT$-atto.pdf", "$ATT$", -1},
        {"$ATT$007atto.pdf", "$ATT$", -1},     {"$IPO$007-atto.pdf", "$ATT$", -1},
        {"$IPO$003-PAG001.PDF", "$IPO$", 3},
    };
    for (const auto &c : casi)
        EXPECT_EQ(IdAllegato(QString::fromUtf8(c.nome), QLatin1String(c.prefisso)), c.id) << c.nome;
    // The name is cut at the first dash only, so dashes in the attached name survive.
    EXPECT_EQ(NomeAttaccato(QStringLiteral("$ATT$1000-a-b.pdf")), QStringLiteral("a-b.pdf"));
    EXPECT_EQ(NomePaginaScansione(QString(), 1, 1, QStringLiteral(".PDF")),
              QStringLiteral("001-PAG001.PDF"));
}

TEST_F(AllegatiTest, EachRowListsOnlyItsOwnFiles)
{
    for (const char *n :
         {"$ATT$007-sette.pdf", "$ATT$100-cento.pdf", "$ATT$1000-mille.pdf", "$ATT$1001-altro.pdf"})
        file(QLatin1String(n));
    EXPECT_EQ(nomi(VociAllegati(cartella(), 7, QStringLiteral("$ATT$"))), QStringList{"sette.pdf"});
    EXPECT_EQ(nomi(VociAllegati(cartella(), 100, QStringLiteral("$ATT$"))),
              QStringList{"cento.pdf"});
    EXPECT_EQ(nomi(VociAllegati(cartella(), 1000, QStringLiteral("$ATT$"))),
              QStringList{"mille.pdf"});
    // Three of the files have a number starting with 1, yet none belongs to row 1; the result for
    // a row without files is an empty string.
    EXPECT_EQ(ElencoFileAllegati(cartella(), 1, QStringLiteral("$ATT$")), QString());
    // The prefix is given in lower case, but the path comes back with the name as it is on disk.
    EXPECT_EQ(ElencoFileAllegati(cartella(), 100, QStringLiteral("$att$")),
              cartella() + QStringLiteral("/$ATT$100-cento.pdf"));
}

// Deleting a row also removes its attachments, so matching by leading characters would here
// destroy the files of another row.
TEST_F(AllegatiTest, DeletingRow100KeepsTheFilesOfRow1000)
{
    atti({100, 1000});
    file(QStringLiteral("$ATT$100-cento.pdf"));
    file(QStringLiteral("$ATT$1000-mille.pdf"));
    mostra("cxTabSheetATTI");
    pratica.ClientDataSetATTI.First();
    ASSERT_EQ(pratica.ClientDataSetATTI.FieldByName("IDUNICO")->AsInteger(), 100);
    // The answer has to be waiting before the action runs, since the confirmation is asked within
    // that call.
    dialoghi.press(Button::Yes);
    ActionEliminaExecute(pratica);
    EXPECT_EQ(fileCartella(), QStringList{"$ATT$1000-mille.pdf"});
}

TEST_F(AllegatiTest, APictureBecomesOnePdfAndAgainChangesNothing)
{
    atti({12});
    const QString jpeg = picture(QStringLiteral("rogito.jpg"));
    const QString atteso = cartella() + QStringLiteral("/$ATT$012-rogito.PDF");
    // Row 12 gives the padded number 012, and the picture's extension becomes .PDF. Passing the
    // data set lets the call set STAMPAALLEGATI on the row.
    EXPECT_EQ(AllegaFile(cartella(), 12, jpeg, QStringLiteral("$ATT$"), &pratica.ClientDataSetATTI),
              atteso);
    EXPECT_EQ(fileCartella(), QStringList{"$ATT$012-rogito.PDF"});
    EXPECT_TRUE(pratica.ClientDataSetATTI.FieldByName("STAMPAALLEGATI")->AsBoolean());
    // Attaching the same picture again hits the existing PDF, so the call returns an empty string
    // and adds no file. No data set is passed this time, as there is no flag to set.
    EXPECT_EQ(AllegaFile(cartella(), 12, jpeg, QStringLiteral("$ATT$"), nullptr), QString());
    EXPECT_EQ(fileCartella(), QStringList{"$ATT$012-rogito.PDF"});
    EXPECT_EQ(nomi(VociAllegati(cartella(), 12, QStringLiteral("$ATT$"))),
              QStringList{"rogito.PDF"});
    EXPECT_TRUE(VociAllegati(cartella(), 1, QStringLiteral("$ATT$")).isEmpty());
}

TEST_F(AllegatiTest, CopiesNeverReplaceANameInAnyCase)
{
    file(QStringLiteral("Contratto.pdf"), "old");
    const QString fuori = folder(QStringLiteral("fuori"));
    QFile nuovo(fuori + QStringLiteral("/CONTRATTO.PDF"));
    ASSERT_TRUE(nuovo.open(QIODevice::WriteOnly));
    nuovo.write("new");
    nuovo.close();
    // With row -1 and an empty prefix the file keeps its own name. The two names differ only in
    // case and could both exist on a case-sensitive file system, but they count as the same name
    // and the copy is refused.
    EXPECT_EQ(AllegaFile(cartella(), -1, nuovo.fileName(), QString(), nullptr), QString());
    EXPECT_EQ(fileCartella(), QStringList{"Contratto.pdf"});

    // Colon and backslash are allowed in Linux file names but not in Windows ones; each is
    // replaced by an underscore in the copy.
    QFile strano(fuori + QStringLiteral("/c:pianta\\uno.pdf"));
    ASSERT_TRUE(strano.open(QIODevice::WriteOnly));
    strano.close();
    EXPECT_EQ(AllegaFile(cartella(), -1, strano.fileName(), QString(), nullptr),
              cartella() + QStringLiteral("/c_pianta_uno.pdf"));
}

// The register leaves out files with a table prefix in any case, the XML tables, the conformity
// statement, numbered TEMP pictures and a name with an empty extension. TEMPI.pdf stays, which
// shows that beginning with TEMP is not enough to be left out, and so does a scanned page without
// a prefix.
TEST_F(AllegatiTest, TheRegisterListsTheOtherDocuments)
{
    for (const char *n :
         {"$IPO$001-plan.pdf", "$DOC$001.JPG", "$sog$002-ci.pdf", "ALLEGATI.XML", "GRIDLAYOUT.xml",
          "Attestazione di conformità.rtf", "ATTESTAZIONE DI CONFORMITÀ.RTF", "TEMP1.BMP",
          "temp2.jpg", "Contratto preliminare.pdf", "Attestato APE.pdf", "001-PAG001.PDF",
          "TEMPI.pdf", "strano."})
        file(QString::fromUtf8(n));
    EXPECT_EQ(nomi(CaricaDocumentazione(cartella())),
              (QStringList{"001-PAG001.PDF", "Attestato APE.pdf", "Contratto preliminare.pdf",
                           "TEMPI.pdf"}));
}

// Page 1 is taken even if its file is written in lower case, so the next scan gets PAG002 and does
// not end up beside a name that differs only in case.
TEST_F(AllegatiTest, ScansTakeTheFirstFreePageNumber)
{
    EXPECT_EQ(NuovaPaginaScansione(cartella(), QStringLiteral("$IPO$"), 3),
              cartella() + QStringLiteral("/$IPO$003-PAG001.PDF"));
    file(QStringLiteral("$ipo$003-pag001.pdf"));
    EXPECT_EQ(NuovaPaginaScansione(cartella(), QStringLiteral("$IPO$"), 3),
              cartella() + QStringLiteral("/$IPO$003-PAG002.PDF"));
}

} // namespace
