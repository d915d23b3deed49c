/*
 * Rebuilds a table file whose field list has to change. The old rows are loaded into memory,
 * copied by field name into a fresh dataset, and written over the same path. AggiungiCampiSeManca
 * loads the file first and tests for a marker field, so a table that already has it is not
 * rewritten.
 */
#include "practice/document/ricostruisci_tabella.h"

#include <QFile>

void CaricaTabella(TClientDataSet &dataSet, const QString &cFile)
{
    dataSet.Close();
    dataSet.LoadFromFile(cFile);
    if (!dataSet.Active())
        dataSet.Open();
}

void RicostruisciTabella(TClientDataSet &vecchia, const QString &cFile, const Ricostruzione &r)
{
    // With an index active, First and Next would follow its order instead of the stored one.
    vecchia.SetIndexName(QString());
    vecchia.SetIndexFieldNames(QString());

    TClientDataSet nuova;
    for (int i = 0; i < vecchia.FieldDefs.Count(); ++i) {
        const TFieldDef &def = vecchia.FieldDefs[i];
        if (r.rimossi.contains(def.Name, Qt::CaseInsensitive))
            continue;
        nuova.FieldDefs.items().push_back(def);
    }
    for (const CampoAggiunto &campo : r.aggiunti) {
        // A kept field wins over an added one of the same name, so its old type and size stay.
        if (nuova.FieldDefs.IndexOf(campo.name) < 0)
            nuova.FieldDefs.Add(campo.name, campo.type, campo.size);
    }
    nuova.CreateDataSet();

    // Pairs of fields present in both, by name.
    std::vector<std::pair<TField *, TField *>> copie;
    for (int i = 0; i < nuova.FieldCount(); ++i) {
        TField *target = nuova.Fields(i);
        TField *source = vecchia.FindField(target->FieldName());
        if (!source || target->FieldKind() != fkData)
            continue;
        // Left out of the copy, the field is numbered afresh when the new rows are posted.
        if (target->DataType() == ftAutoInc && !r.mantieniAutoInc)
            continue;
        copie.emplace_back(source, target);
    }

    vecchia.First();
    while (!vecchia.Eof()) {
        nuova.Append();
        for (auto [source, target] : copie) {
            if (source->DataType() == target->DataType())
                target->setValue(source->value());
            else if (!source->IsNull())
                target->SetAsVariant(source->AsVariant());
        }
        // Runs after the copy and before Post, so it can still replace copied values.
        if (r.valori)
            r.valori(vecchia, nuova);
        nuova.Post();
        if (r.soloPrimoRecord)
            break;
        vecchia.Next();
    }
    // Numbers of deleted rows never come back: attachments and other tables
    // may still name them.
    if (r.mantieniAutoInc)
        nuova.RaiseNextAutoIncValue(vecchia.NextAutoIncValue());
    // Folds the appended rows into the base data, so the file carries no pending inserts.
    nuova.MergeChangeLog();
    nuova.SaveToFile(cFile, r.formato);
}

bool AggiungiCampiSeManca(const QString &cFile, const QString &marker, const Ricostruzione &r)
{
    TClientDataSet vecchia;
    CaricaTabella(vecchia, cFile);
    if (vecchia.FindField(marker))
        return false;
    RicostruisciTabella(vecchia, cFile, r);
    return true;
}

RimuoviFileAllaFine::~RimuoviFileAllaFine()
{
    QFile::remove(file);
}
