#pragma once
// The attachments box of a page: the list of the current row's files (or
// of the register's documents), opened by a double click, the explorer and
// scanner buttons and the JPEG quality of the pages a scan makes there.

#include "practice/attachments/allegati.h"

#include <QGroupBox>

#include <functional>

class QSlider;
class QToolButton;
class QTreeWidget;

class GruppoAllegati : public QGroupBox
{
    Q_OBJECT
public:
    // `nomeElenco` names the list ("cxGridIPOALLEGATI").
    GruppoAllegati(const QString &titolo, const QString &nomeElenco, QWidget *parent = nullptr);

    QTreeWidget *elenco() const { return fElenco; }
    QToolButton *esplora() const { return fEsplora; }
    QToolButton *scanner() const { return fScanner; }
    QSlider *compressione() const { return fCompressione; }

    void mostra(const QList<VoceAllegato> &voci);
    // The full path of the focused entry; empty when none.
    QString selezionato() const;

signals:
    void scansione();

private:
    QTreeWidget *fElenco;
    QToolButton *fEsplora;
    QToolButton *fScanner;
    QSlider *fCompressione;
};

// Lets `widget` take files dropped from the desktop: `dropped` receives the
// local files of each drop.
void AccettaFileTrascinati(QWidget *widget, std::function<void(const QStringList &)> dropped);
