#pragma once
// The navigation bar on the left of the practice window: the groups of
// pages, collapsible, with one item per page. Arrows move between items,
// Enter or a click shows the page, Left and Right fold and unfold a group.
// On a screen at most 768 pixels high the document groups start folded; the
// window decides which groups an unfolded one folds.

#include "practice/window/pagine_pratica.h"

#include <QTreeWidget>

class NavigationBar : public QTreeWidget
{
    Q_OBJECT
public:
    explicit NavigationBar(QWidget *parent = nullptr);

    // Shows the items and groups that a practice of this kind offers.
    void setTipoContratto(int nTipoContratto);
    // The item of a page, null for none.
    QTreeWidgetItem *voce(TPaginaPratica pagina) const;
    QTreeWidgetItem *gruppo(int nGruppo) const { return topLevelItem(nGruppo); }
    // Makes the page's item current without showing the page again.
    void segnaPagina(TPaginaPratica pagina);
    // The screen height that decides the small-screen behaviour; the
    // window's screen unless set (tests set it).
    void setAltezzaSchermo(int altezza) { fAltezzaSchermo = altezza; }
    int altezzaSchermo() const;
    // Folds the document groups on a small screen, as when a window opens.
    void piegaSuSchermoPiccolo();
    // Folds the group of this title without telling anyone.
    void chiudiGruppo(const QString &titolo);
    // The skin's header colours on the group rows; invalid colours give the
    // flat look of the standard palette.
    void applicaAspetto(const QColor &sfondo, const QColor &testo);
    QSize sizeHint() const override;

signals:
    void paginaScelta(TPaginaPratica pagina);
    // The user unfolded the group of this title.
    void gruppoAperto(const QString &titolo);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void voceAttivata(QTreeWidgetItem *item);

    int fAltezzaSchermo = 0;
};
