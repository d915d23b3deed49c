/*
 * Values what each co-owner holds in each property, then prints the lots formed for them with the
 * balance to pay or receive. valoriQuote goes through the parties and, inside, the properties;
 * CalcolaValoreQuota prices each share row, and the cents add up to party and grand totals.
 * formazioneLotti then takes the rows of c.lottiStampa, and lottiRiga walks the tree branch of
 * each lot. The order matters: the first chapter advances c.nCapitolo and may leave the page break
 * that the second relies on. Amounts are whole numbers, cents here and ten-thousandths of a euro
 * in the fields and in Euro().
 */
#include "compose/capitoli_quote_lotti.h"

#include "common/dataset_helpers.h"
#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "common/tabelle_valori.h"
#include "compose/capitoli_comuni.h"
#include "compose/testi_immobili.h"
#include "platform/data/client_dataset.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti_albero.h"
#include "practice/shares/modifica_quote_divisione.h"
#include "practice/shares/quote.h"
#include "practice/texts/scrittura_testi.h"

#include <cstdlib>
#include <optional>

namespace
{

// Indent in millimetres of the amount tables and property paragraphs; the column widths in
// quoteImmobile allow for it.
constexpr double kRientro = 7;
// Values of TIPO in the nodes of the lot tree. lottiRiga branches on them and prints nothing for a
// node of another type.
constexpr int kNodoLotto = 1, kNodoImmobile = 2, kNodoPorzione = 3;

QString euroCentesimi(qint64 nCentesimi)
{
    // Euro() takes ten-thousandths of a euro, so cents are scaled by 100: 1234 cents become
    // 123400, which is 12.34 euro.
    return Euro(nCentesimi * 100);
}

QString nomeSoggetto(const TDataSet &soggetto)
{
    // trimmed() drops the blank that the join leaves when either field is empty.
    return (fieldText(soggetto, QStringLiteral("COGNOME-RAGSOC")) + u' ' +
            fieldText(soggetto, QStringLiteral("NOME")))
        .trimmed();
}

QString puntoImmobile(const ContestoRelazione &c, int nImmobile)
{
    // c.nCapitoloImmobili must hold the number of the properties' chapter before this runs: with
    // chapter 4 and property 2 the text ends in "4.2".
    return QStringLiteral("Immobile di cui al punto ") + QString::number(c.nCapitoloImmobili) +
           u'.' + QString::number(nImmobile);
}

// A label and its amount: the PDF's tab set 4, the document's two columns
// of 8500 and 1700 twips. The totals have their label right-aligned and
// bold, their amount ruled above.
enum class Importo { Riga, Totale, Conguaglio };
TabellaRelazione rigaImporto(const QString &cEtichetta, const QString &cImporto, Importo tipo,
                             double nRientroMM = kRientro)
{
    TabellaRelazione t;
    t.nRientroMM = nRientroMM;
    t.colonne = ColonneImporti();
    RigaTabella riga{{cEtichetta, cImporto}};
    if (tipo != Importo::Riga) {
        t.colonne[0].allineamento = Allineamento::Destra;
        t.colonne[0].nMargineMM = 5;
        riga.lGrassetto = true;
        // Bit k rules the top of column k, so 0b10 marks the amount's column alone. A balance row
        // is bold like a total but has no rule.
        riga.nBordiSopra = tipo == Importo::Totale ? 0b10 : 0;
    }
    t.righe.push_back(riga);
    return t;
}

// A total row and the document's empty paragraph after it. The lots' totals
// have their PDF label followed by blanks that keep it off the amount; the
// document's right-aligned cell needs none (lSpaziPDF).
void totale(ModelloRelazione &m, const QString &cEtichetta, const QString &cImporto, Importo tipo,
            bool lSpaziPDF, int nRigheMinime)
{
    if (lSpaziPDF) {
        TabellaRelazione pdf = rigaImporto(cEtichetta + QStringLiteral("      "), cImporto, tipo);
        pdf.nRigheMinime = nRigheMinime;
        m.AggiungiTabella(pdf, Resa::PDF);
        m.AggiungiTabella(rigaImporto(cEtichetta, cImporto, tipo), Resa::Documento);
    } else {
        TabellaRelazione t = rigaImporto(cEtichetta, cImporto, tipo);
        t.nRigheMinime = nRigheMinime;
        m.AggiungiTabella(t);
    }
    m.AggiungiRigheVuote(0, 1);
}

// ---- Share values ---------------------------------------------------------

// The youngest usufructuary's age: the first usufruct row by right and age
// that has one (a party without birth date has none, and is no newborn).
int etaUsufrutto(TClientDataSet &quote)
{
    // The search relies on this index order to meet the youngest first. The primary index is put
    // back before returning, so the caller lists the shares in that order; the cursor has moved,
    // so the caller must start again from First().
    quote.SetIndexName(QStringLiteral("DirittoIndex"));
    // -1 survives when no usufruct row has an age, and makes CalcolaValoreQuota leave the
    // coefficient out.
    int nEta = -1;
    for (quote.First(); !quote.Eof(); quote.Next()) {
        const TField *eta = quote.FieldByName(QStringLiteral("ETA"));
        if (quote.FieldByName(QStringLiteral("DIRITTO"))->AsString() == DirittoUsufrutto &&
            !eta->IsNull()) {
            nEta = eta->AsInteger();
            break;
        }
    }
    quote.SetIndexName(QStringLiteral("PrimaryIndex"));
    return nEta;
}

// One line of the closing summary, kept for a party whose sum is above zero.
struct Riepilogo {
    QString cNome;
    qint64 nCentesimi;
};

// The share lines of one co-owner in one property, with the reference to
// the property before them. The co-owner's sum grows by the amounts.
void quoteImmobile(ModelloRelazione &m, ContestoRelazione &c, TClientDataSet &quote,
                   int nIdSoggetto, const TDataSet &immobile, int nImmobile, qint64 &nSomma)
{
    const int nEta = etaUsufrutto(quote);
    const qint64 nValore = fieldUnits(immobile, QStringLiteral("VALORESTIMATO"));
    TabellaRelazione tabella;
    tabella.nRientroMM = kRientro;
    // Each column gives its PDF width in millimetres, its document width in twips, alignment and
    // margin. In the PDF 40 + (width - 77) + 30 plus the indent of 7 fills the print width
    // exactly; in the document 2300 + 6200 + 1700 twips equal the 8500 + 1700 of the amount rows,
    // so the amounts line up.
    tabella.colonne = {{40, 2300, Allineamento::Sinistra, 0},
                       {kLarghezzaStampaMM - 77, 6200, Allineamento::Sinistra, 5},
                       {30, 1700, Allineamento::Destra, 5}};
    // Coded shares hold the party as minus its IDUNICO.
    for (quote.First(); !quote.Eof(); quote.Next()) {
        if (std::abs(quote.FieldByName(QStringLiteral("IDSOGGETTO"))->AsInteger()) != nIdSoggetto ||
            quote.FieldByName(QStringLiteral("DIVENDO"))->AsInteger() <= 0)
            continue;
        const ValoreQuota v = CalcolaValoreQuota(quote, nValore, nEta);
        tabella.righe.push_back({{v.cDiritto, v.cFormula, euroCentesimi(v.nCentesimi)}});
        // The sum adds amounts already rounded to the cent, so the total printed later agrees with
        // the lines above it.
        nSomma += v.nCentesimi;
    }
    // A party without shares in this property gets no reference to it, and the sum is unchanged.
    if (tabella.righe.empty())
        return;
    m.AggiungiParagrafo(puntoImmobile(c, nImmobile), kRientro);
    m.AggiungiRigheVuote(1, 2);
    m.AggiungiTabella(tabella);
    m.AggiungiRigheVuote(1, 1);
}

void valoriQuote(ModelloRelazione &m, ContestoRelazione &c)
{
    const bool lSalto = OpzioneStampa(c, "SALTOPAGINAQUOTE");
    // The chapter number is read here and advanced only at the end, because the headings of the
    // parts are built on it.
    const QString cNumero = QString::number(c.nCapitolo);
    const QString cTitolo = QStringLiteral("VALORI TOTALI DELLE QUOTE");
    if (lSalto) {
        m.AggiungiSaltoPagina();
    } else {
        TitoloRelazione titolo;
        titolo.cTitolo = cNumero + QStringLiteral(". ") + cTitolo;
        m.AggiungiTitolo(titolo);
    }
    // A heading of its own on a page of its own, below the chapter number.
    const auto titoloParte = [&](int n, const QString &cParte) {
        TitoloRelazione titolo;
        titolo.cTitolo = cNumero + u'.' + QString::number(n) + QStringLiteral(". ") + cTitolo +
                         QStringLiteral(" - ") + cParte;
        titolo.lControllaPagina = false;
        titolo.lRigheVuotePrima = false;
        m.AggiungiTitolo(titolo);
    };

    // One dataset is refilled for each pair of party and property, and closed after each pair,
    // also when CaricaQuote returns false.
    TClientDataSet quote;
    std::vector<Riepilogo> riepilogo;
    qint64 nTotale = 0;
    const int nSoggetti = ContaRighe(c.pratica.ClientDataSetSOGGETTI);
    int nSoggetto = 0;
    PerOgniRiga(c.pratica.ClientDataSetSOGGETTI, [&](TDataSet &soggetto) {
        ++nSoggetto;
        const QString cNome = nomeSoggetto(soggetto);
        const int nId = soggetto.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
        if (lSalto) {
            if (nSoggetto > 1)
                m.AggiungiSaltoPagina();
            titoloParte(nSoggetto, Maiuscolo(cNome));
        } else {
            m.AggiungiParagrafo(cNumero + u'.' + QString::number(nSoggetto) + QStringLiteral(". ") +
                                cNome);
            m.AggiungiRigheVuote(1, 2);
        }
        qint64 nSomma = 0;
        int nImmobile = 0;
        PerOgniRiga(c.pratica.ClientDataSetIMMOBILI, [&](TDataSet &immobile) {
            // Counted before the shares are loaded, so the number is the property's place in the
            // whole list and not among those in which the party has a share.
            ++nImmobile;
            if (CaricaQuote(quote, c.pratica.ClientDataSetSOGGETTI, nId,
                            fieldText(immobile, QStringLiteral("QUOTE"))))
                quoteImmobile(m, c, quote, nId, immobile, nImmobile, nSomma);
            quote.Close();
        });
        // A party with nothing to sum keeps its heading but gets no total and no line in the
        // summary.
        if (nSomma > 0) {
            nTotale += nSomma;
            totale(m, QStringLiteral("Sommano"), euroCentesimi(nSomma), Importo::Totale, false, 2);
            riepilogo.push_back({cNome, nSomma});
        }
        if (nSoggetto < nSoggetti)
            m.AggiungiRigheVuote(1, 0);
    });

    if (lSalto) {
        m.AggiungiSaltoPagina();
        // The summary takes the number after the last party: with 3 parties in chapter 6 it is
        // 6.4.
        titoloParte(nSoggetti + 1, QStringLiteral("RIEPILOGO"));
        TabellaRelazione righe;
        righe.nRientroMM = kRientro;
        righe.colonne = ColonneImporti();
        for (const Riepilogo &r : riepilogo)
            righe.righe.push_back({{r.cNome, euroCentesimi(r.nCentesimi)}});
        m.AggiungiTabella(righe);
        m.AggiungiControlloPagina({3, 1, 0});
        totale(m, QStringLiteral("Totale"), euroCentesimi(nTotale), Importo::Totale, false, 0);
        m.AggiungiSaltoPagina();
    } else if (nTotale > 0) {
        m.AggiungiControlloPagina({3, 1, 0});
        totale(m, QStringLiteral("Totale"), euroCentesimi(nTotale), Importo::Totale, false, 0);
    }
    ++c.nCapitolo;
    if (!lSalto)
        m.AggiungiRigheVuote(2, 0);
}

// ---- Lots ------------------------------------------------------------------

struct Lotto {
    int nId;
    QString cDescrizione;
};

std::vector<Lotto> lottiSoggetto(const TDataSet &riga)
{
    // Ids and descriptions are parallel lists split at tabs. The descriptions keep their empty
    // parts so that later ones hold their place: ids 4 and 7 with an empty first description and
    // "B" second give 4 with no text and 7 with "B". Missing descriptions at the end become empty
    // strings.
    const QStringList id =
        fieldText(riga, QStringLiteral("IDLOTTI")).split(u'\t', Qt::SkipEmptyParts);
    const QStringList descrizioni =
        fieldText(riga, QStringLiteral("DESCRIZIONELOTTI")).split(u'\t');
    std::vector<Lotto> lotti;
    for (qsizetype k = 0; k < id.size(); ++k)
        lotti.push_back({id[k].toInt(), k < descrizioni.size() ? descrizioni[k] : QString()});
    return lotti;
}

std::vector<int> ramo(TPratica &pratica, int nLotto)
{
    // The node ids are read from the list that EliminaRamo fills. It works on a cursor of its own,
    // so the practice's LOTTI dataset is not moved from its current row.
    TClientDataSet cursore;
    cursore.CloneCursor(&pratica.ClientDataSetLOTTI, true);
    QStringList lista;
    EliminaRamo(cursore, nLotto, lista);
    std::vector<int> nodi;
    for (const QString &id : lista)
        nodi.push_back(id.toInt());
    return nodi;
}

// The row number of each property in IMMOBILI, by IDUNICO.
std::optional<int> numeroImmobile(int nId, TClientDataSet &immobili)
{
    int n = 0;
    // On a match the cursor stays on the property found. lottiRiga depends on this when it passes
    // the same dataset to immobileDettagliato as the current row.
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        ++n;
        if (immobili.FieldByName(QStringLiteral("IDUNICO"))->AsInteger() == nId)
            return n;
    }
    return std::nullopt;
}

