/*
 * Keeps a list of function declarations and turns it into the storage engine's definitions.
 * Several declarations may share a name, compared without case; the first of them then supplies
 * name and result type for the others, while each keeps its own parameters. That first one is
 * looked up on demand and cached, so a change of names or items has to drop the cached pointers.
 * Changes climb from parameter to function to collection, where an active engine refuses them.
 */
#include "tables/components/arca_functions.h"

#include "tables/components/component_errors.h"
#include "tables/components/definitions.h"
#include "tables/components/engine_component.h"

#include <algorithm>

// ---- Parameters

void TArcaFunctionParam::SetDataType(TFieldType value)
{
    // Setting the same type again returns before the check, so it raises nothing even while the
    // engine is active.
    if (value == fDataType)
        return;
    fCollection->checkChange();
    fDataType = value;
}

void TArcaFunctionParam::Assign(const TArcaFunctionParam &source)
{
    fCollection->checkChange();
    fDataType = source.fDataType;
}

void TArcaFunctionParams::checkChange() const
{
    // A list without a function, or a function without a collection, has no engine to ask and may
    // change freely.
    if (fOwner && fOwner->Collection())
        fOwner->Collection()->CheckChange();
}

TArcaFunctionParam &TArcaFunctionParams::CreateFunctionParam(TFieldType dataType)
{
    checkChange();
    // Items are held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    fItems.push_back(std::make_unique<TArcaFunctionParam>(this));
    fItems.back()->SetDataType(dataType);
    return *fItems.back();
}

bool TArcaFunctionParams::IsEqual(const TArcaFunctionParams &value) const
{
    if (Count() != value.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Items(i).DataType() != value.Items(i).DataType())
            return false;
    return true;
}

void TArcaFunctionParams::Assign(const TArcaFunctionParams &source)
{
    // Without this test the clear below would empty the source before it is read.
    if (&source == this)
        return;
    checkChange();
    fItems.clear();
    for (int i = 0; i < source.Count(); ++i)
        CreateFunctionParam(source.Items(i).DataType());
}

// ---- Declarations

TArcaFunction::TArcaFunction(TArcaFunctions *collection) : fCollection(collection) {}

// Finds the declaration that serves this one and remembers it. With Round declared first and ROUND
// second, the second answers with the first's name and result type. Outside a collection, or when
// nothing is found, the item serves itself.
TArcaFunction &TArcaFunction::reference() const
{
    if (!fFunctionRef) {
        fFunctionRef = const_cast<TArcaFunction *>(this);
        if (fCollection)
            if (TArcaFunction *first = fCollection->FindFunction(fName))
                fFunctionRef = first;
    }
    return *fFunctionRef;
}

QString TArcaFunction::Name() const
{
    return reference().fName;
}

void TArcaFunction::SetName(const QString &value)
{
    // Case counts here, unlike in FindFunction, so round to Round is a change and is stored.
    if (value == Name())
        return;
    if (fCollection)
        fCollection->CheckChange();
    reference().fName = value;
    // A new name can alter which declaration comes first for any item, so the cached references
    // are dropped.
    if (fCollection)
        fCollection->CollectionUpdated();
}

TFieldType TArcaFunction::ResultType() const
{
    return reference().fResultType;
}

void TArcaFunction::SetResultType(TFieldType value)
{
    if (value == ResultType())
        return;
    if (fCollection)
        fCollection->CheckChange();
    reference().fResultType = value;
}

void TArcaFunction::SetParams(const TArcaFunctionParams &value)
{
    fFunctionParams.Assign(value);
}

void TArcaFunction::Assign(const TArcaFunction &source)
{
    if (&source == this)
        return;
    if (fCollection)
        fCollection->CheckChange();
    // The result type goes before the name. After a rename the item may be served by an earlier
    // declaration of the new name, and that one's result type would be overwritten.
    SetResultType(source.ResultType());
    SetName(source.Name());
    SetParams(source.Params());
}

QString TArcaFunction::DisplayName() const
{
    // Shows the item's own name, not the one of the declaration serving it.
    return fName.isEmpty() ? QStringLiteral("TArcaFunction") : fName;
}

