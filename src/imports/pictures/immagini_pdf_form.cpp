/*
 * Lets the user browse a PDF's pages and embedded images and store one of them. Each tab's spin
 * box is the single source of its current number: the arrow buttons only change the spin box,
 * whose signal makes mostra fetch and draw the picture. EseguiExtractImagesFromPDF loads the file
 * first, stores at once when there is nothing to choose, and otherwise runs the dialog. Success is
 * read from the logic's lResult in both cases.
 */
#include "imports/pictures/immagini_pdf_form.h"

#include "common/messaggi.h"
#include "platform/image/bitmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// A picture scaled to fit its place, in proportion, never enlarged.
class VistaImmagine : public QWidget
{
public:
    using QWidget::QWidget;
    void setImage(const QImage &image)
    {
        fImage = image;
        update();
    }
    const QImage &image() const { return fImage; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (fImage.isNull())
            return;
        // Only a picture that exceeds the place in some direction is scaled. One of 1600 by 2200
        // in a place of 400 by 600 becomes 400 by 550 and is drawn 25 pixels down; one of 100 by
        // 100 keeps its size and is centred.
        QSize size = fImage.size();
        if (size.width() > width() || size.height() > height())
            size.scale(this->size(), Qt::KeepAspectRatio);
        // A very thin picture can shrink to nothing: 5000 by 1 scaled to a width of 320 has height
        // 0.
        if (size.isEmpty())
            return;
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, fImage);
    }

private:
    QImage fImage;
};

SchedaPDF schedaDi(int tab)
{
    // Every index but 1 counts as pages, including the -1 Qt gives when no tab is current.
    return tab == 1 ? SchedaPDF::Immagini : SchedaPDF::Pagine;
}

} // namespace

TExtractImagesFromPDFForm::TExtractImagesFromPDFForm(TField *field, const QString &file,
                                                     QWidget *parent)
    : QDialog(parent), logica(field, file)
{
    setObjectName(QStringLiteral("TExtractImagesFromPDFForm"));
    setWindowTitle(QStringLiteral("Estrazione immagini da file PDF"));
    resize(720, 760);
    tabs = new QTabWidget(this);
    cxPageControlPAGES = creaScheda(QStringLiteral("cxPageControlPAGES"));
    cxPageControlIMAGES = creaScheda(QStringLiteral("cxPageControlIMAGES"));
    tabs->addTab(cxPageControlPAGES.tab, QStringLiteral("Pagine"));
    tabs->addTab(cxPageControlIMAGES.tab, QStringLiteral("Immagini"));
    btnSeleziona = new QPushButton(QStringLiteral("Seleziona"), this);
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnSeleziona->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSeleziona);
    buttons->addWidget(btnAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    // Not connected to accept(): the dialog must stay open when storing fails, so
    // SalvaImmagineScelta decides when to close.
    connect(btnSeleziona, &QPushButton::clicked, this, [this] { SalvaImmagineScelta(); });
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    for (auto kind : {SchedaPDF::Pagine, SchedaPDF::Immagini}) {
        auto &s = kind == SchedaPDF::Pagine ? cxPageControlPAGES : cxPageControlIMAGES;
        // The signal comes only when the value really changes, so the first picture of each tab
        // needs the explicit call in showEvent.
        connect(s.spin, &QSpinBox::valueChanged, this, [this, kind] { mostra(kind); });
        QSpinBox *spin = s.spin;
        connect(s.primo, &QToolButton::clicked, spin, [spin] { spin->setValue(spin->minimum()); });
        // stepBy stops at the ends of the range, so the arrows need no checks and no disabling at
        // the first or last item.
        connect(s.precedente, &QToolButton::clicked, spin, [spin] { spin->stepBy(-1); });
        connect(s.successivo, &QToolButton::clicked, spin, [spin] { spin->stepBy(1); });
        connect(s.ultimo, &QToolButton::clicked, spin, [spin] { spin->setValue(spin->maximum()); });
    }
}

TExtractImagesFromPDFForm::Scheda TExtractImagesFromPDFForm::creaScheda(const QString &name)
{
    Scheda s;
    // Made without a parent: addTab in the constructor gives it to the tab widget, and the other
    // widgets of the tab are its children.
    s.tab = new QWidget;
    s.tab->setObjectName(name);
    s.caption = new QLabel(s.tab);
    // Kept in Scheda as a plain QWidget because VistaImmagine is known only in this source file.
    // mostra casts it back, so nothing of another type may be put here.
    s.picture = new VistaImmagine(s.tab);
    s.picture->setMinimumSize(320, 320);
    s.picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    s.spin = new QSpinBox(s.tab);
    // A range of one value until CaricaContenutoPDF knows the real counts.
    s.spin->setRange(1, 1);
    const auto button = [&](const char *text) {
        auto *b = new QToolButton(s.tab);
        b->setText(QString::fromUtf8(text));
        return b;
    };
    s.primo = button("|<");
    s.precedente = button("<");
    s.successivo = button(">");
    s.ultimo = button(">|");
    auto *bar = new QHBoxLayout;
    bar->addWidget(s.caption);
    bar->addStretch();
    for (QWidget *w : {static_cast<QWidget *>(s.primo), static_cast<QWidget *>(s.precedente),
                       static_cast<QWidget *>(s.spin), static_cast<QWidget *>(s.successivo),
                       static_cast<QWidget *>(s.ultimo)})
        bar->addWidget(w);
    auto *layout = new QVBoxLayout(s.tab);
    layout->addLayout(bar);
    layout->addWidget(s.picture, 1);
    return s;
}

