/*
 * Holds a block's bytes in memory and moves them to and from the file's I/O buffers. FSize is the
 * part in use, while the vector behind it only grows, so shrinking and growing again needs no new
 * allocation. The use count, dirty flag and read flag together decide whether Read may replace the
 * contents.
 */
#include "tables/storage/buffer.h"

#include "tables/storage/buffered_file.h"

#include <algorithm>
#include <cstring>

namespace storage
{

TBuffer::TBuffer(TBufferedFile *Owner) : FBufferedFile(Owner)
{
    if (Owner)
        SetSize(Owner->BufferSize());
}

TBuffer::~TBuffer() = default;

void TBuffer::SetSize(int32_t Value)
{
    if (Value < 0)
        Value = 0;
    // Bytes that were allocated earlier keep their old values when the size grows over them again.
    if (static_cast<size_t>(Value) > FBuffer.size())
        FBuffer.resize(static_cast<size_t>(Value), 0);
    FSize = Value;
}

void TBuffer::Copy(const TBuffer &BufferToCopy)
{
    FIsDirty = BufferToCopy.FIsDirty;
    FNumber = BufferToCopy.FNumber;
    // Contents beyond the smaller size are not copied, and this buffer's size does not change.
    const int32_t count = std::min(FSize, BufferToCopy.FSize);
    if (count > 0)
        std::memcpy(FBuffer.data(), BufferToCopy.FBuffer.data(), static_cast<size_t>(count));
}

void TBuffer::CopyBuffer(const void *BufferToCopy)
{
    if (FSize > 0)
        std::memcpy(FBuffer.data(), BufferToCopy, static_cast<size_t>(FSize));
    FIsDirty = true;
}

void TBuffer::CopyToBuffer(void *Destination) const
{
    if (FSize > 0)
        std::memcpy(Destination, FBuffer.data(), static_cast<size_t>(FSize));
}

void TBuffer::Initialize(int)
{
    std::fill(FBuffer.begin(), FBuffer.end(), 0);
    ClearFlags();
}

bool TBuffer::TakesRead()
{
    // The read flag turns away one read and is then cleared; a use count or dirty flag goes on
    // refusing.
    if (FUseCount > 0 || FIsDirty || FReadFlag) {
        FReadFlag = false;
        return false;
    }
    return true;
}

void TBuffer::Read(uint8_t *ReadBuffer)
{
    if (!TakesRead())
        return;
    const int32_t count = FBufferedFile->BufferSize();
    // Makes room for a whole block without cutting down a larger size.
    SetSize(std::max(FSize, count));
    std::memcpy(FBuffer.data(), ReadBuffer, static_cast<size_t>(count));
    FIsDirty = false;
}

void TBuffer::Write(uint8_t *WriteBuffer)
{
    const int32_t count = FBufferedFile->BufferSize();
    // Limited by the allocation, not by FSize; any rest of WriteBuffer is left untouched.
    std::memcpy(WriteBuffer, FBuffer.data(), static_cast<size_t>(std::min(count, BufferSize())));
    FWriteFlag = false;
    FIsDirty = false;
}

void TBuffer::KeepStored(const uint8_t *Image, int32_t Size)
{
    FStored.assign(Image, Image + Size);
    FStoredKnown = true;
}

bool TBuffer::IsEqualTo(const TBuffer &ToCompare) const
{
    return FSize == ToCompare.FSize &&
           std::memcmp(FBuffer.data(), ToCompare.FBuffer.data(), static_cast<size_t>(FSize)) == 0;
}

bool TBuffer::IsEqualToBuffer(const void *BufferToCompare) const
{
    return std::memcmp(FBuffer.data(), BufferToCompare, static_cast<size_t>(FSize)) == 0;
}

} // namespace storage
