/*
 * Fills the tables of a practice with rows, some marked for the attachments and some not, puts
 * named files in its archive folder and checks the index of attachments built from them. The
 * helpers riga and file prepare the input; indice() then builds the index, reads back the saved
 * ALLEGATI.XML and returns its rows as plain values. Rows and files must therefore be in place
 * before indice() is called. The tests compare the complete list, so chapter letters, paragraph
 * numbers, order and texts are checked together.
 */
#include "practice/attachments/indice_allegati.h"

#include "pratica_vista_fixture.h"

#include <QFile>

namespace
{

class IndiceAllegatiTest : public PraticaInVista
{
protected:
    // Appends a row with the given values, posted.
    void riga(TDataSet &d, const QList<std::pair<const char *, QVariant>> &valori)
    {
        d.Append();
        for (const auto &[campo, valore] : valori) {
            // The setter follows the type the QVariant holds, so the way a test writes a value
            // matters: 1 is stored as an integer, true as a boolean, a QDate as midnight of that
            // day. A value of another type, such as a double, goes through its text.
            TField *f = d.FieldByName(QLatin1String(campo));
            if (valore.typeId() == QMetaType::Bool)
                f->SetAsBoolean(valore.toBool());
            else if (valore.typeId() == QMetaType::QDate)
                f->SetAsDateTime(valore.toDate().startOfDay());
            else if (valore.typeId() == QMetaType::Int)
                f->SetAsInteger(valore.toInt());
            else
                f->SetAsString(valore.toString());
        }
        d.Post();
    }
    void file(const QString &nome)
    {
        // Leaves an empty file: the temporary QFile closes at the end of the statement. The tests
        // need just the name, from which the index takes its entry.
        QFile(pratica.cArchivioPath + u'/' + nome).open(QIODevice::WriteOnly);
    }

