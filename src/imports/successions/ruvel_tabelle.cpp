/*
 * Defines and fills the four in-memory datasets shared by the readers and the wizard, and keeps
 * the pairing between party numbers in the file and the new ones. The tables are created first,
 * then a reader adds rows, then the shares are built from the notes' holders. Shares are kept
 * twice: as lines that can be parsed again and as a text for people. When the ticked rows go to
 * the practice, the lines are parsed and renumbered for the parties that have a number there.
 */
#include "imports/successions/ruvel_tabelle.h"

#include "practice/shares/quote.h"

#include "common/formato_italiano.h"

namespace
{

// The size is the length of a text; types without a length, such as integers, dates and memos,
// have 0.
struct Campo {
    const char *nome;
    TFieldType tipo;
    int size;
};

const Campo kSoggetti[] = {
    {"TIPOSOGGETTO", ftString, 1}, {"IDUNICO", ftInteger, 0},     {"COGNOME-RAGSOC", ftString, 28},
    {"NOME", ftString, 31},        {"LDINAS", ftString, 40},      {"PDINAS", ftString, 2},
    {"DDINAS", ftDate, 0},         {"SESSO", ftString, 9},        {"CALCCODICE", ftInteger, 0},
    {"CODFIS", ftString, 16},      {"LDIRES", ftString, 40},      {"PDIRES", ftString, 2},
    {"IDIRES", ftString, 46},      {"NCIVICODIRES", ftString, 6}, {"CAPDIRES", ftString, 6},
    {"IMPORT", ftBoolean, 0},      {"TIPO", ftString, 1},
};

// QUOTE and QUOTETESTO are not read from the file: CostruisciQuote() writes them.
const Campo kImmobili[] = {
    {"COMUNE", ftString, 40},
    {"PROVINCIA", ftString, 2},
    {"CATASTO", ftString, 2},
    {"UBICAZIONE", ftString, 50},
    {"ZONA", ftString, 7},
    {"SEZIONE", ftString, 4},
    {"FOGLIO", ftString, 4},
    {"MAPPALE", ftString, 8},
    {"SUB", ftString, 5},
    {"CATEGORIA", ftString, 5},
    {"CLASSE", ftString, 4},
    {"RENDITA", ftBCD, 2},
    {"CALVALORECATASTALE", ftBoolean, 0},
    {"VALORECATASTALE", ftBCD, 2},
    {"CONSISTENZA", ftString, 9},
    {"DIVENDO", ftInteger, 0},
    {"DIVORE", ftInteger, 0},
    {"DIRITTO", ftWideString, 25},
    {"ETA", ftInteger, 0},
    {"TIPOLOGIA", ftWideString, 33},
    {"AGEVOLAZIONI", ftWideString, 33},
    {"IMPORT", ftBoolean, 0},
    {"IDNOTA", ftInteger, 0},
    {"QUOTE", ftWideMemo, 0},
    {"QUOTETESTO", ftWideMemo, 0},
    {"NOTE", ftWideMemo, 0},
};

const Campo kNote[] = {{"IDUNICO", ftInteger, 0}};

const Campo kIntestaNote[] = {{"IDNOTA", ftInteger, 0},
                              {"IDSOGGETTO", ftInteger, 0},
                              {"DIVENDO", ftInteger, 0},
                              {"DIVORE", ftInteger, 0},
                              {"DIRITTO", ftString, 3}};

template <size_t N> void crea(TClientDataSet &d, const Campo (&campi)[N])
{
    // Closing and clearing lets the same dataset be defined again for another file. This only
    // describes the fields; CreateDataSet() comes later.
    d.Close();
    d.FieldDefs.Clear();
    d.IndexDefs.Clear();
    for (const Campo &c : campi)
        d.FieldDefs.Add(QLatin1String(c.nome), c.tipo, c.size);
}

TField *campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QLatin1String(nome));
}

// " (1/2 piena proprietà)" and the like, after the holder's name.
QString frazione(int nDivendo, int nDivore, const QString &cDiritto)
{
    return QStringLiteral(" (") + QString::number(nDivendo) + u'/' + QString::number(nDivore) +
           FineDiritto(cDiritto) + u')';
}

} // namespace

