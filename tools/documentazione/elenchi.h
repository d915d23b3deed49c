#pragma once
// What a professional asks the two sides of a property sale to bring: the
// groups of papers, each with its entries.

#include <vector>

struct GruppoDocumenti {
    const char *cTitolo;
    std::vector<const char *> aVoci;
};

struct ElencoDocumenti {
    const char *cFile;
    const char *cTitolo;
    const char *cSottotitolo;
    std::vector<GruppoDocumenti> aGruppi;
};

const ElencoDocumenti &ElencoVenditore();
const ElencoDocumenti &ElencoAcquirente();
