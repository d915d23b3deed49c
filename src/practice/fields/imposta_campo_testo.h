#pragma once
// Writing one text into a record as the practice routines do it.

#include "platform/data/dataset.h"

#include <QString>

// Edits the current record, sets the field and posts.
void ImpostaCampoTesto(TDataSet &dataSet, const QString &cCampo, const QString &cTesto);
