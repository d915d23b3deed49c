#pragma once
// The window of the quick tax wizard: the deed's questions on the first
// page, the taxes from the typed taxable value on the second, and their
// printouts. The logic is WizardCalcolo's; the window shows it.

#include "calc/wizard_calcolo.h"
#include "practice/hooks/aggancio_valore_omi.h"

#include <QDialog>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

class TWizardCalcoloForm : public QDialog
{
    Q_OBJECT

public:
    explicit TWizardCalcoloForm(QWidget *parent = nullptr);

    WizardCalcolo wizard;

    // The value dialogs of the second page: the cadastral value of
    // EseguiCalcoloValoreCatastale and the registered market-value
    // calculator; "Calcolo valore normale" is disabled without one.
    std::function<double(bool lPrimaCasa, int nTipoContratto)> CalcoloValoreCatastale;
    CalcoloValoreOMI EseguiCalcoloValoreOMI;

    QStackedWidget *dxWizardControlCALCOLO;
    QWidget *PaginaPARAMETRI;
    QWidget *PaginaRIEPILOGO;

    QComboBox *cxComboBoxTIPOATTO;
    QComboBox *cxComboBoxTIPOBENE;
    QComboBox *cxComboBoxTIPOCEDENTE;
    QComboBox *cxComboBoxULTIMAZIONE;
    QComboBox *cxComboBoxREGIME;
    QComboBox *cxComboBoxTIPOCESSIONARIO;
    QComboBox *cxImageComboBoxPARENTELA;
    QComboBox *cxComboBoxAGEVOLAZIONI;

    QDoubleSpinBox *cxSpinEditIMPONIBILE;
    QDoubleSpinBox *cxSpinEditALIQUOTADONAZIONE;
    QDoubleSpinBox *cxSpinEditIMPORTODONAZIONE;
    QDoubleSpinBox *cxSpinEditALIQUOTAIVA;
    QDoubleSpinBox *cxSpinEditIMPORTOIVA;
    QDoubleSpinBox *cxSpinEditALIQUOTAREGISTRO;
    QDoubleSpinBox *cxSpinEditIMPORTOREGISTRO;
    QDoubleSpinBox *cxSpinEditALIQUOTAIPOTECARIA;
    QDoubleSpinBox *cxSpinEditIMPORTOIPOTECARIA;
    QDoubleSpinBox *cxSpinEditALIQUOTACATASTALE;
    QDoubleSpinBox *cxSpinEditIMPORTOCATASTALE;
    QDoubleSpinBox *cxSpinEditIMPORTOBOLLO;
    QDoubleSpinBox *cxSpinEditTRIBUTI;
    QDoubleSpinBox *cxSpinEditTOTALE;

    QLabel *cxLabelAIUTO1;
    QLabel *cxLabelAIUTO2;
    QPushButton *cxButtonVALORECATASTALE;
    QPushButton *cxButtonVALORENORMALE;

    QPushButton *btnIndietro;
    QPushButton *btnAvanti;
    QPushButton *btnChiudi;
    QPushButton *btnStampa;

    QMenu *PopupMenuSTAMPA;
    QAction *FormatoPDF1;
    QAction *FormatoXLS1;
    QAction *Chiudi1;

    // One result row of the second page, as the layout holds it.
    struct RigaPagina {
        QLabel *didascalia;
        QDoubleSpinBox *aliquota; // null for the rows without a rate
        QLabel *percento;
        QLabel *euro;
        QDoubleSpinBox *importo;
    };
    const RigaPagina &Riga(RigaImposta r) const { return fRighe[size_t(r)]; }
    // The columns the row's caption spans: 1, or 3 over a hidden rate.
    int ColonneDidascalia(RigaImposta r) const;

    // Where "&Stampa" opens its menu, in screen coordinates.
    QPoint PosizioneMenuStampa() const;

    void AvantiClick();
    void IndietroClick();
    void StampaClick();
    void FormatoPDF1Click();
    void FormatoXLS1Click();
    void cxSpinEditIMPONIBILEPropertiesEditValueChanged();
    void cxButtonVALORECATASTALEClick();
    void cxButtonVALORENORMALEClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *creaParametri();
    QWidget *creaRiepilogo();
    void mostraPagina(int pagina);
    void mostraDomande();
    void mostraRiepilogo();
    void mostraImporti();
    void rispondi(Domanda d, QComboBox *combo);
    // Offers a value above 0 as V; the user's yes takes it.
    void proponiValore(double valore, const QString &domanda);

    std::array<QComboBox *, kNumeroDomande> fCombo{};
    std::array<RigaPagina, kNumeroRighe> fRighe{};
    QFormLayout *fFormDomande = nullptr;
    QGridLayout *fGrigliaRighe = nullptr;
    bool fAggiornando = false;
};

// Shows the wizard modally; nothing is kept when it closes.
void EseguiWizardCalcolo();
