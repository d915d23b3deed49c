#pragma once
// "Informazioni sul prodotto": the product's name, version and build and the
// maker's contacts, with the web site and the e-mail addresses as links.

#include <QDialog>
#include <QString>

class QLabel;

// The maker's contacts as the settings give them; an empty one is not shown.
struct ContattiProduttore {
    QString cSocieta;
    QString cIndirizzo;
    QString cTelefono;
    QString cFax;
    QString cTelefonoAssistenza;
    QString cSitoWeb;
    QString cEmailInformazioni;
    QString cEmailAssistenza;
};
ContattiProduttore LeggiContattiProduttore();

// Opens the site in the browser, or "mailto:" + the address with the mail
// program; on failure tells which of the two could not be started.
void ApriSitoProduttore(const QString &cSito);
void ApriEmailProduttore(const QString &cIndirizzo);

class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(const ContattiProduttore &contatti, QWidget *parent = nullptr);

    QLabel *LabelTITOLO;
    QLabel *LabelVERSIONE;
    QLabel *LabelSOCIETA;
    QLabel *LabelINDIRIZZO;
    QLabel *LabelTELEFONO;
    QLabel *LabelFAX;
    QLabel *LabelASSISTENZA;
    QLabel *LabelSITO;
    QLabel *LabelEMAILINFO;
    QLabel *LabelEMAILSUPPORTO;

private:
    ContattiProduttore m_contatti;
};

void EseguiAbout();
