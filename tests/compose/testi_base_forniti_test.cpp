// The base texts that come with the program, composed for the fixture
// practice: every placeholder and every case marker is replaced.

#include "testi_base_fixture.h"

#include "compose/selezione_testo_base.h"

#include "platform/system/file_helpers.h"

TEST_F(TestiBaseTest, EveryShippedBaseTextComposesCompletely)
{
    // LANTICA_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
    // time.
    copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/testi"), TestiPath);
    append(p.ClientDataSetURBANISTICA, {{"TIPOPRATICAEDILIZIA", "Permesso di costruire"},
                                        {"NUMERODOCAUTORIZZATIVO", "45"},
                                        {"DATADOCAUTORIZZATIVO", QDate(2001, 6, 1)}});
    const QStringList nomi = platform::listFolder(TestiPath, QStringLiteral("*.RTF"));
    // Guards against an empty folder, with which the loop would pass without testing anything. The
    // number has to follow the set of texts when one is added or removed.
    ASSERT_EQ(nomi.size(), 5);
    for (const QString &nome : nomi) {
        SCOPED_TRACE(nome.toStdString());
        // Drops the four characters of ".RTF", as the check wants the bare name.
        EXPECT_TRUE(TSelezioneTestoBase::TestoBaseDiSistema(nome.left(nome.size() - 4)));
        auto c = composizione(QDir(TestiPath).filePath(nome));
        ASSERT_TRUE(c->cxButtonSTAMPAClick());
        ASSERT_FALSE(opener.files.isEmpty());
        // The opener gathers files over the whole loop, so the last one belongs to the current
        // text.
        const QString composto = letto(opener.files.last());
        EXPECT_FALSE(composto.contains(u'$')) << composto.toStdString();
        EXPECT_FALSE(composto.contains(QStringLiteral("PrimaLetteraMaiuscola")))
            << composto.toStdString();
        EXPECT_TRUE(composto.contains(QStringLiteral("15 marzo 2026")));
        // The one notice per party.
        EXPECT_EQ(composto.count(QStringLiteral("Firma dell'interessato")),
                  nome.startsWith(QStringLiteral("Informativa")) ? 3 : 0);
    }
    EXPECT_TRUE(script.messages().isEmpty());
}
