// The text-index parameters (stop words, space and include characters),
// kept as a stream of length-prefixed items in a chain of data pages of
// the text-index slot. No length and no item straddles two pages: a piece
// that does not fit continues at the start of the next page.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"

#include "base/little_endian.h"

#include <cstring>

namespace storage
{

namespace
{
// The 32 bytes are 256 bits, one for each value of a single byte. Reading copies up to this many
// bytes into Bits.
constexpr int32_t CharSetSize = 32;
}

void TDataCursor::GetTextIndexParams()
{
    if (FTextParamsRead)
        return;
    ReadTextIndexParams();
    // Set only after the read has succeeded, so that a read which raises is tried again on the
    // next call.
    FTextParamsRead = true;
}

// Returns the member itself, not a copy: a later SetTextIndexParams shows through the reference.
// StopWordList hands out a copy.
const TLocaleStringList &TDataCursor::TextStopWords()
{
    GetTextIndexParams();
    return FTextStopWords;
}

std::vector<std::string> TDataCursor::StopWordList()
{
    GetTextIndexParams();
    std::vector<std::string> Words;
    for (int i = 0; i < FTextStopWords.Count(); ++i)
        Words.push_back(FTextStopWords.Strings(i));
    return Words;
}

TCharSet TDataCursor::TextSpaceChars()
{
    GetTextIndexParams();
    return FTextSpaceChars;
}

TCharSet TDataCursor::TextIncludeChars()
{
    GetTextIndexParams();
    return FTextIncludeChars;
}

// Replaces the parameters in memory only; WriteTextIndexParams stores them. A null StopWords means
// no stop words at all, not the defaults.
void TDataCursor::SetTextIndexParams(const std::vector<std::string> *StopWords,
                                     const TCharSet &SpaceChars, const TCharSet &IncludeChars)
{
    FTextStopWords.Clear();
    if (StopWords)
        for (const std::string &Word : *StopWords)
            FTextStopWords.Add(Word);
    FTextSpaceChars = SpaceChars;
    FTextIncludeChars = IncludeChars;
    FTextParamsDirty = true;
    // Counts as read from now on; otherwise the next getter would load the stored parameters over
    // these.
    FTextParamsRead = true;
}

void TDataCursor::ReadTextIndexParams()
{
    TCursorReadAccess Access(*this);
    // The locale comes before the words, so that they are added and later found under the same
    // comparison.
    FTextStopWords.SetLocaleID(FLocaleID);
    FTextStopWords.Clear();
    // The sets start out empty because a stored length may be shorter than 32; the bits beyond it
    // then stay clear.
    FTextSpaceChars = TCharSet{};
    FTextIncludeChars = TCharSet{};
    // Root 0 means that no parameters are stored for this table, and the engine's defaults are
    // used.
    const int32_t Root = FDataTable->GetDataRootPageNumber(TextIndexSlot);
    if (Root == 0) {
        std::vector<std::string> Words;
        TDataEngine::GetDefaultTextIndexParams(Words, FTextSpaceChars, FTextIncludeChars);
        for (const std::string &Word : Words)
            FTextStopWords.Add(Word);
        FTextParamsDirty = false;
        return;
    }
    const int32_t Area = IndexPageBufferSize();
    TPage *Page = FetchParamPage(Root);
    int32_t Offset = 0;
    int32_t PagesRead = 1;
    // Hands the page back before raising. RaiseIndexCorrupt must not return, as Page is null from
    // here on and the callers carry on using it.
    const auto Corrupt = [&] {
        PutPage(Page);
        Page = nullptr;
        RaiseIndexCorrupt();
    };
    if (Page->PageType() != ptData)
        Corrupt();
    // Makes room for a piece of Length bytes, moving on to the next page.
    const auto Need = [&](int32_t Length) {
        // A piece longer than a page cannot fit anywhere, because pieces are not split.
        if (Length < 0 || Length > Area)
            Corrupt();
        // With an Area of 100, a length of 4 at offset 96 still fits, while at 97 it starts the
        // next page. The test in Put of WriteTextIndexParams has to agree, or both sides change
        // pages at different places.
        if (Offset + Length <= Area)
            return;
        // The link is taken while the page is still held, before it is given back below.
        const int32_t Right = Page->RightNumber();
        // A chain longer than the file holds pages has circled.
        if (Right <= 0 || ++PagesRead > FDataTable->PhysicalPagesUsed())
            Corrupt();
        PutPage(Page);
        Page = FetchParamPage(Right);
        Offset = 0;
        if (Page->PageType() != ptData)
            Corrupt();
    };
    const auto ReadLength = [&] {
        Need(4);
        const int32_t Value = base::getI32(Page->Buffer() + Offset);
        Offset += 4;
        return Value;
    };
    const int32_t Count = ReadLength();
    if (Count < 0)
        Corrupt();
    for (int32_t i = 0; i < Count; ++i) {
        const int32_t Length = ReadLength();
        // May change Page and Offset, so the address of the word is worked out only after it.
        Need(Length);
        FTextStopWords.Add(std::string(reinterpret_cast<const char *>(Page->Buffer() + Offset),
                                       static_cast<size_t>(Length)));
        Offset += Length;
    }
    // Space characters come first, then include characters, the same order in which they are
    // written.
    for (TCharSet *Set : {&FTextSpaceChars, &FTextIncludeChars}) {
        const int32_t Length = ReadLength();
        // The writer never stores more than the 32 bytes of a set.
        if (Length > CharSetSize)
            Corrupt();
        Need(Length);
        std::memcpy(Set->Bits, Page->Buffer() + Offset, static_cast<size_t>(Length));
        Offset += Length;
    }
    PutPage(Page);
    FTextParamsDirty = false;
}

void TDataCursor::WriteTextIndexParams()
{
    if (!FTextParamsDirty)
        return;
    TCursorWriteAccess Access(*this);
    const int32_t Area = IndexPageBufferSize();
    const int32_t Root = FDataTable->GetDataRootPageNumber(TextIndexSlot);
    // An existing chain is written over from its root; a page is allocated only where the chain
    // has none.
    TPage *Page = Root != 0 ? FetchParamPage(Root) : AllocateParamPage();
    FDataTable->SetDataRootPageNumber(TextIndexSlot, Page->Number());
    const auto Prepare = [](TPage *Target) {
        Target->SetPageType(ptData);
        Target->AllocateBuffer();
        Target->SetIsDirty(true);
    };
    Prepare(Page);
    int32_t Offset = 0;
    const auto Put = [&](const void *Bytes, int32_t Length) {
        // A piece that would pass the end of the page goes whole to the next one. The rest of the
        // page stays unused, and the reader skips it by the same rule.
        if (Offset + Length > Area) {
            const int32_t Right = Page->RightNumber();
            TPage *Next = Right >= 1 ? FetchParamPage(Right) : AllocateParamPage();
            Prepare(Next);
            // The link needs the number of the new page and has to be set before the old page is
            // given back.
            Page->SetRightNumber(Next->Number());
            PutPage(Page);
            Page = Next;
            Offset = 0;
        }
        std::memcpy(Page->Buffer() + Offset, Bytes, static_cast<size_t>(Length));
        Offset += Length;
    };
    const auto PutLength = [&](int32_t Value) {
        uint8_t Bytes[4];
        base::putI32(Bytes, Value);
        Put(Bytes, 4);
    };
    // The count leads the stream. The reader stops by counts and lengths, not at the end of the
    // chain.
    PutLength(FTextStopWords.Count());
    for (int i = 0; i < FTextStopWords.Count(); ++i) {
        const std::string &Word = FTextStopWords.Strings(i);
        // A word longer than a page is cut to the page, as the reader refuses longer pieces. The
        // length written is that of the cut word.
        const auto Length = std::min<int32_t>(static_cast<int32_t>(Word.size()), Area);
        PutLength(Length);
        Put(Word.data(), Length);
    }
    for (const TCharSet *Set : {&FTextSpaceChars, &FTextIncludeChars}) {
        const int32_t Length = std::min(CharSetSize, Area);
        PutLength(Length);
        Put(Set->Bits, Length);
    }
    PutPage(Page);
    FlushBuffers({.ForceFlush = true, .ForceIndexHeader = true});
}

// ---- The reply copy

void TDataCursor::SetLocalReply(std::vector<uint8_t> Reply)
{
    FLocalReceiveBuffer = std::move(Reply);
    // Unpacking starts behind the header. A reply shorter than the header leaves nothing
    // remaining, and the first unpack raises an error.
    FLocalUnpackPos = ReplyHeaderSize;
}

int32_t TDataCursor::LocalRemaining() const
{
    return std::max<int32_t>(0, static_cast<int32_t>(FLocalReceiveBuffer.size()) - FLocalUnpackPos);
}

// Checks the length of the next item without moving the position; LocalUnpack and LocalSkip move
// on by 4 plus that length.
int32_t TDataCursor::LocalItemLength() const
{
    if (LocalRemaining() < 4)
        RaiseError(ARCA_UNCOMPRESS);
    const int32_t Length = base::getI32(FLocalReceiveBuffer.data() + FLocalUnpackPos);
    // The 4 bytes are taken from the remainder rather than added to Length, which could overflow.
    // With 10 bytes remaining, the longest valid item has 6.
    if (Length < 0 || Length > LocalRemaining() - 4)
        RaiseError(ARCA_UNCOMPRESS);
    return Length;
}

int32_t TDataCursor::LocalUnpack(void *Destination, int32_t Capacity)
{
    const int32_t Length = LocalItemLength();
    // Tested before anything is copied, so an item too large for the destination is neither
    // written nor consumed.
    if (Length > Capacity)
        RaiseError(ARCA_UNCOMPRESS);
    std::memcpy(Destination, FLocalReceiveBuffer.data() + FLocalUnpackPos + 4,
                static_cast<size_t>(Length));
    FLocalUnpackPos += 4 + Length;
    return Length;
}

int32_t TDataCursor::LocalSkip()
{
    const int32_t Length = LocalItemLength();
    FLocalUnpackPos += 4 + Length;
    return Length;
}

} // namespace storage
