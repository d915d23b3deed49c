#pragma once
// The picture viewer ("Visualizzatore immagini"): a small picture gets a
// window fitted around it, a large one scrolls in a window of the viewer's
// own size.

#include <QDialog>
#include <QImage>
#include <QSize>

class QLabel;
class QScrollArea;

// How the viewer shows a picture, without a window.
class TViewImg
{
public:
    // The viewer's own size, kept for large pictures.
    static constexpr QSize DimensioneFinestra{800, 600};

    explicit TViewImg(QSize picture) : fPicture(picture) {}

    // From 800 pixels wide or 600 high the picture scrolls.
    bool Scorrevole() const { return fPicture.width() >= 800 || fPicture.height() >= 600; }
    // The viewer's size: its own for a scrolling picture, otherwise the
    // picture with its border, at least 250 x 200.
    QSize Dimensione() const;

private:
    QSize fPicture;
};

class TViewImgForm : public QDialog
{
    Q_OBJECT
public:
    explicit TViewImgForm(const QImage &picture, QWidget *parent = nullptr);

    QScrollArea *ScrollBox1;
    QLabel *Image1;
    QAction *Chiudi1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TViewImg fLogica;
};

void EseguiViewImg(const QImage &picture);
