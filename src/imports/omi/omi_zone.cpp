/*
 * Supplies a municipality's zones and a zone's quotations, from local data first and from the
 * consultation site last. CaricaZoneComune loads the zone file and, when it has no rows for the
 * municipality, fills it from the engine table or by a direct HTTPS request and saves it.
 * PrelevaValori comes after it, because it looks the zone up in the dataset left open there; its
 * quotations are rebuilt on each call, held in memory, and fetched through the browser dialog when
 * the table is missing.
 */
#include "imports/omi/omi_zone.h"

#include "common/messaggi.h"
#include "imports/omi/web_browser_morvel.h"
#include "platform/net/https_client.h"
#include "platform/system/file_helpers.h"
#include "platform/system/settings.h"
#include "practice/archives/archivi_condivisi.h"
#include "tables/components/arca_table.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

const char *const kHostConsultazioneOmi = "www1.agenziaentrate.gov.it";

namespace
{

const QString kPath = QStringLiteral("/servizi/Consultazione/ricerca.htm");

struct FieldSpec {
    const char *name;
    TFieldType type;
    int size;
};

void defineFields(TClientDataSet &dataSet, std::initializer_list<FieldSpec> fields)
{
    // Cleared first because PrelevaValori defines the same dataset again on each call, and the
    // fields would otherwise pile up.
    dataSet.FieldDefs.Clear();
    for (const FieldSpec &f : fields)
        dataSet.FieldDefs.Add(QLatin1String(f.name), f.type, f.size);
}

// The page as text: UTF-8 when it is valid UTF-8, else the Windows code page.
QString pageText(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin(body);
}

bool tableExists(const QString &folder, const QString &name)
{
    // An empty folder name counts as having no table, which sends the callers on to the site.
    return !folder.isEmpty() &&
           platform::existsCaseInsensitive(folder, name + QStringLiteral(".DAT"));
}

// An engine table of the semester folder, ranged on its first index field.
void openRanged(TArcaTable &table, const QString &folder, const char *name, const QString &key)
{
    table.SetDatabaseName(folder);
    table.SetTableName(QLatin1String(name));
    table.ReadOnly = true;
    table.Open();
    // The same key at both ends keeps just the rows that equal it. The range is set on the open
    // table, and First() then puts the cursor on its first row, so callers can loop straight to
    // Eof().
    table.SetRange({key}, {key});
    table.First();
}

} // namespace

QString HostConsultazioneOmi()
{
    const QString host = platform::Settings().readString(
        QLatin1String(platform::registry::ProgramKey), QStringLiteral("HostConsultazioneOMI"));
    // A value that is missing or made of spaces counts as not set, and surrounding spaces are
    // dropped so that they cannot end up in the link.
    return host.trimmed().isEmpty() ? QString::fromLatin1(kHostConsultazioneOmi) : host.trimmed();
}

void CreaFileZoneOmi(const QString &cFile)
{
    TClientDataSet zone;
    // These fields must include those of the index that CaricaZoneComune builds after loading the
    // file: CODICECOMUNE, CODICE and IDUNICO.
    defineFields(zone, {{"CODICECOMUNE", ftWideString, 4},
                        {"CODICE", ftWideString, 10},
                        {"DESCRIZIONE", ftWideString, 250},
                        {"IDUNICO", ftAutoInc, 0}});
    zone.CreateDataSet();
    zone.SaveToFile(cFile, dfBinary);
}

TOmiZoneValori::TOmiZoneValori()
{
    ClientDataSetZONE.Name = QStringLiteral("ClientDataSetZONE");
    ClientDataSetVALORI.Name = QStringLiteral("ClientDataSetVALORI");
    browser = [](QString &cPagina, const QString &cLink) {
        return EseguiWebBrowserMorvel(cPagina, cLink);
    };
}

QUrl TOmiZoneValori::LinkConsultazione(const QString &cQuery) const
{
    // The host is joined as text before parsing, so a setting such as "localhost:8443" gives both
    // host and port. The query arrives with its values already percent-encoded.
    QUrl url(QStringLiteral("https://") + cHost + kPath);
    url.setQuery(cQuery, QUrl::TolerantMode);
    return url;
}