void immobileDettagliato(ModelloRelazione &m, ContestoRelazione &c, const TDataSet &immobile,
                         int nNumero, int nPunto)
{
    const bool lFabbricato = fieldText(immobile, QStringLiteral("CATASTO")) == QLatin1String("CF");
    m.AggiungiRigheVuote(1, 1);
    m.AggiungiParagrafo(QString::number(nNumero) + QStringLiteral(") ") + puntoImmobile(c, nPunto) +
                            QStringLiteral(" sito in ") + LuogoImmobile(immobile, lFabbricato),
                        kRientro);
    m.AggiungiRigheVuote(1, 1);
    const QString cDescrizione = fieldText(immobile, QStringLiteral("DESCRIZIONE"));
    if (!cDescrizione.isEmpty()) {
        BloccoSottoTitolo(m, QStringLiteral("DESCRIZIONE"), cDescrizione, kRientro);
        m.AggiungiRigheVuote(1, 1);
    }
    m.AggiungiSottoTitolo(QStringLiteral("DATI CATASTALI"), kRientro);
    m.AggiungiRigheVuote(1, 1);
    m.AggiungiParagrafo(RigaCatastale(immobile, {}), kRientro);
    m.AggiungiRigheVuote(1, 1);
}

// Prints one party's row: heading and share due, then each lot with its properties and portions,
// then the overall total, the balance and, if the option is set, the space for the signature.
void lottiRiga(ModelloRelazione &m, ContestoRelazione &c, TabellaLotti &albero,
               TClientDataSet &immobili, const TDataSet &riga, int nRiga, const QString &cNome)
{
    const bool lSaltoLotto = OpzioneStampa(c, "SALTOPAGINALOTTO");
    const bool lDettagliato = OpzioneStampa(c, "LOTTODETTAGLIATO");
    const std::vector<Lotto> lotti = lottiSoggetto(riga);
    // Both fields hold ten-thousandths of a euro; dividing by 100 brings them to cents, the unit
    // of the node values and of euroCentesimi.
    const qint64 nQuota = fieldUnits(riga, QStringLiteral("QUOTA")) / 100;
    const qint64 nValore = fieldUnits(riga, QStringLiteral("VALORE")) / 100;
    // Stays true until a lot found in the tree has been written. The row's heading therefore
    // appears once, at the first such lot, even when ids listed before it were skipped.
    bool lPrimo = true;
    for (std::size_t k = 0; k < lotti.size(); ++k) {
        const Lotto &lotto = lotti[k];
        // An id that is not a number was read as 0 and is dropped here, together with ids no
        // longer in the tree.
        if (lotto.nId < 1 || !albero.esiste(lotto.nId))
            continue;
        if (!lPrimo)
            m.AggiungiRigheVuote(1, 0);
        qint64 nTotaleLotto = 0;
        int nDettaglio = 0;
        const std::vector<int> nodi = ramo(c.pratica, lotto.nId);
        // Headings are written when the lot's node is met and amounts when the nodes below it are,
        // so the page follows the order of this list.
        for (int nNodo : nodi) {
            const std::optional<NodoAlbero> nodo = albero.nodo(nNodo);
            if (!nodo)
                continue;
            if (nodo->TIPO == kNodoLotto) {
                // The lot's total is the value stored in its own node, not a sum of the lines
                // printed under it.
                nTotaleLotto = nodo->VALORE;
                if (lPrimo) {
                    const QString cDescrizione = fieldText(riga, QStringLiteral("DESCRIZIONE"));
                    if (lSaltoLotto) {
                        // The first row needs no break here because formazioneLotti, or the end of
                        // valoriQuote, has already opened a new page.
                        if (nRiga > 1)
                            m.AggiungiSaltoPagina();
                        TitoloRelazione titolo;
                        titolo.cTitolo =
                            QString::number(c.nCapitolo) + u'.' + QString::number(nRiga) +
                            QStringLiteral(". FORMAZIONE DEI LOTTI DI DIVISIONE - ") + cDescrizione;
                        titolo.lControllaPagina = false;
                        titolo.lRigheVuotePrima = false;
                        m.AggiungiTitolo(titolo);
                    } else {
                        m.AggiungiSottoTitolo(cDescrizione);
                        m.AggiungiRigheVuote(0, 2);
                    }
                    if (nQuota > 0) {
                        const int nRighe = lSaltoLotto ? 0 : 1;
                        m.AggiungiControlloPagina({2, nRighe, nRighe});
                        m.AggiungiTabella(rigaImporto(QStringLiteral("Da assegnare a ") + cNome +
                                                          QStringLiteral(" avente diritto ad un "
                                                                         "valore stimato in"),
                                                      euroCentesimi(nQuota), Importo::Riga));
                        m.AggiungiRigheVuote(0, 1);
                    }
                }
                // The lot's own label is needed only to tell several lots apart; with a single one
                // the row's heading is enough.
                if (lotti.size() > 1) {
                    m.AggiungiControlloPagina({2, 1, 1});
                    ParagrafoRelazione etichetta;
                    etichetta.cTesto = lotto.cDescrizione;
                    etichetta.lGrassetto = true;
                    m.AggiungiParagrafo(etichetta);
                    m.AggiungiRigheVuote(1, 2);
                }
            } else if (nodo->TIPO == kNodoImmobile) {
                const std::optional<int> nPunto = numeroImmobile(nodo->IDTIPO, immobili);
                if (!nPunto)
                    continue;
                if (lDettagliato) {
                    immobileDettagliato(m, c, immobili, ++nDettaglio, *nPunto);
                } else {
                    m.AggiungiRigheVuote(1, 1);
                    m.AggiungiParagrafo(puntoImmobile(c, *nPunto), kRientro);
                    m.AggiungiRigheVuote(1, 1);
                }
                // A property with no nodes under it shows its whole value. One that has been
                // divided shows none, since its portions print their own amounts.
                if (!albero.haFigli(nNodo)) {
                    m.AggiungiTabella(rigaImporto(QStringLiteral(" - Valore globale"),
                                                  euroCentesimi(nodo->VALORE), Importo::Riga));
                    m.AggiungiRigheVuote(0, 1);
                }
            } else if (nodo->TIPO == kNodoPorzione) {
                m.AggiungiTabella(rigaImporto(QStringLiteral(" - ") + nodo->DESCRIZIONEBASE,
                                              euroCentesimi(nodo->VALORE), Importo::Riga));
                m.AggiungiRigheVuote(0, 1);
            }
        }
        // A branch holding just the lot's node has no lines to total.
        if (nodi.size() > 1) {
            m.AggiungiControlloPagina({3, 1, 1});
            TabellaRelazione pdf = rigaImporto(QStringLiteral("Totale lotto      "),
                                               euroCentesimi(nTotaleLotto), Importo::Totale);
            pdf.nRigheMinime = 0;
            m.AggiungiTabella(pdf, Resa::PDF);
            m.AggiungiTabella(
                rigaImporto(QStringLiteral("Totale"), euroCentesimi(nTotaleLotto), Importo::Totale),
                Resa::Documento);
            m.AggiungiRigheVuote(0, 1);
        }
        lPrimo = false;
    }
    if (lPrimo)
        return; // no lot of the row is in the tree
    // The overall total is the row's VALORE, the same figure the balance below is worked out from.
    if (lotti.size() > 1) {
        m.AggiungiControlloPagina({3, 2, 2});
        m.AggiungiRigheVuote(0, 1);
        totale(m, QStringLiteral("Totale generale"), euroCentesimi(nValore), Importo::Totale, true,
               0);
    }
    m.AggiungiControlloPagina({2, 1, 1});
    // The balance is what was received less what was due: lots worth 120000.00 against a share of
    // 100000.00 leave 20000.00 to pay, while lots worth 90000.00 leave 10000.00 to receive. The
    // sign picks the label and the amount is printed positive.
    const qint64 nDifferenza = nValore - nQuota;
    if (nDifferenza < 0)
        totale(m, QStringLiteral("Conguaglio da ricevere"), euroCentesimi(-nDifferenza),
               Importo::Conguaglio, true, 0);
    else if (nDifferenza == 0)
        totale(m, QStringLiteral("Nessun conguaglio"), QStringLiteral("----------------"),
               Importo::Conguaglio, true, 0);
    else
        totale(m, QStringLiteral("Conguaglio da versare"), euroCentesimi(nDifferenza),
               Importo::Conguaglio, true, 0);

    if (OpzioneStampa(c, "FIRMAACCETTAZIONELOTTO")) {
        m.AggiungiControlloPagina({5, 4, 1});
        m.AggiungiRigheVuote(0, 4);
        TabellaRelazione firma;
        // The first PDF column is sized so that the second is centred on the page: with a print
        // width of 180 mm they are 50 and 80, and 50 plus half of 80 is 90. The rule above the
        // name is the line to sign on.
        firma.colonne = {{kLarghezzaStampaMM / 2 - (kLarghezzaStampaMM / 2 - 10) / 2, 5100,
                          Allineamento::Sinistra, 0},
                         {kLarghezzaStampaMM / 2 - 10, 4000, Allineamento::Centro, 5}};
        firma.righe = {{{QString(), cNome}, false, 0b10},
                       {{QString(), QStringLiteral("Firma per accettazione")}}};
        firma.nRigheMinime = 0;
        m.AggiungiTabella(firma);
        m.AggiungiRigheVuote(0, 1);
    }
}

