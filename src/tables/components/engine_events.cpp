// The bridges between the storage engine's callbacks and the events of the
// engine component: the instance is each callback's client. The bridges of
// the custom-function list, the record triggers, the write errors and the
// transaction triggers are installed once with the instance and look at
// their events when called; the others come and go with their events.

#include "tables/components/engine_component.h"

#include "tables/components/arca_params.h"
#include "tables/components/arca_record.h"
#include "tables/components/database_component.h"
#include "tables/components/definitions.h"
#include "tables/components/session_component.h"
#include "tables/cursor/data_cursor.h"
#include "tables/cursor/expressions/value_conversion.h"
#include "tables/storage/data_session.h"
#include "tables/storage/engine.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/values/number_utils.h"

#include "base/little_endian.h"
#include "platform/data/value_convert.h"

#include <QStringList>

#include <cstring>

namespace
{

// The longest text, in bytes, that storeVariant writes. A longer result of a string function
// leaves customFunction by another path, where it is not cut.
constexpr int kLongTextLength = 512;
// The limit for text plus one byte for its closing zero, so a full 512-byte text still fits.
constexpr size_t kValueBufferSize = 513;

// The storage objects keep the wrappers as plain void pointers. This function is handed over along
// with the wrapper because it still knows the type, so that the right destructor runs.
template <class T> void deleteObject(void *object)
{
    delete static_cast<T *>(object);
}

// A byte array passes unchanged, since its bytes are taken to be in final form. Other kinds go
// through their string form and the engine's text conversion.
QByteArray variantText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return QByteArray::fromStdString(toEngineText(value.toString()));
}

bool isStringVariant(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// The value of a variant in the engine type its kind stands for: the type,
// its size, and false for a kind that has none.
bool storeVariant(const QVariant &value, std::vector<uint8_t> &buffer, uint8_t &type, int32_t &size)
{
    // Nothing here checks or grows the buffer, so the caller must bring at least kValueBufferSize
    // bytes. On false, the type and size keep the values the caller gave them.
    uint8_t *p = buffer.data();
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::SChar:
        type = storage::ftSmallInt, size = 2;
        // The value is widened to int before it is cut to 16 bits, so an unsigned char of 200
        // stays 200 and a signed char of -1 is stored as 0xFFFF.
        base::putU16(p, uint16_t(value.toInt()));
        return true;
    case QMetaType::Int:
        type = storage::ftInteger, size = 4;
        base::putI32(p, value.toInt());
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        type = storage::ftFloat, size = 8;
        base::putF64(p, value.toDouble());
        return true;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // A date without a time goes through QDateTime as well and so becomes the start of that
        // day. The milliseconds are stored as a double, not as an integer.
        type = storage::ftTimeStamp, size = 8;
        base::putF64(p, double(data::dateTimeToMs(value.toDateTime())));
        return true;
    case QMetaType::Bool:
        // A boolean takes two bytes in the engine, 1 or 0, not the single byte of a C++ bool.
        type = storage::ftBoolean, size = 2;
        base::putU16(p, value.toBool() ? 1 : 0);
        return true;
    case QMetaType::LongLong:
        type = storage::ftLargeInt, size = 8;
        base::putI64(p, value.toLongLong());
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        QByteArray text = variantText(value);
        // Cut before the copy, so that the text and its zero stay within the buffer: 600 bytes
        // become 512, and the size reported is 513.
        text.truncate(kLongTextLength);
        // The size counts the closing zero, so "abc" is reported as 4.
        type = storage::ftString, size = int32_t(text.size()) + 1;
        std::memcpy(p, text.constData(), size_t(text.size()));
        p[text.size()] = 0;
        return true;
    }
    // Kinds outside the list, such as unsigned int or a string list, have no engine type here.
    // customFunction then hands back an empty result.
    default:
        return false;
    }
}

