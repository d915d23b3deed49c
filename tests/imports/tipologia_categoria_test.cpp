/*
 * Checks, over a table of cadastral categories, that TipologiaDaCategoria sorts them into luxury
 * dwelling, dwelling, appurtenance or business property, the last also serving for empty text.
 */
#include "imports/cadastre/tipologia_categoria.h"

#include <gtest/gtest.h>

namespace
{

TEST(TipologiaDaCategoriaTest, EachCategoryGetsItsTypology)
{
    // "A/10" and "A/11" both begin with "A/1" yet neither is luxury, so the luxury categories must
    // match whole, not by prefix. "A/10" is also the one "A/" case here that is no dwelling.
    const struct {
        const char *categoria;
        const char *tipologia;
    } casi[] = {
        {"A/1", "IMMOBILE ABITATIVO DI LUSSO"},
        {"A/8", "IMMOBILE ABITATIVO DI LUSSO"},
        {"A/9", "IMMOBILE ABITATIVO DI LUSSO"},
        {"A/2", "IMMOBILE ABITATIVO"},
        {"A/7", "IMMOBILE ABITATIVO"},
        {"A/11", "IMMOBILE ABITATIVO"},
        {"A/10", "IMMOBILE STRUMENTALE"},
        {"C/2", "PERTINENZA DI IMMOBILE ABITATIVO"},
        {"C/6", "PERTINENZA DI IMMOBILE ABITATIVO"},
        {"C/7", "PERTINENZA DI IMMOBILE ABITATIVO"},
        {"C/1", "IMMOBILE STRUMENTALE"},
        {"C/3", "IMMOBILE STRUMENTALE"},
        {"D/1", "IMMOBILE STRUMENTALE"},
        {"B/4", "IMMOBILE STRUMENTALE"},
        // Compared as stored: a blank before "A/1" leaves a dwelling, not
        // a luxury one; a lower-case category holds no "A/".
        {" A/1", "IMMOBILE ABITATIVO"},
        {"a/2", "IMMOBILE STRUMENTALE"},
        {"", "IMMOBILE STRUMENTALE"},
    };
    // The failing category is printed in quotes so that a leading blank or an empty text can be
    // seen.
    for (const auto &c : casi)
        EXPECT_EQ(TipologiaDaCategoria(QString::fromLatin1(c.categoria)),
                  QString::fromLatin1(c.tipologia))
            << '"' << c.categoria << '"';
}

} // namespace
