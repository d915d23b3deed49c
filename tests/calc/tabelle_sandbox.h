/*
 * Base fixture for tests of cadastral values: before each test it saves the globals, redirects
 * SystemPath to a temporary folder and writes MULTI.CDS and USU.CDS there with a small default
 * content. A test may write either table again to replace it. A derived class that overrides SetUp
 * must call this one first, or its tables and paths are not in place.
 */
#pragma once
// A system folder of its own for each test, holding the multiplier and
// usufruct tables the test writes; SystemPath and the euro rounding flag
// are put back afterwards.

#include "common/impostazioni_globali.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

// One row per category: the multiplier for a first home, the one for other cases, and the
// revaluation factor. For A/2, 1000 x 1.05 x 110 = 115500.
struct Moltiplicatore {
    const char *categoria;
    double primaCasa, altro, rivaluta;
};

// An age band with both ends included, and the usufruct's percentage: 61 to 70 at 50 covers 61 and
// 70 but not 71.
struct Fascia {
    int da, a;
    double coeff;
};

class TabelleSandbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedSystemPath = SystemPath;
        savedEuro = ArrotondaImmobiliEuro;
        // Must precede the code under test, which finds the tables through this global.
        SystemPath = dir.path();
        ArrotondaImmobiliEuro = false;
        scriviMoltiplicatori({{"A/2", 110, 120, 1.05},
                              {"X/1", 126, 126, 1.05},
                              {"Z/0", 0, 0, 1.05},
                              {"TERRENI", 90, 90, 1.25}});
        scriviFasce({{61, 70, 50}});
    }
    void TearDown() override
    {
        SystemPath = savedSystemPath;
        ArrotondaImmobiliEuro = savedEuro;
    }

    void scriviMoltiplicatori(const std::vector<Moltiplicatore> &righe)
    {
        TClientDataSet t;
        t.FieldDefs.Add("CATEGORIA", ftWideString, 20);
        t.FieldDefs.Add("MULTIPC", ftBCD, 2);
        t.FieldDefs.Add("MULTIALTRO", ftBCD, 2);
        t.FieldDefs.Add("RIVALUTA", ftBCD, 4);
        t.CreateDataSet();
        for (const Moltiplicatore &r : righe) {
            t.Append();
            t.FieldByName("CATEGORIA")->SetAsString(r.categoria);
            t.FieldByName("MULTIPC")->SetAsFloat(r.primaCasa);
            t.FieldByName("MULTIALTRO")->SetAsFloat(r.altro);
            t.FieldByName("RIVALUTA")->SetAsFloat(r.rivaluta);
            t.Post();
        }
        t.SaveToFile(QDir(dir.path()).filePath("MULTI.CDS"), dfXMLUTF8);
    }

    void scriviFasce(const std::vector<Fascia> &righe)
    {
        TClientDataSet t;
        t.FieldDefs.Add("DAETA", ftInteger);
        t.FieldDefs.Add("AETA", ftInteger);
        t.FieldDefs.Add("COEFF", ftBCD, 2);
        t.CreateDataSet();
        for (const Fascia &r : righe) {
            t.Append();
            t.FieldByName("DAETA")->SetAsInteger(r.da);
            t.FieldByName("AETA")->SetAsInteger(r.a);
            t.FieldByName("COEFF")->SetAsFloat(r.coeff);
            t.Post();
        }
        t.SaveToFile(QDir(dir.path()).filePath("USU.CDS"), dfXMLUTF8);
    }

    QTemporaryDir dir;
    platform::ScriptedDialogService script;
    platform::ScopedDialogService scriptInstalled{script};

private:
    QString savedSystemPath;
    bool savedEuro = false;
};
