#pragma once
// The engine component: one process-wide engine instance that holds the
// engine's settings and its sessions over the storage engine, the
// component the program sees (TArcaEngine), and the shared objects of the
// start-up: the engine and the session "Default".

#include "platform/data/dataset.h"
#include "tables/components/arca_functions.h"
#include "tables/storage/values/locale_string_list.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace storage
{
class TDataEngine;
}

class TArcaEngine;
class TArcaSession;
class TArcaDatabase;
class TArcaParams;
class TArcaRecord;

enum TEngineType { etClient, etServer };

// The word list of BuildWordList.
class TArcaStringList : public storage::TLocaleStringList
{
public:
    using storage::TLocaleStringList::TLocaleStringList;
};

class TArcaEngineInstance
{
public:
    using NotifyEvent = std::function<void()>;

    TArcaEngineInstance();
    ~TArcaEngineInstance();
    TArcaEngineInstance(const TArcaEngineInstance &) = delete;
    TArcaEngineInstance &operator=(const TArcaEngineInstance &) = delete;

    // The storage engine (the process's one).
    storage::TDataEngine &Handle() const;

    bool Active() const;
    void SetActive(bool active);
    static QString EngineVersion() { return QStringLiteral("4.44 Build 3"); }
    bool Destroying() const { return fDestroying; }

    // ---- Settings. Those marked so in their comment are refused while the
    // engine is active with "Cannot perform this operation when the engine
    // is active"; a value below a buffer setting's floor becomes the floor.
    TEngineType EngineType() const { return fEngineType; }
    void SetEngineType(TEngineType type); // refused while active
    QString EngineSignature() const;
    void SetEngineSignature(const QString &signature); // refused while active
    bool LargeFileSupport() const;
    void SetLargeFileSupport(bool value); // refused while active
    bool FilterRecordCounts() const { return fFilterRecordCounts; }
    void SetFilterRecordCounts(bool value) { fFilterRecordCounts = value; }
    QString LockFileName() const;
    void SetLockFileName(const QString &name); // refused while active
    int32_t MaxTableDataBufferSize() const;
    void SetMaxTableDataBufferSize(int32_t value); // refused while active, at least 8192
    int32_t MaxTableDataBufferCount() const;
    void SetMaxTableDataBufferCount(int32_t value); // refused while active, at least 16
    int32_t MaxTableIndexBufferSize() const;
    void SetMaxTableIndexBufferSize(int32_t value); // refused while active, at least 32768
    int32_t MaxTableIndexBufferCount() const;
    void SetMaxTableIndexBufferCount(int32_t value); // refused while active, at least 8
    int32_t MaxTableBlobBufferSize() const;
    void SetMaxTableBlobBufferSize(int32_t value); // refused while active, at least 8192
    int32_t MaxTableBlobBufferCount() const;
    void SetMaxTableBlobBufferCount(int32_t value); // refused while active, at least 32

    // The file extensions, each refused while active; "." is put in front
    // of a value without it, and an empty value is refused.
    enum TExtension {
        exData,
        exIndex,
        exBlob,
        exDataBackup,
        exIndexBackup,
        exBlobBackup,
        exDataUpgrade,
        exIndexUpgrade,
        exBlobUpgrade,
        exDataTemp,
        exIndexTemp,
        exBlobTemp,
    };
    QString Extension(TExtension which) const;
    void SetExtension(TExtension which, const QString &value);
    QString TableDataExtension() const { return Extension(exData); }
    void SetTableDataExtension(const QString &value) { SetExtension(exData, value); }

    bool CreateTempTablesInDatabase() const;
    void SetCreateTempTablesInDatabase(bool value); // refused while active
    uint8_t TableFilterIndexThreshhold() const;
    void SetTableFilterIndexThreshhold(uint8_t value); // refused while active; above 100 ignored

    // Lock timing of the lock file, each refused while active.
    enum TLockTiming {
        ltReadWait,
        ltReadRetries,
        ltWriteWait,
        ltWriteRetries,
        ltTransWait,
        ltTransRetries,
    };
    uint16_t LockTiming(TLockTiming which) const;
    void SetLockTiming(TLockTiming which, uint16_t value);
    uint16_t TableMaxReadLockCount() const;
    void SetTableMaxReadLockCount(uint16_t value); // refused while active; 0 ignored

