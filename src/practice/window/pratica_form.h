#pragma once
// The practice window: an MDI child of the main window over one practice's
// document data. A navigation bar on the left chooses the page; each page
// shows its lists and the editors of their current rows. The page switch
// and its data effects are the practice's (dxNavBar1LinkClick); the window
// binds, shows and forwards.

#include "practice/document/pratica.h"
#include "practice/window/menu_operazioni.h"
#include "practice/window/pagine_pratica.h"

#include <QWidget>

#include <map>

class DocumentCommands;
class NavigationBar;
class PracticePage;
class QAbstractItemView;
class QMenu;
class QStackedWidget;
class TScansione;

class TPraticaForm : public QWidget
{
    Q_OBJECT

public:
    explicit TPraticaForm(DocumentCommands &commands, QWidget *parent = nullptr);
    ~TPraticaForm() override;

    TPratica pratica;

    // Binds the pages to what is loaded and shows it again (after
    // InizializzaDocumento, a save); the first time shows the general data.
    void MostraDati();

    // The page switch of the navigation bar.
    void dxNavBar1LinkClick(TPaginaPratica pagina);
    TPaginaPratica paginaCorrente() const { return fPagina; }
    PracticePage *pagina(TPaginaPratica pagina) const;
    NavigationBar *barraNavigazione() const { return fBarra; }
    QStackedWidget *cxPageControlMAIN() const { return fPagine; }

    // Fills the operations menu for the list `vista` (null: the page's main
    // list) as it would open now.
    void PopupMenuOPERAZIONIPopup(QMenu &menu, QAbstractItemView *vista);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void collegaVista();
    // The attachments boxes, the register, the photo and the drop targets.
    void collegaAllegati();
    void caricaFotografia();
    void caricaFrontespizio();
    void installaScorciatoie(QAbstractItemView *vista);
    void applicaElementi(const QList<ElementoLayout> &elementi);
    void aggiornaAgevolazioni(const QStringList &aVoci, bool lAbilitato);
    FuocoPratica fuocoPratica(const QWidget *widget) const;
    QAbstractItemView *elencoDi(const TDataSet &dataSet) const;
    void applicaLayout(const TLayoutPagina &layout, PracticePage &page);
    void applicaTipo();
    void applicaImpostazioniGrid();
    void aggiornaDettaglio(TDataSet &dataSet);
    void mostraMenu(QAbstractItemView *vista, const QPoint &global);
    TFuocoOperazioni fuocoDi(const QAbstractItemView *vista) const;
    int nDocumentoPagina() const;
    int tipoContratto();

    DocumentCommands &m_commands;
    NavigationBar *fBarra;
    QStackedWidget *fPagine;
    std::map<TPaginaPratica, PracticePage *> fPerPagina;
    TPaginaPratica fPagina = TPaginaPratica::DatiGenerali;
    bool fMostrata = false;
    int fTipo = 0;
    TScansione *fScansione = nullptr;
};
