#pragma once
// A new practice in a sandbox, with helpers that append rows and set the
// current record's fields from a short list, for the description texts.

#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include "practice_fixture.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

using FieldList = std::initializer_list<std::pair<const char *, QVariant>>;

class PracticeTexts : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        p.cArchivioPath = folder(QStringLiteral("w"));
        CreaPratica(p.cArchivioPath, 1);
        p.InizializzaDocumento();
    }

    static void set(TDataSet &d, FieldList fields)
    {
        for (const auto &[name, value] : fields)
            d.FieldByName(QLatin1String(name))->SetAsVariant(value);
    }
    static void append(TDataSet &d, FieldList fields)
    {
        d.Append();
        set(d, fields);
        d.Post();
    }
    static void edit(TDataSet &d, FieldList fields)
    {
        d.Edit();
        set(d, fields);
        d.Post();
    }

    TPratica p;
};
