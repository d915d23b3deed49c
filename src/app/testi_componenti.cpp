/*
 * Looks a widget's English text up in a short fixed table and returns the Italian wording.
 * Context, disambiguation and count are ignored, so a text reads the same wherever it appears.
 */
#include "app/testi_componenti.h"

#include <cstring>

QString PackTextsTranslator::translate(const char *, const char *sourceText, const char *,
                                       int) const
{
    static const struct {
        const char *source;
        const char *italian;
    } texts[] = {
        {"<No data to display>", "Nessun record inserito. Premere il pulsante Appendi [+]."},
        {"Delete record?", "Eliminare il record selezionato?"},
        {"Value out of bounds", "Valore non consentito"},
        {"Today", "Oggi"},
        {"Invalid Date", "Data non valida"},
        {"Clear", "Annulla"},
        {"&Cancel", "Annulla"},
    };
    if (!sourceText)
        return QString();
    // The match is exact, ampersand included: "&Cancel" is found, "Cancel" is not.
    for (const auto &text : texts) {
        if (std::strcmp(sourceText, text.source) == 0)
            return QString::fromUtf8(text.italian);
    }
    // A null string tells Qt to try the next installed translator.
    return QString();
}
