/*
 * Works on the record a dataset is positioned on, so the caller places the cursor first.
 * SpostaOrdine and NuovoNumeroLotto post a pending edit through DataSetAttivo before they scan.
 * Copies between records go through copyFields, which matches fields by name, and duplicating a
 * record within one dataset passes through a table in memory. The option readers leave their
 * results in globals, so they have to run before the code that uses those values.
 */
#include "common/routine_dataset.h"

#include "common/impostazioni_globali.h"
#include "platform/system/file_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

// Holds the short form until LeggiOpzioni has run.
QString CurrencyString = QStringLiteral("€");

namespace
{

// Restores the display controls however the routine ends.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(TDataSet &ds) : fDataSet(ds) { fDataSet.DisableControls(); }
    ~ControlsDisabled() { fDataSet.EnableControls(); }
    // A copy would enable the controls twice for one disabling, so copying is ruled out.
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    TDataSet &fDataSet;
};

// Walks the target's fields and looks each one up in the source by name, so field order and extra
// source fields do not matter. The target must already be in edit or insert state, and posting is
// left to the caller.
void copyFields(TDataSet &from, TDataSet &to)
{
    for (int k = 0; k < to.FieldCount(); ++k) {
        TField *target = to.Fields(k);
        // Calculated and lookup fields store nothing of their own, and an auto-increment number
        // belongs to the target record, so none of them is written.
        if (target->FieldKind() != fkData || target->DataType() == ftAutoInc)
            continue;
        TField *source = from.FindField(target->FieldName());
        if (!source)
            continue;
        // Equal types pass the value as it is held; different types go through a variant.
        if (source->DataType() == target->DataType())
            target->setValue(source->value());
        else
            target->SetAsVariant(source->AsVariant());
    }
}

} // namespace

