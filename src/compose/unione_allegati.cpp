/*
 * Appends the attachments to the rendered report, adds an outline and saves the result over the
 * report file. One Unione keeps the editor open through the whole run: conDivisori or
 * senzaDivisori appends the pages, indice then writes the outline, and the save comes last. The
 * outline must wait for the merge because conDivisori collects the divider entries on the way.
 */
#include "compose/unione_allegati.h"

#include "platform/pdf/pdf_editor.h"
#include "platform/report/document_info.h"

#include <QFileInfo>

namespace
{

class Unione
{
public:
    explicit Unione(const UnioneAllegati &u) : u(u), editor(u.cFileRelazione) {}

    // A file that cannot be appended is noted by name and skipped, so one bad attachment does not
    // stop the merge.
    void accoda(const QString &cFile)
    {
        try {
            editor.AppendDocument(cFile);
        } catch (const std::exception &) {
            illeggibili << QFileInfo(cFile).fileName();
        }
    }
    void fotografie(const CapitoloAllegati &capitolo)
    {
        bool lDeletePageOne = false;
        const QString cFile = u.StampaDocumentazioneFotografica(capitolo, lDeletePageOne);
        if (cFile.isEmpty())
            return;
        pdf::PdfEditor foto(cFile);
        // The first page goes only when another remains, so the deletion never leaves the file
        // without pages.
        if (lDeletePageOne && foto.PageCount() > 1)
            foto.DeletePages(1);
        foto.Save(cFile);
        accoda(cFile);
    }
    void conDivisori()
    {
        for (const CapitoloAllegati &capitolo : CapitoliAllegati(u.cCartella)) {
            // The page is taken before the divider is appended: after 12 pages its entry points to
            // 13.
            divisori.push_back({capitolo.cTitoloAllegati, editor.PageCount() + 1, {}, 0});
            accoda(u.StampaDivisorioAllegati(capitolo));
            if (capitolo.Fotografie()) {
                fotografie(capitolo);
                continue;
            }
            for (const QString &cCodice : capitolo.slCodAllegati)
                for (const QString &cFile : FilePDFAllegato(u.cCartella, cCodice))
                    accoda(cFile);
        }
    }
    void senzaDivisori()
    {
        bool lFotografie = false;
        for (const QString &cFile : u.slAllegati) {
            if (!QFileInfo::exists(cFile))
                continue;
            if (cFile.endsWith(QStringLiteral(".PDF"), Qt::CaseInsensitive)) {
                accoda(cFile);
            } else if (!lFotografie) {
                // The photo pages are asked for the folder, not for one file, so the first
                // existing file that is not a PDF adds them at its place and later ones add
                // nothing.
                lFotografie = true;
                fotografie(FotografieAllegati(u.cCartella));
            }
        }
    }
    void indice()
    {
        pdf::OutlineItem radice{QStringLiteral("RELAZIONE TECNICA"), 1, {}, 0};
        for (int i = 0; i < u.slCapitoli.size(); ++i) {
            const size_t n = size_t(i);
            // Positions hold Y less the page height, so 297 is added back: -250 gives 47. A result
            // below 0 becomes 0, as does a missing position; a missing page falls back to 2.
            const int nPagina = n < u.aPagine.size() ? u.aPagine[n] : 2;
            const double nTop = n < u.aPosizioni.size() ? u.aPosizioni[n] + 297 : 0;
            radice.children.push_back({u.slCapitoli[i], nPagina, {}, std::max(0.0, nTop)});
        }
        for (const pdf::OutlineItem &d : divisori)
            radice.children.push_back(d);
        editor.SetOutline({radice});
        editor.SetPageMode(pdf::PageMode::UseOutlines);
    }

    const UnioneAllegati &u;
    pdf::PdfEditor editor;
    std::vector<pdf::OutlineItem> divisori;
    QStringList illeggibili;
};

} // namespace

QStringList UnisciAllegatiRelazione(const UnioneAllegati &u)
{
    Unione unione(u);
    if (u.lDivisori)
        unione.conDivisori();
    else
        unione.senzaDivisori();
    unione.indice();
    unione.editor.Save(u.cFileRelazione);
    return unione.illeggibili;
}
