#pragma once
// The rich-text panel of the program's text editors that are bound to no
// field (the base-text editor, the contract editors): the format bar with
// bold, italic, underline, alignment, the sixteen text colours, undo and
// redo and the variables list, the editor with spell checking, and its
// text popup with "Incolla come testo".

#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;
class QTextEdit;
class QToolButton;

// The colours of the colour menu: caption and Windows colour value
// (0x00BBGGRR), in menu order.
struct ColoreTesto {
    const char *caption;
    int tag;
};
extern const ColoreTesto kColoriTesto[16];

class TPannelloTesto : public QWidget
{
    Q_OBJECT
public:
    explicit TPannelloTesto(QWidget *parent = nullptr);
    ~TPannelloTesto() override;

    // Fills "Elenco variabili" with the variables of kind cCodice ("10"
    // base texts, "01" contracts); disabled when the table cannot be read.
    void caricaVariabili(const QString &cCodice);

    QTextEdit *cxDBRichEditTESTO;
    QToolButton *cxButtonCOLOR;
    QToolButton *cxButtonUNDO;
    QToolButton *cxButtonREDO;
    QPushButton *cxButtonVARIABILI;
    QMenu *PopupMenuCOLORI;

    // A button of the format bar's own, after the others.
    QToolButton *AggiungiPulsante(const char *name, const char *icon, const QString &tip);
    // When set, the text popup ends with "Visualizza editor ...", which
    // calls it.
    std::function<void()> VisualizzaEditor;

    // The text popup, built each time it opens.
    QMenu *creaMenuTesto();

private:
    QWidget *fBarra;
};
