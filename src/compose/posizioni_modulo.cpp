/*
 * Loads a form's positions table and fills STRINGA strictly in record order. Each write posts the
 * current record and steps to the next, so the order of the calls decides which position gets
 * which value. SvuotaStringhe leaves the table on its first record, ready for such a sequence.
 */
#include "compose/posizioni_modulo.h"

#include "common/maiuscole.h"
#include "common/messaggi.h"
#include "platform/system/file_helpers.h"

#include "base/database_error.h"

#include <QDir>
#include <QFileInfo>

bool CaricaPosizioni(TClientDataSet &Posizioni, const QString &cFile)
{
    // The name is resolved without regard to case, so a file whose name differs only in case is
    // still found.
    const QFileInfo info(cFile);
    const QString file = platform::resolveCaseInsensitive(info.path(), info.fileName());
    if (!QFileInfo(file).isFile()) {
        MessaggioErrore(QStringLiteral("La tabella delle posizioni \"%1\" non esiste")
                            .arg(QDir::toNativeSeparators(cFile)));
        return false;
    }
    try {
        Posizioni.LoadFromFile(file);
        if (!Posizioni.Active())
            Posizioni.Open();
    } catch (const EDatabaseError &) {
        MessaggioErrore(QStringLiteral("La tabella delle posizioni \"%1\" non può essere letta")
                            .arg(QDir::toNativeSeparators(file)));
        return false;
    }
    return true;
}

void SvuotaStringhe(TDataSet &Posizioni)
{
    Posizioni.First();
    while (!Posizioni.Eof()) {
        Posizioni.Edit();
        Posizioni.FieldByName(QStringLiteral("STRINGA"))->SetAsString(QString());
        Posizioni.Post();
        Posizioni.Next();
    }
    Posizioni.First();
}

void ImpostaStringa(TDataSet &Posizioni, const QString &cValore)
{
    Posizioni.Edit();
    Posizioni.FieldByName(QStringLiteral("STRINGA"))->SetAsString(Maiuscolo(cValore));
    Posizioni.Post();
    Posizioni.Next();
}

void ImpostaCaratteri(TDataSet &Posizioni, const QString &cTesto, int n)
{
    // The table moves on n records whatever the text's length: "RM" over 4 positions writes R, M
    // and two empty values.
    for (int i = 0; i < n; ++i)
        ImpostaStringa(Posizioni, cTesto.mid(i, 1));
}

void ImpostaVuoti(TDataSet &Posizioni, int n)
{
    for (int i = 0; i < n; ++i)
        ImpostaStringa(Posizioni, QString());
}