void formazioneLotti(ModelloRelazione &m, ContestoRelazione &c)
{
    if (OpzioneStampa(c, "SALTOPAGINALOTTO")) {
        // When the shares' chapter also breaks pages, it has already ended with a break; a second
        // one would leave an empty page.
        if (!OpzioneStampa(c, "SALTOPAGINAQUOTE"))
            m.AggiungiSaltoPagina();
    } else {
        TitoloRelazione titolo;
        titolo.cTitolo =
            QString::number(c.nCapitolo) + QStringLiteral(". FORMAZIONE DEI LOTTI DI DIVISIONE");
        m.AggiungiTitolo(titolo);
    }
    TabellaLotti albero(c.pratica);
    TClientDataSet immobili;
    immobili.CloneCursor(&c.pratica.ClientDataSetIMMOBILI, false);
    // Without the range, numeroImmobile counts over all the properties, as the references printed
    // in this chapter require.
    immobili.CancelRange();
    TClientDataSet soggetti;
    soggetti.CloneCursor(&c.pratica.ClientDataSetSOGGETTI, true);
    // FindKey below searches by this index. It also leaves the cursor on the party found, whose
    // name is then read from the same dataset.
    soggetti.SetIndexFieldNames(QStringLiteral("IDUNICO"));
    int nRiga = 0;
    PerOgniRiga(c.lottiStampa, [&](TDataSet &riga) {
        // Counted before the party is looked up, so the number printed in the headings is the
        // row's place in c.lottiStampa.
        ++nRiga;
        // A row whose party has gone is left out.
        if (!soggetti.FindKey({riga.FieldByName(QStringLiteral("IDSOGGETTO"))->AsInteger()}))
            return;
        lottiRiga(m, c, albero, immobili, riga, nRiga, nomeSoggetto(soggetti));
    });
    ++c.nCapitolo;
}

} // namespace

