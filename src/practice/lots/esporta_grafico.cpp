/*
 * Asks for a file name, draws the whole chart into one image, writes it in the chosen format and
 * offers to open the result. A BMP goes straight to its target, while a JPG or a PDF starts as a
 * BMP in a working folder and the converter's product is then moved to the chosen name. Failed
 * writes and conversions come back as false to the click handler, which shows the message.
 */
#include "practice/lots/esporta_grafico.h"

#include "common/apri_file.h"
#include "common/clessidra.h"
#include "common/global_settings.h"
#include "common/immagini.h"
#include "common/messaggi.h"
#include "platform/image/bitmap.h"
#include "platform/orgchart/org_chart.h"
#include "platform/ui/dialog_service.h"
#include "practice/document/pratica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace
{

struct Formato {
    const char *filtro;
    const char *estensione;
};

Formato formato(TFormatoGrafico f)
{
    switch (f) {
    case TFormatoGrafico::Bmp:
        return {"Immagine BMP (*.BMP)", "BMP"};
    case TFormatoGrafico::Jpg:
        return {"Immagine JPG (*.JPG)", "JPG"};
    case TFormatoGrafico::Pdf:
        return {"Documento PDF (*.PDF)", "PDF"};
    }
    return {"", ""};
}

// Cuts the last suffix with its dot, so "a.v2.doc" gives "a.v2"; a name without a suffix comes
// back unchanged.
QString senzaEstensione(const QString &cFile)
{
    const QString suffix = QFileInfo(cFile).suffix();
    return suffix.isEmpty() ? cFile : cFile.left(cFile.size() - suffix.size() - 1);
}

bool scriviBmp(const QImage &picture, const QString &cFile)
{
    // QSaveFile replaces the target at commit, so a write that fails halfway leaves an earlier
    // file as it was.
    QSaveFile out(cFile);
    return out.open(QIODevice::WriteOnly) && picture.save(&out, "BMP") && out.commit();
}

// The converted file put under the name chosen, replacing the file the
// user agreed to replace.
bool portaAlNomeScelto(const QString &cProdotto, const QString &cFile)
{
    // Checked before the removal below, so that a conversion without a product does not cost the
    // user the old file. The removal itself is needed because QFile::rename does not overwrite.
    if (!QFileInfo::exists(cProdotto))
        return false;
    QFile::remove(cFile);
    return QFile::rename(cProdotto, cFile);
}

} // namespace

QString NomeGraficoLotti(const QString &cNomeFilePraticaQV)
{
    if (cNomeFilePraticaQV.isEmpty())
        return QStringLiteral("Lotti e porzioni");
    return QStringLiteral("Lotti e porzioni (") +
           QFileInfo(senzaEstensione(cNomeFilePraticaQV)).fileName() + QLatin1Char(')');
}

bool SalvaGraficoLotti(const QImage &picture, const QString &cFile, TFormatoGrafico f)
{
    if (f == TFormatoGrafico::Bmp)
        return scriviBmp(picture, cFile) && QFileInfo::exists(cFile);
    // The converters write beside their source under names of their own:
    // they work in a folder of their own beside the chosen file, so that no
    // other file of the folder is touched and only the chosen name is left.
    QTemporaryDir lavoro(QFileInfo(cFile).dir().filePath(QStringLiteral(".grafico-XXXXXX")));
    // Creation fails when the chosen folder is missing or not writable. The working folder and
    // what is left in it go when lavoro leaves scope, on each return below.
    if (!lavoro.isValid())
        return false;
    const QString cBmp = lavoro.filePath(QStringLiteral("grafico.BMP"));
    if (!scriviBmp(picture, cBmp))
        return false;
    // An invalid graphic raised by a converter becomes the same false as a failed write, so the
    // caller has one failure path.
    try {
        if (f == TFormatoGrafico::Jpg)
            return AllegaImmagine(cBmp, nullptr) &&
                   portaAlNomeScelto(lavoro.filePath(QStringLiteral("grafico.JPG")), cFile);
        return ImmagineInPDF(cBmp) &&
               portaAlNomeScelto(lavoro.filePath(QStringLiteral("grafico.PDF")), cFile);
    } catch (const image::EInvalidGraphic &) {
        return false;
    }
}

void MenuItemESPORTABMPClick(OrgChart &chart, const TPratica &pratica, TFormatoGrafico f)
{
    const Formato scelta = formato(f);
    platform::FileRequest request;
    request.folder = TempPath;
    request.fileName = NomeGraficoLotti(pratica.cNomeFilePraticaQV);
    request.filters = {QLatin1String(scelta.filtro)};
    request.defaultSuffix = QLatin1String(scelta.estensione);
    const QString cFile = platform::dialogs().saveFile(request);
    if (cFile.isEmpty())
        return;
    bool lScritto = false;
    {
        Clessidra clessidra;
        // Expanding comes before the picture so that collapsed branches are drawn too; the chart
        // stays expanded and without a selection afterwards.
        chart.fullExpand();
        chart.clearSelection();
        lScritto = SalvaGraficoLotti(chart.picture(), cFile, f);
    }
    const QString cNome = QDir::toNativeSeparators(cFile);
    if (!lScritto || !QFileInfo::exists(cFile)) {
        MessaggioErrore(QStringLiteral("Errore durante la creazione del file ") + cNome);
        return;
    }
    if (DomandaSiNo(QStringLiteral("Il grafico dei lotti è stato correttamente salvato nel file"
                                   "\n\n") +
                        cNome + QStringLiteral("\n\nSi desidera visualizzare il file?"),
                    platform::Button::No))
        ApriFile(cFile);
}
