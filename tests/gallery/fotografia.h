#pragma once
// Photographs the modal dialog that an entry routine opens, then closes it.

#include "platform/ui/title_width.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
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
