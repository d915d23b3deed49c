/*
 * Builds the input of the filler's tests and isolates them from the user's machine. A test
 * describes its fields as Posizione values, turns them into an in-memory dataset with
 * tabellaPosizioni, draws a blank PDF template with modello, and afterwards reads the filled boxes
 * back with caselle. The settings files and the global TempPath are redirected into a temporary
 * directory in SetUp and put back in TearDown, so a derived fixture that overrides either must
 * call the one here.
 */
#pragma once
// What the filler's tests share: a home with its own settings and
// temporary folder, scripted dialogs, a recording file opener, form
// templates and positions tables built in memory.

#include "common/impostazioni_globali.h"
#include "platform/data/client_dataset.h"
#include "platform/pdf/pdf_document.h"
#include "platform/system/file_opener.h"
#include "platform/system/settings.h"
#include "platform/ui/scripted_dialog_service.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One position of a table; the F24's columns only where a table has them.
struct Posizione {
    // Has to be spelled out, since the constructor below suppresses the implicit one; it serves
    // rows filled in member by member.
    Posizione() = default;
    // Leaves the last four members at their defaults (tipo 1, quanti 0, empty names); a row for
    // the F24 layout sets them afterwards by name.
    Posizione(const QString &s, double r, double c, double d, const QString &g = {}, int f = 0,
              bool scandire = true)
        : stringa(s), riga(r), colonna(c), dim(d), giustifica(g), fontSize(f), daScandire(scandire)
    {
    }
    QString stringa;
    double riga = 0, colonna = 0, dim = 0;
    QString giustifica;
    int fontSize = 0;
    bool daScandire = true;
    QString variabile;
    int tipo = 1, quanti = 0;
    QString nomeCampo;
};

// Each layout extends the one before it: F24 has the DASCANDIRE column too, because that column is
// left out for Base alone.
enum class Colonne { Base, ConDaScandire, F24 };

// Returns an open dataset owned by the caller, with the rows in the order given.
inline std::unique_ptr<TClientDataSet> tabellaPosizioni(const std::vector<Posizione> &righe,
                                                        Colonne colonne = Colonne::ConDaScandire)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("STRINGA", ftWideString, 100);
    ds->FieldDefs.Add("RIGA", ftFloat);
    ds->FieldDefs.Add("COLONNA", ftFloat);
    ds->FieldDefs.Add("DIM", ftFloat);
    ds->FieldDefs.Add("GIUSTIFICA", ftWideString, 10);
    ds->FieldDefs.Add("FONTSIZE", ftInteger);
    if (colonne != Colonne::Base)
        ds->FieldDefs.Add("DASCANDIRE", ftBoolean);
    if (colonne == Colonne::F24) {
        ds->FieldDefs.Add("VARIABILE", ftWideString, 40);
        ds->FieldDefs.Add("TIPO", ftInteger);
        ds->FieldDefs.Add("QUANTI", ftInteger);
        ds->FieldDefs.Add("NOMECAMPO", ftWideString, 40);
    }
    // The columns are fixed at this point, so the definitions have to come before it and the rows
    // after it.
    ds->CreateDataSet();
    for (const auto &r : righe) {
        ds->Append();
        ds->FieldByName("STRINGA")->SetAsString(r.stringa);
        ds->FieldByName("RIGA")->SetAsFloat(r.riga);
        ds->FieldByName("COLONNA")->SetAsFloat(r.colonna);
        ds->FieldByName("DIM")->SetAsFloat(r.dim);
        ds->FieldByName("GIUSTIFICA")->SetAsString(r.giustifica);
        ds->FieldByName("FONTSIZE")->SetAsInteger(r.fontSize);
        // Asks for the column under the same condition that created it; in a Base table the row's
        // daScandire is dropped.
        if (colonne != Colonne::Base)
            ds->FieldByName("DASCANDIRE")->SetAsBoolean(r.daScandire);
        if (colonne == Colonne::F24) {
            ds->FieldByName("VARIABILE")->SetAsString(r.variabile);
            ds->FieldByName("TIPO")->SetAsInteger(r.tipo);
            ds->FieldByName("QUANTI")->SetAsInteger(r.quanti);
            ds->FieldByName("NOMECAMPO")->SetAsString(r.nomeCampo);
        }
        ds->Post();
    }
    // Appending leaves the cursor on the last row; readers start from the first.
    ds->First();
    return ds;
}

class ModuloTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Declared before the guard, which refers to it and is therefore destroyed first.
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    platform::RecordingFileOpener opener;
    // Initialised when the fixture is constructed, before SetUp overwrites the global, so it holds
    // the value to put back.
    QString savedTempPath = TempPath;

    void SetUp() override
    {
        platform::Settings::useFiles({path("lantica.ini"), path("sistema.ini")});
        // Just the path is set; the folder is not created here.
        TempPath = path("temp");
    }
    void TearDown() override
    {
        TempPath = savedTempPath;
        platform::Settings::useStandardFiles();
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // An A4 template of `pages` pages, page i showing "PAGINA i" at its top.
    QString modello(int pages, const QString &name = QStringLiteral("MODELLO.PDF"))
    {
        const QString file = path(name);
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the drawing origin is the corner of the sheet.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch one unit is one point, so the text below starts 20 points from the
        // left edge with its baseline 20 points down.
        writer.setResolution(72);
        QPainter painter(&writer);
        // A different font from the one caselle looks for, so the template's own words are not
        // taken for filled boxes.
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        for (int i = 1; i <= pages; ++i) {
            // The writer already starts with a page open: three pages need two calls.
            if (i > 1)
                writer.newPage();
            painter.drawText(QPointF(20, 20), QStringLiteral("PAGINA %1").arg(i));
        }
        // On return the painter is destroyed before the writer, which completes the file; the
        // caller can open it at once.
        return file;
    }

    QString uscita(const QString &name) const { return path("temp/TEMPPDF/" + name); }

    // The joined runs of a page whose font is the boxes' own.
    static std::vector<pdf::TextRun> caselle(const QString &file, int page)
    {
        // The runs are joined before the filter, so a text drawn in adjacent pieces comes back as
        // one run.
        std::vector<pdf::TextRun> runs;
        for (auto &r : pdf::joinAdjacentRuns(pdf::PdfDocument(file).TextRuns(page)))
            if (r.font.contains(QStringLiteral("LiberationMono")))
                runs.push_back(r);
        return runs;
    }
};
