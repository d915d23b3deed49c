#pragma once
// The view of the dialogs that import from another document: the path
// editor with its ellipsis on top, the choice boxes in their groups, OK and
// Annulla. `sopra`, when given, goes between the path and the boxes.

#include <QDialog>

#include <utility>
#include <vector>

class DialogoDocumento;
class PannelloScelte;
class QLineEdit;
class QPushButton;
class QToolButton;

class DialogoDocumentoForm : public QDialog
{
    Q_OBJECT
public:
    // Without `lPercorso` the document is given and no path editor shows.
    DialogoDocumentoForm(DialogoDocumento &logica, const QString &cNome, const QString &caption,
                         const std::vector<std::pair<int, int>> &aCelle, QWidget *sopra = nullptr,
                         bool lPercorso = true, QWidget *parent = nullptr);

    QLineEdit *cxButtonEditPATHDOCUMENTO = nullptr;
    QToolButton *cxButtonEditPATHDOCUMENTOButton = nullptr;
    PannelloScelte *Scelte = nullptr;
    QPushButton *cxButtonOK = nullptr;
    QPushButton *cxButtonANNULLA = nullptr;

    // Shows the logic's state again.
    void Aggiorna();

private:
    DialogoDocumento &fLogica;
};

class TCopyDatidaDocQV1;
class TImportaDaQV3;
class TImportaDaQV6;
class QTreeWidget;

class TCopyDatidaDocQV1Form : public DialogoDocumentoForm
{
    Q_OBJECT
public:
    explicit TCopyDatidaDocQV1Form(TCopyDatidaDocQV1 &logica, QWidget *parent = nullptr);
};

class TImportaDaQV6Form : public DialogoDocumentoForm
{
    Q_OBJECT
public:
    explicit TImportaDaQV6Form(TImportaDaQV6 &logica, QWidget *parent = nullptr);
};

class TImportaDaQV3Form : public DialogoDocumentoForm
{
    Q_OBJECT
public:
    explicit TImportaDaQV3Form(TImportaDaQV3 &logica, QWidget *parent = nullptr);

    // Columns: check, kind (hidden), description, id (hidden).
    QTreeWidget *cxTreeListIMMOBILI = nullptr;

private:
    void caricaAlbero();
    void mostraSpunte();

    TImportaDaQV3 &fQV3;
};
