/*
 * Prepares the data and the read-back that the report tests share. SetUp fixes the clock and opens
 * a new practice, the helpers fill its tables, and the opener and the dialogs then keep a record
 * of what a report did. RTF output is loaded into a DocumentoLetto by leggiRtf. scriviOpzione
 * changes a table on disk, so it has to run after SetUp and before the report that reads the
 * setting.
 */
#pragma once
// An open practice in a sandbox whose system folder is the shipped one,
// with a fixed "today", a recording file opener and scripted dialogs: the
// practice reports run on it and what they open is read back.

#include "../calc/righe_pdf.h"
#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "../support/testo_grezzo.h"

#include "platform/system/clock.h"
#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include <QVariant>

#include <gmock/gmock.h>

#include <initializer_list>
#include <utility>

using Valori = std::initializer_list<std::pair<const char *, QVariant>>;

MATCHER_P(IniziaCon, testo, "")
{
    return arg.startsWith(QString::fromUtf8(testo));
}
MATCHER_P(FinisceCon, testo, "")
{
    return arg.endsWith(QString::fromUtf8(testo));
}
MATCHER_P(Contiene, testo, "")
{
    return arg.contains(QString::fromUtf8(testo));
}

class ReportPraticaTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        // Fixed before the practice is created, so that all dates taken from this clock fall on 15
        // March 2026, the "2026.03.15" of the expected file names.
        platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        NuovaPratica(pratica, folder(QStringLiteral("lavoro")));
    }
    void TearDown() override
    {
        platform::Clock::reset();
        PracticeSandbox::TearDown();
    }

    // Needs a record already in Append or Edit state and leaves the Post to the caller, so several
    // lists can go into one record; a later value for the same field wins.
    static void scrivi(TDataSet &d, Valori valori)
    {
        for (const auto &[campo, valore] : valori)
            d.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
    }
    static int aggiungi(TDataSet &d, Valori valori)
    {
        d.Append();
        scrivi(d, valori);
        d.Post();
        return d.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    }
    void dati(Valori valori)
    {
        TDataSet &d = pratica.ClientDataSetDATI;
        d.First();
        d.Edit();
        scrivi(d, valori);
        d.Post();
    }
    int immobile(Valori valori) { return aggiungi(pratica.ClientDataSetIMMOBILI, valori); }
    int soggetto(int tipo, const char *cognome, const char *nome, Valori altri = {})
    {
        TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
        // A range left on the table by a report would cover one TIPO only, so it is dropped before
        // a party of either side is added.
        s.CancelRange();
        s.Append();
        scrivi(s, {{"TIPO", tipo}, {"COGNOME-RAGSOC", cognome}, {"NOME", nome}});
        scrivi(s, altri);
        s.Post();
        return s.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    }
    void valutazione(int idImmobile, Valori valori)
    {
        TClientDataSet &d = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
        d.Append();
        scrivi(d, {{"IDIMMOBILE", idImmobile}});
        scrivi(d, valori);
        d.Post();
    }

    TPratica pratica;
    platform::RecordingFileOpener opener;
    platform::ScriptedDialogService dialoghi;
    // Declared after dialoghi because it refers to it: members are built in this order and
    // destroyed in reverse.
    platform::ScopedDialogService dialoghiInstallati{dialoghi};
};

#include "platform/richtext/rtf_reader.h"
#include "practice/document/ricostruisci_tabella.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

// The settings option of the system folder's OPZIONI table.
inline void scriviOpzione(const char *campo, const QString &valore)
{
    const QString file = QDir(SystemPath).filePath(QStringLiteral("OPZIONI.CDS"));
    TClientDataSet opzioni;
    CaricaTabella(opzioni, file);
    opzioni.First();
    opzioni.Edit();
    opzioni.FieldByName(QLatin1String(campo))->SetAsString(valore);
    opzioni.Post();
    // Folds the logged edit into the data, so the file holds plain records without a pending
    // change.
    opzioni.MergeChangeLog();
    opzioni.SaveToFile(file, dfXMLUTF8);
}

// A composed document saved as RTF, read back: its paragraphs and the
// paragraphs that begin a new page.
struct DocumentoLetto {
    QTextDocument documento;
    QStringList paragrafi() const
    {
        // Empty paragraphs stay in the list as empty strings, so indexes count them too.
        return testoGrezzo(documento).split(u'\n');
    }
    int saltiPagina() const
    {
        int n = 0;
        for (QTextBlock b = documento.begin(); b.isValid(); b = b.next())
            if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                ++n;
        return n;
    }
};

inline bool leggiRtf(const QString &file, DocumentoLetto &letto)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // False means either a file that did not open or content that the reader did not take for RTF.
    return richtext::readRtf(&letto.documento, f.readAll()).wasRtf;
}
