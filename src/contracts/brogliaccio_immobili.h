#pragma once
// The property worksheet: one row per property of the practice with its
// cadastral data, share and values, as a landscape PDF or a workbook, in
// the temporary folder (a working print that the next one replaces).

class TPratica;

namespace sheet
{
class TSpreadSheet;
}

// nFormato 1 the PDF "BROGLIACCIO IMMOBILI.PDF", any other the workbook
// "Brogliaccio Immobili.XLSX"; either is opened once written.
void EseguiStampaBrogliaccioImmobili(TPratica &pratica, int nFormato);

// The workbook's sheet "Brogliaccio immobili": a group per municipality
// with its title and headings, a row per property.
void CompilaBrogliaccioXLS(TPratica &pratica, sheet::TSpreadSheet &foglio);