void DataSetAttivo(TDataSet *dataSet)
{
    // A null pointer, a closed dataset or one that is only being browsed passes through untouched,
    // so callers need not test first.
    if (dataSet && dataSet->Active() &&
        (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        dataSet->Post();
}

void SalvaDataSetForm(std::initializer_list<TDataSet *> dataSets)
{
    for (TDataSet *ds : dataSets)
        DataSetAttivo(ds);
}

void SalvaDataSet(TClientDataSet &dataSet)
{
    dataSet.MergeChangeLog();
    dataSet.SaveToFile(dataSet.FileName, dfBinary);
}

void CopiaCampo(TDataSet &dataSet, const QString &sorgente, const QString &destinazione,
                QVariant &valore)
{
    // Both fields are looked up before Edit, so a lookup that throws leaves the record's state
    // alone.
    TField *from = dataSet.FieldByName(sorgente);
    TField *to = dataSet.FieldByName(destinazione);
    dataSet.Edit();
    valore = from->AsVariant();
    to->SetAsVariant(valore);
    dataSet.Post();
}

void CopiaRecord(TDataSet &sorgente, TDataSet &destinazione, bool aggiungi, bool registra)
{
    if (aggiungi)
        destinazione.Append();
    else
        destinazione.Edit();
    copyFields(sorgente, destinazione);
    // Without registra the target stays in edit or insert state and the caller has to post or
    // cancel it, as CopiaDataSet does with its scratch record.
    if (registra)
        destinazione.Post();
}

bool CopiaDataSet(TDataSet &dataSet)
{
    if (dataSet.IsEmpty())
        return false;
    // Appending moves the dataset off the record being copied, so the values are first parked in a
    // memory table with the same data fields.
    TClientDataSet copia;
    for (int k = 0; k < dataSet.FieldCount(); ++k) {
        const TField *f = dataSet.Fields(k);
        if (f->FieldKind() == fkData)
            copia.FieldDefs.Add(f->FieldName(), f->DataType(), f->Size()).Precision =
                f->Precision();
    }
    copia.CreateDataSet();
    // The scratch record stays unposted: the second copy reads it while it is still being
    // inserted, and Cancel drops it at the end.
    CopiaRecord(dataSet, copia, true, false);
    CopiaRecord(copia, dataSet, true, true);
    TField *ordine = dataSet.FindField(QStringLiteral("ORDINE"));
    TField *id = dataSet.FindField(QStringLiteral("IDUNICO"));
    // The new record's own IDUNICO becomes its order value. That takes a second edit, because the
    // number is read only after the first post.
    if (ordine && id) {
        dataSet.Edit();
        ordine->SetAsLargeInt(id->AsLargeInt());
        dataSet.Post();
    }
    copia.Cancel();
    return true;
}

// Walks back from the last record and stops at the first value below the starting one, so the
// dataset has to be in ascending order of campo. With orders 1, 2, 3, 4, the cursor on 2 and passo
// 1, it writes 5, 4 and 3, stops at 1 and returns 2, which is now free. Records sharing the
// starting value move too. The cursor is not put back.
int SpostaOrdine(TDataSet &dataSet, const QString &campo, int passo)
{
    DataSetAttivo(&dataSet);
    ControlsDisabled frozen(dataSet);
    TField *field = dataSet.FieldByName(campo);
    const int v = field->AsInteger();
    // From the end, a step of 1 turns 4 into 5 before 3 becomes 4, so distinct values stay
    // distinct on the way.
    dataSet.Last();
    while (!dataSet.Bof()) {
        if (field->AsInteger() < v)
            break;
        dataSet.Edit();
        field->SetAsInteger(field->AsInteger() + passo);
        dataSet.Post();
        dataSet.Prior();
    }
    return v;
}

namespace
{

// Goes depth first: a child's whole subtree is listed before its next sibling. The scan ends at
// the first row with another PADRE, which is why the children of one parent must be adjacent.
void collectBranch(TClientDataSet &ds, int nodo, QStringList &lista)
{
    lista << QString::number(nodo);
    if (!ds.Locate(QStringLiteral("PADRE"), nodo))
        return;
    TField *padre = ds.FieldByName(QStringLiteral("PADRE"));
    TField *id = ds.FieldByName(QStringLiteral("IDUNICO"));
    while (!ds.Eof() && padre->AsInteger() == nodo) {
        const int figlio = id->AsInteger();
        // A node already listed is not entered again, which ends the recursion when rows point at
        // each other in a circle.
        if (!lista.contains(QString::number(figlio))) {
            // The recursive call moves this same cursor with its own Locate; without the bookmark,
            // Next would go on from the child's rows.
            const TBookmark mark = ds.GetBookmark();
            collectBranch(ds, figlio, lista);
            ds.GotoBookmark(mark);
        }
        ds.Next();
    }
}

} // namespace

// Only collects numbers: no record is deleted here. The dataset's order is changed for the walk
// and put back even when the walk throws, but the current record is not restored.
void EliminaRamo(TClientDataSet &dataSet, int nodo, QStringList &lista)
{
    const QString indexName = dataSet.IndexName();
    const QString indexFields = dataSet.IndexFieldNames();
    // The rows of one parent must lie together: the primary index does that
    // for the program's tables; without one, an order on PADRE does.
    QString primary;
    for (int k = 0; k < dataSet.IndexDefs.Count(); ++k)
        if (dataSet.IndexDefs[k].Options & ixPrimary)
            primary = dataSet.IndexDefs[k].Name;
    if (!primary.isEmpty())
        dataSet.SetIndexName(primary);
    else
        dataSet.SetIndexFieldNames(QStringLiteral("PADRE"));
    try {
        collectBranch(dataSet, nodo, lista);
    } catch (...) {
        indexFields.isEmpty() ? dataSet.SetIndexName(indexName)
                              : dataSet.SetIndexFieldNames(indexFields);
        throw;
    }
    indexFields.isEmpty() ? dataSet.SetIndexName(indexName)
                          : dataSet.SetIndexFieldNames(indexFields);
}

int NuovoNumeroLotto(TClientDataSet &lotti)
{
    DataSetAttivo(&lotti);
    TClientDataSet lista;
    // A second cursor takes the filter and the searches, so lotti keeps its own position and
    // filter.
    lista.CloneCursor(&lotti, true);
    lista.SetFilter(QStringLiteral("TIPO=1"));
    lista.SetFiltered(true);
    int n = 1;
    // Gaps are filled: with LOTTO 1 and LOTTO 3 present the result is 2.
    while (lista.Locate(QStringLiteral("DESCRIZIONEBASE"), QStringLiteral("LOTTO %1").arg(n)))
        ++n;
    return n;
}

void LeggiOpzioni()
{
    TClientDataSet opzioni;
    opzioni.LoadFromFile(
        platform::resolveCaseInsensitive(SystemPath, QStringLiteral("OPZIONI.CDS")));
    CurrencyString = opzioni.FieldByName(QStringLiteral("STAMPAEUROESTESO"))->AsBoolean()
                         ? QStringLiteral("Euro")
                         : QStringLiteral("€");
    ArrotondaImmobiliEuro = opzioni.FieldByName(QStringLiteral("ARRIMMEURO"))->AsBoolean();
}

void LeggiUseSkin()
{
    // Set first, so that an earlier False does not survive a missing table or field.
    UseSkin = true;
    const QString nome = QStringLiteral("OPZIONI.CDS");
    if (!platform::existsCaseInsensitive(SystemPath, nome))
        return;
    TClientDataSet opzioni;
    opzioni.LoadFromFile(platform::resolveCaseInsensitive(SystemPath, nome));
    if (const TField *campo = opzioni.FindField(QStringLiteral("USESKIN")))
        UseSkin = campo->AsBoolean();
}

BarItemVisibility Visibilita(bool visibile)
{
    return visibile ? ivAlways : ivNever;
}

QAbstractItemView *VistaGrigliaAttiva()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    if (auto *view = qobject_cast<QAbstractItemView *>(focus))
        return view;
    // An in-place editor is a child of the view's drawing site (its
    // viewport); a control inside an editor is one level further down.
    QWidget *editor = focus;
    // The first round takes the focus itself as the editor, the second its parent. For a text box
    // inside a composite editor the first round finds only the editor as site, and the second
    // finds the viewport and its view.
    for (int level = 0; level < 2 && editor; ++level, editor = editor->parentWidget()) {
        QWidget *site = editor->parentWidget();
        if (!site)
            return nullptr;
        // A child the view keeps in some container other than its viewport does not count as an
        // item editor.
        if (auto *view = qobject_cast<QAbstractItemView *>(site->parentWidget()))
            if (view->viewport() == site)
                return view;
    }
    return nullptr;
}

bool FocusInVistaGriglia(QAbstractItemView *vista)
{
    QAbstractItemView *attiva = VistaGrigliaAttiva();
    return attiva && (!vista || attiva == vista);
}
