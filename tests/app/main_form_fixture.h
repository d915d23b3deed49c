/*
 * Gives each window test a fresh start: SetUp() clears the process-wide settings and start-up
 * steps and lays out the files in the sandbox, start() builds and shows the form, and TearDown()
 * destroys the form before it clears the registrations again. A derived SetUp() has to call this
 * one before it registers steps of its own, or they are cleared with the rest.
 */
#pragma once
// A main window started in-process: its own home and settings store, the
// scripted dialog service, a program folder with a small resources tree.

#include "../common/voce_menu.h"
#include "../common/xdg_sandbox.h"
#include "../platform/system/test_files.h"
#include "app/main_form.h"
#include "common/impostazioni_globali.h"
#include "common/morvel_blue_2015.h"
#include "common/passi_avvio.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QDir>
#include <QMenuBar>
#include <QMenu>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AzzeraImpostazioniGlobali();
        StartupSteps::clearAll();
        RegistraSkinMorvelBlue2015();
        ASSERT_TRUE(writeTestFile(sandbox.path("prefix/share/lantica/resources/system/OPZIONI.CDS"),
                                  "opzioni"));
        ASSERT_TRUE(writeTestFile(
            sandbox.path("prefix/share/lantica/resources/testi/ATTESTAZIONE.RTF"), "{\\rtf1}"));
        QDir().mkpath(programFolder());
    }
    void TearDown() override
    {
        form.reset();
        StartupSteps::clearAll();
        RimuoviSkinMorvelBlue2015();
        AzzeraImpostazioniGlobali();
        QDir::setCurrent(m_workingDirectory);
    }

    QString programFolder() const { return sandbox.path("prefix/bin"); }

    // A second call builds the new window before the old one is destroyed.
    TMainForm &start(const QStringList &parameters = {})
    {
        form = std::make_unique<TMainForm>(programFolder(), parameters);
        form->show();
        return *form;
    }

    // Needs start() first, since form is null until then.
    QAction *voce(const QStringList &percorso) const
    {
        return voceMenu(*form->menuBar(), percorso);
    }

    XdgSandbox sandbox;
    platform::ScriptedDialogService script;
    // Declared after script, which it refers to, so that it is destroyed first.
    platform::ScopedDialogService guard{script};
    std::unique_ptr<TMainForm> form;

private:
    // Read at construction, before SetUp() runs, so TearDown() can go back to it.
    QString m_workingDirectory = QDir::currentPath();
};
