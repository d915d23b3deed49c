#pragma once
// The XML parts of a saved .xlsx file, read back with unzip.

#include <QString>

QString xlsxPart(const QString &xlsx, const QString &part);
