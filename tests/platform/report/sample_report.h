#pragma once
// A three-page report shared by the tests that read PDF output back.

#include "platform/report/report_system.h"

extern const QString kMemo;

// A header and footer ("Pagina n di m", right-aligned) on every page, the
// text "Posizione" at (30, 50), twenty tab rows with a shaded first column,
// then a justified memo that runs over to the third page.
report::TRvSystem sampleReport();