// The engine error a trigger's failure becomes: engine errors pass as they
// are, other exceptions become `code` with the name and their message.
template <class TRun> void asEngineError(uint16_t code, const std::string &name, TRun run)
{
    // Exceptions that do not derive from std::exception match no handler here and pass through as
    // they are.
    try {
        run();
    } catch (const EArcaEngineError &) {
        // This handler and the next stand before the one for std::exception, so that an engine
        // error keeps its own code and an abort stays an abort instead of being wrapped in `code`.
        throw;
    } catch (const storage::EAbort &) {
        throw;
    } catch (const std::exception &error) {
        // The name goes into a different argument by code: the fifth for a record trigger, where
        // it is a table name, and the fourth for a transaction trigger, where it is the name of
        // the data directory.
        if (code == storage::ARCA_TRIGGERERROR)
            storage::GetDataEngine().RaiseError(code, {}, {}, {}, name, {}, {}, error.what());
        storage::GetDataEngine().RaiseError(code, {}, {}, name, {}, {}, {}, error.what());
    }
}

} // namespace

// Kept on the storage objects for the hook calls: the component that holds
// the storage session or directory when there is one, else a wrapper.
struct EngineBridges {
    // The cast from void is right only when the client was registered as a TArcaEngineInstance
    // pointer, as installFixedBridges and assignEvent do. A pointer to another type would not be
    // noticed.
    static TArcaEngineInstance &instance(void *client)
    {
        return *static_cast<TArcaEngineInstance *>(client);
    }

    // Finds the component to pass to an event for a storage session. A component of the instance
    // that already holds the handle wins, so that handlers meet the object the application works
    // with; otherwise a wrapper is made.
    static TArcaSession &sessionWrapper(TArcaEngineInstance &engine, storage::TDataSession *handle)
    {
        for (int i = 0; i < engine.SessionCount(); ++i) {
            TArcaSession *session = engine.GetSession(i);
            // Active() has to be tested first: Handle() opens an inactive session, so a mere
            // search would start sessions.
            if (session->Active() && session->Handle() == handle)
                return *session;
        }
        // The wrapper is kept on the storage session and used again by later calls. AttachToHandle
        // marks its handle as acquired, so that closing the wrapper does not close a storage
        // session it did not open.
        if (!handle->CallbackSessionObject()) {
            auto *wrapper = new TArcaSession();
            wrapper->AttachToHandle(handle);
            handle->SetCallbackSessionObject(wrapper, deleteObject<TArcaSession>);
        }
        return *static_cast<TArcaSession *>(handle->CallbackSessionObject());
    }

    // Works like sessionWrapper, one level down. It looks only among the databases of the given
    // session, so the session must be resolved first, and a new wrapper is created under that
    // session.
    static TArcaDatabase &databaseWrapper(TArcaSession &session, storage::TDataDirectory *handle)
    {
        for (int i = 0; i < session.DatabaseCount(); ++i) {
            TArcaDatabase *database = session.Databases(i);
            if (database->Connected() && database->Handle() == handle)
                return *database;
        }
        if (!handle->CallbackDatabaseObject()) {
            auto *wrapper = new TArcaDatabase(&session);
            wrapper->AttachToHandle(handle);
            handle->SetCallbackDatabaseObject(wrapper, deleteObject<TArcaDatabase>);
        }
        return *static_cast<TArcaDatabase *>(handle->CallbackDatabaseObject());
    }

    // There is one record per cursor, made at first use. Its edit state has to last from a before
    // trigger to the after trigger or the error bridge, so a fresh record for each call would lose
    // it.
    static TArcaRecord &recordWrapper(storage::TDataCursor &cursor)
    {
        if (!cursor.CallbackRecordObject())
            cursor.SetCallbackRecordObject(new TArcaRecord(), deleteObject<TArcaRecord>);
        return *static_cast<TArcaRecord *>(cursor.CallbackRecordObject());
    }

    // ---- Installed with their events

