/*
 * Shows the pages of a practice as a two-level tree, with groups on top and page entries below.
 * The constructor builds the rows once, and each entry carries its page number in an item role
 * that activation, lookup and visibility all read back. A change of contract kind only hides or
 * shows rows, so positions stay stable. Choices of the user leave as signals, while marking a page
 * or folding groups from code blocks the tree's signals so that it is not taken for a choice.
 */
#include "practice/window/barra_navigazione.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>

namespace
{

constexpr int kRuoloPagina = Qt::UserRole + 1;

} // namespace

NavigationBar::NavigationBar(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("dxNavBar1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIndentation(14);
    setIconSize(QSize(20, 20));
    setUniformRowHeights(false);
    // Folding is handled in voceAttivata, so the tree's own toggle is turned off.
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Navigazione della pratica"));

    const auto gruppi = GruppiNavigazione();
    for (const TGruppoNavigazione &g : gruppi) {
        auto *group = new QTreeWidgetItem(this, {QString::fromUtf8(g.caption)});
        QFont font = group->font(0);
        font.setBold(true);
        group->setFont(0, font);
        // Enabled but not selectable: a group row still reacts to a click, yet the selection mark
        // can rest only on a page entry.
        group->setFlags(Qt::ItemIsEnabled);
        group->setSizeHint(0, QSize(0, fontMetrics().height() + 12));
        for (const TVoceNavigazione &v : g.voci) {
            auto *item = new QTreeWidgetItem(group, {QString::fromUtf8(v.caption)});
            item->setIcon(0, QIcon::fromTheme(QLatin1String(v.icona)));
            item->setData(0, kRuoloPagina, int(v.pagina));
            // The row is never lower than the 20-pixel icon plus 8: a font height of 16 gives 28,
            // one of 24 gives 32.
            item->setSizeHint(0, QSize(0, std::max(fontMetrics().height(), 20) + 8));
        }
        group->setExpanded(true);
    }
    // Kind 1 is the starting state until the owner sets the practice's own.
    setTipoContratto(1);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { voceAttivata(item); });
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { voceAttivata(item); });
    // Connected after the rows are built, so the setExpanded calls above announce no opened group.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (!item->parent())
            emit gruppoAperto(item->text(0));
    });
}

// Hidden rows are measured as well, so the width does not jump when the contract kind changes. An
// entry whose text takes 100 pixels needs 100 + 28 + 20 + 24 = 172.
QSize NavigationBar::sizeHint() const
{
    int width = 0;
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = topLevelItem(g);
        QFont bold = group->font(0);
        width = std::max(width, QFontMetrics(bold).horizontalAdvance(group->text(0)) + 40);
        for (int i = 0; i < group->childCount(); ++i)
            width = std::max(width, fontMetrics().horizontalAdvance(group->child(i)->text(0)) +
                                        indentation() * 2 + iconSize().width() + 24);
    }
    return {width, QTreeWidget::sizeHint().height()};
}

void NavigationBar::setTipoContratto(int nTipoContratto)
{
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = topLevelItem(g);
        // The group's position in the tree is its index in GruppiNavigazione, because the
        // constructor adds the groups in that order; inserting or sorting rows elsewhere would
        // break this match.
        group->setHidden(!GruppoNavigazioneVisibile(g, nTipoContratto));
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *item = group->child(i);
            const auto pagina = TPaginaPratica(item->data(0, kRuoloPagina).toInt());
            item->setHidden(!VoceNavigazioneVisibile(pagina, nTipoContratto));
        }
    }
}

// Hidden entries are found too; a page without an entry gives nullptr, which callers must check.
QTreeWidgetItem *NavigationBar::voce(TPaginaPratica pagina) const
{
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, kRuoloPagina).toInt() == int(pagina))
                return group->child(i);
    }
    return nullptr;
}

void NavigationBar::segnaPagina(TPaginaPratica pagina)
{
    if (QTreeWidgetItem *item = voce(pagina)) {
        // Keeps listeners from hearing this change of current row as if the user had made it.
        const QSignalBlocker blocker(this);
        setCurrentItem(item);
    }
}

int NavigationBar::altezzaSchermo() const
{
    // A positive stored height takes precedence over the real screen; 1080 serves when there is no
    // screen, which counts as a large one.
    if (fAltezzaSchermo > 0)
        return fAltezzaSchermo;
    const QScreen *s = screen();
    return s ? s->geometry().height() : 1080;
}

void NavigationBar::piegaSuSchermoPiccolo()
{
    // A height of exactly 768 still folds the groups. A larger screen leaves them as they are and
    // does not unfold them again.
    if (altezzaSchermo() > 768)
        return;
    const QSignalBlocker blocker(this);
    gruppo(kGruppoProposta)->setExpanded(false);
    gruppo(kGruppoPreliminare)->setExpanded(false);
}

void NavigationBar::chiudiGruppo(const QString &titolo)
{
    // The title is the same caption that gruppoAperto carries; one that matches no group changes
    // nothing.
    const QSignalBlocker blocker(this);
    for (int g = 0; g < topLevelItemCount(); ++g)
        if (topLevelItem(g)->text(0) == titolo)
            topLevelItem(g)->setExpanded(false);
}

// Mouse, activation and keyboard all end here. Unfolding a group raises itemExpanded and through
// it gruppoAperto, while an entry emits the page stored in its role.
void NavigationBar::voceAttivata(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (!item->parent()) {
        // A group row folds or unfolds its group.
        item->setExpanded(!item->isExpanded());
        return;
    }
    emit paginaScelta(TPaginaPratica(item->data(0, kRuoloPagina).toInt()));
}

void NavigationBar::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        currentItem()) {
        voceAttivata(currentItem());
        // The base class is skipped for these keys, because its own handling of Return could
        // activate the same row a second time.
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void NavigationBar::applicaAspetto(const QColor &sfondo, const QColor &testo)
{
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = topLevelItem(g);
        // An invalid colour sets an empty brush, which removes the row's own colour and lets the
        // palette show again; background and text are decided separately.
        group->setBackground(0, sfondo.isValid() ? QBrush(sfondo) : QBrush());
        group->setForeground(0, testo.isValid() ? QBrush(testo) : QBrush());
    }
}
