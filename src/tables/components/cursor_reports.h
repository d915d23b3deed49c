#pragma once
// The dataset's report events on a cursor for the length of one operation:
// each assigned event is installed as the cursor's callback (its adapter
// turns the cursor's 8-bit texts into ours), and every callback installed
// is removed again when the operation ends, however it ends.

#include "tables/components/arca_dataset.h"

class CursorReports
{
public:
    CursorReports(storage::TDataCursor &cursor, TArcaDataSet &dataSet)
        : fCursor(cursor), fDataSet(dataSet)
    {
    }
    ~CursorReports();
    CursorReports(const CursorReports &) = delete;
    CursorReports &operator=(const CursorReports &) = delete;

    // Each returns whether the event is assigned: the operation's flag.
    bool Progress(const TArcaDataSet::ProgressEvent &event);
    bool SteppedProgress(const TArcaDataSet::SteppedProgressEvent &event);
    bool Log(const TArcaDataSet::LogEvent &event);
    bool DataLost(const TArcaDataSet::DataLostEvent &event);

    static void ProgressEventAdapter(void *clientData, uint16_t percentDone);
    static void SteppedProgressEventAdapter(void *clientData, const std::string &step,
                                            uint16_t percentDone);
    static void LogEventAdapter(void *clientData, const std::string &logMessage);
    static void DataLostEventAdapter(void *clientData, uint8_t cause,
                                     const std::string &contextInfo, bool &Continue,
                                     bool &StopAsking);

private:
    template <class TEvent> struct Binding {
        TArcaDataSet *dataSet = nullptr;
        const TEvent *event = nullptr;
    };
    storage::TDataCursor &fCursor;
    TArcaDataSet &fDataSet;
    Binding<TArcaDataSet::ProgressEvent> fProgress;
    Binding<TArcaDataSet::SteppedProgressEvent> fSteppedProgress;
    Binding<TArcaDataSet::LogEvent> fLog;
    Binding<TArcaDataSet::DataLostEvent> fDataLost;
};
