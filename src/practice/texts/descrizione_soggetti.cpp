/*
 * Describes the parties of a practice in words: full descriptions, lists of names, the gender code
 * of a side and a party's place. Soggetto reads the current row of the parties, and
 * DescrizioneSoggetto sends it to the person or the company writer according to NATURA. The
 * functions for a whole side go through perOgniSoggetto, which ranges the shared dataset and calls
 * back on each row; afterwards the range is still set and the cursor is past the last row.
 */
#include "practice/texts/descrizione_soggetti.h"

#include "common/clessidra.h"
#include "common/date_lettere.h"
#include "common/formato_italiano.h"
#include "common/maiuscole.h"
#include "common/testi_composti.h"
#include "practice/texts/scrittura_testi.h"
#include "practice/texts/testi_fiscali.h"

#include <functional>

namespace
{

const QString kEstero = QStringLiteral("EE");
const QString kCopiaDocumento =
    QStringLiteral(" si allega fotocopia semplice di un documento identificativo in corso di "
                   "validità");

// valore is compared with SCIVILE exactly; the two wordings bring their own leading comma, and a
// state missing from the table below writes nothing.
struct StatoCivileTesto {
    const char *valore;
    const char *femminile;
    const char *maschile;
};

const StatoCivileTesto kStatiCivili[] = {
    {"CONIUGATO/A COMUNIONE BENI", ", coniugata in regime di comunione dei beni",
     ", coniugato in regime di comunione dei beni"},
    {"CONIUGATO/A SEPARAZIONE BENI", ", coniugata in regime di separazione dei beni",
     ", coniugato in regime di separazione dei beni"},
    {"VEDOVO/A", ", vedova", ", vedovo"},
    {"DIVORZIATO/A", ", divorziata", ", divorziato"},
    {"SEPARATO/A LEGALMENTE", ", separata legalmente dal proprio coniuge",
     ", separato legalmente dal proprio coniuge"},
    {"CELIBE/NUBILE", ", nubile", ", celibe"},
};

// Holds a reference to the dataset and reads its current row, so it follows the cursor and must
// not outlive the dataset.
class Soggetto
{
public:
    explicit Soggetto(const TDataSet &d) : fD(d) {}
    QString operator[](const char *name) const { return fieldText(fD, QLatin1String(name)); }
    QDate data(const char *name) const { return fieldDate(fD, QLatin1String(name)); }
    bool personaFisica() const { return (*this)["NATURA"] == NaturaPersonaFisica; }
    // Any value other than FEMMINILE, an empty one included, takes the masculine wording.
    bool femmina() const { return SessoFemminile((*this)["SESSO"]); }
    QString nome() const
    {
        return personaFisica() ? (*this)["COGNOME-RAGSOC"] + u' ' + (*this)["NOME"]
                               : (*this)["COGNOME-RAGSOC"];
    }

private:
    const TDataSet &fD;
};

// " (PR)" after a place; a foreign country's "EE" only when asked.
void provincia(TextOutput &out, const QString &sigla, bool IndicaEE)
{
    // Companies pass true and so show "EE" after a foreign seat; for persons the caller's IndicaEE
    // decides.
    if (!sigla.isEmpty() && (IndicaEE || sigla != kEstero))
        out << QStringLiteral(" (") + sigla + u')';
}

// A fiscal code of 16 characters in groups of 3, 3, 5 and 5.
QString codiceFiscaleTesto(const QString &codice)
{
    // "ABCDEF12G34H567I" becomes "ABC DEF 12G34 H567I"; a code of another length is returned
    // unchanged.
    if (codice.size() != 16)
        return codice;
    return codice.left(3) + u' ' + codice.mid(3, 3) + u' ' + codice.mid(6, 5) + u' ' +
           codice.mid(11, 5);
}

// Some details depend on another field: the street is written only under a town, the register
// numbers only with a TRIBUNALE, and the attached copy only when LEGALI names somebody, as the
// clause refers to that person. The fiscal code is not grouped as it is for persons.
void descriviSocieta(TextOutput &out, const Soggetto &s, bool AllegaCopia)
{
    out.rtf(QLatin1String("\\b ")) << s["COGNOME-RAGSOC"];
    out.rtf(QLatin1String("\\b0"));
    if (!s["LSEDELEG"].isEmpty()) {
        out << QStringLiteral(", con sede legale in ") + MaiuscolaIniziale(s["LSEDELEG"]);
        provincia(out, s["PSEDELEG"], true);
        if (!s["ISEDELEG"].isEmpty()) {
            out << QStringLiteral(", ") + s["ISEDELEG"];
            out.ifSet(QStringLiteral(" n. "), s["NCIVICOSEDELEG"]);
        }
    }
    if (!s["TRIBUNALE"].isEmpty()) {
        out << QStringLiteral(", iscritta presso il Tribunale di ") + s["TRIBUNALE"];
        out.ifSet(QStringLiteral(", Reg. Imp. "), s["REGIMP"]);
        out.ifSet(QStringLiteral(", R.E.A. n. "), s["REA"]);
    }
    out.ifSet(QStringLiteral(", codice LEI "), s["LEI"]);
    out.ifSet(QStringLiteral(", codice fiscale "), s["CODFIS"]);
    out.ifSet(QStringLiteral(", partita IVA "), s["PIVA"]);
    if (!s["LEGALI"].isEmpty()) {
        out << QStringLiteral(", rappresentata da ") + s["LEGALI"];
        if (AllegaCopia)
            out << QStringLiteral(", del quale") + kCopiaDocumento;
    }
    out.ifSet(QStringLiteral(", "), s["NOTE"]);
}

void documentoIdentita(TextOutput &out, const Soggetto &s)
{
    const QString tipo = s["TIPODOCCCF"].toLower();
    // Type and number are both required, otherwise the whole clause is left out.
    if (tipo.isEmpty() || s["NUMDOCCCF"].isEmpty())
        return;
    out << QStringLiteral(", ") + tipo + QStringLiteral(" n. ") + s["NUMDOCCCF"];
    const QString rilascio = dateToTextItalian(s.data("DATADOCCCF"));
    // Authority and issue date go together or not at all. The type was put in lower case above,
    // which the comparison relies on; the passport is the one document worded in the masculine.
    if (!s["AUTDOCCCF"].isEmpty() && !rilascio.isEmpty())
        out << (tipo == QLatin1String("passaporto") ? QStringLiteral(" rilasciato da ")
                                                    : QStringLiteral(" rilasciata da ")) +
                   s["AUTDOCCCF"] + QStringLiteral(" in data ") + rilascio;
    out.ifSet(QStringLiteral(" con scadenza il "), dateToTextItalian(s.data("DATASCADENZACCF")));
}

// Writes a person's clauses in a fixed order, each opening with its own comma so that a missing
// one leaves no gap. The sex chooses the endings throughout.
void descriviPersona(TextOutput &out, const Soggetto &s, bool IndicaEE, bool StatoCivile,
                     bool AllegaCopia, bool DatiDocumento)
{
    const bool f = s.femmina();
    out.rtf(QLatin1String("\\b ")) << s["COGNOME-RAGSOC"] + u' ' + s["NOME"];
    out.rtf(QLatin1String("\\b0"));
    // An empty NOME can leave a blank at the end, which would stand before the comma of the next
    // clause.
    out.text() = out.text().trimmed();

    if (!s["LDINAS"].isEmpty()) {
        // "EE" marks a birthplace abroad, introduced by "in" instead of "a". This does not depend
        // on IndicaEE, which only governs the code in brackets.
        const bool estero = s["PDINAS"] == kEstero;
        out << (f ? QStringLiteral(", nata ") : QStringLiteral(", nato ")) +
                   (estero ? QStringLiteral("in ") : QStringLiteral("a ")) +
                   MaiuscolaIniziale(s["LDINAS"]);
        provincia(out, s["PDINAS"], IndicaEE);
        out.ifSet(QStringLiteral(" il giorno "), DataInLettere(s.data("DDINAS")));
    }
    if (!s["LDIRES"].isEmpty()) {
        out << QStringLiteral(", residente in ") + MaiuscolaIniziale(s["LDIRES"]);
        provincia(out, s["PDIRES"], IndicaEE);
        if (!s["IDIRES"].isEmpty()) {
            out << QStringLiteral(", ") + s["IDIRES"];
            out.ifSet(QStringLiteral(" n. "), s["NCIVICODIRES"]);
        }
    }
    out.ifSet(QStringLiteral(", codice fiscale "), codiceFiscaleTesto(s["CODFIS"]));
    if (StatoCivile) {
        const QString stato = s["SCIVILE"];
        for (const StatoCivileTesto &t : kStatiCivili) {
            if (stato == QLatin1String(t.valore))
                out << QString::fromUtf8(f ? t.femminile : t.maschile);
        }
    }
    const QString nazione = s["NAZIONEDIRES"];
    // Citizenship is written only when the field is filled and does not contain ITALIA in any mix
    // of capitals.
    if (!nazione.isEmpty() && !nazione.toUpper().contains(QLatin1String("ITALIA")))
        out << QStringLiteral(", di cittadinanza ") + nazione.toLower();
    // The attached copy takes precedence: with both flags set, the document's data are not
    // written.
    if (AllegaCopia)
        out << (f ? QStringLiteral(", della quale") : QStringLiteral(", del quale")) +
                   kCopiaDocumento;
    else if (DatiDocumento)
        documentoIdentita(out, s);
    out.ifSet(f ? QStringLiteral(", rappresentata da ") : QStringLiteral(", rappresentato da "),
              s["LEGALI"]);
    out.ifSet(QStringLiteral(", "), s["NOTE"]);
}

// The parties of one side in the table's order; the range stays set.
void perOgniSoggetto(TPratica &pratica, bool lAventiCausa, const std::function<void()> &fn)
{
    // The side is 2 for lAventiCausa and 1 otherwise. The range relies on the index in use having
    // that value as its first field.
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    const int tipo = lAventiCausa ? 2 : 1;
    soggetti.SetRange({tipo}, {tipo});
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next())
        fn();
}

} // namespace

