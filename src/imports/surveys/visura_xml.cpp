/*
 * Turns the bytes of a cadastral XML survey into rows for the work table. The bytes are first
 * brought to UTF-8, then parsed by pugixml, then walked group by group: buildings go to
 * Fabbricato, land to Terreno. Both start from a copy of a base row holding the group's catasto,
 * municipality and section, add the unit's own data and append to one shared list, so the rows
 * keep document order. Element names are matched without regard to letter case, and a missing
 * element gives a null node whose values read as empty text. A decoding or parsing failure ends
 * the work with a message and no rows.
 */
#include "imports/surveys/visura_xml.h"

#include "base/codepages.h"
#include "common/formato_italiano.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <algorithm>
#include <strings.h>
#include <vector>

namespace
{

// pugixml's own lookup by name is case-sensitive, hence the walk with strcasecmp. The nodes
// returned are handles into the document and are valid only while it lives.
std::vector<pugi::xml_node> figli(const pugi::xml_node &padre, const char *cNome)
{
    std::vector<pugi::xml_node> trovati;
    for (const pugi::xml_node &figlio : padre.children())
        if (figlio.type() == pugi::node_element && ::strcasecmp(figlio.name(), cNome) == 0)
            trovati.push_back(figlio);
    return trovati;
}

// With no match the result is a null node. A null node has no children, so lookups can be chained
// on the result without testing it first.
pugi::xml_node figlio(const pugi::xml_node &padre, const char *cNome)
{
    for (const pugi::xml_node &f : padre.children())
        if (f.type() == pugi::node_element && ::strcasecmp(f.name(), cNome) == 0)
            return f;
    return {};
}

// An income as the file writes it: "1.022,80" as the cadastre prints it,
// "1022.80" as XML writers put numbers; nothing for any other text.
std::optional<double> Reddito(const QString &cTesto)
{
    double valore = 0;
    if (!textToAmountItalian(cTesto, valore))
        return std::nullopt;
    return valore;
}

// "SEMINATIVO ARBORATO" as "Seminativo arborato".
QString InizialeMaiuscola(const QString &cTesto)
{
    if (cTesto.isEmpty())
        return cTesto;
    return cTesto.left(1).toUpper() + cTesto.mid(1).toLower();
}

// Without a definitive identifier the row keeps what it had. With one, all three fields are
// overwritten, a missing Subalterno leaving SUB empty.
void Identificativo(const pugi::xml_node &dati, RigaVisura &riga)
{
    const pugi::xml_node id = figlio(dati, "IdentificativoDefinitivo");
    if (!id)
        return;
    riga.FOGLIO = ValoreNodo(id, "Foglio");
    riga.MAPPALE = ValoreNodo(id, "ParticellaNum");
    riga.SUB = ValoreNodo(id, "Subalterno");
}

// The first identifier makes the main row, with classification and address; each further one that
// is definitive makes a joined row. A unit with no identifiers gives no row at all.
void Fabbricato(const pugi::xml_node &immobile, const RigaVisura &base, QList<RigaVisura> &righe)
{
    const std::vector<pugi::xml_node> identificativi = figli(immobile, "DatiIdentificativi");
    if (identificativi.empty())
        return;
    RigaVisura riga = base;
    riga.GRAFFATO.reset();
    Identificativo(identificativi.front(), riga);
    if (const pugi::xml_node classamento = figlio(immobile, "DatiClassamentoF")) {
        riga.ZONA = ValoreNodo(classamento, "ZonaCensuaria");
        riga.CATEGORIA = ValoreNodo(classamento, "Categoria");
        riga.CLASSE = ValoreNodo(classamento, "Classe");
        riga.RENDITA = Reddito(ValoreNodo(classamento, "RenditaEuro"));
        // The unit comes first, in lower case: "VANI" and "5,5" give "vani 5,5".
        if (const pugi::xml_node consistenza = figlio(classamento, "Consistenza"))
            riga.CONSISTENZA = ValoreNodo(consistenza, "Unita").toLower() + u' ' +
                               ValoreNodo(consistenza, "Valore");
    }
    // May be null; the lookup below then finds nothing and the address fields stay as they were.
    const pugi::xml_node indirizzo = figlio(immobile, "DatiIndirizzo");
    if (const pugi::xml_node imm = figlio(indirizzo, "IndirizzoImm")) {
        riga.NCIVICO = ValoreNodo(imm, "NumeroCivico");
        // The floor is a child of DatiIndirizzo, beside IndirizzoImm and not inside it, yet it is
        // taken only when IndirizzoImm exists.
        riga.PIANO = ValoreNodo(indirizzo, "Piano");
        // Trimming drops the joining space when street or number is missing. "VIA ROMA", "12" and
        // floor "1" end as "VIA ROMA 12, piano 1".
        riga.UBICAZIONE = (ValoreNodo(imm, "IndirizzoImm") + u' ' + riga.NCIVICO).trimmed();
        if (!riga.PIANO.isEmpty())
            riga.UBICAZIONE += QStringLiteral(", piano ") + riga.PIANO;
    }
    righe << riga;
    // Joined rows must directly follow their main row, because the transfer attaches a joined row
    // to the one before it.
    for (size_t n = 1; n < identificativi.size(); ++n) {
        if (!figlio(identificativi[n], "IdentificativoDefinitivo"))
            continue;
        // Copied from the base and not from the main row, so that category, income and address are
        // not repeated on the joined parcel.
        RigaVisura graffata = base;
        Identificativo(identificativi[n], graffata);
        graffata.GRAFFATO = 1;
        graffata.OSSERVAZIONI = TestoGraffato;
        righe << graffata;
    }
}

// "HHH.AA.CC": each part padded with zeros, a longer one kept whole.
QString Superficie(const pugi::xml_node &superficie)
{
    // Ha "1", Are "5" and Ca "20" give "001.05.20"; missing parts count as zeros.
    return ValoreNodo(superficie, "Ha").rightJustified(3, u'0') + u'.' +
           ValoreNodo(superficie, "Are").rightJustified(2, u'0') + u'.' +
           ValoreNodo(superficie, "Ca").rightJustified(2, u'0');
}

// One row for each DatiClassamentoT, all with the parcel's first identifier; a parcel without
// classifications gives no row.
void Terreno(const pugi::xml_node &immobile, const RigaVisura &base, QList<RigaVisura> &righe)
{
    const pugi::xml_node identificativi = figlio(immobile, "DatiIdentificativi");
    if (!identificativi)
        return;
    for (const pugi::xml_node &classamento : figli(immobile, "DatiClassamentoT")) {
        RigaVisura riga = base;
        Identificativo(identificativi, riga);
        // The portion becomes part of the parcel number, so "123" with portion "AA" reads "123
        // (AA)". A lone dash counts as no portion.
        const QString porzione = ValoreNodo(classamento, "Porzione");
        if (!porzione.isEmpty() && porzione != QLatin1String("-"))
            riga.MAPPALE += QStringLiteral(" (") + porzione + u')';
        // For land this field holds the crop quality, not an address.
        riga.UBICAZIONE = InizialeMaiuscola(ValoreNodo(classamento, "Qualita"));
        riga.CLASSE = ValoreNodo(classamento, "Classe");
        riga.RENDITA = Reddito(ValoreNodo(classamento, "RedditoDominicaleEuro"));
        riga.RAL = Reddito(ValoreNodo(classamento, "RedditoAgrarioEuro"));
        if (const pugi::xml_node superficie = figlio(classamento, "SuperficieT"))
            riga.CONSISTENZA = Superficie(superficie);
        righe << riga;
    }
}

// The line and column (from 1) of a byte offset of UTF-8 text.
std::pair<int, int> Posizione(const QByteArray &testo, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, testo.size());
    int riga = 1, colonna = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const char c = testo.at(i);
        if (c == '\n') {
            ++riga;
            colonna = 1;
        } else if ((c & 0xC0) != 0x80) {
            // UTF-8 continuation bytes (10xxxxxx) are not counted, so "è", two bytes long, moves
            // the column by one.
            ++colonna;
        }
    }
    return {riga, colonna};
}

