/*
 * Fills the menu of a button with the variables a user can insert, each an action whose tooltip
 * shows its name and description. CaricaVariabili empties the menu, adds the rows of the system
 * table that suit the code and, for code "01" with a folder given, the free variables of that
 * practice under two headings. Costruttore makes the actions in the order it is called, so the
 * index put on each table decides the order of the menu. Descriptions may be RTF or plain text;
 * both become HTML.
 */
#include "practice/fields/carica_variabili.h"

#include "base/codepages.h"
#include "common/format_bar.h"
#include "common/global_settings.h"
#include "platform/data/client_dataset.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/system/file_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTextDocument>

namespace
{

constexpr int kLarghezzaSuggerimento = 300;

// Indexed by the TIPO of a free variable less one: TIPO 1 takes the first heading, TIPO 2 the
// second.
const char *const kSezioniLibere[] = {"Variabili libere Proposta di acquisto",
                                      "Variabili libere Preliminare compravendita"};

// The inside of the body of a document's HTML.
QString corpoHtml(const QString &html)
{
    // The opening tag is searched without its closing bracket because it may carry attributes; the
    // text starts after the bracket that ends it. When either body tag is missing the whole input
    // comes back.
    const qsizetype start = html.indexOf(QLatin1String("<body"));
    const qsizetype open = start < 0 ? -1 : html.indexOf(QLatin1Char('>'), start);
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    return open < 0 || end < open ? html : html.mid(open + 1, end - open - 1);
}

QString descrizioneHtml(const QString &descrizione)
{
    // The table holds the RTF as Windows-1252 text.
    const QByteArray bytes =
        QByteArray::fromStdString(base::utf8ToCp1252(descrizione.toUtf8().toStdString()));
    // In plain text the escaping goes first: the other way round the inserted line-break tags
    // would be escaped too and show as text.
    if (!richtext::looksLikeRtf(bytes))
        return descrizione.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    QTextDocument document;
    richtext::readRtf(&document, bytes);
    return corpoHtml(document.toHtml());
}

// Adds headings and variables to the end of the menu. The actions belong to the button, not to the
// menu, and svuota relies on this parentage to know what it may delete.
class Costruttore
{
public:
    Costruttore(QAbstractButton *button, QMenu *menu, bool dataBound)
        : fButton(button), fMenu(menu), fDataBound(dataBound)
    {
    }

    void separatore(const QString &caption)
    {
        auto *item = new QAction(caption, fButton);
        item->setSeparator(true);
        fMenu->addAction(item);
    }

    void variabile(const QString &nome, const QString &descrizione)
    {
        auto *item = new QAction(nome, fButton);
        item->setToolTip(SuggerimentoVariabile(nome, descrizione));
        // The flag is copied into the lambda, since the Costruttore is a local of CaricaVariabili
        // and is gone when the user picks an item.
        QObject::connect(item, &QAction::triggered, item, [item, dataBound = fDataBound] {
            if (dataBound)
                InserisciVariabileDBClick(item);
            else
                InserisciVariabileClick(item);
        });
        fMenu->addAction(item);
    }

private:
    QAbstractButton *fButton;
    QMenu *fMenu;
    bool fDataBound;
};

void svuota(QAbstractButton *button, QMenu *menu)
{
    // Works on a copy of the list, as each removal changes the menu's own. Actions with another
    // parent are only taken out, because deleting them would leave their owner with a dead
    // pointer.
    const QList<QAction *> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        QAction *item = items[i];
        menu->removeAction(item);
        if (item->parent() == button || item->parent() == menu)
            delete item;
    }
}

void caricaTabella(TClientDataSet &tabella, const QString &file, const QString &indice)
{
    tabella.LoadFromFile(file);
    if (!tabella.Active())
        tabella.Open();
    // The index is defined first and then selected by the same name; from there on First and Next
    // follow its fields. IDUNICO closes the key so that rows with equal ORDINE do not collide in a
    // unique index.
    tabella.IndexDefs.Add(QStringLiteral("PrimaryIndex"), indice, ixPrimary | ixUnique);
    tabella.SetIndexName(QStringLiteral("PrimaryIndex"));
}

} // namespace

QString SuggerimentoVariabile(const QString &cNome, const QString &cDescrizione)
{
    // Name and description go in with a single arg call, which replaces both at once: a "%3"
    // inside a name stays text instead of receiving the description.
    return QStringLiteral("<table width=\"%1\"><tr><td><b>%2</b></td></tr><tr><td>%3</td></tr>"
                          "</table>")
        .arg(kLarghezzaSuggerimento)
        .arg(cNome.toHtmlEscaped(), descrizioneHtml(cDescrizione));
}

void CaricaVariabili(const QString &cCodice, QAbstractButton *button, QMenu *menu,
                     const QString &cCartella)
{
    // Without this a second call for the same button would list each variable twice.
    svuota(button, menu);
    menu->setToolTipsVisible(true);
    // Code "01" alone makes the actions call InserisciVariabileDBClick; with any other code they
    // call InserisciVariabileClick.
    Costruttore costruttore(button, menu, cCodice == QLatin1String("01"));

    TClientDataSet tabella;
    caricaTabella(tabella,
                  platform::resolveCaseInsensitive(SystemPath, QStringLiteral("VARIABILI.CDS")),
                  QStringLiteral("ORDINE;IDUNICO"));
    // The fields are looked up once; each read in the loop gives the value of the record the table
    // stands on.
    const TField *tipo = tabella.FieldByName(QStringLiteral("TIPO"));
    const TField *nome = tabella.FieldByName(QStringLiteral("NOME"));
    const TField *descrizione = tabella.FieldByName(QStringLiteral("DESCRIZIONE"));
    const TField *separatore = tabella.FieldByName(QStringLiteral("SEPARATOR"));
    for (tabella.First(); !tabella.Eof(); tabella.Next()) {
        const QString t = tipo->AsString();
        // TIPO "11" is shown for every code, the others only for their own: with code "02" the
        // rows "11" and "02" enter the menu and "03" is passed over.
        if (t != QLatin1String("11") && t != cCodice)
            continue;
        if (separatore->AsBoolean())
            costruttore.separatore(nome->AsString());
        else
            costruttore.variabile(nome->AsString(), descrizione->AsString());
    }

    if (cCodice != QLatin1String("01") || cCartella.isEmpty())
        return;
    TClientDataSet libere;
    caricaTabella(libere,
                  platform::resolveCaseInsensitive(cCartella, QStringLiteral("VARIABILI.XML")),
                  QStringLiteral("TIPO;ORDINE;IDUNICO"));
    const TField *tipoLibero = libere.FieldByName(QStringLiteral("TIPO"));
    const TField *nomeLibero = libere.FieldByName(QStringLiteral("NOME"));
    const TField *descrizioneLibera = libere.FieldByName(QStringLiteral("DESCRIZIONE"));
    // One pass over the table for each TIPO. The heading waits for the first matching row, so a
    // document without free variables gets no empty section, and rows with a TIPO other than 1 or
    // 2 are not listed.
    for (int documento = 1; documento <= 2; ++documento) {
        bool prima = true;
        for (libere.First(); !libere.Eof(); libere.Next()) {
            if (tipoLibero->AsInteger() != documento)
                continue;
            if (prima)
                costruttore.separatore(QLatin1String(kSezioniLibere[documento - 1]));
            prima = false;
            costruttore.variabile(nomeLibero->AsString(), descrizioneLibera->AsString());
        }
    }
}
