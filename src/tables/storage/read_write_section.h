#pragma once
// A reader-writer lock on one counter word: any number of readers or one
// writer. Waiting spins twice, then sleeps the given time between tries.

#include <cstdint>

#include "tables/storage/os_wrappers.h"

namespace storage
{

class TReadWriteSection
{
public:
    void BeginRead(uint32_t WaitTime = 1) { AcquireReadCount(FValue, UnlimitedAttempts, WaitTime); }
    void EndRead() { ReleaseReadCount(FValue); }
    void BeginWrite(uint32_t WaitTime = 1)
    {
        AcquireWriteCount(FValue, UnlimitedAttempts, WaitTime);
    }
    void EndWrite() { ReleaseWriteCount(FValue); }
    // 0 free, n > 0 readers, -1 a writer.
    int32_t Value() const { return FValue.load(); }

private:
    TReadWriteCounter FValue{0};
};

// Holds one side of a section for a scope.
class TReadSectionGuard
{
public:
    explicit TReadSectionGuard(TReadWriteSection &Section) : FSection(Section)
    {
        FSection.BeginRead();
    }
    ~TReadSectionGuard() { FSection.EndRead(); }
    TReadSectionGuard(const TReadSectionGuard &) = delete;
    TReadSectionGuard &operator=(const TReadSectionGuard &) = delete;

private:
    TReadWriteSection &FSection;
};

class TWriteSectionGuard
{
public:
    explicit TWriteSectionGuard(TReadWriteSection &Section) : FSection(Section)
    {
        FSection.BeginWrite();
    }
    ~TWriteSectionGuard() { FSection.EndWrite(); }
    TWriteSectionGuard(const TWriteSectionGuard &) = delete;
    TWriteSectionGuard &operator=(const TWriteSectionGuard &) = delete;

private:
    TReadWriteSection &FSection;
};

} // namespace storage