ErroreLetturaRuvel::ErroreLetturaRuvel(const QString &cMessaggio)
    : std::runtime_error(cMessaggio.toStdString()), fMessaggio(cMessaggio)
{
}

QString DirittoDaCodice(const QString &cCodice)
{
    // Only the first two characters decide, so whatever follows in the three-character field is
    // ignored.
    if (cCodice.startsWith(QLatin1String("01")))
        return DirittoPienaProprieta;
    if (cCodice.startsWith(QLatin1String("02")))
        return DirittoNudaProprieta;
    // Three codes fall together into usufruct; an unknown or empty code gives an empty right.
    for (const char *usufrutto : {"03", "07", "08"})
        if (cCodice.startsWith(QLatin1String(usufrutto)))
            return DirittoUsufrutto;
    return {};
}

void TabelleRuvel::CreaTabelleImportazione()
{
    crea(ClientDataSetSOGGETTI, kSoggetti);
    // Placed between crea(), which clears the index definitions, and CreateDataSet(), so that the
    // index is there when the table is made.
    ClientDataSetSOGGETTI.IndexDefs.Add(QStringLiteral("PrimaryIndex"),
                                        QStringLiteral("TIPOSOGGETTO;IDUNICO"),
                                        ixPrimary | ixUnique);
    crea(ClientDataSetIMMOBILI, kImmobili);
    crea(ClientDataSetNOTE, kNote);
    crea(ClientDataSetINTESTANOTE, kIntestaNote);
    for (TClientDataSet *d : {&ClientDataSetSOGGETTI, &ClientDataSetIMMOBILI, &ClientDataSetNOTE,
                              &ClientDataSetINTESTANOTE})
        d->CreateDataSet();
    // Parties are ordered by type and then by number, not by their place in the file.
    ClientDataSetSOGGETTI.SetIndexName(QStringLiteral("PrimaryIndex"));
    // Reset together with the rows: a leftover pair from an earlier file would be found first by
    // NumeroNuovo().
    fNumeriFile.clear();
    fNumeriNuovi.clear();
}

void TabelleRuvel::AggiungiSoggetto(int nNumeroFile, const QString &cTipoSoggetto)
{
    fNumeriFile.push_back(nNumeroFile);
    // New numbers follow the base without gaps: with base 10 the first party gets 11 and the
    // second 12. The base has to be set before the first party is added.
    fNumeriNuovi.push_back(nBaseNumerazione + int(fNumeriNuovi.size()) + 1);
    TClientDataSet &s = ClientDataSetSOGGETTI;
    // The row is left open on return; the caller fills in the rest and posts or cancels it.
    s.Append();
    campo(s, "TIPO")->SetAsString(QStringLiteral("1"));
    campo(s, "IDUNICO")->SetAsInteger(fNumeriNuovi.back());
    campo(s, "TIPOSOGGETTO")->SetAsString(cTipoSoggetto);
    // A renouncing party starts unticked, all others ticked.
    campo(s, "IMPORT")->SetAsBoolean(cTipoSoggetto != QLatin1String("2"));
}

int TabelleRuvel::NumeroNuovo(int nNumeroFile) const
{
    // The first match wins if the file repeats a number. An unknown number comes back unchanged.
    for (size_t i = 0; i < fNumeriFile.size(); ++i)
        if (fNumeriFile[i] == nNumeroFile)
            return fNumeriNuovi[i];
    return nNumeroFile;
}

QString TabelleRuvel::nomeSoggetto(int nIDUnico)
{
    // Looks the party up by its new number, not the file's. An empty NOME, as for a company,
    // leaves a trailing space that the final trim removes.
    QString cNome;
    for (const char *parte : {"COGNOME-RAGSOC", "NOME"}) {
        const QVariant valore =
            ClientDataSetSOGGETTI.Lookup(QStringLiteral("IDUNICO"), nIDUnico, QLatin1String(parte));
        cNome += (cNome.isEmpty() ? QString() : QStringLiteral(" ")) + valore.toString();
    }
    return cNome.trimmed();
}