    static void cryptoInit(void *client, const void *key, int32_t keyLen,
                           std::vector<uint8_t> &outData)
    {
        TArcaEngineInstance &engine = instance(client);
        // Without an event outData stays as the engine passed it.
        if (engine.fOnCryptoInit)
            engine.fOnCryptoInit(engine, key, keyLen, outData);
    }
    static void encryptBlock(void *client, uint8_t *data, uint8_t *blockBuffer)
    {
        // The event gets the engine's own block pointers, with no copy in between, so what it
        // writes there is what the engine sees.
        TArcaEngineInstance &engine = instance(client);
        if (engine.fOnEncryptBlock)
            engine.fOnEncryptBlock(engine, data, blockBuffer);
    }
    static void decryptBlock(void *client, uint8_t *data, uint8_t *blockBuffer)
    {
        TArcaEngineInstance &engine = instance(client);
        if (engine.fOnDecryptBlock)
            engine.fOnDecryptBlock(engine, data, blockBuffer);
    }
    static void cryptoReset(void *client, uint8_t *data)
    {
        TArcaEngineInstance &engine = instance(client);
        if (engine.fOnCryptoReset)
            engine.fOnCryptoReset(engine, data);
    }
    static void compress(void *client, const void *inBuffer, int32_t inBytes, uint8_t level,
                         std::vector<uint8_t> &outBuffer)
    {
        TArcaEngineInstance &engine = instance(client);
        if (engine.fOnCompress)
            engine.fOnCompress(engine, inBuffer, inBytes, level, outBuffer);
    }
    static void decompress(void *client, const void *inBuffer, int32_t inBytes,
                           std::vector<uint8_t> &outBuffer)
    {
        TArcaEngineInstance &engine = instance(client);
        if (engine.fOnDecompress)
            engine.fOnDecompress(engine, inBuffer, inBytes, outBuffer);
    }
    static void textIndexFilter(void *client, const std::string &tableName,
                                const std::string &fieldName, std::string &textToIndex)
    {
        TArcaEngineInstance &engine = instance(client);
        if (!engine.fOnTextIndexFilter)
            return;
        // The event edits a converted copy. The copy is written back below even if the event
        // changed nothing, so with an event set the text always goes through both conversions.
        QString text = fromEngineText(textToIndex);
        engine.fOnTextIndexFilter(engine, fromEngineText(tableName), fromEngineText(fieldName),
                                  text);
        textToIndex = toEngineText(text);
    }
    static void textIndexTokenFilter(void *client, const std::string &tableName,
                                     const std::string &fieldName, const std::string &token,
                                     bool &include)
    {
        // The flag goes in with the value the engine gave it, so without an event the engine's
        // choice stands.
        TArcaEngineInstance &engine = instance(client);
        if (engine.fOnTextIndexTokenFilter)
            engine.fOnTextIndexTokenFilter(engine, fromEngineText(tableName),
                                           fromEngineText(fieldName), fromEngineText(token),
                                           include);
    }

