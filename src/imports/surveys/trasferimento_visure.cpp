/*
 * Turns the ticked rows of a survey's work table into properties of the practice.
 * ButtonINSERISCIClick walks the rows in order: a joined row is added to the current property's
 * list of joined parcels, while any other becomes a new property, followed by a second one when a
 * land parcel is to be split by quality. Both kinds of new property take the same path: append,
 * municipality, copied fields, cadastral value, post. Row order matters, because a joined row
 * refers to the property on which the dataset stands.
 */
#include "imports/surveys/trasferimento_visure.h"

#include "common/clessidra.h"
#include "imports/cadastre/superficie_terreno.h"
#include "imports/cadastre/tipologia_categoria.h"

#include "calc/valore_catastale.h"
#include "common/dataset_helpers.h"
#include "common/maiuscole.h"
#include "common/municipality_lookup.h"
#include "common/testi_composti.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/window/pagine_pratica.h"

#include <QRegularExpression>

namespace
{

QString testo(TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsString();
}

// Values pass as variants, so an income that is missing in the survey is not turned into a zero on
// the way. Each name must exist in both datasets, and the target must already be in insert or
// edit.
void copia(TDataSet &da, TDataSet &a, std::initializer_list<const char *> campi)
{
    for (const char *campo : campi)
        a.FieldByName(QLatin1String(campo))
            ->SetAsVariant(da.FieldByName(QLatin1String(campo))->AsVariant());
}

// The cadastre prints a final accented vowel as the vowel and an
// apostrophe ("SAN DONA' DI PIAVE"); the municipalities table holds it
// accented ("San Donà di Piave").
QString conAccenti(QString nome)
{
    // The apostrophe counts as an accent only after a vowel and at the end of a word: DONA'
    // matches, while L'AQUILA and SANT'ANGELO stay as they are.
    static const QRegularExpression vocaleApostrofo(QStringLiteral("([AEIOUaeiou])'(?=\\s|$)"));
    QRegularExpressionMatchIterator it = vocaleApostrofo.globalMatch(nome);
    QList<QRegularExpressionMatch> trovati;
    // Prepending puts the last match first. Each replacement turns two characters into one, so
    // working from the end keeps the positions of the earlier matches valid.
    while (it.hasNext())
        trovati.prepend(it.next());
    for (const QRegularExpressionMatch &m : trovati) {
        // The accented letter is lower case even in a capital name: SAN DONA' DI PIAVE becomes SAN
        // DONà DI PIAVE, which is enough for a search that ignores case.
        const QChar vocale = m.captured(1).at(0).toLower();
        const QChar accentata = vocale == u'a'   ? u'à'
                                : vocale == u'e' ? u'è'
                                : vocale == u'i' ? u'ì'
                                : vocale == u'o' ? u'ò'
                                                 : u'ù';
        nome.replace(m.capturedStart(), m.capturedLength(), accentata);
    }
    return nome;
}

// The municipality as the municipalities table writes it, with its
// province: by the row's cadastral code when it has one that the table
// knows, else by name (letter case and the cadastre's apostrophes aside),
// else by the name without blanks ("SAN VITO" held as "Sanvito"). A name
// found nowhere is kept as printed, without a province.
void comuneEProvincia(TDataSet &visure, TDataSet &immobili)
{
    TClientDataSet &comuni = archiviCondivisi().ClientDataSetCOMUNI;
    const QString cComune = testo(visure, "COMUNE");
    // Written before any search, so the printed name remains when every attempt below fails.
    immobili.FieldByName(QStringLiteral("COMUNE"))->SetAsString(cComune);
    // The work table may lack this column, hence FindField and the null test; the search then goes
    // by name alone.
    const TField *codice = visure.FindField(QStringLiteral("CODICECOMUNE"));
    if (codice && !codice->AsString().isEmpty() && comuni.Active()) {
        const QVariant trovato = comuni.Lookup(QStringLiteral("CODICE"), codice->AsString(),
                                               QStringLiteral("COMUNE;PROVINCIA"));
        if (!trovato.isNull()) {
            // The values come in the order in which the fields were asked for: COMUNE, then
            // PROVINCIA.
            const QVariantList valori = trovato.toList();
            immobili.FieldByName(QStringLiteral("COMUNE"))->SetAsString(valori.value(0).toString());
            immobili.FieldByName(QStringLiteral("PROVINCIA"))
                ->SetAsString(valori.value(1).toString());
            return;
        }
    }
    QString senzaSpazi = cComune;
    senzaSpazi.remove(u' ');
    // The first spelling found wins. For SAN VITO the first two attempts are the same name, and
    // the last two look for SANVITO. Once the blanks are gone, only an apostrophe at the very end
    // can still become an accent.
    for (const QString &nome : {conAccenti(cComune), cComune, conAccenti(senzaSpazi), senzaSpazi}) {
        const MunicipalityMatch trovato = findMunicipality(comuni, nome);
        if (trovato.outcome != MunicipalityMatch::Found)
            continue;
        comuni.withRecordAt(trovato.row, [&] {
            for (const char *campo : {"COMUNE", "PROVINCIA"})
                immobili.FieldByName(QLatin1String(campo))
                    ->SetAsString(comuni.FieldByName(QLatin1String(campo))->AsString());
        });
        return;
    }
}

// A land quality as the land-qualities table names it, else in word case.
QString qualita(const QString &cQualita)
{
    TClientDataSet &qualita = archiviCondivisi().ClientDataSetQUALITATERRENI;
    if (qualita.Active() && qualita.FindField(QStringLiteral("DESCVOLTURA"))) {
        const QVariant descrizione =
            qualita.Lookup(QStringLiteral("DESCVOLTURA"), cQualita, QStringLiteral("DESCRIZIONE"));
        // An invalid or null answer counts as not found and falls through to the word-case form.
        if (descrizione.isValid() && !descrizione.isNull())
            return descrizione.toString();
    }
    return Minuscolo(cQualita);
}

// Reads its figures back from the new record, so it must run after they are copied and before the
// post. Land has no building category and is valued under the fixed name TERRENI.
void valoreCatastale(TDataSet &immobili)
{
    const bool fabbricato = testo(immobili, "CATASTO") == QLatin1String("CF");
    const QString categoria = fabbricato ? testo(immobili, "CATEGORIA") : QStringLiteral("TERRENI");
    immobili.FieldByName(QStringLiteral("VALORECATASTALE"))
        ->SetAsFloat(ValoreCatastaleQuota(
            categoria, immobili.FieldByName(QStringLiteral("DIVENDO"))->AsFloat(),
            immobili.FieldByName(QStringLiteral("RENDITA"))->AsFloat(),
            immobili.FieldByName(QStringLiteral("DIVORE"))->AsFloat(), testo(immobili, "DIRITTO"),
            0, false));
    // For land this field holds the quality of cultivation, so it is replaced by the table's
    // wording; for a building it is an address and stays untouched.
    if (!fabbricato && !testo(immobili, "UBICAZIONE").isEmpty())
        immobili.FieldByName(QStringLiteral("UBICAZIONE"))
            ->SetAsString(qualita(testo(immobili, "UBICAZIONE")));
}

// The post comes first, so CopiaCampo works on a stored record and not on one still being
// inserted.
void postaEOrdina(TDataSet &immobili)
{
    immobili.Post();
    QVariant valore;
    CopiaCampo(immobili, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), valore);
}

