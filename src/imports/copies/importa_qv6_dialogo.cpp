/*
 * Describes the dialog's choice boxes as data and turns their indexes into the choices of the
 * import. The constructor fills Caselle, Scelte() reads the indexes back by box name, and esegui()
 * hands them to ImportaDaQV6 with the chosen path. The section boxes are both created and read
 * through kSezioni, so their names are written once.
 */
#include "imports/copies/importa_qv6_dialogo.h"

#include "common/global_settings.h"
#include "imports/copies/copia_pratica.h"
#include "platform/system/settings.h"

#include <QFileInfo>

namespace
{

// An item's position is the value of the choice, with 0 for no copy, so reordering the items would
// change what the import does.
QStringList vociImmobili()
{
    return {QStringLiteral("NON COPIARE I DATI"), QStringLiteral("SOVRASCRIVI I DATI "),
            QStringLiteral("AGGIUNGI I DATI")};
}

struct Box {
    const char *cNome;
    // Converted with fromUtf8, which the accented letter in one caption needs.
    const char *cDidascalia;
    int nSezione; // -1: no section
};

// The sections' boxes in the dialog's order (that of SezioneQV6).
const Box kSezioni[] = {
    {"cxComboBoxSOPRALLUOGHI", "Sopralluoghi e rilievi:", QV6Sopralluoghi},
    {"cxComboBoxSITUAZIONEIPO", "Situazione ipo-catastale:", QV6Ipocatastale},
    {"cxComboBoxLEGALE", "Atti di provenienza:", QV6Atti},
    {"cxComboBoxSITUAZIONEURB", "Situazione urbanistica:", QV6Urbanistica},
    {"cxComboBoxVINCOLI", "Vincoli:", QV6Vincoli},
    {"cxComboBoxSERVITU", "Servitù:", QV6Servitu},
    {"cxComboBoxCERTIFICAZIONI", "Certificazioni:", QV6Certificazioni},
    {"cxComboBoxALTRADOCUMENTAZIONE", "Altra documentazione:", QV6Altro},
    {"cxComboBoxDOCFOTO", "Documentazione fotografica:", QV6DocFoto},
};

QString cartellaBasquen()
{
    const platform::Settings settings;
    const QString chiave = QLatin1String(ChiaveBasquen);
    // A missing key and an empty value end alike, in the user's documents folder.
    const QString cCartella =
        settings.keyExists(chiave)
            ? settings.readString(chiave, QLatin1String(platform::registry::DataPath))
            : QString();
    return cCartella.isEmpty() ? CartellaDocumenti : cCartella;
}

} // namespace

// fDivisione is settled before the body runs, because the visibility of the side box depends on
// it.
TImportaDaQV6::TImportaDaQV6(TPratica &pratica)
    : DialogoDocumento(pratica), cPathQV1(cartellaBasquen()),
      fDivisione(ImportaInDivisione(pratica))
{
    aGruppiVisibili = {true, true};
    aGruppi = {QStringLiteral("Dati immobile"), QStringLiteral("Documentazione")};
    Caselle.push_back({QStringLiteral("cxComboBoxIMMOBILI"),
                       QStringLiteral("Identificazione immobile:"), 0, vociImmobili(), 1});
    Caselle.push_back({QStringLiteral("cxComboBoxSOGGETTI"), QStringLiteral("Soggetti:"), 0,
                       VociDatiAggiungi(), 1});
    // Added even when hidden, since Scelte() looks it up by name in every case; its index starts
    // at 0.
    Caselle.push_back({QStringLiteral("cxComboBoxDANTIAVENTI"), QStringLiteral("Importa come:"), 0,
                       VociLatoSoggetti(), 0, !fDivisione});
    for (const Box &b : kSezioni)
        Caselle.push_back(
            {QLatin1String(b.cNome), QString::fromUtf8(b.cDidascalia), 1, VociSezione(), 1});
    // Done after the loop, because Casella needs the box to be in the list already.
    Casella(Caselle, QStringLiteral("cxComboBoxALTRADOCUMENTAZIONE")).cNota = QStringLiteral(
        "(comprende analisi strutturale, sicurezza, ambientale e stato di manutenzione)");
}

platform::FileRequest TImportaDaQV6::richiestaFile() const
{
    platform::FileRequest request;
    // Tested at each request; a path that is not an existing folder leaves the starting folder
    // empty.
    request.folder = QFileInfo(cPathQV1).isDir() ? cPathQV1 : QString();
    request.filters = {QStringLiteral("Basquen (*.QV6)")};
    request.defaultSuffix = QStringLiteral("QV6");
    return request;
}

ScelteImportaQV6 TImportaDaQV6::Scelte() const
{
    ScelteImportaQV6 s;
    s.nImmobili = Casella(Caselle, QStringLiteral("cxComboBoxIMMOBILI")).nIndice;
    s.nSoggetti = Casella(Caselle, QStringLiteral("cxComboBoxSOGGETTI")).nIndice;
    s.nLato = Casella(Caselle, QStringLiteral("cxComboBoxDANTIAVENTI")).nIndice;
    // Indexes pass unchanged: 0, 1 and 2 in a box mean skip, overwrite and add to the import.
    for (const Box &b : kSezioni)
        s.aSezioni[size_t(b.nSezione)] = Casella(Caselle, QLatin1String(b.cNome)).nIndice;
    return s;
}

bool TImportaDaQV6::esegui(QString &cErrore)
{
    return ImportaDaQV6(fPraticaForm, cPathDocumento, Scelte(), fDivisione, cErrore);
}