    NotifyEvent OnStartup, OnShutdown;

    // ---- Events (engine_events.cpp). Sender is the instance. Assigning one
    // of the first nine installs its bridge in the storage engine; clearing
    // it gives the storage engine back its own behaviour (Blowfish, zlib,
    // no text filter, no custom function).
    using CryptoInitEvent = std::function<void(TArcaEngineInstance &, const void *key,
                                               int32_t keyLen, std::vector<uint8_t> &outData)>;
    using BlockEvent =
        std::function<void(TArcaEngineInstance &, uint8_t *data, uint8_t *blockBuffer)>;
    using CryptoResetEvent = std::function<void(TArcaEngineInstance &, uint8_t *data)>;
    using CompressEvent =
        std::function<void(TArcaEngineInstance &, const void *inBuffer, int32_t inBytes,
                           uint8_t level, std::vector<uint8_t> &outBuffer)>;
    using DecompressEvent = std::function<void(TArcaEngineInstance &, const void *inBuffer,
                                               int32_t inBytes, std::vector<uint8_t> &outBuffer)>;
    using TextIndexFilterEvent =
        std::function<void(TArcaEngineInstance &, const QString &tableName,
                           const QString &fieldName, QString &textToIndex)>;
    using TextIndexTokenFilterEvent =
        std::function<void(TArcaEngineInstance &, const QString &tableName,
                           const QString &fieldName, const QString &textIndexToken, bool &include)>;
    using CustomFunctionEvent =
        std::function<void(TArcaEngineInstance &, const QString &functionName,
                           TArcaParams &functionParams, QVariant &result)>;
    using TriggerEvent = std::function<void(TArcaEngineInstance &, TArcaSession &triggerSession,
                                            TArcaDatabase &triggerDatabase,
                                            const QString &tableName, TArcaRecord &currentRecord)>;
    using ErrorEvent = std::function<void(TArcaEngineInstance &, TArcaSession &errorSession,
                                          TArcaDatabase &errorDatabase, const QString &tableName,
                                          TArcaRecord &currentRecord, const std::exception &e,
                                          TDataAction &action)>;
    using StartTransactionTriggerEvent =
        std::function<void(TArcaEngineInstance &, TArcaSession &triggerSession,
                           TArcaDatabase &triggerDatabase, const QStringList *tables)>;
    using EndTransactionTriggerEvent = std::function<void(
        TArcaEngineInstance &, TArcaSession &triggerSession, TArcaDatabase &triggerDatabase)>;

    void SetOnCryptoInit(CryptoInitEvent event);
    void SetOnEncryptBlock(BlockEvent event);
    void SetOnDecryptBlock(BlockEvent event);
    void SetOnCryptoReset(CryptoResetEvent event);
    void SetOnCompress(CompressEvent event);
    void SetOnDecompress(DecompressEvent event);
    void SetOnTextIndexFilter(TextIndexFilterEvent event);
    void SetOnTextIndexTokenFilter(TextIndexTokenFilterEvent event);
    void SetOnCustomFunction(CustomFunctionEvent event);
    const CustomFunctionEvent &OnCustomFunction() const { return fOnCustomFunction; }

    // Served by the bridges installed when the instance is made.
    TriggerEvent BeforeInsertTrigger, AfterInsertTrigger, BeforeUpdateTrigger, AfterUpdateTrigger,
        BeforeDeleteTrigger, AfterDeleteTrigger;
    ErrorEvent OnInsertError, OnUpdateError, OnDeleteError;
    StartTransactionTriggerEvent StartTransactionTrigger;
    EndTransactionTriggerEvent CommitTrigger, RollbackTrigger;

    // The custom functions of the filter language.
    TArcaFunctions &Functions() { return fFunctions; }

    // ---- Sessions, in creation order
    void AddSession(TArcaSession *session);
    void RemoveSession(TArcaSession *session);
    int SessionCount() const;
    TArcaSession *GetSession(int index) const;
    // Empty name: the default session; none when there is no such session.
    TArcaSession *FindSession(const QString &name) const;
    // "Session name '%s' is not valid" when there is no such session.
    TArcaSession *GetSessionByName(const QString &name) const;
    TArcaSession *OpenSession(const QString &name);
    void GetSessionNames(QStringList &list) const;
    TArcaSession *DefaultSession() const;
    // Numbers of auto-named sessions: the lowest free one, and back.
    int TakeSessionNumber();
    void GiveBackSessionNumber(int number);