bool TExtractImagesFromPDFForm::CaricaContenutoPDF()
{
    const bool found = logica.CaricaContenutoPDF();
    const int images = logica.NumeroImmagini(), pages = logica.NumeroPagine();
    tabs->setTabText(0, QStringLiteral("Pagine (%1)").arg(pages));
    tabs->setTabText(1, QStringLiteral("Immagini (%1)").arg(images));
    tabs->setTabVisible(1, images > 0);
    // An empty list still gets the range 1 to 1, so a spin value of 1 does not prove that an item
    // exists. Callers must test the counts, as showEvent and SalvaImmagineScelta do.
    cxPageControlPAGES.spin->setRange(1, qMax(1, pages));
    cxPageControlIMAGES.spin->setRange(1, qMax(1, images));
    tabs->setCurrentIndex(0);
    return found;
}

void TExtractImagesFromPDFForm::showEvent(QShowEvent *event)
{
    // Drawn only now: the direct cases store without showing anything.
    if (logica.NumeroPagine() > 0)
        mostra(SchedaPDF::Pagine);
    // The test is needed because mostra asks for the image's position, and on an empty list that
    // lookup throws.
    if (logica.NumeroImmagini() > 0)
        mostra(SchedaPDF::Immagini);
    QDialog::showEvent(event);
}

void TExtractImagesFromPDFForm::mostra(SchedaPDF scheda)
{
    auto &s = scheda == SchedaPDF::Pagine ? cxPageControlPAGES : cxPageControlIMAGES;
    // The spin box counts from 1 and the logic from 0. For images the caption gives the position
    // in the file, not the spin value: if the usable images are the 2nd and the 5th, spin value 2
    // gives n = 1 and the caption "Immagine 5".
    const int n = s.spin->value() - 1;
    s.caption->setText(scheda == SchedaPDF::Pagine
                           ? QStringLiteral("Pagina %1").arg(n + 1)
                           : QStringLiteral("Immagine %1").arg(logica.PosizioneImmagine(n)));
    static_cast<VistaImmagine *>(s.picture)->setImage(logica.Scelta(scheda, n));
}

void TExtractImagesFromPDFForm::SalvaImmagineScelta()
{
    const SchedaPDF scheda = schedaDi(tabs->currentIndex());
    const auto &s = scheda == SchedaPDF::Pagine ? cxPageControlPAGES : cxPageControlIMAGES;
    const int count = scheda == SchedaPDF::Pagine ? logica.NumeroPagine() : logica.NumeroImmagini();
    // With no pages the first tab is still there and can be current, and the button then does
    // nothing.
    if (count == 0)
        return;
    try {
        // A picture that cannot be read leaves the dialog open, so that another can be chosen.
        if (!logica.SalvaImmagineScelta(scheda, s.spin->value() - 1)) {
            MessaggioErrore(QStringLiteral("L'immagine scelta non si può leggere dal file PDF"));
            return;
        }
    } catch (const image::EInvalidGraphic &e) {
        MessaggioErrore(e.message());
        return;
    }
    accept();
}

bool EseguiExtractImagesFromPDF(TField *field, const QString &cFile)
{
    TExtractImagesFromPDFForm form(field, cFile);
    form.logica.lResult = false;
    if (!form.CaricaContenutoPDF()) {
        // Only a file refused for its size carries a reason. Other reading errors and a file with
        // nothing to offer share the second message.
        if (!form.logica.Motivo().isEmpty())
            MessaggioErrore(form.logica.Motivo());
        else
            Messaggio(QStringLiteral("Nessun immagine trovata nel file PDF selezionato"));
        return false;
    }
    auto &logica = form.logica;
    // One page with one image stores the image, and one page with none stores the page. One page
    // with two images, or two pages, needs a choice and opens the dialog.
    if (logica.NumeroPagine() == 1 && logica.NumeroImmagini() <= 1) {
        logica.SalvaImmagineScelta(
            logica.NumeroImmagini() == 1 ? SchedaPDF::Immagini : SchedaPDF::Pagine, 0);
        return logica.lResult;
    }
    form.exec();
    return logica.lResult;
}
