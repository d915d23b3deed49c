#pragma once
// One cached block of a table file: a record, an index page or a BLOB block,
// held unpacked in memory. The file's cache hands buffers out with their use
// count raised and writes the dirty ones back in runs.

#include <cstdint>
#include <vector>

namespace storage
{

class TBufferedFile;

class TBuffer
{
public:
    explicit TBuffer(TBufferedFile *Owner);
    virtual ~TBuffer();
    TBuffer(const TBuffer &) = delete;
    TBuffer &operator=(const TBuffer &) = delete;

    // Takes IsDirty and Number and the common part of the contents.
    virtual void Copy(const TBuffer &BufferToCopy);
    // Copies Size bytes from memory into the buffer; dirty.
    virtual void CopyBuffer(const void *BufferToCopy);
    // Copies Size bytes of the buffer out.
    virtual void CopyToBuffer(void *Destination) const;
    // Zero-fills the allocation and clears the flags. Pages take their
    // index's key settings from DefinitionPos.
    virtual void Initialize(int DefinitionPos);
    // Initialize for a buffer its block's image is read into at once: a kind
    // whose reading sets every byte it keeps may leave out the zero-fill.
    virtual void InitializeForRead(int DefinitionPos) { Initialize(DefinitionPos); }
    // Refreshes from a block image just read, unless the memory contents are
    // newer (in use, dirty, or flagged by a write during the read).
    virtual void Read(uint8_t *ReadBuffer);
    // Puts the block image to be written; clean afterwards.
    virtual void Write(uint8_t *WriteBuffer);
    virtual bool IsEqualTo(const TBuffer &ToCompare) const;
    virtual bool IsEqualToBuffer(const void *BufferToCompare) const;

    void IncUseCount() { ++FUseCount; }
    void DecUseCount()
    {
        if (FUseCount > 0)
            --FUseCount;
    }
    void ClearUseCount() { FUseCount = 0; }

    TBufferedFile *BufferedFile() const { return FBufferedFile; }
    uint8_t *Buffer() { return FBuffer.data(); }
    const uint8_t *Buffer() const { return FBuffer.data(); }
    int32_t BufferSize() const { return static_cast<int32_t>(FBuffer.size()); }
    bool IsDirty() const { return FIsDirty; }
    void SetIsDirty(bool Value) { FIsDirty = Value; }
    bool WriteFlag() const { return FWriteFlag; }
    void SetWriteFlag(bool Value) { FWriteFlag = Value; }
    bool ReadFlag() const { return FReadFlag; }
    void SetReadFlag(bool Value) { FReadFlag = Value; }
    uint16_t UseCount() const { return FUseCount; }
    int32_t Number() const { return FNumber; }
    void SetNumber(int32_t Value) { FNumber = Value; }
    int32_t Size() const { return FSize; }
    // Grows the allocation (zero-filled) when needed; never shrinks it.
    void SetSize(int32_t Value);
    TBuffer *NextBuffer() const { return FNextBuffer; }
    TBuffer *PrevBuffer() const { return FPrevBuffer; }
    // The block as the file holds it (enciphered where the table is), when
    // the cache knows it without reading: the image of the read that filled
    // the buffer or of the write that last emptied it, kept while the
    // contents change in memory. Null when unknown.
    const uint8_t *Stored() const { return FStoredKnown ? FStored.data() : nullptr; }

protected:
    void ClearFlags()
    {
        FWriteFlag = false;
        FReadFlag = false;
        FIsDirty = false;
    }
    // Whether a block image just read may replace the memory contents; also
    // clears the read flag.
    bool TakesRead();
    // Sets a column of the block's header; the buffer becomes dirty only
    // when the value changes.
    template <class Field> void ChangeHeaderField(Field &Target, Field Value)
    {
        if (Target != Value) {
            Target = Value;
            FIsDirty = true;
        }
    }

    TBufferedFile *FBufferedFile;
    bool FIsDirty = false;
    bool FWriteFlag = false;
    bool FReadFlag = false;
    uint16_t FUseCount = 0;
    int32_t FNumber = 0;
    std::vector<uint8_t> FBuffer;
    int32_t FSize = 0;

private:
    friend class TBufferedFile;
    friend class TCachedBuffers;
    void KeepStored(const uint8_t *Image, int32_t Size);
    void ForgetStored() { FStoredKnown = false; }

    std::vector<uint8_t> FStored;
    bool FStoredKnown = false;
    TBuffer *FNextBuffer = nullptr;
    TBuffer *FPrevBuffer = nullptr;
    // The next buffer of the same slot of the file's cache table.
    TBuffer *FNextInSlot = nullptr;
};

} // namespace storage
