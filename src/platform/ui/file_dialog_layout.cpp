#include "platform/ui/file_dialog_layout.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

namespace platform
{

namespace
{

// Columns of the file system model.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

const QLocale &italian()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

// The dialog's model writes sizes, types and dates in the desktop's locale
// and the desktop's file-type names, which on most machines are English:
// the proxy writes them the Italian way from the file itself.
class ItalianDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == NameColumn)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case SizeColumn:
            return info.isDir() ? QString() : italian().formattedDataSize(info.size());
        case TypeColumn:
            return info.isDir() ? QStringLiteral("Cartella di file") : fileType(info);
        case DateColumn:
            if (const QDateTime modified = files->lastModified(source); modified.isValid())
                return italian().toString(modified, QStringLiteral("dd/MM/yyyy HH:mm"));
            return QString();
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static QString fileType(const QFileInfo &info)
    {
        const QString suffix = info.suffix().toUpper();
        return suffix.isEmpty() ? QStringLiteral("File") : QStringLiteral("File ") + suffix;
    }
};

} // namespace

void prepareFileDialog(QFileDialog &dialog)
{
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new ItalianDetails(&dialog));
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics = details->fontMetrics();
        const auto room = [&](const char *widest) {
            return metrics.horizontalAdvance(QString::fromUtf8(widest)) + 24;
        };
        // The name takes what the other columns leave.
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        header->resizeSection(SizeColumn, room("999,9 MB"));
        header->resizeSection(TypeColumn, room("Cartella di file"));
        header->resizeSection(DateColumn, room("00/00/0000 00:00"));
    }
    // The columns and the side bar of places, within the screen.
    QSize wanted(880, 520);
    if (const QScreen *screen =
            dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    dialog.resize(wanted);
}

} // namespace platform