// Works on the current row without moving the cursor, so it can be called from inside a walk over
// the parties. For a company, IndicaEE, StatoCivile and DatiDocumento have no effect.
QString DescrizioneSoggetto(TPratica &pratica, bool Grassetto, bool IndicaEE, bool StatoCivile,
                            bool AllegaCopia, bool DatiDocumento)
{
    const Soggetto s(pratica.ClientDataSetSOGGETTI);
    TextOutput out(Grassetto);
    if (s.personaFisica())
        descriviPersona(out, s, IndicaEE, StatoCivile, AllegaCopia, DatiDocumento);
    else
        descriviSocieta(out, s, AllegaCopia);
    return out.text();
}

QString ElencoSoggetti(TPratica &pratica, bool lAventiCausa, bool RichText, bool IndicaEE,
                       bool DatiDocumento)
{
    Clessidra clessidra;
    QStringList descrizioni;
    // The descriptions are collected first because the separators depend on how many there are.
    perOgniSoggetto(pratica, lAventiCausa, [&] {
        descrizioni << DescrizioneSoggetto(pratica, RichText, IndicaEE, true, false, DatiDocumento);
    });
    TextOutput out(RichText);
    const qsizetype n = descrizioni.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.rtf(QLatin1String("\\pard"));
        out << QStringLiteral(" - ");
        // The description comes out of a TextOutput of its own with its formatting already in it,
        // so it is added to the raw text instead of passing through << again.
        out.text() += descrizioni[i];
        if (i == n - 1)
            break;
        // Three parties give "A;", "B e" and "C", each on its own line; a single party gets no
        // separator.
        out << (i == n - 2 ? QStringLiteral(" e") : QStringLiteral(";"));
        out.rtf(QLatin1String("\\par")).plain(CRLF);
    }
    return out.text();
}

