#pragma once
// The quotation files that the agency's "Forniture dati OMI" service gives
// registered users, one pair per semester (ZONE and VALORI): a title line
// naming the semester ("... Semestre 2024/2 ..." or "Anno 2024 - Semestre
// 2"), a header line, then rows separated by ";" with a final ";", numbers
// written the Italian way (decimal comma, thousands point), in UTF-8 or
// Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct TabellaCsvOmi {
    QString titolo;
    QStringList intestazione;
    std::vector<QStringList> righe;
    std::vector<int> numeriRiga; // the file's line number of each row, from 1

    // The column of a header name, without regard to case; -1 when absent.
    int colonna(const QString &cNome) const;
};

// The file's text: UTF-8 when valid (its byte-order mark dropped), else
// Windows-1252.
QString TestoCsvOmi(const QByteArray &bytes);

// Reads a file's text; never raises. Empty lines are dropped; a field in
// double quotes may hold ";".
TabellaCsvOmi LeggiCsvOmi(const QString &cTesto);

// The semester key ("ZONE2024.02.CDS") named by a title line, or none.
std::optional<QString> SemestreDaTitoloOmi(const QString &cTitolo);

// A quotation in euro per square metre, rounded to whole euro ("1250,5" ->
// 1251, "1.650" -> 1650, as the agency and spreadsheets write thousands);
// none when it is not a number, is negative or beyond any quotation.
std::optional<int> EuroCsvOmi(const QString &cValore);

// A zone description without its enclosing single quotes.
QString SenzaApiciOmi(const QString &cTesto);