void TOmiZoneValori::CaricaZoneComune(const QString &cFile, const QString &cComune,
                                      const QString &cProvincia)
{
    const QVariant found = archiviCondivisi().ClientDataSetCOMUNI.Lookup(
        QStringLiteral("COMUNE"), cComune, QStringLiteral("CODICE"));
    // An unknown municipality, or below a zone file that does not exist, returns before the
    // dataset is touched: it keeps whatever it held before the call.
    if (!found.isValid() || found.isNull())
        return;
    const QString codice = found.toString();
    if (!QFileInfo::exists(cFile))
        return;
    ClientDataSetZONE.Close();
    ClientDataSetZONE.LoadFromFile(cFile);
    ClientDataSetZONE.IndexDefs.Clear();
    ClientDataSetZONE.IndexDefs.Add(QStringLiteral("PrimaryIndex"),
                                    QStringLiteral("CODICECOMUNE;CODICE;IDUNICO"),
                                    ixPrimary | ixUnique);
    ClientDataSetZONE.SetIndexName(QStringLiteral("PrimaryIndex"));
    ClientDataSetZONE.Open();
    // The range works on the first index field, so the index must be in place before it. The test
    // below relies on the count covering the range alone: rows of other municipalities in the same
    // file must not stop the search.
    ClientDataSetZONE.SetRange({codice}, {codice});
    if (ClientDataSetZONE.RecordCount() > 0)
        return;
    // The bare file name, such as "ZONE2013.01.CDS", identifies the semester for both the local
    // folder and the site's parameter.
    const QString semestre = QFileInfo(cFile).fileName();
    if (zonesFromTable(CartellaSemestreOmi(semestre), codice))
        return;
    zonesFromSite(semestre, codice, cProvincia);
}

// IDUNICO is not set here: it is the auto-increment field, and it keeps the unique index valid
// even when a municipality's zone code appears twice.
void TOmiZoneValori::appendZone(const QString &cCodiceComune, const QString &cCodice,
                                const QString &cDescrizione)
{
    ClientDataSetZONE.Append();
    ClientDataSetZONE.FieldByName(QStringLiteral("CODICECOMUNE"))->SetAsString(cCodiceComune);
    ClientDataSetZONE.FieldByName(QStringLiteral("CODICE"))->SetAsString(cCodice);
    ClientDataSetZONE.FieldByName(QStringLiteral("DESCRIZIONE"))->SetAsString(cDescrizione);
    ClientDataSetZONE.Post();
}

// Returns true whenever the table exists, even if it has no row for the municipality: an existing
// table settles the matter and the site is not asked.
bool TOmiZoneValori::zonesFromTable(const QString &cFolder, const QString &cCodice)
{
    if (!tableExists(cFolder, QStringLiteral("OMIZONE")))
        return false;
    TArcaTable table;
    openRanged(table, cFolder, "OMIZONE", cCodice);
    for (; !table.Eof(); table.Next())
        appendZone(table.FieldByName(QStringLiteral("CODICECOMUNE"))->AsString(),
                   table.FieldByName(QStringLiteral("CODICE"))->AsString(),
                   table.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString());
    // Written back to the dataset's own file, so that the next CaricaZoneComune for this
    // municipality finds its rows there and stops early.
    ClientDataSetZONE.SaveToFile(ClientDataSetZONE.FileName, dfBinary);
    return true;
}

void TOmiZoneValori::zonesFromSite(const QString &cSemestre, const QString &cCodice,
                                   const QString &cProvincia)
{
    if (fSitoNonRisponde)
        return;
    // PU is the one province translated, to PS; the others are sent as given.
    const QString provincia = cProvincia == QLatin1String("PU") ? QStringLiteral("PS") : cProvincia;
    const QString text = QStringLiteral("&level=2&pr=%1&co=%2&anno_semestre=%3")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(provincia)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(cCodice)),
                                  ParametroSemestreOmi(cSemestre));
    platform::net::HttpsClient client;
    client.setTimeout(nTimeoutMs);
    client.setAccept("text/html, */*");
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    const platform::net::Reply reply = client.download(LinkConsultazione(text), body, nMaxBytes);
    using platform::net::ErrorKind;
    // Just these three kinds stop further zone requests for the life of this object. A reply with
    // another status, such as 404, or a different error ends this request alone, and the next call
    // tries again.
    if (reply.error.kind == ErrorKind::Timeout || reply.error.kind == ErrorKind::Refused ||
        reply.error.kind == ErrorKind::Host)
        fSitoNonRisponde = true;
    if (!reply.ok() || reply.status != 200)
        return;
    const std::vector<ZonaOmi> zones = LeggiZoneOmi(pageText(body.data()));
    // Returning before the save leaves the file as it was, so a page without zones is asked for
    // again next time.
    if (zones.empty())
        return;
    for (const ZonaOmi &z : zones)
        appendZone(cCodice, z.codice, z.descrizione);
    ClientDataSetZONE.SaveToFile(ClientDataSetZONE.FileName, dfBinary);
}