    // The member order is also the order of the braced lists in indice() and in the tests. The
    // defaulted comparison covers every member, so a field added here becomes part of each
    // expectation.
    struct Voce {
        QString capitolo;
        int paragrafo;
        QString tipo, titolo, descrizione, intera;
        // Identifies the source and not the position: the fourth cadastral row gives 4 though it
        // is paragraph 2, and two files of party 002 both give 2.
        int id;
        bool operator==(const Voce &) const = default;
    };
    QList<Voce> indice()
    {
        // The rows are read from the saved file through a separate dataset, so what is checked is
        // what a later reader of the file would find.
        CaricaIndiceAllegati(pratica);
        TClientDataSet d;
        d.LoadFromFile(pratica.cArchivioPath + QStringLiteral("/ALLEGATI.XML"));
        QList<Voce> voci;
        for (d.First(); !d.Eof(); d.Next())
            voci.append(
                {d.FieldByName("CAPITOLO")->AsString(), d.FieldByName("PARAGRAFO")->AsInteger(),
                 d.FieldByName("TIPO")->AsString(), d.FieldByName("TIPODESCRIZIONE")->AsString(),
                 d.FieldByName("DESCRIZIONE")->AsString(),
                 d.FieldByName("PAGINAINTERA")->AsString(), d.FieldByName("ID")->AsInteger()});
        return voci;
    }
};

TEST_F(IndiceAllegatiTest, ChaptersFollowTheTablesThatHaveMarkedRows)
{
    TClientDataSet &ipo = pratica.ClientDataSetIPOCATASTALE;
    // Rows 1 and 4 are marked, 2 and 3 are not. The gap makes paragraph and ID differ, so a mix-up
    // of the two would show.
    for (int i = 1; i <= 4; ++i)
        riga(ipo, {{"TIPO", 1},
                   {"DESCRIZIONE", QStringLiteral("Planimetria %1").arg(i)},
                   {"STAMPAALLEGATI", i == 1 || i == 4}});
    riga(pratica.ClientDataSetCERTIFICAZIONI,
         {{"TIPOLOGIA", QStringLiteral("Attestato di prestazione energetica")},
          {"REDATTORE", QStringLiteral("Ing. Bianchi")},
          {"DATA", QDate(2021, 3, 15)},
          {"STAMPAALLEGATI", true}});
    // This party has no file in the archive folder, so no "$SOG$" chapter is expected for it.
    riga(pratica.ClientDataSetSOGGETTI, {{"TIPO", 1},
                                         {"COGNOME-RAGSOC", QStringLiteral("Rossi")},
                                         {"NOME", QStringLiteral("Anna")}});
    const QList<Voce> voci = indice();
    // Letters go to the chapters that have entries, without gaps: the certificates get B right
    // after the cadastral chapter. Paragraphs start again from 1 in each chapter.
    const QList<Voce> attese = {
        {"A", 1, "$IPO$", "Situazione ipo-catastale", "Planimetria 1", "0", 1},
        {"A", 2, "$IPO$", "Situazione ipo-catastale", "Planimetria 4", "0", 4},
        {"B", 1, "$CER$", "Certificazioni",
         "Attestato di prestazione energetica, redatto da Ing. Bianchi in data 15 marzo 2021", "0",
         1},
    };
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(voci.size(), attese.size());
    for (qsizetype i = 0; i < voci.size(); ++i)
        EXPECT_TRUE(voci[i] == attese[i]) << i << " " << voci[i].descrizione.toStdString();
    QFile xml(pratica.cArchivioPath + QStringLiteral("/ALLEGATI.XML"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // The XML declaration opens the file, so its first 100 bytes are enough. The encoding name is
    // compared in upper case because its letter case does not matter.
    const QByteArray testa = xml.read(100);
    EXPECT_TRUE(testa.startsWith("<?xml")) << testa.constData();
    EXPECT_TRUE(testa.toUpper().contains("UTF-8")) << testa.constData();
}

TEST_F(IndiceAllegatiTest, PartiesFilesDeedsAndPhotosHaveTheirTexts)
{
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    // Rossi has no files and must not appear. Verdi is the second row, the one that 002 in the
    // file names below refers to.
    riga(soggetti, {{"TIPO", 1},
                    {"COGNOME-RAGSOC", QStringLiteral("Rossi")},
                    {"NOME", QStringLiteral("Anna")}});
    riga(soggetti, {{"TIPO", 2},
                    {"COGNOME-RAGSOC", QStringLiteral("Verdi")},
                    {"NOME", QStringLiteral("Luca")}});
    // The name carries the whole entry: the chapter code, the party's number in three digits, a
    // hyphen, then the text that ends up in brackets without the extension.
    file(QStringLiteral("$SOG$002-carta identità.pdf"));
    file(QStringLiteral("$SOG$002-codice fiscale.pdf"));
    riga(pratica.ClientDataSetATTI, {{"TIPOLOGIA", QStringLiteral("Compravendita")},
                                     {"NOTAIONOME", QStringLiteral("Mario Bianchi")},
                                     {"NOTAIOCOMUNE", QStringLiteral("Milano")},
                                     {"NOTAIODATA", QDate(2010, 4, 1)},
                                     {"NOTAIOREP", QStringLiteral("1234")},
                                     {"NOTAIORAC", QStringLiteral("567")},
                                     {"REGISTRATOPRESSO", QStringLiteral("Milano 2")},
                                     {"REGISTRATODATA", QDate(2010, 4, 20)},
                                     {"REGISTRATONUM", QStringLiteral("89")},
                                     {"REGISTRATOVOLUME", QStringLiteral("1T")},
                                     {"TRASCRITTOPRESSO", QStringLiteral("Milano 1")},
                                     {"TRASCRITTODATA", QDate(2010, 4, 22)},
                                     {"TRASCRITTONUM", QStringLiteral("4321")},
                                     {"STAMPAALLEGATI", true}});
    // A deed with no notary and no transcription: its text must leave out those parts altogether.
    // It also needs the feminine "registrata", where the sale above has "registrato".
    riga(pratica.ClientDataSetATTI, {{"TIPOLOGIA", QStringLiteral("Dichiarazione di successione")},
                                     {"REGISTRATOPRESSO", QStringLiteral("Pavia")},
                                     {"REGISTRATODATA", QDate(2001, 2, 3)},
                                     {"REGISTRATONUM", QStringLiteral("7")},
                                     {"STAMPAALLEGATI", true}});
    riga(pratica.ClientDataSetURBANISTICA,
         {{"TIPOPRATICAEDILIZIA", QStringLiteral("Permesso di costruire")},
          {"NUMERODOCAUTORIZZATIVO", QStringLiteral("12")},
          {"DATADOCAUTORIZZATIVO", QDate(2015, 6, 2)},
          {"NUMEROPRATICAEDILIZIA", QStringLiteral("345")},
          {"DATAPRATICAEDILIZIA", QDate(2015, 1, 10)},
          {"STAMPAALLEGATI", true}});
    // The one row with PAGINAINTERA set, expected as "1"; the other entries, whose rows or files
    // never set it, are expected as "0".
    riga(pratica.ClientDataSetDOCFOTO,
         {{"NOTE", QStringLiteral("Facciata")}, {"PAGINAINTERA", true}, {"STAMPAALLEGATI", true}});
    const QList<Voce> voci = indice();
    // Chapters keep an order of their own and not that of filling: the deeds were appended before
    // the building permit, yet they come after it as C. The dates cover both forms of the day, "1°
    // aprile" for the first of the month and "2 giugno" for another.
    const QList<Voce> attese = {
        {"A", 1, "$SOG$", "Soggetti", "Verdi Luca (carta identità)", "0", 2},
        {"A", 2, "$SOG$", "Soggetti", "Verdi Luca (codice fiscale)", "0", 2},
        {"B", 1, "$URB$", "Situazione urbanistica",
         "Permesso di costruire n. 12 del 2 giugno 2015 (domanda in data 10 gennaio 2015, "
         "prot.345)",
         "0", 1},
        {"C", 1, "$ATT$", "Atti di provenienza",
         "Compravendita a rogito Notaio Mario Bianchi di Milano in data 1° aprile 2010, repertorio "
         "1234, raccolta 567, registrato a Milano 2 in data 20 aprile 2010 al n. 89, vol. 1T e "
         "trascritto presso la Conservatoria dei RR.II. di Milano 1 in data 22 aprile 2010 al n. "
         "4321",
         "0", 1},
        {"C", 2, "$ATT$", "Atti di provenienza",
         "Dichiarazione di successione registrata a Pavia in data 3 febbraio 2001 al n. 7", "0", 2},
        {"D", 1, "$DOC$", "Documentazione fotografica", "Facciata", "1", 1},
    };
    ASSERT_EQ(voci.size(), attese.size());
    for (qsizetype i = 0; i < voci.size(); ++i)
        EXPECT_TRUE(voci[i] == attese[i]) << i << " " << voci[i].descrizione.toStdString();
}

} // namespace
