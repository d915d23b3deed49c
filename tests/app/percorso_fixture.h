#pragma once
// The main window on the shipped system folder, with the practice's start-up
// and the tax engine registered: the ground of the tests that go through a
// practice from the menus and keys.

#include "main_form_fixture.h"

#include "../practice/practice_fixture.h"
#include "calc/registra_calcoli.h"
#include "imports/registra_importazioni.h"
#include "practice/avvio_pratica.h"
#include "practice/document/menu_documento.h"
#include "practice/hooks/servizi_comandi.h"
#include "practice/window/pratica_form.h"

#include <QTest>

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
    // Saves the practice as `documento` with Ctrl+S, closes it and opens the
    // file again.
    void salvaChiudiRiapri(const QString &documento)
    {
        script.choose(documento);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QFileInfo(documento).isFile());
        voce({"&File", "&Chiudi documento"})->trigger();
        ASSERT_FALSE(pratica());
        // The closed window goes with the next turn of the event loop.
        QTest::qWait(50);
        ASSERT_TRUE(DocumentMenu::of(form.get())->commands.ApriDocumento(documento));
        ASSERT_TRUE(pratica());
    }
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
