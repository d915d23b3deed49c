/*
 * Builds and shows the modal product information dialog, with the program's logo, title and
 * version above the maker's contact details. The details are read from the settings when the
 * dialog is opened, passed to the form, and laid out one per row, with empty ones hidden. Web and
 * e-mail rows are links: a click emits a signal, and its handler opens the stored value through
 * the platform's file opener, showing an error message if that fails.
 */
#include "app/about.h"

#include "common/messaggi.h"
#include "common/logo_programma.h"
#include "common/versione.h"
#include "platform/system/file_opener.h"
#include "platform/system/settings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// The text is escaped so that characters such as & or < in a stored value show as themselves. The
// target is only a placeholder: the click handlers take the real address from m_contatti.
QString link(const QString &cTesto)
{
    return QStringLiteral("<a href=\"#\">") + cTesto.toHtmlEscaped() + QStringLiteral("</a>");
}

// A contact row of the form; an empty value leaves out its caption too.
QLabel *aggiungiContatto(QFormLayout *form, const QString &cCaption, const QString &cValore,
                         const char *objectName, bool lLink = false)
{
    auto *valore = new QLabel;
    valore->setObjectName(QLatin1String(objectName));
    // Rich text makes the label emit linkActivated when clicked. Plain values can be selected with
    // the mouse instead, for copying.
    if (lLink) {
        valore->setTextFormat(Qt::RichText);
        valore->setText(link(cValore));
        valore->setCursor(Qt::PointingHandCursor);
    } else {
        valore->setText(cValore);
        valore->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Company and address have no caption and take the whole width.
    if (cCaption.isEmpty())
        form->addRow(valore);
    else
        form->addRow(cCaption, valore);
    // Must follow addRow, since the form can only hide a row it already holds. The label exists
    // even when its value is empty, so callers can connect to it without a check.
    form->setRowVisible(valore, !cValore.isEmpty());
    return valore;
}

} // namespace

// Reads every value from the same settings key. Trimming turns a value made only of blanks into an
// empty one, which then hides its row in the form.
ContattiProduttore LeggiContattiProduttore()
{
    using namespace platform::registry;
    const platform::Settings settings;
    const auto valore = [&settings](const char *name) {
        return settings.readString(QLatin1String(MakerKey), QLatin1String(name)).trimmed();
    };
    // The values are matched to the members of ContattiProduttore by position, so this order must
    // follow the order of their declaration.
    return {valore(MakerCompany),   valore(MakerAddress),      valore(MakerPhone),
            valore(MakerFax),       valore(MakerSupportPhone), valore(MakerWebSite),
            valore(MakerInfoEmail), valore(MakerSupportEmail)};
}

void ApriSitoProduttore(const QString &cSito)
{
    // The settings may hold the site without its scheme ("www.morvel.it").
    const QUrl url = QUrl::fromUserInput(cSito);
    // An invalid address is never handed to the opener, and it ends in the same message as an
    // opener that could not open it.
    if (!url.isValid() || platform::fileOpener().openUrl(url) != platform::OpenOutcome::Opened)
        MessaggioErrore(QStringLiteral("Impossibile avviare il browser"));
}

void ApriEmailProduttore(const QString &cIndirizzo)
{
    // The scheme is put in front here, so the stored address must be the bare one.
    const QUrl url(QStringLiteral("mailto:") + cIndirizzo);
    if (!url.isValid() || platform::fileOpener().openUrl(url) != platform::OpenOutcome::Opened)
        MessaggioErrore(QStringLiteral("Impossibile avviare il gestore e-mail"));
}

TAboutForm::TAboutForm(const ContattiProduttore &contatti, QWidget *parent)
    : QDialog(parent), m_contatti(contatti)
{
    QString cVersione;
    VersioneProgramma(cVersione);
    setWindowTitle(QStringLiteral("Informazioni sul prodotto [Build ") + cVersione + u']');

    auto *logo = new QLabel;
    logo->setPixmap(LogoProgramma(64));
    LabelTITOLO = new QLabel(QStringLiteral("Lantica"));
    LabelTITOLO->setObjectName(QStringLiteral("LabelTITOLO"));
    // Works on a copy of the label's font, so the family and other attributes stay as they were.
    // The size is in pixels, like the logo's.
    QFont titolo = LabelTITOLO->font();
    titolo.setPixelSize(28);
    titolo.setBold(true);
    LabelTITOLO->setFont(titolo);
    LabelVERSIONE = new QLabel(QStringLiteral("versione 1.13a"));
    LabelVERSIONE->setObjectName(QStringLiteral("LabelVERSIONE"));

    auto *nome = new QVBoxLayout;
    nome->addWidget(LabelTITOLO);
    nome->addWidget(LabelVERSIONE);
    auto *testata = new QHBoxLayout;
    testata->addWidget(logo);
    testata->addLayout(nome, 1);

    auto *form = new QFormLayout;
    // An empty caption makes the value span both columns.
    LabelSOCIETA = aggiungiContatto(form, QString(), contatti.cSocieta, "LabelSOCIETA");
    LabelINDIRIZZO = aggiungiContatto(form, QString(), contatti.cIndirizzo, "LabelINDIRIZZO");
    LabelTELEFONO =
        aggiungiContatto(form, QStringLiteral("Telefono:"), contatti.cTelefono, "LabelTELEFONO");
    LabelFAX = aggiungiContatto(form, QStringLiteral("Fax:"), contatti.cFax, "LabelFAX");
    LabelASSISTENZA = aggiungiContatto(form, QStringLiteral("Assistenza tecnica:"),
                                       contatti.cTelefonoAssistenza, "LabelASSISTENZA");
    LabelSITO =
        aggiungiContatto(form, QStringLiteral("Sito web:"), contatti.cSitoWeb, "LabelSITO", true);
    LabelEMAILINFO = aggiungiContatto(form, QStringLiteral("Informazioni:"),
                                      contatti.cEmailInformazioni, "LabelEMAILINFO", true);
    LabelEMAILSUPPORTO = aggiungiContatto(form, QStringLiteral("Supporto:"),
                                          contatti.cEmailAssistenza, "LabelEMAILSUPPORTO", true);
    // The handlers ignore the link's own target and read m_contatti at the time of the click.
    // Giving the form as context ends the connection when the form is destroyed.
    connect(LabelSITO, &QLabel::linkActivated, this,
            [this] { ApriSitoProduttore(m_contatti.cSitoWeb); });
    connect(LabelEMAILINFO, &QLabel::linkActivated, this,
            [this] { ApriEmailProduttore(m_contatti.cEmailInformazioni); });
    connect(LabelEMAILSUPPORTO, &QLabel::linkActivated, this,
            [this] { ApriEmailProduttore(m_contatti.cEmailAssistenza); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The text is set by hand so that it does not depend on the style or the loaded translation.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // Created with the dialog as parent, it becomes the dialog's layout. The labels made above
    // without a parent then pass to the dialog, which deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testata);
    layout->addSpacing(8);
    layout->addLayout(form);
    // The stretch takes up any extra height, keeping the rows together at the top and the button
    // at the bottom.
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

// The contacts are read again at each opening, so changed settings show the next time. The call
// returns only when the dialog is closed, which is why the form can live on the stack. With no
// active window it has no parent.
void EseguiAbout()
{
    TAboutForm form(LeggiContattiProduttore(), QApplication::activeWindow());
    form.exec();
}
