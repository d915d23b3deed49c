/*
 * Writes INTESTAZIONE.CDS into SystemPath with a single record holding the given business name, so
 * SystemPath must already point to the test's own folder when the function is called.
 */
#pragma once
// The professional's letterhead of a test's system folder.

#include "common/impostazioni_globali.h"
#include "platform/data/client_dataset.h"

#include <QDir>

inline void scriviIntestazione(const QString &cRagioneSociale)
{
    TClientDataSet intestazione;
    intestazione.FieldDefs.Add("RAGIONESOCIALE", ftWideString, 100);
    intestazione.CreateDataSet();
    intestazione.Append();
    intestazione.FieldByName(QStringLiteral("RAGIONESOCIALE"))->SetAsString(cRagioneSociale);
    intestazione.Post();
    intestazione.SaveToFile(QDir(SystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS")),
                            dfXMLUTF8);
}