void TabelleRuvel::CostruisciQuote()
{
    // Outside a division project, or with no note in the file, the share fields are left
    // untouched.
    if (!lImportaQuote || ClientDataSetNOTE.IsEmpty())
        return;
    TClientDataSet &immobili = ClientDataSetIMMOBILI;
    TClientDataSet &titolari = ClientDataSetINTESTANOTE;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        const int nNota = campo(immobili, "IDNOTA")->AsInteger();
        if (nNota <= 0)
            continue;
        QStringList righe, voci;
        // The holders are scanned again for each property, so two properties with the same note
        // get the same shares.
        for (titolari.First(); !titolari.Eof(); titolari.Next()) {
            if (campo(titolari, "IDNOTA")->AsInteger() != nNota)
                continue;
            const int nSoggetto = campo(titolari, "IDSOGGETTO")->AsInteger();
            const int nDivendo = campo(titolari, "DIVENDO")->AsInteger();
            const int nDivore = campo(titolari, "DIVORE")->AsInteger();
            const QString cDiritto = DirittoDaCodice(campo(titolari, "DIRITTO")->AsString());
            righe << RigaQuotaInTesto(nSoggetto, nDivendo, nDivore, cDiritto);
            // A holder without a positive numerator keeps its line in QUOTE but is left out of the
            // readable text.
            if (nDivendo <= 0)
                continue;
            voci << nomeSoggetto(nSoggetto) + frazione(nDivendo, nDivore, cDiritto);
        }
        // The properties have no index, so posting inside the loop does not move the row and
        // Next() goes on in order.
        immobili.Edit();
        campo(immobili, "QUOTE")->SetAsString(righe.join(QLatin1String("\r\n")));
        campo(immobili, "QUOTETESTO")->SetAsString(voci.join(QLatin1String("; ")));
        immobili.Post();
    }
}

void TabelleRuvel::QuotePerPratica(const QString &cQuote, const std::map<int, int> &numeri,
                                   QString &cQuotePratica, QString &cTestoPratica)
{
    QStringList righe, voci;
    for (const RigaQuota &r : LeggiQuote(cQuote)) {
        // The map leads from wizard numbers to practice numbers. With only 11 mapped to 3, the
        // line of 11 is rewritten for 3 and that of 12 is dropped, from the text as well.
        const auto numero = numeri.find(r.nIDSoggetto);
        if (numero == numeri.end())
            continue;
        righe << RigaQuotaInTesto(numero->second, r.nDivendo, r.nDivore, r.cDiritto);
        // The name is still looked up by the wizard's number, since the practice's number means
        // nothing in these datasets.
        if (r.nDivendo > 0)
            voci << nomeSoggetto(r.nIDSoggetto) + frazione(r.nDivendo, r.nDivore, r.cDiritto);
    }
    cQuotePratica = righe.join(QLatin1String("\r\n"));
    cTestoPratica = voci.join(QLatin1String("; "));
}

bool TabelleRuvel::Trovati()
{
    // Besides answering, this puts both datasets on their first row, undoing the position left by
    // the reading.
    ClientDataSetSOGGETTI.First();
    ClientDataSetIMMOBILI.First();
    return !ClientDataSetSOGGETTI.IsEmpty() || !ClientDataSetIMMOBILI.IsEmpty();
}

QStringList TabelleRuvel::Avvisi()
{
    QStringList avvisi;
    TClientDataSet &immobili = ClientDataSetIMMOBILI;
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        const double rendita = campo(immobili, "RENDITA")->AsFloat();
        // A zero income raises no warning, only a negative one.
        if (rendita >= 0)
            continue;
        avvisi << QStringLiteral("La rendita dell'immobile foglio %1 mappale %2%3 è negativa "
                                 "(%4): verificarla prima dell'importazione.")
                      .arg(campo(immobili, "FOGLIO")->AsString(),
                           campo(immobili, "MAPPALE")->AsString(),
                           campo(immobili, "SUB")->AsString().isEmpty()
                               ? QString()
                               : QStringLiteral(" sub. ") + campo(immobili, "SUB")->AsString(),
                           formatFloatItalian(rendita, 2));
    }
    // The loop ends past the last row; going back to the first leaves a valid current row for
    // whoever shows the data next.
    immobili.First();
    return avvisi;
}
