#pragma once
// The technical report's front page in the word-processor document: the
// letterhead with its logo, the titles, the front-page picture or the empty
// space in its place, and the date and signature block.

#include "compose/cornice_relazione.h"
#include "compose/relazione_documento.h"

void FrontespizioWP(ScritturaDocumento &s, CorniceRelazione &c);