// The document as UTF-8: by its byte-order mark, else by the encoding of
// its declaration, else as it stands. A document without a declaration, or
// declaring UTF-8, whose bytes are not UTF-8 was written in the Windows code
// page (accented letters of Latin-1): it is read so rather than with
// replacement characters. False when the declared encoding is unknown.
bool InUtf8(const QByteArray &dati, QByteArray &utf8, QString &cCodifica)
{
    // A byte-order mark wins over whatever the declaration says.
    if (const auto bom = QStringConverter::encodingForData(dati)) {
        QStringDecoder decoder(*bom);
        utf8 = QString(decoder.decode(dati)).toUtf8();
        return true;
    }
    static const QRegularExpression dichiarazione(
        QStringLiteral("^\\s*<\\?xml[^>]*?\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Latin-1 gives every byte a character, so the ASCII declaration can be searched before the
    // real encoding is known.
    const QRegularExpressionMatch m = dichiarazione.match(QString::fromLatin1(dati.left(512)));
    cCodifica = m.hasMatch() ? m.captured(1) : QString();
    if (cCodifica.isEmpty() ||
        cCodifica.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
        // Stateless makes a sequence cut off at the end count as an error instead of being kept
        // for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString testo = decoder(dati);
        utf8 = decoder.hasError() ? QByteArray::fromStdString(base::cp1252ToUtf8(dati.toStdString()))
                                  : dati;
        return true;
    }
    QStringDecoder decoder(cCodifica.toLatin1().constData());
    if (!decoder.isValid())
        return false;
    utf8 = QString(decoder.decode(dati)).toUtf8();
    return true;
}

} // namespace

QString ValoreNodo(const pugi::xml_node &elemento, const char *cNome)
{
    const QString testo = QString::fromUtf8(figlio(elemento, cNome).text().get()).trimmed();
    // An entity declared in the document's DTD is left unexpanded by the
    // parser: the value it stands for is unknown, so none is taken.
    static const QRegularExpression entita(QStringLiteral("&[A-Za-z_:][A-Za-z0-9_.:-]*;"));
    // The whole value is dropped, not just the reference. Predefined entities were already
    // resolved by the parser, so "A &amp; B" arrives as "A & B" and passes.
    return entita.match(testo).hasMatch() ? QString() : testo;
}

// A well-formed document without the expected elements gives no rows and no error, so callers must
// look at errore to tell a failure from an empty survey.
LetturaVisuraXML
LeggiRigheVisuraXML(const QByteArray &dati,
                    const std::function<QString(const QString &cCodice)> &NomeComune)
{
    LetturaVisuraXML lettura;
    QByteArray utf8;
    QString cCodifica;
    if (!InUtf8(dati, utf8, cCodifica)) {
        lettura.errore = QStringLiteral("La codifica \"%1\" del file selezionato non è supportata")
                             .arg(cCodifica);
        return lettura;
    }
    // The text is UTF-8 by now, whatever its declaration still says, so the encoding is forced
    // when loading.
    pugi::xml_document documento;
    // Without parse_doctype the DTD is skipped: its entities are neither
    // declared nor expanded, and no external subset is fetched.
    const pugi::xml_parse_result esito = documento.load_buffer(
        utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!esito) {
        // The offset counts in the converted text, so the position is worked out on utf8 and not
        // on the original bytes.
        const auto [riga, colonna] = Posizione(utf8, qsizetype(esito.offset));
        lettura.errore =
            QStringLiteral(
                "Il file selezionato non è un documento XML valido (riga %1, colonna %2)")
                .arg(riga)
                .arg(colonna);
        return lettura;
    }
    // The root element may have any name; only its direct child is looked for.
    const pugi::xml_node visura = figlio(documento.document_element(), "VisuraSoggettoAttuale");
    for (const pugi::xml_node &gruppo : figli(visura, "GruppoUnitaImmobiliari")) {
        const QString tipo = ValoreNodo(gruppo, "TipoCatasto");
        if (tipo != QLatin1String("F") && tipo != QLatin1String("T"))
            continue;
        const QString codice = ValoreNodo(gruppo, "CodiceComune");
        // The callback may be empty; the code then serves as the name.
        const QString nome = NomeComune ? NomeComune(codice) : QString();
        RigaVisura base;
        // "F" gives "CF" and "T" gives "CT".
        base.CATASTO = u'C' + tipo;
        base.COMUNE = nome.isEmpty() ? codice : nome;
        base.CODICECOMUNE = codice;
        base.SEZIONE = ValoreNodo(gruppo, "Sezione");
        if (tipo == QLatin1String("F")) {
            for (const pugi::xml_node &immobile : figli(gruppo, "ImmobileFabbricati"))
                Fabbricato(immobile, base, lettura.righe);
        } else {
            for (const pugi::xml_node &immobile : figli(gruppo, "ImmobileTerreni"))
                Terreno(immobile, base, lettura.righe);
        }
    }
    return lettura;
}
