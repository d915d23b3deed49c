/*
 * Builds a format bar above a rich-text editor and wires the two together in the constructor. The
 * bar comes first, with its named buttons. Once the editor exists, the format handlers, spell
 * checking, undo state and shortcuts are attached to it. The variables button starts disabled
 * until caricaVariabili gives it a menu, which may happen more than once. The context menu is
 * built afresh for each request, so its entries show the selection, undo and clipboard state of
 * that moment.
 */
#include "compose/pannello_testo.h"

#include "common/controllo_ortografico.h"
#include "common/format_bar.h"
#include "practice/fields/carica_variabili.h"
#include "practice/window/menu_testo_documento.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

const ColoreTesto kColoriTesto[16] = {
    {"Nero", 0},
    {"Marrone", 128},
    {"Verde", 32768},
    {"Verde oliva", 32896},
    {"Blu scuro", 8388608},
    {"Viola", 8388736},
    {"Verde azzuro", 8421376},
    {"Grigio", 8421504},
    {"Argento", 12632256},
    {"Rosso", 255},
    {"Verde limone", 65280},
    {"Giallo", 65535},
    {"Blu", 16711680},
    {"Fucsia", 16711935},
    {"Celeste", 16776960},
    {"Bianco", 16777215},
};

namespace
{

// The bar must already have its layout, because the button is appended to it. The button is a
// child of the bar, which therefore owns it.
QToolButton *pulsante(QWidget *bar, const char *name, const char *icon, const QString &tip,
                      bool checkable)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolTip(tip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    bar->layout()->addWidget(button);
    return button;
}

// The colour button's picture where the icon theme has none: a letter over
// a red bar.
QIcon iconaColore()
{
    QIcon icona = QIcon::fromTheme(QStringLiteral("format-text-color"));
    if (!icona.isNull())
        return icona;
    QPixmap disegno(16, 16);
    // A new pixmap starts with undefined contents, so it is cleared before drawing.
    disegno.fill(Qt::transparent);
    QPainter painter(&disegno);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    // The letter has rows 0 to 12 and the bar rows 13 to 15, which together fill the 16 pixels.
    painter.drawText(QRect(0, 0, 16, 13), Qt::AlignCenter, QStringLiteral("A"));
    painter.fillRect(QRect(2, 13, 12, 3), Qt::red);
    return QIcon(disegno);
}

} // namespace

