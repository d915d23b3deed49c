#pragma once
// The main window on the shipped system folder, with the practice's start-up
// and the tax engine registered: the ground of the tests that go through a
// practice from the menus and keys.

#include "main_form_fixture.h"

#include "../practice/practice_fixture.h"
#include "calc/registra_calcoli.h"
#include "imports/registra_importazioni.h"
#include "practice/avvio_pratica.h"
#include "practice/document_menu.h"
#include "practice/pratica_form.h"
#include "practice/servizi_comandi.h"

class PercorsoPraticaTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        QFile::remove(sandbox.path("prefix/share/lantica/resources/system/OPZIONI.CDS"));
        copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/system"),
                 sandbox.path("prefix/share/lantica/resources/system"));
        AzzeraAzioniPratica();
        RegistraAvvioPratica();
        RegistraCalcoli();
        StartupSteps::clear(StartupStep::RecuperaCartelleLavoro);
    }
    void TearDown() override
    {
        form.reset();
        AzzeraAzioniPratica();
        MainFormTest::TearDown();
    }
    TPraticaForm *pratica() const { return DocumentMenu::of(form.get())->activeForm(); }
};

// The same, with the import commands of the practice registered.
class PercorsoImportazioniTest : public PercorsoPraticaTest
{
protected:
    void SetUp() override
    {
        AzzeraServiziComandi();
        PercorsoPraticaTest::SetUp();
        RegistraImportazioni();
    }
    void TearDown() override
    {
        form.reset();
        AzzeraServiziComandi();
        PercorsoPraticaTest::TearDown();
    }
};