// The row's first portion, or the whole row, as a new property.
void nuovoImmobile(TDataSet &visure, TPratica &pratica)
{
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    immobili.Append();
    copia(visure, immobili, {"CATASTO"});
    comuneEProvincia(visure, immobili);
    copia(visure, immobili,
          {"UBICAZIONE", "SEZIONE", "FOGLIO", "MAPPALE", "SUB", "ZONA", "CATEGORIA", "DIVENDO",
           "DIVORE", "DIRITTO", "CLASSE", "RENDITA"});
    const bool fabbricato = testo(visure, "CATASTO") == QLatin1String("CF");
    // A building's size is kept as printed. Land is printed as hectares, ares and centiares:
    // 001.20.50 is 10,000 + 2,000 + 50, that is 12,050 square metres.
    immobili.FieldByName(QStringLiteral("CONSISTENZA"))
        ->SetAsString(fabbricato ? testo(visure, "CONSISTENZA")
                                 : SuperficieInMetriQuadri(testo(visure, "CONSISTENZA")));
    immobili.FieldByName(QStringLiteral("RAL"))->SetAsString(testo(visure, "RAL"));
    // Land, and any property in a contract of type 4, gets no TIPOLOGIA here.
    if (fabbricato && TipoContratto(pratica) != 4)
        immobili.FieldByName(QStringLiteral("TIPOLOGIA"))
            ->SetAsString(TipologiaDaCategoria(testo(visure, "CATEGORIA")));
    valoreCatastale(immobili);
    postaEOrdina(immobili);
}