TPannelloTesto::TPannelloTesto(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelTESTO"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The format bar's handlers find the editor beside the bar.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("FormatBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(2);
    const struct {
        const char *name, *icon, *tip;
    } stili[] = {
        {"cxButtonBOLD", "format-text-bold", "Grassetto (Ctrl+B)"},
        {"cxButtonITALIC", "format-text-italic", "Corsivo (Ctrl+I)"},
        {"cxButtonUNDERLINE", "format-text-underline", "Sottolineato (Ctrl+U)"},
        {"cxButtonLEFT", "format-justify-left", "Allinea a sinistra"},
        {"cxButtonCENTER", "format-justify-center", "Centra"},
        {"cxButtonRIGHT", "format-justify-right", "Allinea a destra"},
    };
    for (const auto &s : stili)
        pulsante(bar, s.name, s.icon, QString::fromUtf8(s.tip), true);
    cxButtonCOLOR =
        pulsante(bar, "cxButtonCOLOR", "format-text-color", QStringLiteral("Colore"), false);
    // Replaces the icon that pulsante took from the theme, which is null where the theme lacks
    // one.
    cxButtonCOLOR->setIcon(iconaColore());
    PopupMenuCOLORI = new QMenu(cxButtonCOLOR);
    PopupMenuCOLORI->setObjectName(QStringLiteral("PopupMenuCOLORI"));
    for (const ColoreTesto &c : kColoriTesto) {
        QAction *item = PopupMenuCOLORI->addAction(QString::fromUtf8(c.caption));
        item->setData(c.tag);
        QPixmap campione(12, 12);
        // The low byte is red, the next green and the third blue. Verde oliva, 32896 or 0x008080,
        // gives red 128, green 128 and blue 0; Blu scuro, 8388608 or 0x800000, gives blue 128
        // alone.
        campione.fill(QColor(c.tag & 0xFF, (c.tag >> 8) & 0xFF, (c.tag >> 16) & 0xFF));
        item->setIcon(QIcon(campione));
        // The action pointer is captured by value, so each entry passes on its own action, whose
        // data holds the colour.
        connect(item, &QAction::triggered, this, [item] { ColoreTestoClick(item); });
    }
    cxButtonCOLOR->setMenu(PopupMenuCOLORI);
    cxButtonCOLOR->setPopupMode(QToolButton::InstantPopup);
    cxButtonUNDO = pulsante(bar, "cxButtonUNDO", "edit-undo", QStringLiteral("Annulla"), false);
    cxButtonREDO = pulsante(bar, "cxButtonREDO", "edit-redo", QStringLiteral("Ripristina"), false);
    fBarra = bar;
    // The stretch must stand directly before the variables button: AggiungiPulsante works out its
    // insertion place from that.
    barLayout->addStretch();
    cxButtonVARIABILI = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")),
                                        QStringLiteral("Elenco variabili"), bar);
    cxButtonVARIABILI->setObjectName(QStringLiteral("cxButtonVARIABILI"));
    cxButtonVARIABILI->setEnabled(false);
    barLayout->addWidget(cxButtonVARIABILI);
    layout->addWidget(bar);

    cxDBRichEditTESTO = new QTextEdit(this);
    cxDBRichEditTESTO->setObjectName(QStringLiteral("cxDBRichEditTESTO"));
    cxDBRichEditTESTO->setAcceptRichText(true);
    cxDBRichEditTESTO->setTabChangesFocus(false);
    cxDBRichEditTESTO->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(cxDBRichEditTESTO, 1);
    // Done here because both the bar, with all its buttons, and the editor now exist as children
    // of the panel.
    CollegaBarraFormato(cxDBRichEditTESTO);
    AttivaControlloOrtografico(cxDBRichEditTESTO);
    connect(cxButtonUNDO, &QToolButton::clicked, cxDBRichEditTESTO, &QTextEdit::undo);
    connect(cxButtonREDO, &QToolButton::clicked, cxDBRichEditTESTO, &QTextEdit::redo);
    // Reads both states from the document and ignores the signal's own argument, so the same
    // lambda serves both signals.
    const auto aggiornaAnnulla = [this] {
        cxButtonUNDO->setEnabled(cxDBRichEditTESTO->document()->isUndoAvailable());
        cxButtonREDO->setEnabled(cxDBRichEditTESTO->document()->isRedoAvailable());
    };
    // These connections belong to the document the editor has now. Giving the editor another one
    // with setDocument would leave the buttons following the old one.
    connect(cxDBRichEditTESTO->document(), &QTextDocument::undoAvailable, this, aggiornaAnnulla);
    connect(cxDBRichEditTESTO->document(), &QTextDocument::redoAvailable, this, aggiornaAnnulla);
    // The signals come only on a change, so the initial state is set by hand.
    aggiornaAnnulla();

    // WidgetShortcut limits the keys to the moments when the editor itself has the focus. The
    // editor is the parent and deletes the shortcut.
    const auto tasto = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, cxDBRichEditTESTO, slot, Qt::WidgetShortcut);
        Q_UNUSED(s);
    };
    tasto(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
          [this] { IncollaComeTesto(*cxDBRichEditTESTO); });
    tasto(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
          [this] { cxDBRichEditTESTO->selectAll(); });
    // The editor then emits a signal instead of opening its standard menu.
    cxDBRichEditTESTO->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxDBRichEditTESTO, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        QMenu *menu = creaMenuTesto();
        // For a scroll area the position comes in viewport coordinates, hence the mapping through
        // the viewport. The call returns once the menu is closed.
        menu->exec(cxDBRichEditTESTO->viewport()->mapToGlobal(at));
        // The menu is a child of the editor, so without this each opening would leave one more
        // behind until the panel goes.
        delete menu;
    });
}