void TOmiZoneValori::appendValue(const ValoreOmi &v)
{
    ClientDataSetVALORI.Append();
    ClientDataSetVALORI.FieldByName(QStringLiteral("IDZONA"))->SetAsString(v.idZona);
    ClientDataSetVALORI.FieldByName(QStringLiteral("IDTIPOLOGIA"))->SetAsString(v.idTipologia);
    ClientDataSetVALORI.FieldByName(QStringLiteral("DESTINAZIONE"))->SetAsString(v.destinazione);
    ClientDataSetVALORI.FieldByName(QStringLiteral("STATO"))->SetAsString(v.stato);
    ClientDataSetVALORI.FieldByName(QStringLiteral("MIN"))->SetAsInteger(v.min);
    ClientDataSetVALORI.FieldByName(QStringLiteral("MAX"))->SetAsInteger(v.max);
    ClientDataSetVALORI.Post();
}

// As with the zones, an existing table gives true even when it has no quotations for the zone, and
// the dialog is then not opened.
bool TOmiZoneValori::valuesFromTable(const QString &cFolder, const QString &cZona)
{
    if (!tableExists(cFolder, QStringLiteral("OMIVALORI")))
        return false;
    TArcaTable table;
    openRanged(table, cFolder, "OMIVALORI", cZona);
    const auto text = [&](const char *name) {
        return table.FieldByName(QLatin1String(name))->AsString();
    };
    // The braces fill ValoreOmi by position, so this order must match the order of its members.
    for (; !table.Eof(); table.Next())
        appendValue({text("IDZONA"), text("IDTIPOLOGIA"), text("DESTINAZIONE"), text("STATO"),
                     table.FieldByName(QStringLiteral("MIN"))->AsInteger(),
                     table.FieldByName(QStringLiteral("MAX"))->AsInteger()});
    return true;
}

void TOmiZoneValori::PrelevaValori(const QString &cSemestre, const QString &cCodiceZona)
{
    ClientDataSetVALORI.Close();
    defineFields(ClientDataSetVALORI, {{"IDZONA", ftWideString, 10},
                                       {"IDTIPOLOGIA", ftWideString, 2},
                                       {"IDUNICO", ftAutoInc, 0},
                                       {"DESTINAZIONE", ftWideString, 1},
                                       {"STATO", ftWideString, 8},
                                       {"MIN", ftInteger, 0},
                                       {"MAX", ftInteger, 0}});
    ClientDataSetVALORI.IndexDefs.Clear();
    // IDUNICO closes the key so that several rows of one typology in a zone, for example with
    // different STATO, can live under a unique index.
    ClientDataSetVALORI.IndexDefs.Add(QStringLiteral("PrimaryIndex"),
                                      QStringLiteral("IDZONA;IDTIPOLOGIA;IDUNICO"),
                                      ixPrimary | ixUnique);
    ClientDataSetVALORI.SetIndexName(QStringLiteral("PrimaryIndex"));
    ClientDataSetVALORI.CreateDataSet();
    // The dataset has already been created empty, so an unknown zone leaves no quotations of the
    // previous one. Locate also moves the cursor to the zone's row, from which CODICECOMUNE is
    // read below.
    if (!ClientDataSetZONE.Active() ||
        !ClientDataSetZONE.Locate(QStringLiteral("CODICE"), cCodiceZona))
        return;
    if (valuesFromTable(CartellaSemestreOmi(cSemestre), cCodiceZona))
        return;
    const QString comune =
        ClientDataSetZONE.FieldByName(QStringLiteral("CODICECOMUNE"))->AsString();
    QString semestre = AnnoSemestreOmi(cSemestre);
    // Takes out the dot and the leading zero together: a text like "2013.01" becomes "20131".
    semestre.remove(QLatin1String(".0"));
    const QString query =
        QStringLiteral("&level=4&pr=%1&co=%2&anno_semestre=%3&linkzonastrada=%4")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(cCodiceZona.left(2))),
                 QString::fromLatin1(QUrl::toPercentEncoding(comune)), semestre,
                 QString::fromLatin1(QUrl::toPercentEncoding(cCodiceZona)));
    QString pagina;
    // Outcome 0, the user closing the dialog, ends quietly with the empty dataset; 2 also shows a
    // message, and 1 alone has its page read for quotations.
    const int result = browser(pagina, LinkConsultazione(query).toString());
    if (result == 2) {
        Messaggio(QString::fromUtf8("Attenzione. Non è stato possibile prelevare i valori perchè "
                                    "è stato inserito un Codice di sicurezza errato!"));
        return;
    }
    if (result != 1)
        return;
    for (const ValoreOmi &v : LeggiValoriOmi(pagina, cCodiceZona))
        appendValue(v);
}
