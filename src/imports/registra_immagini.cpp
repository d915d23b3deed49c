/*
 * Fills a service table with the PDF and drawing dialogs and registers it, so that the router can
 * call them without including their headers.
 */
#include "imports/registra_immagini.h"

#include "common/immagini.h"
#include "imports/pictures/disegno_cad_form.h"
#include "imports/pictures/immagini_pdf_form.h"

void RegistraImmaginiImportate()
{
    ServiziImmagini servizi;
    servizi.EseguiExtractImagesFromPDF = EseguiExtractImagesFromPDF;
    servizi.EseguiImportCAD = EseguiImportCAD;
    RegistraServiziImmagini(servizi);
}
