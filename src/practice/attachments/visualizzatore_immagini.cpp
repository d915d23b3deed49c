/*
 * Shows one picture in a modal dialog, with TViewImg working out the window size from the
 * picture's size alone and TViewImgForm building the widgets around it.
 */
#include "practice/attachments/visualizzatore_immagini.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

QSize TViewImg::Dimensione() const
{
    if (Scorrevole())
        return DimensioneFinestra;
    // A 300 x 400 picture gets 310 x 426; one of 100 x 100 would get 110 x 126 and is raised to
    // 250 x 200.
    return {std::max(fPicture.width() + 10, 250), std::max(fPicture.height() + 26, 200)};
}

TViewImgForm::TViewImgForm(const QImage &picture, QWidget *parent)
    : QDialog(parent), ScrollBox1(new QScrollArea(this)), Image1(new QLabel),
      Chiudi1(new QAction(QStringLiteral("Chiudi"), this)), fLogica(picture.size())
{
    setWindowTitle(QStringLiteral("Visualizzatore immagini"));
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);
    // The label grows with the window, so a picture smaller than the window stays centred.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The scroll bars take the keys: arrows and page keys move the picture.
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);

    Chiudi1->setShortcut(Qt::Key_Escape);
    connect(Chiudi1, &QAction::triggered, this, &QDialog::reject);
    // The action must belong to the dialog both for Esc to work and for it to appear in the
    // context menu set on the next line.
    addAction(Chiudi1);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    resize(fLogica.Dimensione());
}

void TViewImgForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScrollBox1->setFocus();
}

void EseguiViewImg(const QImage &picture)
{
    TViewImgForm form(picture);
    form.exec();
}
