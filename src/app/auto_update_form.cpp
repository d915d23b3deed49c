/*
 * Builds the three-page update window and redraws it from an AutoUpdateDati object. Clicks go
 * straight to that object's methods; it answers through OnCambiato, which runs aggiorna, and
 * OnChiudi, which ends the dialog. The widgets hold no state of their own, so whatever is to be
 * shown must first be written to the object. EseguiAutoUpdate ties the two together and reads the
 * result from the object after the window has closed.
 */
#include "app/auto_update_form.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

// Escapes first and puts the bold tags in afterwards; the other way round the new tags would be
// escaped and shown as text. Square brackets pass through escaping unchanged, so the marks are
// still found.
QString TestoConGrassetto(const QString &cTesto)
{
    return cTesto.toHtmlEscaped()
        .replace(QStringLiteral("[B]"), QStringLiteral("<b>"))
        .replace(QStringLiteral("[/B]"), QStringLiteral("</b>"));
}

namespace
{

QLabel *etichetta(const QString &cTesto, QWidget *parent, bool lTitolo = false)
{
    auto *label = new QLabel(TestoConGrassetto(cTesto), parent);
    // The text is always escaped, so it must be read as rich text. With automatic detection a line
    // without tags could show its escapes literally.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    if (lTitolo) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.3);
        label->setFont(font);
    }
    return label;
}

// Stacks the lines with the first as title and puts the extra label right below it. The layout
// gives that label its parent, so it may be created without one.
QWidget *paginaDiTesti(const QStringList &testi, QLabel *extra = nullptr)
{
    auto *pagina = new QWidget;
    auto *layout = new QVBoxLayout(pagina);
    for (int i = 0; i < testi.size(); ++i) {
        layout->addWidget(etichetta(testi[i], pagina, i == 0));
        if (i == 0 && extra)
            layout->addWidget(extra);
    }
    layout->addStretch();
    return pagina;
}

} // namespace

// The pages are added in the order of nPagina, as aggiorna picks them by that number minus one.
// The object passed in must outlive the window.
TAutoUpdateForm::TAutoUpdateForm(AutoUpdateDati &d, QWidget *parent) : QDialog(parent), dati(d)
{
    setWindowTitle(QStringLiteral("Auto aggiornamento"));
    pagine = new QStackedWidget(this);
    pagine->addWidget(paginaDiTesti(TestiBenvenutoAggiornamento(dati.lAuto)));

    auto *controllo = new QWidget;
    auto *layout2 = new QVBoxLayout(controllo);
    // These labels start empty and get their text from the first call of aggiorna.
    lblStato = etichetta(QString(), controllo, true);
    lblStato2 = etichetta(QString(), controllo);
    lblIstruzioneAvanti = etichetta(QString(), controllo);
    lblIstruzioneNovita = etichetta(QString(), controllo);
    grpStatoDownload = new QGroupBox(QStringLiteral("Stato download"), controllo);
    auto *layoutDownload = new QVBoxLayout(grpStatoDownload);
    barDownload = new QProgressBar(grpStatoDownload);
    lblDownload = new QLabel(grpStatoDownload);
    layoutDownload->addWidget(barDownload);
    layoutDownload->addWidget(lblDownload);
    for (QWidget *w :
         {static_cast<QWidget *>(lblStato), static_cast<QWidget *>(lblStato2),
          static_cast<QWidget *>(lblIstruzioneAvanti), static_cast<QWidget *>(lblIstruzioneNovita),
          static_cast<QWidget *>(grpStatoDownload)})
        layout2->addWidget(w);
    layout2->addStretch();
    pagine->addWidget(controllo);

    lblFileSalvato = new QLabel;
    lblFileSalvato->setWordWrap(true);
    // Lets the user select and copy the path of the saved file.
    lblFileSalvato->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pagine->addWidget(paginaDiTesti(TestiFineAggiornamento(), lblFileSalvato));

    btnNovita = new QPushButton(QStringLiteral("Novità"), this);
    btnAvanti = new QPushButton(QStringLiteral("Avanti >>"), this);
    btnAnnulla = new QPushButton(this);
    btnAvanti->setDefault(true);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(btnNovita);
    pulsanti->addStretch();
    pulsanti->addWidget(btnAvanti);
    pulsanti->addWidget(btnAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pagine);
    layout->addLayout(pulsanti);
    setMinimumSize(520, 330);

    connect(btnAvanti, &QPushButton::clicked, this, [this] { dati.Avanti(); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { dati.Annulla(); });
    connect(btnNovita, &QPushButton::clicked, this, [this] { dati.Novita(); });
    // Both callbacks capture this window, so they may be called only while it exists.
    dati.OnCambiato = [this] { aggiorna(); };
    // Names the base class's done, so the override below and its Chiusura are bypassed. Annulla
    // and Avanti have by then settled the result and any abort.
    dati.OnChiudi = [this] { QDialog::done(QDialog::Rejected); };
    // Comes last because it touches every widget created above.
    aggiorna();
}

// Rewrites everything from the object on each change instead of tracking what changed, so it can
// be called at any moment and any number of times.
void TAutoUpdateForm::aggiorna()
{
    pagine->setCurrentIndex(dati.nPagina - 1);
    lblStato->setText(TestoConGrassetto(dati.cStato));
    lblStato2->setText(TestoConGrassetto(dati.cStato2));
    lblIstruzioneAvanti->setText(TestoConGrassetto(dati.cIstruzioneAvanti));
    lblIstruzioneNovita->setText(TestoConGrassetto(dati.cIstruzioneNovita));
    grpStatoDownload->setVisible(dati.lGruppoDownload);
    // The bar counts in int, so larger sizes are capped. The maximum goes first because
    // QProgressBar ignores a value outside its range; a maximum of 0 shows the moving bar of
    // unknown length.
    barDownload->setMaximum(int(std::min<qint64>(dati.nMassimo, INT_MAX)));
    barDownload->setValue(int(std::min<qint64>(dati.nPosizione, INT_MAX)));
    lblDownload->setText(dati.cDownload);
    lblFileSalvato->setText(dati.cFileSalvato);
    btnAnnulla->setText(dati.cCaptionAnnulla);
    btnAvanti->setEnabled(dati.lAvantiAbilitato);
    btnAvanti->setVisible(dati.lAvantiVisibile);
    btnNovita->setVisible(dati.lNovitaVisibile);
    btnNovita->setEnabled(!dati.lDownloadInCorso);
}

// Esc and the window's close button are the cancel button.
void TAutoUpdateForm::reject()
{
    // The base class is not called: Annulla decides, and a refused confirmation leaves the window
    // open.
    dati.Annulla();
}

void TAutoUpdateForm::done(int result)
{
    // Stops a running transfer before the base class hides the window and ends exec.
    dati.Chiusura();
    QDialog::done(result);
}

void EseguiAutoUpdate(bool lAutomatico, QString &cResult)
{
    // The home folder is used when the system reports no download folder.
    QString cCartella = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (cCartella.isEmpty())
        cCartella = QDir::homePath();
    // Declared before the form, so it is destroyed after it.
    AutoUpdateDati dati(lAutomatico, LeggiServiziProduttore(), LeggiContattiProduttore(),
                        cCartella);
    TAutoUpdateForm form(dati, QApplication::activeWindow());
    form.exec();
    // The value of exec is ignored, because OnChiudi always closes with Rejected, even after a
    // successful download.
    cResult = dati.cResult;
}
