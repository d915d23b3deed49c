/*
 * Prints an RTF file into a running report by passing its text through a memo field of an
 * in-memory table, loading it into a QTextDocument and printing the lines TRichMemo makes of it.
 */
#include "compose/stampa_file_rtf.h"

#include "platform/report/rich_memo.h"
#include "platform/richtext/rtf_reader.h"
#include "tables/components/arca_table.h"

#include <QTextDocument>

namespace
{

constexpr int kRigheMinime = 3;

// The file's text as the work table gives it back.
QByteArray testoDaTabella(const QString &cFile)
{
    TArcaTable tabella;
    tabella.SetDatabaseName(QStringLiteral("MEMORY"));
    tabella.SetTableName(QStringLiteral("TEMP"));
    // A TEMP table left by an earlier call would stand in the way of CreateTable.
    if (tabella.Exists())
        tabella.DeleteTable();
    tabella.FieldDefs.Clear();
    tabella.FieldDefs.Add(QStringLiteral("IDUNICO"), ftAutoInc);
    tabella.FieldDefs.Add(QStringLiteral("TESTO"), ftMemo);
    tabella.FieldDefs.Add(QStringLiteral("TESTOBLOB"), ftBlob);
    tabella.CreateTable();
    tabella.Open();
    tabella.Append();
    tabella.FieldByName(QStringLiteral("TESTO"))->LoadFromFile(cFile);
    tabella.Post();
    const QByteArray testo = tabella.FieldByName(QStringLiteral("TESTO"))->AsBytes();
    tabella.Close();
    return testo;
}

} // namespace

void StampaFileRTF(report::TBaseReport &report, const QString &cFile, double nAreaStampa)
{
    QTextDocument documento;
    richtext::readRtf(&documento, testoDaTabella(cFile));
    // An empty text leaves the report's position as it was.
    if (documento.isEmpty())
        return;
    const report::TRichMemo memo(documento, report.LeftMargin(), report.LeftMargin() + nAreaStampa);
    for (int riga = 0; riga < int(memo.Lines().size()); ++riga) {
        // Must come before LineTop is read, since a page change moves the position. Each line then
        // advances by its own height, as font sizes can vary within the text.
        report.KeepTogether(kRigheMinime);
        memo.PrintLine(report, riga, report.LineTop());
        report.SetLineTop(report.LineTop() + memo.Lines()[size_t(riga)].height);
    }
}
