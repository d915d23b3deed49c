/*
 * Gives one F24 form field at a time its properties, judged by its name alone, and builds the
 * Acrobat scripts that format and sum it. Imposta has to be called on the same object in table
 * order, with the cursor on the field's own record: addends pile up in fDebiti and fCrediti until
 * a section total turns the list into its script and empties it. Computed fields draw their place
 * from fOrdine, so a field is computed after those it reads as long as the table lists it after
 * them.
 */
#include "compose/ruoli_campi_f24.h"

#include <QStringList>

#include <utility>

namespace
{

// Prefixes of the section fields, and also the terms of the final balance: a name added here puts
// its "-SALDO" field into that sum.
const QStringList kSezioni{QStringLiteral("ERARIO"),  QStringLiteral("INPS"),
                           QStringLiteral("REGIONI"), QStringLiteral("ICI"),
                           QStringLiteral("INAIL"),   QStringLiteral("ALTRI")};

// The section whose field has this name with the suffix, or an empty text.
QString sezioneDi(const QString &cNome, const char *cSuffisso)
{
    // The whole name must match, so "INPS-TOTALE-CREDITI-HIDE" is not taken for the credit total
    // of INPS.
    for (const QString &sezione : kSezioni)
        if (cNome == sezione + QLatin1String(cSuffisso))
            return sezione;
    return {};
}

QString quotato(const QString &cNome)
{
    return QLatin1Char('"') + cNome + QLatin1Char('"');
}

QString calcola(const char *cOperazione, const QString &cCampi)
{
    // Both texts go in with one arg call, so a "%1" inside a field name is not replaced in turn.
    return QStringLiteral("AFSimple_Calculate(\"%1\", new Array (%2));")
        .arg(QLatin1String(cOperazione), cCampi);
}

void aggiungi(QString &cElenco, const QString &cNome)
{
    if (!cElenco.isEmpty())
        cElenco += QStringLiteral(", ");
    cElenco += quotato(cNome);
}

// The program always writes amounts with a decimal comma: separator style 3.
const QString kFormato = QStringLiteral("AFNumber_Format(2, 3, 0, 0, \"\", true)");
const QString kFormatoSaldo = QStringLiteral("AFNumber_Format(2, 3, -1, 0, \"\", true)");
const QString kTasti = QStringLiteral("AFNumber_Keystroke(2, 2, 0, 0, \"\", true)");
const QString kZeroVuoto = QStringLiteral("if (event.value == 0) event.value = \"\";");

} // namespace

QString RuoliCampiF24::ScriptSegno(const QString &cCampoSaldo)
{
    // The first character of the balance's text decides: "-12.5" gives "-" and "12.5" gives "+",
    // while a balance blanked by kZeroVuoto has length 0 and leaves the box blank.
    return QStringList{
        QStringLiteral("var v1 = this.getField(") + quotato(cCampoSaldo) +
            QStringLiteral(").value;"),
        QStringLiteral("var s1 = v1.toString();"),
        QStringLiteral("if (s1.length > 0) {"),
        QStringLiteral("  s1 = s1.substring(0,1);"),
        QStringLiteral("  if (s1 != \"-\") {"),
        QStringLiteral("    if (s1 == \"0\") {"),
        QStringLiteral("      s1 = \"\";"),
        QStringLiteral("    } else {"),
        QStringLiteral("      s1 = \"+\""),
        QStringLiteral("    }"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
        QStringLiteral("event.value = String(s1);"),
    }
        .join(QStringLiteral("\r\n"));
}

void RuoliCampiF24::Imposta(pdf::FormField &field, TDataSet &Posizioni)
{
    const QString nome = field.name;
    if (nome == QLatin1String("NEGATIVO"))
        field.hidden = true;
    if (nome.contains(QLatin1String("ADDENDO"))) {
        field.keystroke = kTasti;
        field.format = kFormato;
        if (nome.contains(QLatin1String("DEBITO")))
            aggiungi(fDebiti, nome);
        if (nome.contains(QLatin1String("CREDITO")))
            aggiungi(fCrediti, nome);
    }
    const auto totale = [&](QString &cElenco) {
        field.readOnly = true;
        field.validate = kZeroVuoto;
        field.keystroke = kTasti;
        field.format = kFormato;
        field.calculate = calcola("SUM", cElenco);
        field.calcOrder = nuovoOrdine();
        // Emptied so that the next section does not sum these addends again; a section's addends
        // must therefore come before its total in the table.
        cElenco.clear();
    };
    if (!sezioneDi(nome, "-TOTALE-DEBITI").isEmpty())
        totale(fDebiti);
    if (!sezioneDi(nome, "-TOTALE-CREDITI").isEmpty()) {
        totale(fCrediti);
        field.value.clear();
    }
    if (nome.contains(QLatin1String("HIDE"))) {
        field.hidden = true;
        field.printable = false;
        field.keystroke = kTasti;
        field.format = kFormato;
        const QString sezione = sezioneDi(nome, "-TOTALE-CREDITI-HIDE");
        // A "HIDE" name outside the known sections is still hidden and still takes a place in the
        // order, but gets no script.
        if (!sezione.isEmpty())
            field.calculate =
                calcola("PRD", quotato(QStringLiteral("NEGATIVO")) + QLatin1Char(',') +
                                   quotato(sezione + "-TOTALE-CREDITI"));
        field.calcOrder = nuovoOrdine();
    }
    if (nome.contains(QLatin1String("SALDO")) && !nome.contains(QLatin1String("FINALE"))) {
        field.readOnly = true;
        if (nome.contains(QLatin1String("-SEGNOSALDO"))) {
            // Next moves the caller's own cursor, so the record number is kept and put back at
            // once; otherwise a loop over the table would skip the balance's record.
            const int nRecord = Posizioni.RecNo();
            Posizioni.Next();
            // The balance field is the next record's own field.
            const QString saldo =
                Posizioni.Eof() ? QString()
                                : Posizioni.FieldByName(QStringLiteral("VARIABILE"))->AsString();
            Posizioni.SetRecNo(nRecord);
            field.calculate = ScriptSegno(saldo);
            // The sign reads the balance: it takes the place after the
            // balance's in the calculation order, or it would show the
            // balance before the last change.
            field.calcOrder = fOrdine + 1;
            fSegnoInAttesa = true;
            // The sign is text, so it must not reach the numeric keystroke and format scripts
            // below.
            return;
        }
        field.keystroke = kTasti;
        field.format = kFormatoSaldo;
        const QString sezione = sezioneDi(nome, "-SALDO");
        if (!sezione.isEmpty())
            field.calculate =
                calcola("SUM", quotato(sezione + "-TOTALE-DEBITI") + QLatin1Char(',') +
                                   quotato(sezione + "-TOTALE-CREDITI-HIDE"));
        field.validate = kZeroVuoto;
        field.calcOrder = nuovoOrdine();
        // With fOrdine at 3, the sign took 4 without advancing the counter; the balance has just
        // taken 3, and this extra call uses up 4, so the next computed field gets 5.
        if (std::exchange(fSegnoInAttesa, false))
            nuovoOrdine();
    }
    if (nome == QLatin1String("SALDO-FINALE")) {
        field.readOnly = true;
        field.keystroke = kTasti;
        field.format = kFormatoSaldo;
        QStringList saldi;
        for (const QString &sezione : kSezioni)
            saldi << quotato(sezione + "-SALDO");
        field.calculate = calcola("SUM", saldi.join(QLatin1Char(',')));
        field.calcOrder = nuovoOrdine();
    }
}
