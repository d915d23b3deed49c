#pragma once
// The report model written into a word-processor document: the grey chapter
// headings, texts, empty paragraphs, tables of amounts, page breaks,
// pictures and inserted RTF files, each at the input position.

#include "compose/modello_relazione.h"

#include "platform/image/bitmap.h"
#include "platform/richtext/wp_document.h"

#include <QString>

class TField;

// Where the document is written and what it needs beyond the model.
struct ScritturaDocumento {
    richtext::WpDocument &doc;
    int nPosizione = 0;
    QString cFontName;
    QString cCartellaLavoro; // scratch files of the run
};

// Writes the blocks meant for the document; the position ends at its end.
void ScriviRelazioneDocumento(ScritturaDocumento &s, const ModelloRelazione &modello);

// The input position at the end of the document, past a table.
void AllaFineDocumento(ScritturaDocumento &s);
// The text of a table cell in the size and weight given.
void FormatoCellaWP(richtext::WpDocument &doc, int nTabella, int nRiga, int nColonna, int nSize,
                    bool lGrassetto);

// The picture as one character at the input position, its longer side
// nDimensione twips / 100 x 100 per cent, then a line break and two empty
// paragraphs. A picture that cannot be read adds nothing (false).
bool InserisciImmagineWP(ScritturaDocumento &s, const image::TBitmap &immagine, int nDimensione);
bool InserisciImmagineWP(ScritturaDocumento &s, TField *campo, int nDimensione);
