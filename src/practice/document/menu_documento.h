#pragma once
// The document commands on a main window: the File menu with its New
// submenu, Open, Close, Save, Save as, the recent files and Exit, and the
// practice windows as MDI children of the window's MDI area.

#include "practice/document/comandi_documento.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;
class TPraticaForm;

class DocumentMenu : public QObject, public PracticeHost
{
    Q_OBJECT

public:
    // Adds the menu at the front of the window's menu bar and reads the
    // recent files.
    DocumentMenu(QMainWindow *mainWindow, QMdiArea *mdiArea);
    ~DocumentMenu() override;

    DocumentCommands commands{*this};

    QMenu *MenuFile;
    QMenu *SubItemNuovo;
    QAction *btnNuovo[4];
    QAction *btnApri;
    QAction *btnChiudi;
    QAction *btnSalva;
    QAction *btnSalvaConNome;
    QAction *btnEsci;
    QMenu *btnMRUItem;

    TPraticaForm *activeForm() const;

    // PracticeHost
    std::vector<TPratica *> practices() override;
    TPratica *activePractice() override;
    TPratica *createPractice() override;
    void destroyPractice(TPratica *practice) override;
    void closePractice(TPratica *practice) override;
    void activatePractice(TPratica *practice) override;
    void setPracticeCaption(TPratica *practice, const QString &caption) override;
    void setPracticeEnabled(TPratica *practice, bool enabled) override;
    void closeMainWindow() override;
    void updateItems() override;
    void showProgress(int position) override;

    // The menu object of a main window, when one was made for it.
    static DocumentMenu *of(QMainWindow *mainWindow);

signals:
    // The items were brought up to date (a practice opened, closed or
    // became active): the window's other items follow.
    void itemsUpdated();

private:
    TPraticaForm *formOf(TPratica *practice) const;
    void riempiRecenti();

    QPointer<QMainWindow> m_mainWindow;
    QPointer<QMdiArea> m_mdiArea;
};