    // Runs a custom function: the arguments are read from the engine's buffers, the event gives a
    // variant, and that is turned into the result type the engine asked for. BLOBs and long texts
    // are copied whole; the rest is stored in its natural type and then converted in place.
    static void customFunction(void *client, const std::string &functionName, uint16_t paramCount,
                               const void *paramDefinitions, const void *recordBuffer,
                               uint8_t resultType, uint8_t resultSubType, int32_t &resultSize,
                               std::vector<uint8_t> &resultBuffer)
    {
        TArcaEngineInstance &engine = instance(client);
        // Both outputs are emptied first, because the ways out without a value rely on it: no
        // event, a null result, a variant that is not text for a BLOB, a kind without an engine
        // type, or a failed conversion.
        resultSize = 0;
        resultBuffer.clear();
        if (!engine.fOnCustomFunction)
            return;
        TArcaParams params;
        params.LoadArguments(paramCount, static_cast<const uint8_t *>(paramDefinitions),
                             static_cast<const uint8_t *>(recordBuffer));
        QVariant result;
        engine.fOnCustomFunction(engine, fromEngineText(functionName), params, result);
        if (!result.isValid() || result.isNull())
            return;
        // The test counts characters of the string form: a string result of 513 takes the BLOB
        // path, one of 512 the fixed path below.
        const bool longText =
            resultType == storage::ftString && result.toString().size() > kLongTextLength;
        if (resultType == storage::ftBlob || longText) {
            if (!isStringVariant(result))
                return;
            const QByteArray text = variantText(result);
            // Strings and memos carry a closing zero that counts in the size, other BLOBs are
            // exact bytes. Three bytes of text thus give a size of 4 for a memo and 3 for another
            // BLOB subtype.
            const bool terminated =
                resultType == storage::ftString || resultSubType == storage::fstMemo;
            resultBuffer.assign(text.begin(), text.end());
            if (terminated)
                resultBuffer.push_back(0);
            resultSize = int32_t(resultBuffer.size());
            return;
        }
        const int32_t destSize = storage::GetMaxDataSize(resultType, 0);
        // The same buffer holds the source value and then the converted one, so it must suit both:
        // 513 bytes for storeVariant, or the largest size of the result type plus one if that is
        // more.
        std::vector<uint8_t> buffer(std::max<size_t>(kValueBufferSize, size_t(destSize) + 1), 0);
        uint8_t sourceType = 0;
        int32_t sourceSize = 0;
        if (!storeVariant(result, buffer, sourceType, sourceSize))
            return;
        if (!cursor::ConvertFieldValue(sourceType, sourceSize, 4, resultType, destSize, 4,
                                       buffer.data()))
            return;
        // A string reports its real length with the zero, so "abc" gives 4; other types report
        // their full size. The search for the zero stops at destSize, so it cannot run past the
        // buffer.
        resultSize = resultType == storage::ftString
                         ? int32_t(strnlen(reinterpret_cast<const char *>(buffer.data()),
                                           size_t(destSize))) +
                               1
                         : destSize;
        // The buffer keeps at least destSize bytes even when a short string reports less. A string
        // that fills destSize reports one byte more, which the larger of the two values covers.
        buffer.resize(size_t(std::max(resultSize, destSize)));
        resultBuffer = std::move(buffer);
    }

    // ---- Installed once

    static void getFunctions(void *client, storage::TFunctionDefinitions &definitions)
    {
        instance(client).fFunctions.BuildFunctionDefinitions(definitions);
    }

