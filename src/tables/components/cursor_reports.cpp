/*
 * Connects a dataset's event handlers to a cursor's callbacks for the length of one operation.
 * Registering an empty handler returns false and sets nothing; otherwise the dataset and handler
 * go into a member binding, whose address the cursor gets together with a static adapter. The
 * adapter casts that address back, converts engine text and calls the handler. The object must
 * therefore stay in place until its destructor has cleared the callbacks.
 */
#include "tables/components/cursor_reports.h"

#include "tables/components/definitions.h"

CursorReports::~CursorReports()
{
    // Only callbacks registered through this object are cleared, and the cursor must still exist
    // at this point.
    if (fProgress.event)
        fCursor.SetProgressCallback(nullptr, nullptr);
    if (fSteppedProgress.event)
        fCursor.SetSteppedProgressCallback(nullptr, nullptr);
    if (fLog.event)
        fCursor.SetLogCallback(nullptr, nullptr);
    if (fDataLost.event)
        fCursor.SetDataLostCallback(nullptr, nullptr);
}

bool CursorReports::Progress(const TArcaDataSet::ProgressEvent &event)
{
    if (!event)
        return false;
    // The binding points to the caller's handler and does not copy it, so the handler must outlive
    // this object.
    fProgress = {&fDataSet, &event};
    fCursor.SetProgressCallback(&fProgress, ProgressEventAdapter);
    return true;
}

bool CursorReports::SteppedProgress(const TArcaDataSet::SteppedProgressEvent &event)
{
    if (!event)
        return false;
    fSteppedProgress = {&fDataSet, &event};
    fCursor.SetSteppedProgressCallback(&fSteppedProgress, SteppedProgressEventAdapter);
    return true;
}

bool CursorReports::Log(const TArcaDataSet::LogEvent &event)
{
    if (!event)
        return false;
    fLog = {&fDataSet, &event};
    fCursor.SetLogCallback(&fLog, LogEventAdapter);
    return true;
}

bool CursorReports::DataLost(const TArcaDataSet::DataLostEvent &event)
{
    if (!event)
        return false;
    fDataLost = {&fDataSet, &event};
    fCursor.SetDataLostCallback(&fDataLost, DataLostEventAdapter);
    return true;
}

void CursorReports::ProgressEventAdapter(void *clientData, uint16_t percentDone)
{
    auto &binding = *static_cast<Binding<TArcaDataSet::ProgressEvent> *>(clientData);
    if (*binding.event)
        (*binding.event)(*binding.dataSet, percentDone);
}

void CursorReports::SteppedProgressEventAdapter(void *clientData, const std::string &step,
                                                uint16_t percentDone)
{
    auto &binding = *static_cast<Binding<TArcaDataSet::SteppedProgressEvent> *>(clientData);
    if (*binding.event)
        (*binding.event)(*binding.dataSet, fromEngineText(step), percentDone);
}

void CursorReports::LogEventAdapter(void *clientData, const std::string &logMessage)
{
    auto &binding = *static_cast<Binding<TArcaDataSet::LogEvent> *>(clientData);
    if (*binding.event)
        (*binding.event)(*binding.dataSet, fromEngineText(logMessage));
}

void CursorReports::DataLostEventAdapter(void *clientData, uint8_t cause,
                                         const std::string &contextInfo, bool &Continue,
                                         bool &StopAsking)
{
    auto &binding = *static_cast<Binding<TArcaDataSet::DataLostEvent> *>(clientData);
    if (*binding.event)
        (*binding.event)(*binding.dataSet,
                         cause <= dlFieldConversion ? TDataLostCause(cause) : dlUnknown,
                         fromEngineText(contextInfo), Continue, StopAsking);
}
