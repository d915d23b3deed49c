#pragma once
// "Estrazione immagini da file PDF": the pages of a PDF and the pictures
// embedded in it, one at a time under two tabs, to choose the one that
// becomes the practice's picture.

#include "imports/pictures/immagini_pdf.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TExtractImagesFromPDFForm : public QDialog
{
    Q_OBJECT
public:
    TExtractImagesFromPDFForm(TField *field, const QString &file, QWidget *parent = nullptr);

    // One tab: the caption of the page shown ("Pagina 3", "Immagine 7"),
    // the picture, and the editor of its number with its four buttons.
    struct Scheda {
        QWidget *tab = nullptr;
        QLabel *caption = nullptr;
        QWidget *picture = nullptr;
        QSpinBox *spin = nullptr;
        QToolButton *primo = nullptr, *precedente = nullptr, *successivo = nullptr,
                    *ultimo = nullptr;
    };

    TExtractImagesFromPDF logica;
    QTabWidget *tabs = nullptr;
    Scheda cxPageControlPAGES, cxPageControlIMAGES;
    QPushButton *btnSeleziona = nullptr, *btnAnnulla = nullptr;

    // Reads the file and sets the tabs up; false as CaricaContenutoPDF.
    bool CaricaContenutoPDF();
    // Stores the picture shown by the active tab and closes.
    void SalvaImmagineScelta();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Scheda creaScheda(const QString &name);
    void mostra(SchedaPDF scheda);
};

// True when a picture was stored; one page with no picture or with one
// picture stores it without showing the dialog.
bool EseguiExtractImagesFromPDF(TField *field, const QString &cFile);
