#pragma once
// TDataBitmap: a bit set numbered from 1 (record locks of a table, the used
// handles of a handle table, the record sets of filters and ranges). Bit n is
// bit (n - 1) mod 32 of 32-bit word (n - 1) div 32; bits above BitCount stay
// clear.

#include <cstdint>
#include <vector>

namespace storage
{

class TDataBitmap
{
public:
    int32_t BitCount() const { return FBitCount; }
    // Grows zero-filled; a smaller count clears the bits above it (the buffer
    // is kept), 0 frees the buffer.
    void SetBitCount(int32_t Value);

    // The caller keeps Value within 1..the allocated bits.
    bool BitSet(int32_t Value) const;
    void SetBit(int32_t Value);
    void ClearBit(int32_t Value);

    int32_t TotalBitsSet() const;

    // Searches after (or before) position Value; on success Value becomes
    // the NumBits-th bit found; otherwise false and Value is unchanged.
    bool NextBitSet(int32_t &Value) const { return NextBitsSet(Value, 1); }
    bool NextBitsSet(int32_t &Value, int32_t NumBits) const;
    bool NextBitClear(int32_t &Value) const { return NextBitsClear(Value, 1); }
    bool NextBitsClear(int32_t &Value, int32_t NumBits) const;
    bool PriorBitSet(int32_t &Value) const { return PriorBitsSet(Value, 1); }
    bool PriorBitsSet(int32_t &Value, int32_t NumBits) const;

    // Source has at least as many words.
    void AndBits(const TDataBitmap &Source);
    void OrBits(const TDataBitmap &Source);
    void XorBits(const TDataBitmap &Source);
    void NotBits();
    void ClearBits();
    void SetBits();
    void Assign(const TDataBitmap &Source);

    int32_t EdgeBits() const { return FEdgeBits; }
    int32_t NumOfWords() const { return FNumOfWords; }
    int32_t AllocatedBits() const { return FAllocatedBits; }

private:
    template <class TCombine> void CombineWords(const TDataBitmap &Source, TCombine Combine);
    uint32_t EdgeMask() const;
    bool NextBits(int32_t &Value, int32_t NumBits, bool Set) const;

    std::vector<uint32_t> FBitmap; // its size is the allocated buffer
    int32_t FBitCount = 0;
    int32_t FAllocatedBits = 0;
    int32_t FEdgeBits = 0;
    int32_t FNumOfWords = 0;
};

} // namespace storage
