/*
 * Turns the rows of two sources, the exchange file and a dragged table, into parties of a
 * practice, and asks the other program to send some. Both imports open their source as a dataset
 * and give aggiungiSoggetti a function that fills one new party from the current row; the shared
 * loop then sets nationality and side and posts. RichiediSoggettiZepra works the other way: it
 * shows the page of the wanted side, then sends a message, and the parties arrive later through
 * CanaleZepra.
 */
#include "practice/exchange/scambio_zepra.h"

#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/global_settings.h"
#include "common/processi.h"
#include "platform/data/client_dataset.h"
#include "platform/ipc/local_channel.h"
#include "platform/system/file_helpers.h"
#include "practice/document/pratica.h"
#include "practice/exchange/canale_zepra.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/window/pagine_pratica.h"
#include "tables/components/arca_table.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace
{

// Pairs a field of the exchange file with the field of the parties' table that takes its value;
// the two names often differ, as TIPODOC and TIPODOCCCF do.
struct Campo {
    const char *scambio;
    const char *soggetto;
};

// Read for every person.
const Campo kSempre[] = {{"COGNOME", "COGNOME-RAGSOC"}, {"NOME", "NOME"},
                         {"TIPOLOGIA", "NATURA"},       {"CODFIS", "CODFIS"},
                         {"TELEFONO", "TELEFONO"},      {"EMAIL", "EMAIL"}};
// Read when the file has TIPODOC.
const Campo kDocumento[] = {{"TIPODOC", "TIPODOCCCF"},
                            {"NUMDOC", "NUMDOCCCF"},
                            {"RILASCIATARIODOC", "AUTDOCCCF"},
                            {"DATADOC", "DATADOCCCF"},
                            {"VALIDITADOC", "DATASCADENZACCF"}};
const Campo kPersonaFisica[] = {{"LDINAS", "LDINAS"},     {"PDINAS", "PDINAS"},
                                {"DDINAS", "DDINAS"},     {"SESSO", "SESSO"},
                                {"LDIRES", "LDIRES"},     {"PDIRES", "PDIRES"},
                                {"IDIRES", "IDIRES"},     {"NCIVICO", "NCIVICODIRES"},
                                {"CAPDIRES", "CAPDIRES"}, {"NAZIONEDIRES", "NAZIONEDIRES"},
                                {"SCIVILE", "SCIVILE"}};
// The same source fields end up elsewhere than for a natural person: LDIRES goes to LSEDELEG and
// NAZIONEDIRES to NAZIONESEDELEG, so the party's own LDIRES and NAZIONEDIRES are not filled from
// here.
const Campo kPersonaGiuridica[] = {{"LDIRES", "LSEDELEG"},     {"PDIRES", "PSEDELEG"},
                                   {"IDIRES", "ISEDELEG"},     {"NCIVICO", "NCIVICOSEDELEG"},
                                   {"CAPDIRES", "CAPSEDELEG"}, {"NAZIONEDIRES", "NAZIONESEDELEG"},
                                   {"PARTITAIVA", "PIVA"}};

// Works on the current record of both datasets; `a` must already be in an insert or edit, which
// aggiungiSoggetti sees to with Append. The array's length is deduced, so a pair added to a table
// is copied without further change.
template <size_t N> void copia(TDataSet &da, TDataSet &a, const Campo (&campi)[N])
{
    for (const Campo &c : campi)
        a.FieldByName(QLatin1String(c.soggetto))
            ->SetAsVariant(da.FieldByName(QLatin1String(c.scambio))->AsVariant());
}

// Appends one party per row of `righe`, filled by `riempi` (true for a
// natural person), of the side in view; then the parties' scroll handler.
// A row that fails goes, those already posted stay.
void aggiungiSoggetti(TPratica &pratica, TDataSet &righe, const std::function<bool()> &riempi,
                      const std::function<void()> &dopoScorrimento)
{
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    {
        // The guard lives in a block of its own so that it has ended before dopoScorrimento runs;
        // it ends on an exception as well.
        const ControlliDisabilitati controlli(soggetti);
        for (righe.First(); !righe.Eof(); righe.Next()) {
            soggetti.Append();
            try {
                // Only a natural person's nationality is rewritten: an empty value or "Italia"
                // becomes "italiana", "Francia" stays. It has to follow riempi, which brings the
                // value in.
                if (riempi()) {
                    TField *nazione = soggetti.FieldByName(QStringLiteral("NAZIONEDIRES"));
                    nazione->SetAsString(NazionalitaSoggetto(nazione->AsString()));
                }
                // Set after riempi, so that a TIPO copied from the source row cannot decide the
                // side: with TagSOGGETTI 0 the party gets TIPO 1, with 1 it gets 2.
                soggetti.FieldByName(QStringLiteral("TIPO"))->SetAsInteger(pratica.TagSOGGETTI + 1);
                soggetti.Post();
            } catch (...) {
                // Drops the half-filled record so the dataset is not left in the middle of an
                // insert. The rethrow ends the whole import, and the scroll handler is not called.
                soggetti.Cancel();
                throw;
            }
        }
    }
    if (dopoScorrimento)
        dopoScorrimento();
}

} // namespace