// The second quality of a land parcel, as a property of its own.
void secondaPorzione(TDataSet &visure, TPratica &pratica)
{
    // Sheet, rights and class repeat those of the first portion; quality, incomes and area come
    // from the fields ending in 2. The area is converted without testing for a building, because
    // the caller passes only CT rows.
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    immobili.Append();
    copia(visure, immobili, {"CATASTO"});
    comuneEProvincia(visure, immobili);
    copia(visure, immobili,
          {"SEZIONE", "FOGLIO", "SUB", "ZONA", "CATEGORIA", "DIVENDO", "DIVORE", "DIRITTO",
           "CLASSE"});
    // The portion tells the two properties apart: parcel 120 with portion AB becomes 120/AB, and
    // without a portion it stays 120.
    const QString porzione = testo(visure, "PORZIONE2");
    immobili.FieldByName(QStringLiteral("MAPPALE"))
        ->SetAsString(testo(visure, "MAPPALE") +
                      (porzione.isEmpty() ? QString() : u'/' + porzione));
    immobili.FieldByName(QStringLiteral("UBICAZIONE"))->SetAsString(testo(visure, "UBICAZIONE2"));
    immobili.FieldByName(QStringLiteral("RENDITA"))
        ->SetAsVariant(visure.FieldByName(QStringLiteral("RENDITA2"))->AsVariant());
    immobili.FieldByName(QStringLiteral("CONSISTENZA"))
        ->SetAsString(SuperficieInMetriQuadri(testo(visure, "CONSISTENZA2")));
    immobili.FieldByName(QStringLiteral("RAL"))->SetAsString(testo(visure, "RAL2"));
    valoreCatastale(immobili);
    postaEOrdina(immobili);
}

// A parcel joined to the unit before: one more line of the current
// property's joined parcels, left in edit.
void parcellaGraffata(TDataSet &visure, TDataSet &immobili)
{
    // With no property to join, the row is dropped.
    if (immobili.IsEmpty())
        return;
    // Nothing here posts the edit; if it is still open when the transfer ends, the destructor of
    // UltimoImmobile posts it.
    immobili.Edit();
    TField *graffati = immobili.FieldByName(QStringLiteral("GRAFFATI"));
    QString elenco = graffati->AsString();
    if (!elenco.isEmpty())
        elenco += QLatin1String("\r\n");
    // One line per parcel, with sheet, parcel and subunit separated by tabs. The description below
    // is rebuilt from the whole list each time, so the two fields stay in step.
    elenco +=
        testo(visure, "FOGLIO") + u'\t' + testo(visure, "MAPPALE") + u'\t' + testo(visure, "SUB");
    graffati->SetAsString(elenco);
    immobili.FieldByName(QStringLiteral("GRAFFATITESTO"))->SetAsString(DescrizioneGraffati(elenco));
}

// Back on the last property when the transfer ends, however it ends.
class UltimoImmobile
{
public:
    explicit UltimoImmobile(TDataSet &immobili) : fImmobili(immobili) { fImmobili.Last(); }
    // An exception leaving a destructor while another is being handled would end the program, so a
    // failed post is caught here and the pending change cancelled.
    ~UltimoImmobile()
    {
        try {
            if (fImmobili.State() == dsEdit || fImmobili.State() == dsInsert)
                fImmobili.Post();
        } catch (...) {
            fImmobili.Cancel();
        }
        fImmobili.Last();
    }
    // A copy would run the closing post and move a second time.
    UltimoImmobile(const UltimoImmobile &) = delete;
    UltimoImmobile &operator=(const UltimoImmobile &) = delete;

private:
    TDataSet &fImmobili;
};

} // namespace

// Returns the number of rows that became properties, leaving out joined rows and second portions.
// With three ticked rows, one a building, one joined to it and one a split parcel, the result is 2
// although three properties were added.
int ButtonINSERISCIClick(TDataSet &visure, TPratica &pratica, bool lDividiPorzioni)
{
    int nImportati = 0;
    const Clessidra clessidra;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    const AggiornamentoSospeso sospeso(pratica);
    GestoriCampiStaccati gestori;
    gestori.stacca(immobili, QStringLiteral("CATASTO"));
    gestori.stacca(immobili, QStringLiteral("CALVALORECATASTALE"));
    const ScorrimentoFinale finale(immobili);
    // Every append and the closing move to the last record shift the cursor, so AfterScroll is
    // handed to this guard for the whole transfer.
    const EventoStaccato scorrimento(immobili.AfterScroll);
    const ControlliDisabilitati controlli(immobili);
    // Declared last and so destroyed first: its final post and move happen while the guards above
    // are still in force.
    const UltimoImmobile ultimo(immobili);
    for (visure.First(); !visure.Eof(); visure.Next()) {
        if (!visure.FieldByName(QStringLiteral("IMPORT"))->AsBoolean())
            continue;
        // Tested before nuovoImmobile, so that a joined row extends a property instead of creating
        // one.
        if (visure.FieldByName(QStringLiteral("GRAFFATO"))->AsInteger() == 1) {
            parcellaGraffata(visure, immobili);
            continue;
        }
        nuovoImmobile(visure, pratica);
        ++nImportati;
        // A split needs all four conditions: the option, a land row, a second quality and a second
        // income above zero. A second quality without income adds no property.
        if (lDividiPorzioni && testo(visure, "CATASTO") == QLatin1String("CT") &&
            !testo(visure, "UBICAZIONE2").isEmpty() &&
            visure.FieldByName(QStringLiteral("RENDITA2"))->AsFloat() > 0)
            secondaPorzione(visure, pratica);
    }
    return nImportati;
}
