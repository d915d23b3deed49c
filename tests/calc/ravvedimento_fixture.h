#pragma once
// A practice with its DATI record in a sandbox whose system folder is the
// shipped one, and a fixed "today".

#include "../practice/practice_fixture.h"

#include "common/formato_italiano.h"
#include "platform/system/clock.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

class RavvedimentoSandbox : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        platform::Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        CreaArchivioDati(&pratica.ClientDataSetDATI, QString());
        pratica.ClientDataSetDATI.Append();
        pratica.ClientDataSetDATI.Post();
    }
    void TearDown() override
    {
        platform::Clock::reset();
        PracticeSandbox::TearDown();
    }

    TField *campo(const char *radice, int n = 2)
    {
        return pratica.ClientDataSetDATI.FieldByName(QLatin1String(radice) + QString::number(n));
    }
    // What the field holds as the tests write it: amounts with two decimals,
    // dates as dd/MM/yyyy, the empty text for a null.
    QString valore(const char *radice, int n = 2)
    {
        TField *f = campo(radice, n);
        if (f->IsNull())
            return QString();
        if (f->DataType() == ftBCD)
            return formatFloatItalian(f->AsFloat(), 2);
        if (f->DataType() == ftDate)
            return dateToTextItalian(f->AsDate());
        return f->AsString();
    }
    void imposte(double t, double b, int n = 2)
    {
        pratica.ClientDataSetDATI.Edit();
        campo("IMPOSTAREGTOT", n)->SetAsFloat(t);
        campo("IMPOSTADIBOLLO", n)->SetAsFloat(b);
    }
    void scriviData(const char *radice, const QDate &data, int n = 2)
    {
        pratica.ClientDataSetDATI.Edit();
        if (data.isNull())
            campo(radice, n)->Clear();
        else
            campo(radice, n)->SetAsDate(data);
    }

    TPratica pratica;
};
