#pragma once
// An RTF file printed into the running report as a block of its text: the
// file passes through the in-memory work table TEMP, then its lines are
// printed over the printing width, a page with fewer than 3 lines left
// giving way to a new one.

#include "platform/report/base_report.h"

#include <QString>

void StampaFileRTF(report::TBaseReport &report, const QString &cFile, double nAreaStampa);
