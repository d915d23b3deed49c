#pragma once
// One page of the practice window, built from its description: a title,
// the page's lists in titled boxes, and its groups of editors with aligned
// labels, each editor bound to its field. The page is bound to the
// practice's datasets once they are loaded, and the numbered document
// fields are bound again whenever another document is shown.

#include "practice/window/descrizione_pagine.h"
#include "practice/window/vista_pratica.h"

#include "platform/data/grid_column.h"

#include <QHash>
#include <QWidget>

#include <vector>

class DataGrid;
class FieldBinder;
class GruppoAllegati;
class QAbstractItemView;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QToolButton;
class QTabWidget;
class QTextEdit;
class PaginaLotti;
class RtfFieldBinder;
class TDataSet;
class TPratica;

class PracticePage : public QWidget
{
    Q_OBJECT
public:
    PracticePage(const TDescrizionePagina &descrizione, TPratica &pratica,
                 QWidget *parent = nullptr);

    const TDescrizionePagina &descrizione() const { return fDescrizione; }
    // Binds the lists and editors to the practice's open datasets; the
    // numbered fields to those of document nDocumento.
    void collega(int nDocumento);
    // The list that takes the focus when the page is shown; null for a page
    // without one.
    QAbstractItemView *elencoPrincipale() const;
    QList<QAbstractItemView *> elenchi() const { return fElenchi; }
    // The first editor, for a page without a list.
    QWidget *primoEditore() const { return fPrimoEditore; }
    // The attachments box (the register's list on the documents page);
    // null on a page without one.
    GruppoAllegati *allegati() const { return fAllegati; }
    // The photo of the photo page, the cover picture of the print options;
    // null elsewhere.
    QLabel *fotografia() const { return fFotografia; }
    // "Visualizza immagine" beside the cover picture.
    QPushButton *visualizzaImmagine() const { return fVisualizza; }

    QLabel *etichetta(const QString &campo) const { return fEtichette.value(campo); }
    QWidget *editore(const QString &campo) const { return fEditori.value(campo); }
    QGroupBox *gruppo(const QString &nome) const { return fGruppi.value(nome); }
    QTabWidget *dettaglio() const { return fDettaglio; }
    // The party detail at least nMinima high and high enough for its first
    // tab's fields, so that they need no scroll bar.
    void impostaAltezzaDettaglio(int nMinima);
    QTabBar *schede() const { return fSchede; }
    QLabel *titolo() const { return fTitolo; }
    // The article page: the article tree's box and the text editor.
    QGroupBox *gruppoAlbero() const { return fGruppoAlbero; }
    QTextEdit *editorTesto() const { return fTesto; }
    // The lots page's views; null on the other pages.
    PaginaLotti *paginaLotti() const { return fLotti; }
    // The article page: fills the variables menu of the text editor from
    // the program's variables and the practice's own (in cCartella).
    void caricaVariabili(const QString &cCartella);
    // Shows or hides an editor together with its label.
    void mostraCampo(const QString &campo, bool visibile);
    // The editor of a dataset's field ("IMMOBILI.AGEVOLAZIONI"); null when
    // the page has none.
    QWidget *editoreCampo(const QString &cTabellaCampo) const;
    // Applies a change of one layout item named by its field, its caption
    // or its group's title; false when the page has no such item.
    bool applicaElemento(const ElementoLayout &elemento);
    // Whether a layout change hid the group (its rows do not show it).
    static bool nascostoDalLayout(const QGroupBox *gruppo);

signals:
    void editRefused(const QString &message);
    // The button of a list's group: the list's menu at that point.
    void menuGruppo(QAbstractItemView *view, const QPoint &global);

private:
    struct Legame {
        FieldBinder *binder;
        QString tabella;
        QString campo; // "#" at the end: numbered
    };
    QWidget *creaElenco(const TElencoPagina &elenco);
    QWidget *creaImmagineFrontespizio();
    void collegaPulsanteGruppo(QGroupBox &box, QAbstractItemView &view);
    QWidget *creaTesto();
    // The article editor's popup: undo, clipboard, paste as plain text and
    // the full-window editor.
    void menuTesto(const QPoint &global);
    QWidget *creaGruppi(std::span<const TGruppoPagina> gruppi);
    QGroupBox *creaGruppo(const TGruppoPagina &gruppo);
    QWidget *creaEditore(const TCampoPagina &campo, const QString &tabella, QWidget *parent);
    // The editor with its buttons beside it, or the editor alone.
    QWidget *conPulsanti(QWidget *editor, const TCampoPagina &campo, const QString &tabella);
    TDataSet *dataSet(const QString &tabella) const;
    // The columns a list shows of `dataSet`, with their footers and texts.
    std::vector<GridColumn> colonne(const QAbstractItemView &view, const TDataSet &dataSet) const;
    // The highlights and the cells a list does not let the user edit.
    void pittura(DataGrid &grid) const;

    const TDescrizionePagina &fDescrizione;
    TPratica &fPratica;
    QLabel *fTitolo = nullptr;
    QTabWidget *fDettaglio = nullptr;
    int fAltezzaDettaglio = 0;
    void adattaDettaglio();
    QTabBar *fSchede = nullptr;
    QGroupBox *fGruppoAlbero = nullptr;
    QTextEdit *fTesto = nullptr;
    PaginaLotti *fLotti = nullptr;
    QPushButton *fVariabili = nullptr;
    RtfFieldBinder *fLegameTesto = nullptr;
    FieldBinder *fLegameDaStampare = nullptr;
    QWidget *fPrimoEditore = nullptr;
    GruppoAllegati *fAllegati = nullptr;
    QLabel *fFotografia = nullptr;
    QPushButton *fVisualizza = nullptr;
    QList<QAbstractItemView *> fElenchi;
    QHash<QString, QLabel *> fEtichette;
    QHash<QString, QWidget *> fEditori;
    QHash<QString, QGroupBox *> fGruppi;
    std::vector<Legame> fLegami;
    struct Pulsante {
        QToolButton *button;
        bool (*disponibile)();
    };
    std::vector<Pulsante> fPulsanti;
};
