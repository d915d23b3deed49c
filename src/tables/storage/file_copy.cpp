// The engine's copies of whole files and of entries of a packed stream.

#include "tables/storage/base_file.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_operations.h"

#include "base/little_endian.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace storage
{

namespace
{

constexpr int32_t PieceSize = 65536;
// Twice the piece size, which leaves room for a piece that grew when packed.
constexpr int32_t ReadBufferSize = 131072;
constexpr int32_t MarkerSize = 16;

// Computed once, at first use. These 16 bytes open a compressed stream, so the reader can tell
// packed from plain input by itself.
const TMD5Digest &CompressedMarker()
{
    static const TMD5Digest marker = MD5DigestOfString("ARCA_COMP");
    return marker;
}

// Holds the file's section lock for one scope, so an error raised during a copy still releases it.
// Copying is barred because each copy would unlock once more. The file must outlive the guard.
class TSectionGuard
{
public:
    explicit TSectionGuard(TBaseFile *File) : FFile(File) { FFile->LockFileSection(); }
    ~TSectionGuard() { FFile->UnlockFileSection(); }
    TSectionGuard(const TSectionGuard &) = delete;
    TSectionGuard &operator=(const TSectionGuard &) = delete;

private:
    TBaseFile *FFile;
};

// Reports progress in steps of at least ProgressPercent.
class TProgress
{
public:
    TProgress(pCopyFileCallback Callback, void *ClientData, std::string FileName, uint16_t Step)
        : FCallback(Callback), FClientData(ClientData), FFileName(std::move(FileName)), FStep(Step)
    {
    }
    void Report(uint16_t Percent)
    {
        if (FCallback)
            FCallback(FClientData, FFileName, Percent);
    }
    // Turns the bytes done into a percentage capped at 100 and reports once it has grown by FStep.
    // With a step of 10 and a total of 1000, 95 bytes give 9 and stay silent, 120 give 12 and
    // report, and the next report waits for 22. A total of zero returns early, which avoids a
    // division by zero.
    void Advance(int64_t Done, int64_t Total)
    {
        if (Total <= 0)
            return;
        const int64_t percent = std::min<int64_t>(Done * 100 / Total, 100);
        if (percent >= FLast + FStep) {
            FLast = percent;
            Report(static_cast<uint16_t>(percent));
        }
    }

private:
    pCopyFileCallback FCallback;
    void *FClientData;
    std::string FFileName;
    int64_t FStep;
    int64_t FLast = 0;
};

// Closes the handle a copy opened, also when the copy fails.
struct THandleCloser {
    TFileOperations &Operations;
    TBaseFile *File;
    bool IsMemory;
    int32_t Handle;
    ~THandleCloser() { Operations.CloseFile(File, IsMemory, Handle); }
};

} // namespace

// Copies the whole source to the target's current position, so entries can follow each other in
// one stream. Plain output is the bare bytes. Compressed output is the marker, one level byte,
// then for each piece a four-byte little-endian length and the packed bytes. The callers hold the
// section locks of both files.
void TFileOperations::WriteCopyStream(TBaseFile *FromFile, int32_t FromHandle, TBaseFile *ToFile,
                                      int32_t ToHandle, uint8_t Compression, void *ClientData,
                                      pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent)
{
    auto write = [&](const void *Buffer, int32_t Count) {
        if (ToFile->Write(ToHandle, Buffer, Count) != Count)
            FEngine.RaiseError(ARCA_WRITEERR, {}, {}, {}, ToFile->FileName());
    };
    TProgress progress(CopyFileCallback, ClientData, FromFile->FileName(), ProgressPercent);
    progress.Report(0);
    if (Compression != 0) {
        write(CompressedMarker().Bytes.data(), MarkerSize);
        write(&Compression, 1);
    }
    // Seeking to the end yields the size, used only for progress; the second seek goes back, or
    // the first read would find nothing.
    const int64_t size = FromFile->Seek(FromHandle, 2, 0);
    FromFile->Seek(FromHandle, 0, 0);
    std::vector<uint8_t> buffer(PieceSize);
    int64_t count = 0;
    for (;;) {
        const int32_t read = FromFile->Read(FromHandle, buffer.data(), PieceSize);
        if (read < 0)
            FEngine.RaiseError(ARCA_READERR, {}, {}, {}, FromFile->FileName());
        if (read > 0) {
            if (Compression == 0) {
                write(buffer.data(), read);
            } else {
                const std::vector<uint8_t> packed =
                    FEngine.Compress(buffer.data(), read, Compression);
                uint8_t length[4];
                base::putI32(length, static_cast<int32_t>(packed.size()));
                write(length, 4);
                write(packed.data(), static_cast<int32_t>(packed.size()));
            }
        }
        count += read;
        progress.Advance(count, size);
        // A short read marks the end. 150000 bytes are read as 65536, 65536 and 18928, while
        // 131072 bytes need a third read that returns 0 and writes nothing.
        if (read < PieceSize)
            break;
    }
    progress.Report(100);
}

// Reverses WriteCopyStream. With WholeFile the source is read from start to end and TotalBytes is
// ignored; otherwise reading begins at the current position and TotalBytes counts unpacked bytes.
// A null ToFile consumes the input without writing, while a real target is overwritten from offset
// 0.
void TFileOperations::ReadCopyStream(TBaseFile *FromFile, int32_t FromHandle, TBaseFile *ToFile,
                                     int32_t ToHandle, int64_t TotalBytes, bool WholeFile,
                                     void *ClientData, pCopyFileCallback CopyFileCallback,
                                     uint16_t ProgressPercent)
{
    auto readError = [&]() { FEngine.RaiseError(ARCA_READERR, {}, {}, {}, FromFile->FileName()); };
    auto write = [&](const void *Buffer, int32_t Count) {
        if (ToFile && ToFile->Write(ToHandle, Buffer, Count) != Count)
            FEngine.RaiseError(ARCA_WRITEERR, {}, {}, {}, ToFile->FileName());
    };
    TProgress progress(CopyFileCallback, ClientData, ToFile ? ToFile->FileName() : std::string(),
                       ProgressPercent);
    if (ToFile)
        progress.Report(0);
    int64_t size = TotalBytes;
    if (WholeFile) {
        size = FromFile->Seek(FromHandle, 2, 0);
        FromFile->Seek(FromHandle, 0, 0);
    }
    // Remembered before the probe for the marker, because the first bytes of plain input are data
    // and must be read again. Input shorter than 16 bytes goes back the same way.
    const int64_t start = FromFile->Seek(FromHandle, 1, 0);
    std::vector<uint8_t> buffer(ReadBufferSize);
    uint8_t level = 0;
    const int32_t head = FromFile->Read(FromHandle, buffer.data(), MarkerSize);
    if (head == MarkerSize &&
        std::memcmp(buffer.data(), CompressedMarker().Bytes.data(), MarkerSize) == 0) {
        if (FromFile->Read(FromHandle, &level, 1) != 1)
            readError();
        // Progress over a whole packed file counts stored bytes, so the 17 bytes already consumed
        // leave the total.
        if (WholeFile)
            size -= MarkerSize + 1;
    } else {
        FromFile->Seek(FromHandle, 0, start);
    }
    if (ToFile)
        ToFile->Seek(ToHandle, 0, 0);
    int64_t count = 0;
    if (level != 0) {
        for (;;) {
            // Stops after the last piece of an entry, leaving the source at whatever follows it in
            // the stream.
            if (!WholeFile && count >= TotalBytes)
                break;
            uint8_t lengthBytes[4] = {};
            const int32_t got = FromFile->Read(FromHandle, lengthBytes, 4);
            // Zero bytes are a regular end of input; one to three mean a length field that was cut
            // off.
            if (got < 0 || (got > 0 && got < 4))
                readError();
            const int32_t length = got == 0 ? 0 : base::getI32(lengthBytes);
            // Checked before the read because the length comes from the file and must fit the
            // buffer.
            if (length < 0 || length > ReadBufferSize)
                readError();
            if (length == 0)
                break;
            if (FromFile->Read(FromHandle, buffer.data(), length) != length)
                readError();
            // Runs even without a target, since only the unpacked size tells how much of
            // TotalBytes is done.
            const std::vector<uint8_t> plain = FEngine.Decompress(buffer.data(), length);
            write(plain.data(), static_cast<int32_t>(plain.size()));
            if (WholeFile) {
                count += length + 4;
                progress.Advance(count, size);
            } else {
                count += static_cast<int64_t>(plain.size());
                progress.Advance(count, TotalBytes);
            }
        }
    } else {
        for (;;) {
            // Keeps an entry from reading into its successor: with TotalBytes at 70000 the
            // requests are 65536, then 4464, then 0, which ends the loop.
            const int32_t wanted =
                WholeFile ? PieceSize
                          : static_cast<int32_t>(std::min<int64_t>(PieceSize, TotalBytes - count));
            if (wanted <= 0)
                break;
            const int32_t read = FromFile->Read(FromHandle, buffer.data(), wanted);
            if (read < 0)
                readError();
            if (read > 0)
                write(buffer.data(), read);
            count += read;
            progress.Advance(count, size);
            // A counted entry keeps reading after a short read until its count is met or nothing
            // more arrives; for a whole file a short read is already the end.
            if (WholeFile ? read < PieceSize : read == 0)
                break;
        }
    }
    // A target longer than the copy would keep stale bytes after it.
    if (ToFile && ToFile->Write(ToHandle, nullptr, 0) != 0)
        FEngine.RaiseError(ARCA_WRITEERR, {}, {}, {}, ToFile->FileName());
    if (ToFile)
        progress.Report(100);
}

// A negative result is the code from CreateFile, returned before anything is copied; failures
// during the copy are raised instead.
int32_t TFileOperations::CopyToFile(TBaseFile *FromFile, int32_t FromHandle, bool ToIsMemory,
                                    const std::string &ToName, uint8_t Compression,
                                    void *ClientData, pCopyFileCallback CopyFileCallback,
                                    uint16_t ProgressPercent)
{
    TSectionGuard source(FromFile);
    TBaseFile *target = nullptr;
    const int32_t handle = CreateFile(ToName, ToIsMemory, target, false, false);
    if (handle < 0)
        return handle;
    THandleCloser closer{*this, target, ToIsMemory, handle};
    // Declared after closer and therefore destroyed first, so the section is unlocked while the
    // handle is still open.
    TSectionGuard guard(target);
    WriteCopyStream(FromFile, FromHandle, target, handle, Compression, ClientData, CopyFileCallback,
                    ProgressPercent);
    return 0;
}

int32_t TFileOperations::CopyToHandle(TBaseFile *FromFile, int32_t FromHandle, TBaseFile *ToFile,
                                      int32_t ToHandle, uint8_t Compression, void *ClientData,
                                      pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent)
{
    TSectionGuard source(FromFile);
    TSectionGuard target(ToFile);
    WriteCopyStream(FromFile, FromHandle, ToFile, ToHandle, Compression, ClientData,
                    CopyFileCallback, ProgressPercent);
    return 0;
}

int32_t TFileOperations::CopyFromFile(TBaseFile *ToFile, int32_t ToHandle, bool FromIsMemory,
                                      const std::string &FromName, void *ClientData,
                                      pCopyFileCallback CopyFileCallback, uint16_t ProgressPercent)
{
    TSectionGuard target(ToFile);
    TBaseFile *source = nullptr;
    bool markedReadOnly = false;
    bool readOnly = false;
    const int32_t handle =
        OpenFile(FromName, FromIsMemory, source, markedReadOnly, readOnly, true, false, false);
    if (handle < 0)
        return handle;
    THandleCloser closer{*this, source, FromIsMemory, handle};
    ReadCopyStream(source, handle, ToFile, ToHandle, 0, true, ClientData, CopyFileCallback,
                   ProgressPercent);
    return 0;
}

int32_t TFileOperations::CopyFromHandle(TBaseFile *ToFile, int32_t ToHandle, TBaseFile *FromFile,
                                        int32_t FromHandle, int64_t TotalBytes, void *ClientData,
                                        pCopyFileCallback CopyFileCallback,
                                        uint16_t ProgressPercent)
{
    TSectionGuard target(ToFile);
    TSectionGuard source(FromFile);
    ReadCopyStream(FromFile, FromHandle, ToFile, ToHandle, TotalBytes, false, ClientData,
                   CopyFileCallback, ProgressPercent);
    return 0;
}

// Moves past an entry by reading it through, because TotalBytes does not tell how many bytes a
// packed entry occupies in the stream.
int32_t TFileOperations::SkipFromHandle(TBaseFile *FromFile, int32_t FromHandle, int64_t TotalBytes)
{
    TSectionGuard source(FromFile);
    ReadCopyStream(FromFile, FromHandle, nullptr, 0, TotalBytes, false, nullptr, nullptr, 0);
    return 0;
}

} // namespace storage
