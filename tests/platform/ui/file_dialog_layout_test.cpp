/*
 * Opens Qt's own file dialog on a folder with one subfolder and one long-named file, after
 * prepareFileDialog has worked on it. The cells of its detail view are compared with the expected
 * Italian texts, then the column widths with the room there is.
 */
#include "platform/ui/file_dialog_layout.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace
{

TEST(FileDialogLayout, ShowsItalianDetailsAndRoomForEveryColumn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Archivio 2025"));
    QFile file(dir.filePath("Compravendita Rossi Bianchi via Garibaldi 12.QV1"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK");
    // The bytes have to reach the disk before the time is set; written at close, they would move
    // the modification time to now.
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2021, 3, 5), QTime(14, 7)),
                                 QFileDevice::FileModificationTime));
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("Apri documento"), dir.path());
    // A native dialog has no child widgets to search, so the tree view below would not be found.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    platform::prepareFileDialog(dialog);
    dialog.show();

    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    QAbstractItemModel *model = details->model();
    const QModelIndex root = details->rootIndex();
    // The file system model reads the folder in the background, so rows appear only while events
    // are processed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 3000));
    // Sorting by name fixes the rows: the folder is 0, the file 1.
    model->sort(0);
    const auto cell = [&](int row, int column) {
        return model->index(row, column, root).data().toString();
    };
    EXPECT_EQ(cell(0, 0), "Archivio 2025");
    // A folder shows no size.
    EXPECT_EQ(cell(0, 1), "");
    EXPECT_EQ(cell(0, 2), "Cartella di file");
    EXPECT_EQ(cell(1, 0), "Compravendita Rossi Bianchi via Garibaldi 12.QV1");
    EXPECT_EQ(cell(1, 1), "2 byte");
    EXPECT_EQ(cell(1, 2), "File QV1");
    EXPECT_EQ(cell(1, 3), "05/03/2021 14:07");

    int columns = 0;
    for (int i = 0; i < 4; ++i)
        columns += details->header()->sectionSize(i);
    // No column cut off, and the name has all the room the others leave.
    EXPECT_EQ(details->viewport()->width(), columns);
    // Column 0 is left out: the name takes what the others leave, so only the sum above covers it.
    for (int row : {0, 1}) {
        for (int column : {1, 2, 3})
            EXPECT_GE(details->header()->sectionSize(column),
                      details->fontMetrics().horizontalAdvance(cell(row, column)))
                << row << column;
    }
    // The long file name must not push the dialog beyond 1024 by 768.
    EXPECT_LE(dialog.width(), 1024);
    EXPECT_LE(dialog.height(), 768);
}

} // namespace