    // Serves the six record triggers. A before event gets the record in edit, and that edit stays
    // open until the after call for the same write, or until the error bridge ends it. The cursor
    // must not be null, as its table name is read before the error handling starts.
    static void trigger(void *client, uint8_t kind, storage::TDataSession *session,
                        storage::TDataDirectory *directory, storage::TDataCursor *cursor,
                        int32_t recordNumber, void *recordBuffer, void *oldRecordBuffer)
    {
        TArcaEngineInstance &engine = instance(client);
        // Indexed by kind, so the order must match the engine's trigger kinds. Before and after
        // events alternate: even kinds are before events, and kind + 1 is the matching after
        // event.
        const TArcaEngineInstance::TriggerEvent *events[] = {
            &engine.BeforeInsertTrigger, &engine.AfterInsertTrigger,  &engine.BeforeUpdateTrigger,
            &engine.AfterUpdateTrigger,  &engine.BeforeDeleteTrigger, &engine.AfterDeleteTrigger,
        };
        // The range test protects the array index. With at least one event set the work goes on
        // even if this kind has none, because a before call may have to save BLOBs for the after
        // event, and an after call has to end the edit.
        if (kind > storage::ttAfterDelete ||
            std::none_of(std::begin(events), std::end(events), [](auto *e) { return bool(*e); }))
            return;
        const std::string tableName = cursor->ProperTableName();
        asEngineError(storage::ARCA_TRIGGERERROR, tableName, [&] {
            TArcaSession &triggerSession = sessionWrapper(engine, session);
            TArcaDatabase &triggerDatabase = databaseWrapper(triggerSession, directory);
            TArcaRecord &record = recordWrapper(*cursor);
            auto *current = static_cast<uint8_t *>(recordBuffer);
            auto *old = static_cast<uint8_t *>(oldRecordBuffer);
            const TArcaEngineInstance::TriggerEvent &event = *events[kind];
            const bool before = kind % 2 == 0;
            // The events of an update or delete read the BLOBs as they were.
            if ((kind == storage::ttBeforeUpdate || kind == storage::ttBeforeDelete) &&
                (event || *events[kind + 1]) && cursor->DataTable()->HasBlobs())
                cursor->CreateBlobCopies(old, false);
            if (before) {
                // This test comes after the BLOB copies on purpose. With only an after event set,
                // the before call has nothing to run, yet it is the last chance to keep the old
                // BLOBs for that event.
                if (!event)
                    return;
                // The record can still be in edit when the write is tried again after an error
                // event answered daRetry. It is then used as it stands, so that the values set so
                // far are not loaded over.
                if (!RecordInEdit(record)) {
                    LoadRecord(record, cursor, recordNumber, current, old, true);
                    BeginRecordEdit(record);
                }
                // If the event fails, the edit must end here. Otherwise the next write on this
                // cursor would find the record in edit and skip loading its own values.
                try {
                    event(engine, triggerSession, triggerDatabase, fromEngineText(tableName),
                          record);
                } catch (...) {
                    try {
                        EndRecordEdit(record);
                    } catch (...) {
                        // The event's own failure is the one that counts.
                    }
                    // The inner handler has finished by now, so this passes on the exception of
                    // the event and not one raised while ending the edit.
                    throw;
                }
                // On success the edit is left open, to be ended by the after call or by the error
                // bridge.
                return;
            }
            // The values a before event set are in the buffer already.
            EndRecordEdit(record);
            // The edit was ended before this test, since a before event can have opened it even
            // when this kind has no after event.
            if (!event)
                return;
            // The record is loaded again from the buffers as they are after the write. Unlike for
            // a before event, no edit is begun.
            LoadRecord(record, cursor, recordNumber, current, old, true);
            event(engine, triggerSession, triggerDatabase, fromEngineText(tableName), record);
        });
    }