QString NomiSoggetti(TPratica &pratica, bool lAventiCausa, bool Discorsivo)
{
    Clessidra clessidra;
    QStringList nomi;
    perOgniSoggetto(pratica, lAventiCausa,
                    [&] { nomi << Soggetto(pratica.ClientDataSetSOGGETTI).nome(); });
    QString testo;
    for (qsizetype i = 0; i < nomi.size(); ++i) {
        // Three names give "A, B e C" with Discorsivo and "A - B - C" without.
        if (!testo.isEmpty()) {
            if (!Discorsivo)
                testo += QStringLiteral(" - ");
            else
                testo += i == nomi.size() - 1 ? QStringLiteral(" e ") : QStringLiteral(", ");
        }
        testo += nomi[i];
    }
    return testo;
}

bool SessoFemminile(const QString &cSesso)
{
    // Blanks around the word and capitals do not matter, so " femminile" counts too.
    return cSesso.trimmed().compare(QLatin1String("FEMMINILE"), Qt::CaseInsensitive) == 0;
}

QString GenereSoggetti(TPratica &pratica, bool lAventiCausa)
{
    Clessidra clessidra;
    int femmine = 0, altri = 0;
    perOgniSoggetto(pratica, lAventiCausa, [&] {
        if (SessoFemminile(fieldText(pratica.ClientDataSetSOGGETTI, QStringLiteral("SESSO"))))
            ++femmine;
        else
            ++altri;
    });
    // Feminine codes need a side made up only of women: two women give "PF", a woman and a man
    // "PM". A company with no SESSO counts among the others, and an empty side falls through to
    // "SM".
    if (altri == 0 && femmine == 1)
        return QStringLiteral("SF");
    if (altri == 0 && femmine > 1)
        return QStringLiteral("PF");
    if (altri + femmine > 1)
        return QStringLiteral("PM");
    return QStringLiteral("SM");
}

QString LuogoSoggetto(const TDataSet &soggetti)
{
    // The registered seat comes first and the residence only when it is empty, both from the
    // current row.
    QString luogo = fieldText(soggetti, QStringLiteral("LSEDELEG"));
    if (luogo.isEmpty())
        luogo = fieldText(soggetti, QStringLiteral("LDIRES"));
    return MaiuscolaIniziale(PulisciNomeLuogo(luogo));
}
