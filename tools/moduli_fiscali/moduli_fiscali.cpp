/*
 * Turns the geometry of each form into the files the program reads. Each geometry is built once
 * and used twice, first to draw the PDF templates and then to fill the positions tables, so boxes
 * and positions come from the same coordinates. The F24 has a second table, for its editable
 * sequence.
 */
#include "moduli_fiscali.h"

#include "platform/data/client_dataset.h"
#include "platform/report/report_system.h"

#include <QDir>

namespace
{

// Draws the pages `prima` to `ultima` (1-based) of the form as one file.
void scriviModello(const GeometriaModulo &g, int prima, int ultima, const QString &cTitolo,
                   const QString &cFile)
{
    report::TRvSystem rv;
    rv.info.title = cTitolo;
    rv.info.author = QStringLiteral("Morvel Srl");
    rv.info.creator = QStringLiteral("Lantica");
    // Has to be set before Execute, which produces the file. The captures by reference hold
    // because Execute is called in this same function.
    rv.OnPrint = [&](report::TBaseReport &r) {
        for (int p = prima; p <= ultima; ++p) {
            // A new page is asked for only between pages, so a single-page file gets none.
            if (p > prima)
                r.NewPage();
            DisegnaPagina(r, g.pagine[size_t(p - 1)]);
        }
    };
    rv.Execute(cFile);
}

// The sequence is passed apart from the geometry because the F24 has two, and `editabile` must
// match the one given.
void scriviPosizioni(const GeometriaModulo &g, const std::vector<Casella> &caselle, bool editabile,
                     const QString &cFile)
{
    TClientDataSet tabella;
    ScriviPosizioni(g, caselle, editabile, tabella);
    tabella.SaveToFile(cFile);
}

} // namespace

void GeneraModuliFiscali(const QString &cCartellaSistema)
{
    const QDir sistema(cCartellaSistema);
    const auto cartella = [&sistema](const QString &nome) {
        sistema.mkpath(nome);
        return QDir(sistema.filePath(nome));
    };

    const QDir m69 = cartella(QStringLiteral("MODELLO69"));
    const GeometriaModulo g69 = GeometriaModello69();
    // Modello 69 gets one file per page, so first and last page coincide; the other two forms put
    // their three copies in one file.
    for (int p = 1; p <= 3; ++p)
        scriviModello(g69, p, p, QStringLiteral("Modello 69"),
                      m69.filePath(QStringLiteral("MODELLO69_%1.PDF").arg(p)));
    scriviPosizioni(g69, g69.posizioni, false, m69.filePath(QStringLiteral("POSIZIONI.CDS")));

    const QDir f23 = cartella(QStringLiteral("MODELLOF23"));
    const GeometriaModulo g23 = GeometriaModelloF23();
    scriviModello(g23, 1, 3, QStringLiteral("Modello F23"),
                  f23.filePath(QStringLiteral("F23.PDF")));
    scriviPosizioni(g23, g23.posizioni, false, f23.filePath(QStringLiteral("POSIZIONI.CDS")));

    const QDir f24 = cartella(QStringLiteral("MODELLOF24"));
    const GeometriaModulo g24 = GeometriaModelloF24();
    scriviModello(g24, 1, 3, QStringLiteral("Modello F24"),
                  f24.filePath(QStringLiteral("MODELLOF24.PDF")));
    scriviPosizioni(g24, g24.posizioni, false, f24.filePath(QStringLiteral("POSIZIONI.CDS")));
    scriviPosizioni(g24, g24.posizioniEditabili, true,
                    f24.filePath(QStringLiteral("POSIZIONIMOD.CDS")));
}