    // Asks the error event for the failed operation what to do and turns its answer into the
    // engine's response. It also closes the edit that a before trigger left open, which is needed
    // even when no error event is set.
    static void error(void *client, uint8_t kind, storage::TDataSession *session,
                      storage::TDataDirectory *directory, storage::TDataCursor *cursor,
                      int32_t recordNumber, void *recordBuffer, const std::exception_ptr &e,
                      uint8_t &response)
    {
        TArcaEngineInstance &engine = instance(client);
        // Failing is the default, so a missing event, or one that leaves the action alone, gives
        // erFail.
        TDataAction action = daFail;
        const TArcaEngineInstance::ErrorEvent *event =
            kind == storage::etInsert   ? &engine.OnInsertError
            : kind == storage::etUpdate ? &engine.OnUpdateError
            : kind == storage::etDelete ? &engine.OnDeleteError
                                        : nullptr;
        // Picks up an existing record without creating one. It may be null, which means no trigger
        // or error event has used this cursor yet.
        TArcaRecord *record = static_cast<TArcaRecord *>(cursor->CallbackRecordObject());
        if (event && *event) {
            TArcaSession &errorSession = sessionWrapper(engine, session);
            TArcaDatabase &errorDatabase = databaseWrapper(errorSession, directory);
            record = &recordWrapper(*cursor);
            // A record still in edit holds what the before event set, and the error event should
            // see those values. Otherwise it is loaded from the buffer, without old values.
            if (!RecordInEdit(*record)) {
                LoadRecord(*record, cursor, recordNumber, static_cast<uint8_t *>(recordBuffer),
                           nullptr, true);
                BeginRecordEdit(*record);
            }
            // An exception pointer cannot be read directly, so it is thrown and caught to give the
            // event a std::exception reference. The event runs inside that handler, while the
            // failure is still alive.
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &failure) {
                (*event)(engine, errorSession, errorDatabase,
                         fromEngineText(cursor->ProperTableName()), *record, failure, action);
            }
        }
        // An action other than daRetry or daAbort counts as a failure.
        response = action == daRetry   ? storage::erRetry
                   : action == daAbort ? storage::erAbort
                                       : storage::erFail;
        // A retry keeps the edit for the next try; any other answer ends it,
        // so that the next write binds the wrapper to its own record.
        if (action != daRetry && record)
            EndRecordEdit(*record);
    }

    static void transactionTrigger(void *client, uint8_t kind, storage::TDataSession *session,
                                   storage::TDataDirectory *directory,
                                   const std::vector<std::string> *tables)
    {
        TArcaEngineInstance &engine = instance(client);
        // Leaves before the wrappers are made, so transactions cost next to nothing while none of
        // the three events is set.
        if (!engine.StartTransactionTrigger && !engine.CommitTrigger && !engine.RollbackTrigger)
            return;
        asEngineError(storage::ARCA_TRANSTRIGGERERROR, directory->ProperDataDirectoryName(), [&] {
            TArcaSession &triggerSession = sessionWrapper(engine, session);
            TArcaDatabase &triggerDatabase = databaseWrapper(triggerSession, directory);
            // Kind and event are tested together, so a kind whose event is empty matches no branch
            // and does nothing.
            if (kind == storage::tttStart && engine.StartTransactionTrigger) {
                QStringList names;
                if (tables)
                    for (const std::string &name : *tables)
                        names << fromEngineText(name);
                // A null pointer tells the event that the engine gave no table list, which differs
                // from an empty list. The names live only for this call, so a handler must copy
                // what it wants to keep.
                engine.StartTransactionTrigger(engine, triggerSession, triggerDatabase,
                                               tables ? &names : nullptr);
            } else if (kind == storage::tttCommit && engine.CommitTrigger) {
                engine.CommitTrigger(engine, triggerSession, triggerDatabase);
            } else if (kind == storage::tttRollback && engine.RollbackTrigger) {
                engine.RollbackTrigger(engine, triggerSession, triggerDatabase);
            }
        });
    }
};

// The engine keeps the bare pointer to this instance, so removeBridges has to run before the
// instance goes away.
void TArcaEngineInstance::installFixedBridges()
{
    storage::TDataEngine &engine = Handle();
    engine.SetGetCustomFunctionsCallback(this, EngineBridges::getFunctions);
    engine.SetTriggerCallback(this, EngineBridges::trigger);
    engine.SetErrorCallback(this, EngineBridges::error);
    engine.SetTransactionTriggerCallback(this, EngineBridges::transactionTrigger);
}

// Undoes both kinds of installation. The fixed bridges are cleared directly; the others go through
// their setters, which also drop the stored handlers, so those must be assigned again before they
// can work with the engine.
void TArcaEngineInstance::removeBridges()
{
    storage::TDataEngine &engine = Handle();
    engine.SetGetCustomFunctionsCallback(nullptr, nullptr);
    engine.SetTriggerCallback(nullptr, nullptr);
    engine.SetErrorCallback(nullptr, nullptr);
    engine.SetTransactionTriggerCallback(nullptr, nullptr);
    SetOnCryptoInit({});
    SetOnEncryptBlock({});
    SetOnDecryptBlock({});
    SetOnCryptoReset({});
    SetOnCompress({});
    SetOnDecompress({});
    SetOnTextIndexFilter({});
    SetOnTextIndexTokenFilter({});
    SetOnCustomFunction({});
}