    // ---- Pass-throughs to the storage engine's locales and words
    bool IsValidLocale(int32_t localeId) const;
    bool IsValidLocaleConstant(const QString &constant) const;
    int32_t ConvertLocaleConstantToID(const QString &constant) const;
    QString ConvertIDToLocaleConstant(int32_t localeId) const;
    void GetLocaleNames(QStringList &list) const;
    void BuildWordList(const QString &tableName, const QString &fieldName, const QString &words,
                       TArcaStringList &wordList, const QString &spaceChars,
                       const QString &includeChars, bool occurrences, bool partialWords);
    static void GetDefaultTextIndexParams(QStringList &stopWords, QString &spaceChars,
                                          QString &includeChars);

private:
    friend struct EngineBridges;
    void checkInactive() const;
    template <class T> void setInactive(T &slot, T value);
    void installFixedBridges();
    void removeBridges();

    CryptoInitEvent fOnCryptoInit;
    BlockEvent fOnEncryptBlock, fOnDecryptBlock;
    CryptoResetEvent fOnCryptoReset;
    CompressEvent fOnCompress;
    DecompressEvent fOnDecompress;
    TextIndexFilterEvent fOnTextIndexFilter;
    TextIndexTokenFilterEvent fOnTextIndexTokenFilter;
    CustomFunctionEvent fOnCustomFunction;
    TArcaFunctions fFunctions{this};

    mutable std::recursive_mutex fSection;
    mutable std::recursive_mutex fSessionSection;
    bool fDestroying = false;
    TEngineType fEngineType = etClient;
    bool fFilterRecordCounts = true;
    std::vector<TArcaSession *> fSessions;
    std::vector<bool> fSessionNumbers;
};

// The engine component; every member forwards to the one instance, made
// with the first component and freed with the last.
class TArcaEngine
{
public:
    TArcaEngine();
    ~TArcaEngine();
    TArcaEngine(const TArcaEngine &) = delete;
    TArcaEngine &operator=(const TArcaEngine &) = delete;

    TArcaEngineInstance &Instance() const;
    TArcaEngineInstance *operator->() const { return &Instance(); }

    bool Active() const { return Instance().Active(); }
    void SetActive(bool active) { Instance().SetActive(active); }
    QString EngineVersion() const { return TArcaEngineInstance::EngineVersion(); }
    TArcaSession *OpenSession(const QString &name) { return Instance().OpenSession(name); }
    TArcaSession *FindSession(const QString &name) const { return Instance().FindSession(name); }
    TArcaSession *GetSessionByName(const QString &name) const
    {
        return Instance().GetSessionByName(name);
    }
    TArcaSession *Sessions(int index) const { return Instance().GetSession(index); }
    int SessionCount() const { return Instance().SessionCount(); }
    void GetSessionNames(QStringList &list) const { Instance().GetSessionNames(list); }

    // The engine's text forms of values; dates and times are the platform's
    // date-time values (days since 30 December 1899, the time as fraction).
    static QString DateToAnsiStr(double value);
    static QString TimeToAnsiStr(double value, bool militaryTime);
    static QString DateTimeToAnsiStr(double value, bool militaryTime);
    static double AnsiStrToDate(const QString &text);
    static double AnsiStrToTime(const QString &text);
    static double AnsiStrToDateTime(const QString &text);
    static QString BooleanToAnsiStr(bool value);
    static bool AnsiStrToBoolean(const QString &text);
    static QString FloatToAnsiStr(double value);
    static double AnsiStrToFloat(const QString &text);
    static QString CurrToAnsiStr(int64_t units);
    static int64_t AnsiStrToCurr(const QString &text);
    // The value as a quoted literal of the filter language.
    static QString QuotedSQLStr(const QString &value);
};

TArcaEngine *GetEngine();
TArcaEngineInstance *GetEngineInstance();
TArcaSession *GetDefaultSession();

// The start-up and shut-down of the engine's shared objects: the first
// initialization makes the engine and the session "Default", the last
// finalization frees the engine, and with it every session. The program
// runs both around its life; tests may run them again.
void InitializeEngineComponents();
void FinalizeEngineComponents();
