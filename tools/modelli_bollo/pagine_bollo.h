#pragma once
// The stamp-paper templates as flat OpenDocument text: the A4 leaves of the
// folded A3 stamp sheet (ruled or plain, the text area mirrored on even
// pages) and the A4 page with one text area on every page.

#include <QString>

#include <vector>

struct ModelloBollo {
    QString nome;     // the file name in the model folder
    bool lFincature;  // the 25 ruled lines and the margin lines
    bool lAlterne;    // even pages mirrored, as the leaves of the A3 sheet
    bool lTestoPieno; // the page margins left to the paragraphs' indents
};

// The five templates of a model folder.
const std::vector<ModelloBollo> &ModelliBollo();

// The template as a flat OpenDocument text that LibreOffice reads.
QString DocumentoBollo(const ModelloBollo &modello);
