#pragma once
// Photographs the modal dialog that an entry routine opens, then closes it.

#include "platform/ui/title_width.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

// The folder the pictures go to (GALLERY_DIR, else the current folder).
inline QString cartellaGalleria()
{
    const QString dir = qEnvironmentVariable("GALLERY_DIR");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// Every heading of the dialog's grids shows whole: a visible column is at
// least as wide as its text, the header's own margins allowed for.
inline void intestazioniIntere(const QString &nome, QWidget &dialogo)
{
    for (const QHeaderView *h : dialogo.findChildren<QHeaderView *>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisible())
            continue;
        const int margine = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) == 0)
                continue;
            EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i) - margine)
                << nome.toStdString() << ": "
                << h->model()->headerData(i, Qt::Horizontal).toString().toStdString();
        }
    }
}

// Once the modal dialog is up and painted, `prepara` may fill it; then the
// screen area of the dialog is saved as <nome>.png and the dialog rejected.
inline void fotografaModale(const QString &nome, std::function<void(QWidget &)> prepara = {})
{
    QTimer::singleShot(400, [nome, prepara] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr) << nome.toStdString();
        if (prepara)
            prepara(*w);
        // The whole title shows, and the dialog fits the smallest screen.
        EXPECT_GE(w->width(),
                  std::min(LarghezzaPerTitolo(w->windowTitle()), kLarghezzaMassimaTitolo))
            << nome.toStdString() << ": " << w->windowTitle().toStdString();
        EXPECT_LE(w->frameGeometry().width(), kLarghezzaMassimaTitolo) << nome.toStdString();
        intestazioniIntere(nome, *w);
        QTimer::singleShot(300, [nome, w] {
            const QRect r = w->frameGeometry();
            const QPixmap foto = w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
            EXPECT_TRUE(foto.save(QDir(cartellaGalleria()).filePath(nome + ".png")))
                << nome.toStdString();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(QDialog::Rejected);
            else
                w->close();
        });
    });
}
