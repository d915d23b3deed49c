#pragma once
// The custom functions of the filter language that the program declares:
// each with a name, a result type and parameter types. The storage engine
// receives them as its function definitions; every change is refused while
// the engine is active.

#include "platform/data/field_types.h"
#include "tables/storage/engine_hooks.h"

#include <QString>

#include <memory>
#include <vector>

class TArcaEngineInstance;
class TArcaFunction;
class TArcaFunctions;
class TArcaFunctionParams;

class TArcaFunctionParam
{
public:
    explicit TArcaFunctionParam(TArcaFunctionParams *collection) : fCollection(collection) {}
    TFieldType DataType() const { return fDataType; }
    void SetDataType(TFieldType value);
    void Assign(const TArcaFunctionParam &source);

private:
    TArcaFunctionParams *fCollection;
    TFieldType fDataType = ftUnknown;
};

class TArcaFunctionParams
{
public:
    explicit TArcaFunctionParams(TArcaFunction *owner) : fOwner(owner) {}
    TArcaFunction *Owner() const { return fOwner; }
    int Count() const { return int(fItems.size()); }
    TArcaFunctionParam &Items(int i) const { return *fItems[size_t(i)]; }
    TArcaFunctionParam &CreateFunctionParam(TFieldType dataType);
    bool IsEqual(const TArcaFunctionParams &value) const;
    void Assign(const TArcaFunctionParams &source);

private:
    friend class TArcaFunctionParam;
    void checkChange() const;

    TArcaFunction *fOwner;
    std::vector<std::unique_ptr<TArcaFunctionParam>> fItems;
};

class TArcaFunction
{
public:
    explicit TArcaFunction(TArcaFunctions *collection);

    // Name and result type read and write the first declaration of the
    // collection with this name.
    QString Name() const;
    void SetName(const QString &value);
    TFieldType ResultType() const;
    void SetResultType(TFieldType value);
    TArcaFunctionParams &Params() { return fFunctionParams; }
    const TArcaFunctionParams &Params() const { return fFunctionParams; }
    void SetParams(const TArcaFunctionParams &value);
    void Assign(const TArcaFunction &source);
    QString DisplayName() const;
    TArcaFunctions *Collection() const { return fCollection; }

private:
    friend class TArcaFunctions;
    TArcaFunction &reference() const;

    TArcaFunctions *fCollection;
    mutable TArcaFunction *fFunctionRef = nullptr;
    QString fName;
    TFieldType fResultType = ftUnknown;
    TArcaFunctionParams fFunctionParams{this};
};

class TArcaFunctions
{
public:
    explicit TArcaFunctions(TArcaEngineInstance *owner = nullptr) : fOwner(owner) {}
    int Count() const { return int(fItems.size()); }
    // The declaration that serves the item's name.
    TArcaFunction &Items(int i) const { return fItems[size_t(i)]->reference(); }
    TArcaFunction &CreateFunction(TFieldType resultType, const QString &functionName);
    // "Function '%s' not found" when there is none of that name.
    TArcaFunction &FunctionByName(const QString &value) const;
    TArcaFunction *FindFunction(const QString &value) const;
    void Delete(int i);
    void Clear();
    // Same count, and item by item the same name and result type.
    bool IsEqual(const TArcaFunctions &value) const;
    void Assign(const TArcaFunctions &source);
    // One definition per declaration, in order; the caller owns them.
    int BuildFunctionDefinitions(storage::TFunctionDefinitions &definitions) const;

    // Refuses a change while the engine is active.
    void CheckChange() const;
    // The cached references go after any change of names or items.
    void CollectionUpdated();

private:
    TArcaEngineInstance *fOwner;
    std::vector<std::unique_ptr<TArcaFunction>> fItems;
};
