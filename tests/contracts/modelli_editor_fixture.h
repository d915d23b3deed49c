/*
 * Writes small contract models to disk and gives the editors' tests the means to open and check
 * them. SetUp creates one file for each kind, after the base set-up because the files go into the
 * folders CartellaModelli returns, and keeps the paths for the tests to load. From there a test
 * moves to a node by its title, lists the tree's order, or compares a file's bytes before and
 * after an action. The menu callback is global and points into the fixture, so TearDown has to
 * remove it.
 */
#pragma once
// A small contract model in each library of a sandboxed system folder: the
// heading and five articles, "ART 1" to "ART 5" with ORDINE 1 to 5, each
// text in two sizes. Dialogs are scripted and the menus' refreshes recorded.

#include "contracts/modelli_contratto.h"

#include "common/menu_cartelle.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/scripted_dialog_service.h"

#include "../practice/practice_fixture.h"

#include <QDir>
#include <QFile>

#include <utility>
#include <vector>

class ModelliEditorTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        proposta = scriviModello(1, QStringLiteral("PROVA"));
        preliminare = scriviModello(2, QStringLiteral("PROVA"));
        RegistraAggiornaMenuCartella([this](const QString &c) { menu.push_back(c); });
    }
    void TearDown() override
    {
        // The callback holds this; left registered, it would write to a fixture already destroyed.
        RegistraAggiornaMenuCartella({});
        PracticeSandbox::TearDown();
    }

    // RTF sizes are half points, so the text reads back as three runs: "Articolo " at 11, "grande"
    // at 16, " numero n" at 11.
    static QString testo(int n)
    {
        return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs22 "
                              "Articolo {\\fs32 grande} numero %1\\par}")
            .arg(n);
    }
    static QString scriviModello(int nTipo, const QString &cNome)
    {
        TClientDataSet m;
        m.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
        m.FieldDefs.Add(QStringLiteral("PADRE"), ftInteger);
        m.FieldDefs.Add(QStringLiteral("ORDINE"), ftInteger);
        m.FieldDefs.Add(QStringLiteral("TIPONODO"), ftInteger);
        m.FieldDefs.Add(QStringLiteral("DESCRIZIONE"), ftWideString, 200);
        m.FieldDefs.Add(QStringLiteral("TESTO"), ftMemo);
        m.FieldDefs.Add(QStringLiteral("DASTAMPARE"), ftBoolean);
        m.CreateDataSet();
        const auto nodo = [&m](int padre, int ordine, int tipo, const QString &titolo,
                               const QString &rtf) {
            m.Append();
            m.FieldByName(QStringLiteral("PADRE"))->SetAsInteger(padre);
            m.FieldByName(QStringLiteral("ORDINE"))->SetAsInteger(ordine);
            m.FieldByName(QStringLiteral("TIPONODO"))->SetAsInteger(tipo);
            m.FieldByName(QStringLiteral("DESCRIZIONE"))->SetAsString(titolo);
            m.FieldByName(QStringLiteral("TESTO"))->SetAsString(rtf);
            m.FieldByName(QStringLiteral("DASTAMPARE"))->SetAsBoolean(true);
            m.Post();
        };
        // The heading goes in first because the articles name 1 as their PADRE, counting on it to
        // receive the first automatic IDUNICO. Its own PADRE of 0 makes it the root.
        nodo(0, 0, 0, QStringLiteral("CONTRATTO DI PROVA"), testo(0));
        for (int n = 1; n <= 5; ++n)
            nodo(1, n, 1, QStringLiteral("ART %1").arg(n), testo(n));
        // Folds the insertions into the data, so the file holds plain records and not a log of
        // pending changes.
        m.MergeChangeLog();
        const QString file = QDir(CartellaModelli(nTipo)).filePath(cNome + QStringLiteral(".XML"));
        // The format is binary although the name ends in .XML.
        m.SaveToFile(file, dfBinary);
        return file;
    }
    // A file that can't be opened gives the same empty array as an empty one.
    static QByteArray contenuto(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Title and ORDINE of every node in the tree's order, from the first.
    static std::vector<std::pair<QString, int>> ordine(TDataSet &albero)
    {
        std::vector<std::pair<QString, int>> risultato;
        // Listing moves the cursor through the whole tree; the bookmark brings it back to the
        // record the test was on.
        const TBookmark qui = albero.GetBookmark();
        for (albero.First(); !albero.Eof(); albero.Next())
            risultato.emplace_back(albero.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString(),
                                   albero.FieldByName(QStringLiteral("ORDINE"))->AsInteger());
        albero.GotoBookmark(qui);
        return risultato;
    }
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but carries on
    // from the record it was on.
    static void vaiA(TDataSet &albero, const QString &titolo)
    {
        ASSERT_TRUE(albero.Locate(QStringLiteral("DESCRIZIONE"), titolo)) << titolo.toStdString();
    }

    QString proposta, preliminare;
    std::vector<QString> menu;
    platform::ScriptedDialogService dialoghi;
    // Declared after dialoghi so that it is destroyed first and never refers to a dead service.
    platform::ScopedDialogService guardia{dialoghi};
};