// ---- The collection

void TArcaFunctions::CheckChange() const
{
    if (fOwner && fOwner->Active())
        raiseComponentError(
            QStringLiteral("Cannot perform this operation when the engine is active"));
}

void TArcaFunctions::CollectionUpdated()
{
    for (const auto &item : fItems)
        item->fFunctionRef = nullptr;
}

TArcaFunction &TArcaFunctions::CreateFunction(TFieldType resultType, const QString &functionName)
{
    CheckChange();
    fItems.push_back(std::make_unique<TArcaFunction>(this));
    TArcaFunction &added = *fItems.back();
    // Set on the item itself: a name used before makes it a second
    // declaration served by the first.
    added.fName = functionName;
    added.fResultType = resultType;
    CollectionUpdated();
    return added;
}

TArcaFunction *TArcaFunctions::FindFunction(const QString &value) const
{
    // Compares the stored names in order, so the first match wins and an item's cached reference
    // plays no part.
    for (const auto &item : fItems)
        if (item->fName.compare(value, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TArcaFunction &TArcaFunctions::FunctionByName(const QString &value) const
{
    TArcaFunction *found = FindFunction(value);
    if (!found)
        raiseComponentError(QStringLiteral("Function '%1' not found").arg(value));
    return *found;
}

// The index must lie within the list; it is not checked. Other items may have cached a pointer to
// the erased one, so the references are dropped straight after.
void TArcaFunctions::Delete(int i)
{
    CheckChange();
    fItems.erase(fItems.begin() + i);
    CollectionUpdated();
}

void TArcaFunctions::Clear()
{
    CheckChange();
    fItems.clear();
}

bool TArcaFunctions::IsEqual(const TArcaFunctions &value) const
{
    if (Count() != value.Count())
        return false;
    // Parameter lists take no part in the comparison, and names must match in case too.
    for (int i = 0; i < Count(); ++i)
        if (Items(i).Name() != value.Items(i).Name() ||
            Items(i).ResultType() != value.Items(i).ResultType())
            return false;
    return true;
}

void TArcaFunctions::Assign(const TArcaFunctions &source)
{
    if (&source == this)
        return;
    CheckChange();
    fItems.clear();
    for (const auto &item : source.fItems) {
        // Reads the source's own fields, not its accessors, so a second declaration of a name
        // keeps the result type it was given.
        TArcaFunction &added = CreateFunction(item->fResultType, item->fName);
        added.SetParams(item->Params());
    }
}

// Raises for a result or parameter type the engine has no code for; definitions then holds the
// entries finished before it. A repeated name yields one entry per declaration, with the first's
// result type and its own parameters.
int TArcaFunctions::BuildFunctionDefinitions(storage::TFunctionDefinitions &definitions) const
{
    definitions.clear();
    for (const auto &item : fItems) {
        auto definition = std::make_unique<storage::TFunctionDefinition>();
        const QString name = item->Name();
        definition->FunctionName =
            toEngineText(name).substr(0, storage::TFunctionDefinition::MaxNameLength);
        const TEngineFieldType result = EngineFieldType(item->ResultType());
        if (result.DataType == 0)
            raiseComponentError(
                QStringLiteral("No function result type for function '%1'").arg(name));
        definition->ResultType = result.DataType;
        definition->ResultSubType = result.SubType;
        // Room for 64 parameters; a longer list is cut there.
        const int count =
            std::min(item->Params().Count(), int(storage::TFunctionDefinition::MaxParams));
        definition->ParamCount = uint8_t(count);
        for (int j = 0; j < count; ++j) {
            const TEngineFieldType param = EngineFieldType(item->Params().Items(j).DataType());
            if (param.DataType == 0)
                raiseComponentError(
                    QStringLiteral("Function parameter data type missing for function '%1'")
                        .arg(name));
            // Type and subtype lie side by side: the third parameter, j = 2, takes bytes 4 and 5.
            definition->ParamDefinitions[size_t(2 * j)] = param.DataType;
            definition->ParamDefinitions[size_t(2 * j + 1)] = param.SubType;
        }
        definitions.push_back(std::move(definition));
    }
    return int(definitions.size());
}
