// A program started on a copy of the shipped system folder in which one
// settings table was damaged.

#include "main_form_fixture.h"

#include "../practice/practice_fixture.h"
#include "app/tabelle_riferimento.h"
#include "practice/avvio_pratica.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace
{

// Puts the whole system folder of the source tree in the sandbox as the shipped one. A test then
// damages either the shipped table before the first start or the user's copy after it.
class ArchiviDanneggiatiTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Removed before the copy, so that an OPZIONI.CDS already there cannot stand in the way of
        // the one from the source tree.
        QFile::remove(shipped("OPZIONI.CDS"));
        copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"), shipped(QString()));
        RegistraAvvioPratica();
    }
    QString shipped(const QString &name) const
    {
        return sandbox.path("prefix/share/lantica/resources/system/") + name;
    }
};

// Pairs a table's file with the name the error message gives it.
struct Danno {
    const char *file;
    const char *tabella;
};

const Danno kDanni[] = {
    {"UFFICI.CDS", "Tabella degli uffici"},
    {"COMUNI.CDS", "Tabella dei comuni"},
    {"QUALITATERRENI.CDS", "Tabella delle qualità dei terreni"},
    {"MULTI.CDS", "Tabella dei moltiplicatori catastali"},
    {"USU.CDS", "Tabella dei coefficienti di usufrutto"},
};

} // namespace

TEST_F(ArchiviDanneggiatiTest, TheStartNamesTheDamagedTableAndOffersToGoOnWithoutIt)
{
    // A first start makes the user's system folder from the shipped one.
    start();
    // With undamaged tables the start is silent, so the messages counted below come from the
    // damage.
    ASSERT_TRUE(script.asked().isEmpty());
    for (const Danno &danno : kDanni) {
        SCOPED_TRACE(danno.file);
        // The window of the round before is destroyed before the next table is damaged and a new
        // start made.
        form.reset();
        const QString tabella = SystemPath + u'/' + danno.file;
        // The good content is kept and written back at the end of the round, so that just one
        // table is damaged at a time.
        const QByteArray buona = readTestFile(tabella);
        ASSERT_FALSE(buona.isEmpty());
        ASSERT_TRUE(writeTestFile(tabella, "non è una tabella"));
        // The script keeps the messages of all rounds. Those from this index on belong to this
        // start.
        const qsizetype prima = script.messages().size();
        TMainForm &window = start();

        const auto messaggi = script.messages().mid(prima);
        ASSERT_EQ(messaggi.size(), 1);
        const auto &m = messaggi.first().message;
        EXPECT_EQ(m.kind, MessageKind::Error);
        EXPECT_TRUE(m.text.startsWith(
            QStringLiteral("Caricamento delle tabelle di riferimento non riuscito:\r\n") +
            danno.tabella + ": "))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(tabella)) << m.text.toStdString();
        // The message must name the damaged table alone, not the four that loaded.
        for (const Danno &altro : kDanni)
            if (QLatin1String(altro.tabella) != QLatin1String(danno.tabella))
                EXPECT_FALSE(m.text.contains(altro.tabella)) << altro.tabella;
        EXPECT_EQ(messaggi.first().captions(), QStringList({"&Prosegui", "&Esci dal programma"}));
        EXPECT_EQ(m.effectiveDefault(), Button::OK);
        EXPECT_FALSE(window.lTerminato) << "Escape goes on without the table";
        ASSERT_TRUE(writeTestFile(tabella, buona));
    }
}

TEST_F(ArchiviDanneggiatiTest, QuittingAtTheMessageEndsTheProgram)
{
    // Damaged before the first start, so the user's folder is made with the bad table already in
    // it.
    ASSERT_TRUE(writeTestFile(shipped("UFFICI.CDS"), "non è una tabella"));
    // Set before start(), because the message is answered while start() runs.
    script.press(Button::Abort);
    TMainForm &window = start();
    EXPECT_TRUE(window.lTerminato);
    // The window may close only once events are processed, hence the wait of up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
    ASSERT_EQ(script.messages().size(), 1) << "the steps after the failed one do not run";
}

TEST_F(ArchiviDanneggiatiTest, AnOfficesTableThatDidNotLoadOpensNoEditorButSaysWhy)
{
    ASSERT_TRUE(writeTestFile(shipped("UFFICI.CDS"), "non è una tabella"));
    start();
    ASSERT_EQ(script.messages().size(), 1);
    // Should the editor open, it is closed at once rather than waiting.
    QTimer::singleShot(1000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // A modal editor would hold the test here until the timer closed it. The message expected is
    // the second one, at index 1, as the start has already shown its own at index 0.
    EseguiTabellaUffici();
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages().at(1).message.kind, MessageKind::Error);
    EXPECT_EQ(script.messages().at(1).message.text,
              "Tabella dei codici ufficio (Agenzia delle Entrate): tabella non disponibile.\r\n"
              "Il file UFFICI.CDS non è stato caricato all'avvio del programma perché mancante o "
              "danneggiato.");
}