ValoreQuota CalcolaValoreQuota(const TDataSet &quota, qint64 nValoreStimato, int nEta)
{
    const QString cDiritto = fieldText(quota, QStringLiteral("DIRITTO"));
    const int nDivendo = quota.FieldByName(QStringLiteral("DIVENDO"))->AsInteger();
    const int nDivore = quota.FieldByName(QStringLiteral("DIVORE"))->AsInteger();
    ValoreQuota v;
    double nCoefficiente = 100;
    QString cCoefficiente;
    const bool lNuda = cDiritto == DirittoNudaProprieta, lUsufrutto = cDiritto == DirittoUsufrutto;
    // An empty right counts as full ownership. A right that matches none of the known ones gets an
    // empty label and the full value.
    if (cDiritto == DirittoPienaProprieta || cDiritto.isEmpty())
        v.cDiritto = QStringLiteral("- Piena proprietà");
    else if (lNuda)
        v.cDiritto = QStringLiteral("- Nuda proprietà");
    else if (lUsufrutto)
        v.cDiritto = QStringLiteral("- Usufrutto");
    if (lNuda || lUsufrutto) {
        // With no age, or a negative coefficient, the factor stays 100 and is left out of the
        // formula, so the share is priced on the full value.
        const double nCoeff = nEta < 0 ? -1 : CoefficienteUsufrutto(nEta);
        if (nCoeff >= 0) {
            // Bare ownership gets what usufruct leaves: if the coefficient for the age is 40,
            // usufruct counts 40% and bare ownership 60%.
            nCoefficiente = lUsufrutto ? nCoeff : 100 - nCoeff;
            cCoefficiente = QStringLiteral(" x ") + floatToTextItalian(nCoefficiente) + u'%';
        }
    }
    v.cFormula = Euro(nValoreStimato) + cCoefficiente + QStringLiteral(" x ") +
                 QString::number(nDivendo) + u'/' + QString::number(nDivore) +
                 QStringLiteral(" = ");
    // The units are turned into euro before the factors apply. A value of 200000.00 at 40% for a
    // 1/2 share gives 40000.00, stored as 4000000 cents. A zero denominator gives 0 in place of a
    // division by zero.
    const double nImporto = nDivore == 0 ? 0
                                         : double(nValoreStimato) / 10000.0 * nCoefficiente /
                                               100.0 * nDivendo / nDivore;
    v.nCentesimi = Centesimi(nImporto);
    return v;
}

void CapitoliQuoteLotti(ModelloRelazione &m, ContestoRelazione &c)
{
    // Other kinds of practice get neither chapter, and c.nCapitolo is left untouched.
    if (!ProgettoDivisione(c))
        return;
    valoriQuote(m, c);
    formazioneLotti(m, c);
}