// The editor is still alive here: QWidget deletes the children only after this body has run.
TPannelloTesto::~TPannelloTesto()
{
    DisattivaControlloOrtografico(cxDBRichEditTESTO);
}

// Fills a new menu and then swaps it for the old one, so repeated calls do not add up entries.
void TPannelloTesto::caricaVariabili(const QString &cCodice)
{
    auto *menu = new QMenu(cxButtonVARIABILI);
    menu->setObjectName(QStringLiteral("PopupMenuVARIABILI"));
    try {
        CaricaVariabili(cCodice, cxButtonVARIABILI, menu);
    } catch (const std::exception &) {
        // Without its table no variable can be offered; the text is still
        // edited.
        menu->clear();
    }
    // setMenu does not take ownership, so the previous menu is deleted explicitly. On the first
    // call there is none, and deleting null does nothing.
    delete cxButtonVARIABILI->menu();
    cxButtonVARIABILI->setMenu(menu);
    cxButtonVARIABILI->setEnabled(!menu->isEmpty());
}

QToolButton *TPannelloTesto::AggiungiPulsante(const char *name, const char *icon,
                                              const QString &tip)
{
    auto *layout = static_cast<QHBoxLayout *>(fBarra->layout());
    QToolButton *button = pulsante(fBarra, name, icon, tip, false);
    layout->removeWidget(button);
    // Before the stretch that keeps the variables at the right.
    layout->insertWidget(layout->indexOf(cxButtonVARIABILI) - 1, button);
    return button;
}

// The caller must delete the menu. Whether an entry is enabled is decided here and not updated
// while the menu is open.
QMenu *TPannelloTesto::creaMenuTesto()
{
    QTextEdit *e = cxDBRichEditTESTO;
    auto *menu = new QMenu(e);
    menu->setObjectName(QStringLiteral("PopupMenuRichedit"));
    const bool selezione = e->textCursor().hasSelection();
    const bool scrivibile = !e->isReadOnly();
    const struct {
        const char *caption;
        QKeySequence keys;
        bool attiva;
        std::function<void()> esegui;
    } voci[] = {
        {"Annulla", QKeySequence(Qt::CTRL | Qt::Key_Z),
         scrivibile && e->document()->isUndoAvailable(), [e] { e->undo(); }},
        {"Taglia", QKeySequence(Qt::CTRL | Qt::Key_X), scrivibile && selezione, [e] { e->cut(); }},
        {"Copia", QKeySequence(Qt::CTRL | Qt::Key_C), selezione, [e] { e->copy(); }},
        {"Incolla", QKeySequence(Qt::CTRL | Qt::Key_V), scrivibile && e->canPaste(),
         [e] { e->paste(); }},
        {"Incolla come testo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
         scrivibile && e->canPaste(), [e] { IncollaComeTesto(*e); }},
        {"Seleziona tutto", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), true,
         [e] { e->selectAll(); }},
    };
    for (const auto &v : voci) {
        // The separators depend on the captions: changing one of these two in the table above
        // without changing it here loses its separator.
        if (QLatin1String(v.caption) == QLatin1String("Taglia") ||
            QLatin1String(v.caption) == QLatin1String("Seleziona tutto"))
            menu->addSeparator();
        QAction *action = menu->addAction(QString::fromUtf8(v.caption));
        action->setShortcut(v.keys);
        action->setEnabled(v.attiva);
        // The connection keeps its own copy of the function, so it still works after voci is gone.
        connect(action, &QAction::triggered, e, v.esegui);
    }
    if (VisualizzaEditor) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Visualizza editor ...")), &QAction::triggered, this,
                [this] { VisualizzaEditor(); });
    }
    return menu;
}
