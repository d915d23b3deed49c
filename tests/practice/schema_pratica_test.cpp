/*
 * Pins down the practice's table definitions: how many fields each table has, the positions of the
 * numbered ones, a few types and sizes, and the indexes. The two helpers look into the
 * specifications returned by practiceTable, and no database is opened. A field that is added,
 * removed or moved makes one of these tests fail, so the expected numbers have to change together
 * with the schema.
 */
#include "practice/document/schema_pratica.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList fieldNames(const PracticeTableSpec &table)
{
    QStringList names;
    for (const auto &f : table.fields)
        names << QLatin1String(f.name);
    return names;
}

// Points into the schema's own field list, so nothing is copied or to be freed. Null means that
// the table has no field of that name; the case must match here.
const FieldSpec *field(const char *table, const char *name)
{
    for (const auto &f : practiceTable(QLatin1String(table))->fields) {
        if (qstrcmp(f.name, name) == 0)
            return &f;
    }
    return nullptr;
}

TEST(PracticeSchema, EveryTableHasItsFieldsOnceEach)
{
    const struct {
        const char *table;
        int fields;
    } counts[] = {{"DATI", 121},        {"SOGGETTI", 43},     {"IMMOBILI", 55},
                  {"VARIABILI", 7},     {"IPOCATASTALE", 8},  {"URBANISTICA", 9},
                  {"ACCONTI", 7},       {"ATTI", 22},         {"CERTIFICAZIONI", 7},
                  {"ALTRO", 5},         {"DICHIARAZIONEPARTI", 3}, {"SERVITU", 5},
                  {"VINCOLI", 4},       {"DOCFOTO", 7},       {"SOPRALLUOGHI", 6},
                  {"OPZIONISTAMPA", 12}, {"DETTAGLIOVALUTAZIONE", 8}, {"LOTTI", 12},
                  {"GRIDLAYOUT", 3}};
    // Comparing the number of tables first makes a table that is new in the schema fail too,
    // though no row of counts names it.
    ASSERT_EQ(practiceTables().size(), std::size(counts));
    for (const auto &c : counts) {
        const PracticeTableSpec *table = practiceTable(QLatin1String(c.table));
        ASSERT_NE(table, nullptr) << c.table;
        const QStringList names = fieldNames(*table);
        EXPECT_EQ(names.size(), c.fields) << c.table;
        // A set drops repeated names, so its size equals the list's only when each name occurs
        // once.
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << c.table;
    }
}

TEST(PracticeSchema, NumberedFieldsOfTheTwoDocuments)
{
    // The name is in lower case here and in capitals elsewhere: the lookup of a table ignores
    // case.
    const QStringList names = fieldNames(*practiceTable(QStringLiteral("dati")));
    // The two documents have blocks of equal length, one after the other: 15 to 56 and 57 to 98,
    // 42 fields each.
    EXPECT_EQ(names.indexOf("LUOGOSTIPULA1"), 15);
    EXPECT_EQ(names.indexOf("DESCINTERESSIBOLLO1"), 56);
    EXPECT_EQ(names.indexOf("LUOGOSTIPULA2"), 57);
    EXPECT_EQ(names.indexOf("DESCINTERESSIBOLLO2"), 98);
    EXPECT_EQ(names.last(), QStringLiteral("ATTESTAZIONEURBANISTICATESTO"));
    for (const QString &name : names) {
        // Only 1 and 2 stand for a document, so a name ending in 0 or 3 would point to a
        // miscounted block; the one exception is a field of its own.
        const bool numbered = name.endsWith('0') || name.endsWith('3');
        EXPECT_TRUE(!numbered || name == QStringLiteral("NOTEIPOCATASTALI3")) << name.toStdString();
    }
}

TEST(PracticeSchema, TypesThatDifferFromTheirNeighbours)
{
    EXPECT_EQ(field("SERVITU", "TIPOLOGIA")->type, ftString);
    // For a string the size is its length in characters, for ftBCD the number of decimals: 4 for
    // the factor, 2 for the price.
    EXPECT_EQ(field("SERVITU", "TIPOLOGIA")->size, 20);
    EXPECT_EQ(field("IMMOBILI", "OMIFATTOREK")->type, ftBCD);
    EXPECT_EQ(field("IMMOBILI", "OMIFATTOREK")->size, 4);
    EXPECT_EQ(field("IMMOBILI", "OMICOEFFCORRETTIVO")->type, ftFloat);
    EXPECT_EQ(field("SOGGETTI", "TIPO")->type, ftSmallint);
    EXPECT_EQ(field("SOGGETTI", "AGEVOLAZIONE")->size, 47);
    EXPECT_EQ(field("OPZIONISTAMPA", "IMMAGINEFSPZ")->type, ftGraphic);
    EXPECT_EQ(field("DATI", "PREZZO2")->type, ftBCD);
    EXPECT_EQ(field("DATI", "PREZZO2")->size, 2);
}

TEST(PracticeSchema, IndexesOfTheTrees)
{
    // PROPOSTA and PRELIMINARE have indexes although neither is among the tables counted above.
    ASSERT_EQ(practiceIndexes(QStringLiteral("PROPOSTA")).size(), 1u);
    EXPECT_STREQ(practiceIndexes(QStringLiteral("PRELIMINARE"))[0].fields, "PADRE;ORDINE;IDUNICO");
    // IDUNICO closes the key, so two rows with the same PADRE and ORDINE can still stand in a
    // unique index. The options are compared whole: a further flag would fail as well.
    EXPECT_EQ(practiceIndexes(QStringLiteral("PRELIMINARE"))[0].options, unsigned(IndexUnique));
    EXPECT_TRUE(practiceIndexes(QStringLiteral("DATI")).empty());
    EXPECT_EQ(practiceIndexes(QStringLiteral("LOTTI")).size(), 3u);
}

} // namespace