namespace
{

// Stores the event and installs its bridge, or removes the bridge with it.
template <class TEvent, class TCallback>
void assignEvent(TArcaEngineInstance *instance, TEvent &slot, TEvent event,
                 void (storage::TDataEngine::*install)(void *, TCallback), TCallback bridge)
{
    // Stored first because the parameter is empty after the move; the next line therefore tests
    // the slot. Client and bridge are set together or cleared together, so the engine never holds
    // one without the other.
    slot = std::move(event);
    (instance->Handle().*install)(slot ? instance : nullptr, slot ? bridge : nullptr);
}

} // namespace

void TArcaEngineInstance::SetOnCryptoInit(CryptoInitEvent event)
{
    // The cast names the engine's callback type, so that the template gets the same TCallback from
    // the install method and from the bridge. The other setters do the same.
    assignEvent(this, fOnCryptoInit, std::move(event), &storage::TDataEngine::SetCryptoInitCallback,
                storage::pCryptoInitCallback(EngineBridges::cryptoInit));
}

void TArcaEngineInstance::SetOnEncryptBlock(BlockEvent event)
{
    // Encryption and decryption share an event type but not a slot: setting one installs nothing
    // for the other.
    assignEvent(this, fOnEncryptBlock, std::move(event),
                &storage::TDataEngine::SetEncryptBlockCallback,
                storage::pEncryptBlockCallback(EngineBridges::encryptBlock));
}

void TArcaEngineInstance::SetOnDecryptBlock(BlockEvent event)
{
    assignEvent(this, fOnDecryptBlock, std::move(event),
                &storage::TDataEngine::SetDecryptBlockCallback,
                storage::pDecryptBlockCallback(EngineBridges::decryptBlock));
}

void TArcaEngineInstance::SetOnCryptoReset(CryptoResetEvent event)
{
    assignEvent(this, fOnCryptoReset, std::move(event),
                &storage::TDataEngine::SetCryptoResetCallback,
                storage::pCryptoResetCallback(EngineBridges::cryptoReset));
}

void TArcaEngineInstance::SetOnCompress(CompressEvent event)
{
    // Independent of the decompress event, so an application that replaces the compression has to
    // assign both.
    assignEvent(this, fOnCompress, std::move(event), &storage::TDataEngine::SetCompressCallback,
                storage::pCompressCallback(EngineBridges::compress));
}

void TArcaEngineInstance::SetOnDecompress(DecompressEvent event)
{
    assignEvent(this, fOnDecompress, std::move(event), &storage::TDataEngine::SetDecompressCallback,
                storage::pDecompressCallback(EngineBridges::decompress));
}

void TArcaEngineInstance::SetOnTextIndexFilter(TextIndexFilterEvent event)
{
    // This event gets the whole text of a field and may rewrite it, whereas the token filter
    // decides about single words.
    assignEvent(this, fOnTextIndexFilter, std::move(event),
                &storage::TDataEngine::SetTextIndexFilterCallback,
                storage::pTextIndexFilterCallback(EngineBridges::textIndexFilter));
}

void TArcaEngineInstance::SetOnTextIndexTokenFilter(TextIndexTokenFilterEvent event)
{
    assignEvent(this, fOnTextIndexTokenFilter, std::move(event),
                &storage::TDataEngine::SetTextIndexTokenFilterCallback,
                storage::pTextIndexTokenFilterCallback(EngineBridges::textIndexTokenFilter));
}

void TArcaEngineInstance::SetOnCustomFunction(CustomFunctionEvent event)
{
    // Covers the calls alone. The engine learns which functions exist through the fixed
    // getFunctions bridge, which reads fFunctions.
    assignEvent(this, fOnCustomFunction, std::move(event),
                &storage::TDataEngine::SetCustomFunctionCallback,
                storage::pFunctionCallback(EngineBridges::customFunction));
}
