#pragma once
// What the tax forms share once their values are known: the file a filled
// form is saved as, its document information, and the whole run of a form
// filled on one template of three copies (F23, F24).

#include "compose/moduli_editabili.h"
#include "platform/report/document_info.h"

#include <QString>
#include <QStringList>

class TPratica;

// The file of form cNome ("MODELLO69") made today, with its extension: the
// printable one in the practice's working folder, replacing the day's
// earlier one; the editable one in CartellaModuliEditabili under the first
// free name, so that nothing the user typed into an earlier one is lost.
QString FileModuloFiscale(TPratica &Pratica, bool lEditabile, const QString &cNome);

// Author, creator and producer of the forms, with the title given.
report::DocumentInfo InformazioniModuloFiscale(const QString &cTitolo);

// A form filled on the three copies of one template of SystemPath.
struct ModuloFiscale {
    QString cNome;      // the folder, the filler's form name and the file's suffix
    QString cModello;   // the template in the folder
    QString cPosizioni; // the positions table in the folder
    QString cTitolo;    // the document's title
};

// Writes the values into the form's positions table in its order, fills the
// template's three copies, saves the result where FileModuloFiscale says and
// opens it. A missing table or template is shown and nothing is saved.
void StampaModuloFiscale(TPratica &Pratica, const ModuloFiscale &Modulo, const QStringList &Valori,
                         bool lEditabile);
