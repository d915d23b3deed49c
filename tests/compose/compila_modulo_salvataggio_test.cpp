// Where the filled form goes, what it says of itself, and what happens when
// something it needs is missing.

#include "modulo_fixture.h"

#include "compose/compila_modulo_pdf.h"
#include "compose/posizioni_modulo.h"

#include <qpdf/QPDF.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

std::string info(const QString &file, const char *key)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(file).constData());
    auto value = pdf.getTrailer().getKey("/Info").getKey(key);
    return value.isString() ? value.getUTF8Value() : std::string("<none>");
}

} // namespace

TEST_F(ModuloTest, SavesIntoTempPdfWithItsInformationAndOpensWhenAsked)
{
    // The maker's web site follows the name in brackets, and without a site the brackets go too.
    // The second case also asks not to open the file.
    const struct {
        const char *sito;
        const char *produttore;
        bool apri;
    } casi[] = {{"www.morvel.it", "Morvel Srl (www.morvel.it)", true}, {"", "Morvel Srl", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.sito);
        // The site is read from the settings, so it must be written before the form is filled.
        platform::Settings().writeString(QLatin1String(platform::registry::MakerKey),
                                         QLatin1String(platform::registry::MakerWebSite),
                                         QString::fromLatin1(c.sito));
        // The recorder lasts across both cases; uncleared, the first file would still be there in
        // the second.
        opener.files.clear();
        auto posizioni = tabellaPosizioni({{"ROSSI", 40, 20, 50}});
        ASSERT_TRUE(CompilaModuloPDF(*posizioni, modello(1), QStringLiteral("DELEGA PLANIMETRIE"),
                                     0, true, 1, c.apri));
        const QString out = uscita(QStringLiteral("DELEGA PLANIMETRIE_0.PDF"));
        // A form number of 0 is written like any other, as "_0".
        ASSERT_TRUE(QFileInfo(out).isFile());
        EXPECT_EQ(info(out, "/Author"), "Morvel Srl");
        EXPECT_EQ(info(out, "/Title"), "<none>") << "an empty title is left out";
        EXPECT_EQ(info(out, "/Creator"), "Lantica");
        EXPECT_EQ(info(out, "/Producer"), c.produttore);
        EXPECT_EQ(opener.files, c.apri ? QStringList{out} : QStringList{});
        // Nothing is left beside it.
        EXPECT_EQ(QDir(QFileInfo(out).path()).entryList(QDir::Files),
                  QStringList{QFileInfo(out).fileName()});
    }
}

TEST_F(ModuloTest, WhatCannotBeDoneIsToldAndNoFileIsLeftOrOpened)
{
    const QString buono = modello(1);
    // This file exists and can be read but is no PDF, a different failure from a missing one.
    QFile rotto(path("ROTTO.PDF"));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    rotto.write("non un PDF");
    rotto.close();
    // Each case breaks one thing: the template, the table's columns, the output folder or the
    // output file. nomeNelMessaggio is what the error must mention; for a missing column that is
    // the template.
    const struct {
        const char *caso;
        QString modello;
        Colonne colonne;
        std::function<void()> prepara;
        QString nomeNelMessaggio;
    } casi[] = {
        {"modello mancante", path("MANCA.PDF"), Colonne::ConDaScandire, [] {}, "MANCA.PDF"},
        {"modello danneggiato", path("ROTTO.PDF"), Colonne::ConDaScandire, [] {}, "ROTTO.PDF"},
        {"colonna mancante", buono, Colonne::F24, [] {}, "MODELLO.PDF"},
        {"cartella impossibile", buono, Colonne::ConDaScandire,
         [this] {
             // A plain file takes the name of the output folder, so the folder cannot be created.
             QDir().mkpath(TempPath);
             QFile file(TempPath + "/TEMPPDF");
             file.open(QIODevice::WriteOnly);
         },
         "TEMPPDF"},
        {"file non scrivibile", buono, Colonne::ConDaScandire,
         [this] { QDir().mkpath(uscita("MODELLOF24_1.PDF/dentro")); }, "MODELLOF24_1.PDF"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        // Removes what the previous case put in the way, so this must come before prepara().
        QDir(path("temp")).removeRecursively();
        c.prepara();
        // The editable F24 needs its own columns, which the plain table lacks.
        auto posizioni =
            tabellaPosizioni({{"ROSSI", 40, 20, 50}},
                             c.colonne == Colonne::F24 ? Colonne::ConDaScandire : c.colonne);
        // Messages add up over the cases, so each one checks for exactly one more.
        const qsizetype before = script.messages().size();
        // Opening is requested in every case, which gives the empty opener list below its meaning.
        EXPECT_FALSE(CompilaModuloPDF(*posizioni, c.modello, QStringLiteral("MODELLOF24"), 1,
                                      c.colonne == Colonne::F24, 1, true));
        ASSERT_EQ(script.messages().size(), before + 1);
        const auto asked = script.messages().back();
        EXPECT_EQ(asked.message.kind, platform::MessageKind::Error);
        EXPECT_TRUE(asked.message.text.contains(c.nomeNelMessaggio))
            << asked.message.text.toStdString();
        EXPECT_TRUE(opener.files.isEmpty());
        // isFile and not exists: in the last case a folder deliberately bears this name.
        EXPECT_FALSE(QFileInfo(uscita("MODELLOF24_1.PDF")).isFile());
        QStringList left;
        // In the case of the impossible folder there is no directory to list.
        if (QFileInfo(uscita("")).isDir())
            left = QDir(uscita("")).entryList(QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

TEST_F(ModuloTest, TheFillingProtocolWritesCapitalsOnePositionEach)
{
    // Old text in all eight positions shows that emptying reaches those the later calls do not
    // touch.
    auto posizioni = tabellaPosizioni(std::vector<Posizione>(8, Posizione{"vecchio", 1, 1, 1}));
    SvuotaStringhe(*posizioni);
    // The calls below write from the current record onwards, so emptying must end on the first.
    EXPECT_EQ(posizioni->RecNo(), 1);
    ImpostaStringa(*posizioni, QStringLiteral("città"));
    // One character to a position, padded to three: A, B and a blank. With the whole word before
    // and two blanks after, 1 + 3 + 2 = 6 positions are used and the last two stay empty.
    ImpostaCaratteri(*posizioni, QStringLiteral("ab"), 3);
    ImpostaVuoti(*posizioni, 2);
    QStringList valori;
    for (posizioni->First(); !posizioni->Eof(); posizioni->Next())
        valori << posizioni->FieldByName(QStringLiteral("STRINGA"))->AsString();
    EXPECT_EQ(valori, (QStringList{"CITTÀ", "A", "B", "", "", "", "", ""}));
}

TEST_F(ModuloTest, AMissingPositionsTableIsTold)
{
    TClientDataSet posizioni;
    EXPECT_FALSE(CaricaPosizioni(posizioni, path("POSIZIONI.CDS")));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.contains(QStringLiteral("POSIZIONI.CDS")));

    auto tabella = tabellaPosizioni({{"A", 1, 2, 3}});
    // Saved in small letters and asked for in capitals below, which matters where file names are
    // case sensitive.
    tabella->SaveToFile(path("posizioni.cds"));
    EXPECT_TRUE(CaricaPosizioni(posizioni, path("POSIZIONI.CDS"))) << "found in any letter case";
    // The same data set that failed to load before now holds the record, so a failure does not
    // spoil it.
    EXPECT_EQ(posizioni.RecordCount(), 1);
}