QString NazionalitaSoggetto(const QString &cNazione)
{
    return cNazione.isEmpty() || cNazione.compare(QLatin1String("ITALIA"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("italiana")
               : cNazione;
}

void ImportaDatiDaZepraStudioTecnico(TPratica &pratica,
                                     const std::function<void()> &dopoScorrimento)
{
    const QString cFile =
        platform::resolveCaseInsensitive(TempPath, QLatin1String(FileScambioZepra));
    // No file, like a file without rows further down, is not an error: nothing is thrown, the
    // scroll handler is not called and RispondiAZepra still gives RispostaZepra.
    if (!QFileInfo(cFile).isFile())
        return;
    const Clessidra clessidra;
    TClientDataSet scambio;
    scambio.LoadFromFile(cFile);
    scambio.First();
    if (scambio.Eof())
        return;
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    // These columns may be missing from the file, so they are looked for once before the loop.
    // TIPODOC alone stands for the five fields of kDocumento: a file that has it is read for the
    // other four too.
    const bool lLegali = scambio.FindField(QStringLiteral("LEGALI")) != nullptr;
    const bool lDocumento = scambio.FindField(QStringLiteral("TIPODOC")) != nullptr;
    aggiungiSoggetti(
        pratica, scambio,
        [&] {
            copia(scambio, soggetti, kSempre);
            if (lLegali)
                soggetti.FieldByName(QStringLiteral("LEGALI"))
                    ->SetAsString(scambio.FieldByName(QStringLiteral("LEGALI"))->AsString());
            if (lDocumento)
                copia(scambio, soggetti, kDocumento);
            // The comparison is exact, letter case included; every other value, an empty one too,
            // takes the fields of kPersonaGiuridica and keeps its nationality as copied.
            const bool lFisica = scambio.FieldByName(QStringLiteral("TIPOLOGIA"))->AsString() ==
                                 QLatin1String("PERSONA FISICA");
            if (lFisica)
                copia(scambio, soggetti, kPersonaFisica);
            else
                copia(scambio, soggetti, kPersonaGiuridica);
            return lFisica;
        },
        dopoScorrimento);
}

void RichiediSoggettiZepra(TPratica &pratica, bool lAventiCausa)
{
    // A division lists its co-owners only: the parties arrive as such, never
    // on the hidden transferees' page.
    const TPaginaPratica pagina = TipoContratto(pratica) == 4 ? TPaginaPratica::Soggetti
                                  : lAventiCausa              ? TPaginaPratica::AventiCausa
                                                              : TPaginaPratica::DantiCausa;
    // The page comes before the message because the parties that arrive take their TIPO from the
    // side in view at that moment.
    if (pratica.Vista.MostraPaginaNavigazione)
        pratica.Vista.MostraPaginaNavigazione(pagina);
    else
        dxNavBar1LinkClick(pratica, pagina);
    // The request is given up when the utility is running and either VerificaSetPoint returns
    // false or the process is still there afterwards. Found running, then gone at the second look,
    // it no longer stops the message.
    if (ProcessoAttivo(QStringLiteral("SETPOINT.EXE")) &&
        (!VerificaSetPoint() || ProcessoAttivo(QStringLiteral("SETPOINT.EXE"))))
        return;
    platform::ipc::sendMessage(QLatin1String(MessaggioPraticaAZepra), 0, 0);
}

void RegistraScambioZepra()
{
    ServiziComandi servizi;
    servizi.ImportaDaZepra = RichiediSoggettiZepra;
    RegistraServiziComandi(servizi);
}

void ImportaSoggettiTrascinati(TPratica &pratica, const QString &cTesto, qint64 nFinestraPropria,
                               const std::function<void()> &dopoScorrimento)
{
    const Clessidra clessidra;
    // Empty lines do not count, so a text ending in a line break still has two lines: a number, a
    // folder and a final break split into three pieces, of which two are kept.
    QStringList righe;
    for (const QString &riga : cTesto.split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!riga.isEmpty())
            righe << riga;
    if (righe.size() != 2)
        return;
    // Spaces around the number are allowed. The error is thrown before the table is opened, so a
    // bad first line leaves the practice unchanged.
    bool lNumero = false;
    const qint64 nFinestra = righe[0].trimmed().toLongLong(&lNumero);
    if (!lNumero)
        throw std::runtime_error(
            QStringLiteral("'%1' non è un valore intero valido").arg(righe[0]).toStdString());
    if (nFinestra == nFinestraPropria)
        return;
    TArcaTable tabella;
    tabella.SetDatabaseName(righe[1]);
    tabella.SetTableName(QStringLiteral("ZEPRA_COPY_SOGGETTI"));
    if (!tabella.Exists())
        return;
    tabella.Open();
    // IDUNICO is the practice's own counter: the copy passes it over.
    aggiungiSoggetti(
        pratica, tabella,
        [&] {
            // Returning true for each row puts every dropped party through the nationality rule,
            // whatever kind of person it is.
            CopiaRecord(tabella, pratica.ClientDataSetSOGGETTI, false, false);
            return true;
        },
        dopoScorrimento);
}
