/*
 * Sends real key presses to a table of three rows to check that Down moves the current cell within
 * its column and leaves it on the last row.
 */
#include "practice/properties/tasti_dettaglio.h"

#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

TEST(TastiDettaglioTest, TheDownArrowStopsAtTheLastRow)
{
    QStandardItemModel model(3, 2);
    QTableView vista;
    vista.setModel(&model);
    InstallaTastiDettaglio(&vista);
    vista.setCurrentIndex(model.index(1, 1));
    QTest::keyClick(&vista, Qt::Key_Down);
    EXPECT_EQ(vista.currentIndex(), model.index(2, 1));
    QTest::keyClick(&vista, Qt::Key_Down);
    EXPECT_EQ(vista.currentIndex(), model.index(2, 1));
    // Other keys move as ever.
    QTest::keyClick(&vista, Qt::Key_Up);
    EXPECT_EQ(vista.currentIndex(), model.index(1, 1));
    // Up has brought the cell back to row 1, so Down still has row 2 to go to and the handler
    // returns false.
    const QKeyEvent giu(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(cxGridDETTAGLIOVALUTAZIONEDBTableView1KeyDown(vista, giu));
}

} // namespace
