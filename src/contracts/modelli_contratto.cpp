/*
 * Locates the model libraries and contract files, opens a practice's contract tree and vets the
 * names of new models. Kind 1 selects the proposal, and any other number falls to the preliminary
 * contract. A load starts in CaricaAlberoContratto, which picks the tree and its file by kind,
 * lets ApriAlberoContratto read and index it, and then attaches the handlers that tie the tree to
 * its practice.
 */
#include "contracts/modelli_contratto.h"

#include "common/file_output.h"
#include "common/global_settings.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"
#include "practice/fields/gestori_form.h"

#include <QFileInfo>

QString CartellaModelli(int nTipo)
{
    return platform::resolveCaseInsensitive(SystemPath, nTipo == 1 ? QStringLiteral("PROPOSTE")
                                                                   : QStringLiteral("PRELIMINARI"));
}

QStringList ElencoModelli(int nTipo)
{
    QStringList file;
    CercaFile(CartellaModelli(nTipo), QStringLiteral("*.XML"), file, false);
    QStringList nomi;
    for (const QString &cFile : std::as_const(file)) {
        const QFileInfo info(cFile);
        // A folder that happens to match the pattern is left out. Chopping four characters removes
        // the extension, so "BASE.XML" is listed as "BASE".
        if (info.isFile())
            nomi << info.fileName().chopped(4);
    }
    return nomi;
}

QString NomeTipoContratto(int nTipo)
{
    return nTipo == 1 ? QStringLiteral("proposta di acquisto")
                      : QStringLiteral("preliminare di compravendita");
}

TClientDataSet &AlberoContratto(TPratica &pratica, int nTipo)
{
    return nTipo == 1 ? pratica.ClientDataSetPROPOSTA : pratica.ClientDataSetPRELIMINARE;
}

QString FileAlberoContratto(const TPratica &pratica, int nTipo)
{
    return platform::resolveCaseInsensitive(pratica.cArchivioPath,
                                            nTipo == 1 ? QStringLiteral("PROPOSTA.XML")
                                                       : QStringLiteral("PRELIMINARE.XML"));
}

void ApriAlberoContratto(TClientDataSet &albero, const QString &cFile)
{
    albero.Close();
    albero.LoadFromFile(cFile);
    // The old definitions go first, so that opening the same tree again does not define
    // PrimaryIndex twice.
    albero.IndexDefs.Clear();
    albero.IndexDefs.Add(QStringLiteral("PrimaryIndex"), QStringLiteral("PADRE;ORDINE;IDUNICO"),
                         ixPrimary | ixUnique);
    if (!albero.Active())
        albero.Open();
    albero.SetIndexName(QStringLiteral("PrimaryIndex"));
    albero.First();
}

void CaricaAlberoContratto(TPratica &pratica, int nTipo)
{
    TClientDataSet &albero = AlberoContratto(pratica, nTipo);
    ApriAlberoContratto(albero, FileAlberoContratto(pratica, nTipo));
    albero.AfterPost = [&pratica](TDataSet &d) { pratica.ClientDataSetAfterPost(d); };
    albero.AfterDelete = albero.AfterPost;
    // The fields must come from the loaded tree, so this pass stays after the opening.
    for (int i = 0; i < albero.FieldCount(); ++i)
        if (albero.Fields(i)->DataType() == ftBCD)
            albero.Fields(i)->OnGetText = TestoNumeroCampo;
}

QString NomeModelloNonValido(const QString &cNome)
{
    // A name opening with a point would make a hidden file, which no
    // listing shows.
    if (cNome.startsWith(QLatin1Char('.')))
        return QStringLiteral("Il nome del modello non può iniziare con \".\". Impossibile "
                              "proseguire");
    // The first match in this order is the one reported: "A:B/C" names "/". A ".." found here lies
    // past the first character, because a leading point has already returned.
    for (const QString &vietato :
         {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(":"), QStringLiteral("..")})
        if (cNome.contains(vietato))
            return QStringLiteral("Il nome del modello non può contenere \"%1\". Impossibile "
                                  "proseguire")
                .arg(vietato);
    return QString();
}
