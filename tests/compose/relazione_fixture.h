#pragma once
// A practice for the technical report's tests: its texts and folders, the
// clock fixed on 5 March 2026, a row of print options.

#include "../practice/texts_fixture.h"

#include "platform/system/clock.h"

// The attachments index with its fields and no rows; the rows go in by
// append, the index into a working folder by SalvaIndiceAllegati.
inline void CreaIndiceAllegati(TClientDataSet &indice)
{
    for (const char *c : {"CAPITOLO", "TIPO", "TIPODESCRIZIONE", "DESCRIZIONE", "PAGINAINTERA"})
        indice.FieldDefs.Add(QLatin1String(c), ftWideString, 30);
    indice.FieldDefs.Add("PARAGRAFO", ftInteger);
    indice.FieldDefs.Add("IDUNICO", ftAutoInc);
    indice.FieldDefs.Add("ID", ftInteger);
    indice.CreateDataSet();
}
inline void SalvaIndiceAllegati(TClientDataSet &indice, const QString &cCartella)
{
    indice.SaveToFile(QDir(cCartella).filePath("ALLEGATI.XML"), dfXMLUTF8);
}

class RelazioneFixture : public PracticeTexts
{
protected:
    void SetUp() override
    {
        PracticeTexts::SetUp();
        platform::Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        if (p.ClientDataSetOPZIONISTAMPA.RecordCount() == 0)
            append(p.ClientDataSetOPZIONISTAMPA, {});
    }
    void TearDown() override
    {
        platform::Clock::reset();
        PracticeTexts::TearDown();
    }
};
