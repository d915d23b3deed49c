#pragma once
// Whether a file chosen in an import dialog is the practice's own document.

#include <QString>

class TPratica;

bool StessoDocumento(const QString &cFile, const TPratica &pratica);
