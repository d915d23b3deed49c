/*
 * Implements the bit set on a vector of 32-bit words. The public methods take bit numbers from 1
 * and turn them into indexes from 0. Searches step over whole words where they can and test single
 * bits elsewhere, while the logical operations share one word loop that differs only in the
 * function passed to it. Counting relies on the bits above BitCount being clear, so resizing and
 * combining both take care of the last, partly used word.
 */
#include "tables/storage/bitmaps.h"

#include <algorithm>
#include <bit>

namespace storage
{

namespace
{

constexpr uint32_t AllOnes = 0xFFFFFFFFu;

} // namespace

void TDataBitmap::SetBitCount(int32_t Value)
{
    Value = std::max(Value, 0);
    if (Value == FBitCount)
        return;
    const int32_t OldCount = FBitCount;
    FBitCount = Value;
    // For 40 bits this gives 8 edge bits, 64 allocated bits and 2 words; for 64 bits it gives 0
    // edge bits, which means that the last word is full.
    FEdgeBits = Value % 32;
    FAllocatedBits = (Value + 31) / 32 * 32;
    FNumOfWords = FAllocatedBits / 32;
    if (Value == 0) {
        FBitmap.clear();
        FBitmap.shrink_to_fit();
        return;
    }
    // The buffer only grows here. After a smaller count it holds more words than FNumOfWords, so
    // its size must not be taken for the number of words in use.
    if (FBitmap.size() < static_cast<size_t>(FNumOfWords))
        FBitmap.resize(static_cast<size_t>(FNumOfWords), 0);
    // Bits above the new count are cleared, so that growing again shows zeros.
    for (int32_t Index = Value; Index < OldCount; ++Index)
        FBitmap[static_cast<size_t>(Index / 32)] &= ~(1u << (Index % 32));
}

bool TDataBitmap::BitSet(int32_t Value) const
{
    const int32_t Index = Value - 1;
    return (FBitmap[static_cast<size_t>(Index / 32)] >> (Index % 32)) & 1u;
}

void TDataBitmap::SetBit(int32_t Value)
{
    const int32_t Index = Value - 1;
    FBitmap[static_cast<size_t>(Index / 32)] |= 1u << (Index % 32);
}

void TDataBitmap::ClearBit(int32_t Value)
{
    const int32_t Index = Value - 1;
    FBitmap[static_cast<size_t>(Index / 32)] &= ~(1u << (Index % 32));
}

int32_t TDataBitmap::TotalBitsSet() const
{
    int32_t Total = 0;
    for (int32_t Word = 0; Word < FNumOfWords; ++Word)
        Total += std::popcount(FBitmap[static_cast<size_t>(Word)]);
    return Total;
}

// Searches stop at BitCount, also for clear bits, so a search never reports
// a bit beyond the bitmap.
bool TDataBitmap::NextBits(int32_t &Value, int32_t NumBits, bool Set) const
{
    if (Value < 0 || Value >= FBitCount)
        return false;
    int32_t Remaining = std::max(NumBits, 1);
    // Value is a number from 1 and Index counts from 0, so starting at Value looks at the bit
    // after it: 0 starts with bit 1, and 5 with bit 6.
    int32_t Index = Value;
    while (Index < FBitCount) {
        // The shortcuts need a whole word that lies within BitCount; a partly used last word is
        // tested bit by bit.
        if (Index % 32 == 0 && Index + 32 <= FBitCount) {
            uint32_t Word = FBitmap[static_cast<size_t>(Index / 32)];
            if (!Set)
                Word = ~Word;
            if (Word == 0) {
                Index += 32;
                continue;
            }
            // With 32 or fewer still wanted, the answer lies in this word and has to be found bit
            // by bit. Looking for 40 bits from 0 with the first word full leaves 8, and the search
            // ends at bit 40 if the next 8 match too.
            if (Word == AllOnes && Remaining > 32) {
                Remaining -= 32;
                Index += 32;
                continue;
            }
        }
        // Remaining goes down only on a match, because the second operand is not evaluated
        // otherwise. The bits found need not be adjacent.
        if (BitSet(Index + 1) == Set && --Remaining == 0) {
            Value = Index + 1;
            return true;
        }
        ++Index;
    }
    return false;
}

bool TDataBitmap::NextBitsSet(int32_t &Value, int32_t NumBits) const
{
    return NextBits(Value, NumBits, true);
}

bool TDataBitmap::NextBitsClear(int32_t &Value, int32_t NumBits) const
{
    return NextBits(Value, NumBits, false);
}

bool TDataBitmap::PriorBitsSet(int32_t &Value, int32_t NumBits) const
{
    if (Value <= 1 || FBitCount == 0)
        return false;
    int32_t Remaining = std::max(NumBits, 1);
    // Value - 2 is the index of the bit before Value. A Value beyond the bitmap starts at its last
    // bit instead.
    int32_t Index = std::min(Value - 2, FBitCount - 1);
    while (Index >= 0) {
        // Going backwards, a word is entered at its top bit, so whole words can be skipped only
        // from there.
        if (Index % 32 == 31) {
            const uint32_t Word = FBitmap[static_cast<size_t>(Index / 32)];
            if (Word == 0) {
                Index -= 32;
                continue;
            }
            if (Word == AllOnes && Remaining > 32) {
                Remaining -= 32;
                Index -= 32;
                continue;
            }
        }
        if (BitSet(Index + 1) && --Remaining == 0) {
            Value = Index + 1;
            return true;
        }
        --Index;
    }
    return false;
}

uint32_t TDataBitmap::EdgeMask() const
{
    // With 40 bits the mask is 0xFF. A full last word needs its own case, as the shift would
    // otherwise give an empty mask.
    return FEdgeBits == 0 ? AllOnes : (1u << FEdgeBits) - 1;
}

// Full words are combined whole; the last, partly used word only in its bits
// up to BitCount.
template <class TCombine>
void TDataBitmap::CombineWords(const TDataBitmap &Source, TCombine Combine)
{
    for (int32_t Word = 0; Word < FNumOfWords; ++Word) {
        const size_t W = static_cast<size_t>(Word);
        // Words the source does not have count as zero, so AND clears them here while OR and XOR
        // leave them as they are.
        const uint32_t Other = W < Source.FBitmap.size() ? Source.FBitmap[W] : 0;
        const uint32_t Mask = Word == FNumOfWords - 1 ? EdgeMask() : AllOnes;
        const uint32_t Combined = Combine(FBitmap[W], Other);
        FBitmap[W] = (FBitmap[W] & ~Mask) | (Combined & Mask);
    }
}

void TDataBitmap::AndBits(const TDataBitmap &Source)
{
    CombineWords(Source, [](uint32_t A, uint32_t B) { return A & B; });
}

void TDataBitmap::OrBits(const TDataBitmap &Source)
{
    CombineWords(Source, [](uint32_t A, uint32_t B) { return A | B; });
}

void TDataBitmap::XorBits(const TDataBitmap &Source)
{
    CombineWords(Source, [](uint32_t A, uint32_t B) { return A ^ B; });
}

void TDataBitmap::NotBits()
{
    // The bitmap is its own source only to fill the parameter; the function ignores it.
    CombineWords(*this, [](uint32_t A, uint32_t) { return ~A; });
}

void TDataBitmap::SetBits()
{
    CombineWords(*this, [](uint32_t, uint32_t) { return AllOnes; });
}

void TDataBitmap::ClearBits()
{
    // Clears the whole buffer, including words kept from an earlier, larger count.
    std::fill(FBitmap.begin(), FBitmap.end(), 0u);
}

void TDataBitmap::Assign(const TDataBitmap &Source)
{
    if (&Source == this)
        return;
    SetBitCount(Source.FBitCount);
    // Either buffer may be the longer one, since each can hold spare words; both have at least the
    // words that the common bit count needs.
    const size_t Words = std::min(FBitmap.size(), Source.FBitmap.size());
    std::copy_n(Source.FBitmap.begin(), Words, FBitmap.begin());
}

} // namespace storage
