// The B-trees of the current index: the key order, descents, insertion
// with splits, removal with merges and redistribution, and the checks and
// dumps of repair. Lower-key counts are kept on the way down (plus or minus
// one per branch level) and recomputed only for the pages that change
// shape. The callers of insertion and removal hold the write lock.

#include "tables/cursor/data_cursor.h"
#include "tables/cursor/read_access.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"

#include <cstring>

namespace storage
{

// ---- Key order

bool TDataCursor::KeyDescendingField(int KeyField) const
{
    // The index-wide flag and the field's own flag are joined by OR: a descending index makes all
    // its fields descending, and a field flag cannot turn one back.
    return FKeyDescending || FKeyDescendingFields[static_cast<size_t>(KeyField)];
}

// Walks the key field by field, each part being one leading byte plus the field's key size, and
// stops at the first difference. Length may end inside a field: with a key size of 20 a part takes
// 21 bytes, but a Length of 15 cuts it to 15.
int TDataCursor::CompareKeysByField(const uint8_t *First, const uint8_t *Second, int Length) const
{
    int p = 0;
    for (int i = 0; i < FKeyFieldCount && p < Length; ++i) {
        const TFieldDefinition *Field = FKeyFieldDefinitions[static_cast<size_t>(i)];
        const int Part = std::min<int>(GetFieldKeySize(*Field) + 1, Length - p);
        const bool Descending = KeyDescendingField(i);
        int Result = 0;
        if (FLocaleID != 0 && Field->DataType == ftString && Part > 1) {
            // The leading byte is compared on its own, so the locale comparison sees only text and
            // runs only when these bytes are equal.
            Result = CompareBytes(First + p, Second + p, 1, Descending);
            if (Result == 0) {
                // Keys of strings end in zeros, but one that fills its whole
                // slot has none: the copies make sure both are terminated.
                std::string A(reinterpret_cast<const char *>(First + p + 1),
                              static_cast<size_t>(Part - 1));
                std::string B(reinterpret_cast<const char *>(Second + p + 1),
                              static_cast<size_t>(Part - 1));
                Result = CompareLocaleStr(FLocaleID, A.c_str(), B.c_str(), false, Part - 1);
                if (Descending)
                    Result = -Result;
            }
        } else {
            Result = CompareBytes(First + p, Second + p, static_cast<size_t>(Part), Descending);
        }
        if (Result != 0)
            return Result;
        p += Part;
    }
    // Bytes behind the last key field compare ascending even in a descending index, since the
    // direction passed here is fixed to false.
    if (p < Length)
        return CompareBytes(First + p, Second + p, static_cast<size_t>(Length - p), false);
    return 0;
}

namespace
{

// The number of a page's first keys, entries 1 to Count in order, for
// which Before holds. The search halves the page without a branch on each
// comparison's outcome, which the processor cannot guess: the step picks
// its half by a conditional move.
template <class TBefore> int LeadingEntries(int Count, const TBefore &Before)
{
    if (Count <= 0)
        return 0;
    // Before must hold for a leading run of entries and for none after it. With 5 keys of which 3
    // qualify, Base goes from 1 to 3, stays there when entry 4 fails twice, and the last line
    // returns 2 + 1 = 3.
    int Base = 1;
    while (Count > 1) {
        const int Half = Count / 2;
        Base = Before(Base + Half) ? Base + Half : Base;
        Count -= Half;
    }
    // Base may still be 1 without having been tested, so this last call tells no qualifying
    // entries (0) from one.
    return Base - 1 + (Before(Base) ? 1 : 0);
}

} // namespace

// Counts the keys below Key and adds 1. If all keys are below it the result is one past the last
// entry, so callers check it against NumberOfKeys before reading the key.
int TDataCursor::FirstEntryNotBelow(const TPage &Page, const uint8_t *Key) const
{
    return 1 + LeadingEntries(Page.NumberOfKeys(), [&](int Entry) {
               return CompareKeys(Page.GetKey(Entry), Key, FKeySize) < 0;
           });
}

// Returns 0 when every key is above Key or the page is empty. Branch pages raise that 0 to 1 with
// std::max, because a key below the whole tree still belongs under the first child.
int TDataCursor::LastEntryNotAbove(const TPage &Page, const uint8_t *Key) const
{
    return LeadingEntries(Page.NumberOfKeys(), [&](int Entry) {
        return CompareKeys(Page.GetKey(Entry), Key, FKeySize) <= 0;
    });
}

// ---- Descents

bool TDataCursor::Descend(TDescentRule Rule, const uint8_t *Key, TPage *&Leaf, int &Entry,
                          int32_t &Sequence)
{
    // The outputs are reset first, so a descent that ends early leaves no page from a previous
    // attempt in Leaf.
    Leaf = nullptr;
    Entry = 0;
    Sequence = 1;
    TPage *Page = nullptr;
    bool Retry = false;
    // Two outcomes share this exit: without a root and without Retry the result is true with a
    // null Leaf, meaning an empty tree, while false tells the caller to start the descent over.
    if (!GetRootPage(Page, Retry))
        return !Retry;
    for (int Level = 1;; ++Level) {
        const int Count = Page->NumberOfKeys();
        if (Count == 0) {
            PutPage(Page);
            RaiseIndexCorrupt();
        }
        int Chosen = 1;
        switch (Rule) {
        case TDescentRule::First:
            Chosen = 1;
            break;
        case TDescentRule::Last:
            Chosen = Count;
            break;
        // The two bounds differ only on the leaf. On a branch both take the last child whose first
        // key is not above Key, as that is the only subtree that can hold it.
        case TDescentRule::LowerBound:
            Chosen = Page->IsLeaf() ? FirstEntryNotBelow(*Page, Key)
                                    : std::max(1, LastEntryNotAbove(*Page, Key));
            break;
        case TDescentRule::UpperBound:
            Chosen = Page->IsLeaf() ? LastEntryNotAbove(*Page, Key)
                                    : std::max(1, LastEntryNotAbove(*Page, Key));
            break;
        }
        // The sum starts at 1 and gains one count on each level for the entry chosen there, so it
        // is complete only once the leaf has been added.
        Sequence += static_cast<int32_t>(Page->GetPageKeyCount(Chosen));
        if (Page->IsLeaf()) {
            // The leaf is handed over still held: the caller has to release it with PutPage, as
            // KeyExists does.
            Leaf = Page;
            Entry = Chosen;
            return true;
        }
        // The child number is read before the page is released, because the page must not be
        // touched afterwards. No page is held while the next one is fetched, so a failed fetch can
        // return false with nothing to give back.
        const int32_t Child = Page->GetRecordNumber(Chosen);
        PutPage(Page);
        Page = nullptr;
        // A tree deeper than this is a chain of pages that circles.
        if (Level >= MaxIndexLevels)
            RaiseIndexCorrupt();
        if (!GetPage(Child, Page))
            return false;
    }
}

bool TDataCursor::KeyExists(const uint8_t *Key)
{
    TPage *Leaf = nullptr;
    int Entry = 0;
    int32_t Sequence = 0;
    bool Found = false;
    WithRestarts([&] {
        if (!Descend(TDescentRule::LowerBound, Key, Leaf, Entry, Sequence))
            return false;
        // Leaf is null for an empty tree, and Entry is one past the end when all keys of the leaf
        // are lower; both mean not found.
        Found = Leaf && Entry <= Leaf->NumberOfKeys() &&
                CompareKeys(Leaf->GetKey(Entry), Key, FKeySize) == 0;
        PutPage(Leaf);
        return true;
    });
    return Found;
}

// ---- The descent path

void TDataCursor::ClearLevelPath()
{
    // The path is indexed by level, with the root on level 1: FParentPages[L] is the page above
    // level L, and FIndexKeyCounters[L] is the entry taken on level L. The entry that leads to a
    // page on level 3 is therefore FIndexKeyCounters[2].
    FCurIndexLevel = 1;
    FParentPages.fill(0);
    FIndexKeyCounters.fill(0);
}

void TDataCursor::IncIndexLevel()
{
    // Tested before the step, so the level never passes MaxIndexLevels and a chain of pages that
    // circles ends in an error instead of an endless loop.
    if (FCurIndexLevel >= MaxIndexLevels)
        RaiseIndexCorrupt();
    ++FCurIndexLevel;
}

void TDataCursor::DecIndexLevel()
{
    // The level stays at 1 at the root.
    if (FCurIndexLevel > 1)
        --FCurIndexLevel;
}

// ---- Insertion

void TDataCursor::RaiseDuplicateKey() const
{
    RaiseError(ARCA_KEYVIOL, {}, FIndexName.empty() ? std::string("Primary") : FIndexName);
}

// Descends from the root, recording the path and raising the counts as it goes, then inserts into
// the leaf reached. It does not look for an equal key itself: the position comes from
// LastEntryNotAbove, which lies behind any equal key.
void TDataCursor::AddKey(const uint8_t *Key, int32_t RecordNumber)
{
    const int32_t Root = GetRootPageNumber();
    // A root number of 0 means the index has no pages. The first key makes a page that is root and
    // leaf at once, with the key placed behind position 0, at the front.
    if (Root == 0) {
        TPage *Page = AllocatePage();
        Page->SetPageType(ptRootLeaf);
        int KeyCounter = 0;
        Page->InsertKey(Key, KeyCounter);
        Page->SetRecordNumber(KeyCounter, RecordNumber);
        Page->AdjustCompressedSize(KeyCounter, true, false);
        SetRootPageNumber(Page->Number());
        PutPage(Page);
        return;
    }
    ClearLevelPath();
    TPage *Page = FetchPage(Root);
    for (;;) {
        if (Page->NumberOfKeys() == 0) {
            PutPage(Page);
            RaiseIndexCorrupt();
        }
        const int Position = LastEntryNotAbove(*Page, Key);
        if (Page->IsLeaf()) {
            // Position may be 0 here, which puts the key in front of the first one; InsertIntoPage
            // then corrects the keys of the parents.
            SetLevelKeyCounter(Position);
            InsertIntoPage(Page, Key, 0, RecordNumber);
            return;
        }
        const int Entry = std::max(1, Position);
        SetLevelKeyCounter(Entry);
        // The subtree below gains one key, so its count is raised before going down. A split
        // further down replaces the counts of the pages it divides with fresh totals.
        Page->IncLowerKeyCount(Entry);
        const int32_t Child = Page->GetRecordNumber(Entry);
        const int32_t Parent = Page->Number();
        PutPage(Page);
        // The level must be raised before the parent is stored, since the parent is recorded under
        // the level of the child.
        IncIndexLevel();
        SetLevelParentPage(Parent);
        Page = FetchPage(Child);
    }
}

// Adds an entry behind the one the level counter names and splits the page if it overflows. It
// releases Page itself, so callers must not use or release it afterwards. LowerKeyCount is 0 for a
// leaf and the size of the child's subtree for a branch.
void TDataCursor::InsertIntoPage(TPage *Page, const uint8_t *Key, int32_t LowerKeyCount,
                                 int32_t Number)
{
    int KeyCounter = GetLevelKeyCounter();
    Page->InsertKey(Key, KeyCounter);
    // InsertKey has moved KeyCounter on to the new entry. It is stored back because SplitPage
    // compares the level's counter with the number of keys to recognise a key added at the end.
    SetLevelKeyCounter(KeyCounter);
    Page->SetRecordNumber(KeyCounter, Number);
    Page->SetLowerKeyCount(KeyCounter, LowerKeyCount);
    Page->AdjustCompressedSize(KeyCounter, true, false);
    // A new first key changes what the parent's entry must hold. This comes before the split,
    // which uses the same path and expects the parent to agree with the page.
    if (KeyCounter == 1 && FCurIndexLevel > 1)
        UpdateParentKey(Key);
    if (Page->PageDataOverflowed())
        SplitPage(Page);
    PutPage(Page);
}

void TDataCursor::UpdateParentKey(const uint8_t *Key)
{
    // The entry of a page in its parent holds the page's first key, on
    // every level up to where the changed entry is not the first.
    for (int Level = FCurIndexLevel; Level > 1; --Level) {
        // The page above comes from this level's slot, and its entry from the slot one level up.
        TPage *Parent = FetchPage(FParentPages[static_cast<size_t>(Level)]);
        const int Entry = FIndexKeyCounters[static_cast<size_t>(Level - 1)];
        Parent->UpdateKey(Key, Entry);
        PutPage(Parent);
        // If the changed entry is, say, the third of its page, that page's first key is the same
        // as before, and nothing above it needs a change.
        if (Entry != 1)
            return;
    }
}

namespace
{

// Moves key From of Source behind key After of Destination (0: to the
// front), with its number and count.
void TransferKey(TPage &Source, int From, TPage &Destination, int After)
{
    int KeyCounter = After;
    Destination.InsertKey(Source.GetKey(From), KeyCounter);
    Destination.SetRecordNumber(KeyCounter, Source.GetRecordNumber(From));
    Destination.SetLowerKeyCount(KeyCounter, Source.GetLowerKeyCount(From));
    Destination.AdjustCompressedSize(KeyCounter, true, false);
    // The source's size is adjusted while the key is still in the page, and the destination's only
    // after its key is in: both adjustments need the entry present.
    Source.AdjustCompressedSize(From, false, false);
    Source.DeleteKey(From);
}

int32_t TotalCount(const TPage &Page)
{
    return static_cast<int32_t>(Page.GetTotalLowerKeyCount());
}

} // namespace

void TDataCursor::FitCompressedSplit(TPage *Old, TPage *New)
{
    // Compressed leaves hold keys of different lengths: the split by count
    // may leave one half too big.
    while (Old->PageDataOverflowed() && Old->NumberOfKeys() > 1)
        TransferKey(*Old, Old->NumberOfKeys(), *New, 0);
    // The second pass gives keys back to the old page from the front of the new one, which keeps
    // the order across the two. If that makes the old page overflow, no division fits and the
    // check below raises an error. Each loop leaves at least one key in its page.
    while (New->PageDataOverflowed() && New->NumberOfKeys() > 1) {
        TransferKey(*New, 1, *Old, Old->NumberOfKeys());
        if (Old->PageDataOverflowed())
            break;
    }
    if (Old->PageDataOverflowed() || New->PageDataOverflowed())
        RaiseIndexCorrupt();
}

// Moves the upper keys into a new right neighbour and enters that page in the parent, which may
// overflow and split in turn through InsertIntoPage. A root gets a new root above it instead. Page
// stays held for the caller; the other pages fetched or allocated here are released here.
void TDataCursor::SplitPage(TPage *Page)
{
    // Both facts have to be read before the page type is overwritten below, since neither half
    // remains a root.
    const bool WasRoot = Page->PageType() == ptRootBranch || Page->PageType() == ptRootLeaf;
    const bool HasChildren = Page->IsBranch();
    TPage *New = AllocatePage();
    New->SetPageType(HasChildren ? ptBranch : ptLeaf);
    Page->SetPageType(HasChildren ? ptBranch : ptLeaf);
    const int Count = Page->NumberOfKeys();
    // A key added behind the last one of the rightmost page (keys coming in
    // order, as record IDs and rebuilt indexes do) goes alone into the new
    // page: the full page stays full, where halving it would leave every
    // page of an ordered load half empty.
    const bool Appended = GetLevelKeyCounter() == Count && Page->RightNumber() == 0;
    // With 9 keys an ordinary split keeps 9 - 4 = 5 and moves 4; an appended key keeps 8 and moves
    // 1. Keys leave from the end and enter at the front, so their order is preserved.
    const int Keep = Appended ? Count - 1 : Count - Count / 2;
    while (Page->NumberOfKeys() > Keep)
        TransferKey(*Page, Page->NumberOfKeys(), *New, 0);
    if (!HasChildren && Page->KeyCompressionType() != kcNone)
        FitCompressedSplit(Page, New);

    // The new page is linked between Page and its old right neighbour, so the links must agree in
    // both directions; removal and rebalancing find neighbours through them.
    const int32_t OldRight = Page->RightNumber();
    New->SetLeftNumber(Page->Number());
    New->SetRightNumber(OldRight);
    Page->SetRightNumber(New->Number());
    if (OldRight != 0) {
        TPage *Right = FetchPage(OldRight);
        Right->SetLeftNumber(New->Number());
        PutPage(Right);
    }

    if (WasRoot) {
        // A page typed as root but found below level 1 contradicts the path, so no new root is
        // built over it.
        if (FCurIndexLevel != 1) {
            PutPage(New);
            RaiseError(ARCA_TABLEFULL);
        }
        TPage *Root = AllocatePage();
        Root->SetPageType(ptRootBranch);
        int KeyCounter = 0;
        // KeyCounter is carried from one round to the next, so the entry for the new page lands
        // behind the entry for the old one. Each count is taken from the finished page.
        for (TPage *Child : {Page, New}) {
            Root->InsertKey(Child->GetKey(1), KeyCounter);
            Root->SetRecordNumber(KeyCounter, Child->Number());
            Root->SetLowerKeyCount(KeyCounter, TotalCount(*Child));
            Root->AdjustCompressedSize(KeyCounter, true, false);
        }
        SetRootPageNumber(Root->Number());
        PutPage(Root);
        PutPage(New);
        return;
    }
    const int32_t ParentNumber = GetLevelParentPage();
    if (ParentNumber == 0) {
        PutPage(New);
        RaiseIndexCorrupt();
    }
    TPage *Parent = FetchPage(ParentNumber);
    const int Level = FCurIndexLevel;
    // One level up, the level's counter names the entry that led to Page. Its count is cut to what
    // Page kept, and the same counter makes InsertIntoPage put the new entry right behind it. A
    // child of 10 keys split in half thus turns a count of 10 into 5 and 5.
    DecIndexLevel();
    Parent->SetLowerKeyCount(GetLevelKeyCounter(), TotalCount(*Page));
    TKeyBuffer FirstKey{};
    // The key, number and total are copied out because the new page is released before the parent
    // is changed.
    std::memcpy(FirstKey.data(), New->GetKey(1), FKeySize);
    const int32_t NewNumber = New->Number();
    const int32_t NewTotal = TotalCount(*New);
    PutPage(New);
    InsertIntoPage(Parent, FirstKey.data(), NewTotal, NewNumber);
    // The caller goes on with the level it had, whatever the insertion into the parent did.
    FCurIndexLevel = Level;
}

// ---- Removal

void TDataCursor::RemoveKey(const uint8_t *Key)
{
    // The descent below lowers counts before it reaches the leaf, so the key has to be known to
    // exist first; otherwise a missing key would leave the branches one short.
    if (!KeyExists(Key))
        RaiseIndexCorrupt();
    const int32_t Root = GetRootPageNumber();
    if (Root == 0)
        RaiseIndexCorrupt();
    ClearLevelPath();
    TPage *Page = FetchPage(Root);
    for (;;) {
        if (Page->NumberOfKeys() == 0) {
            PutPage(Page);
            RaiseIndexCorrupt();
        }
        if (Page->IsLeaf()) {
            const int Entry = FirstEntryNotBelow(*Page, Key);
            if (Entry > Page->NumberOfKeys() ||
                CompareKeys(Page->GetKey(Entry), Key, FKeySize) != 0) {
                PutPage(Page);
                RaiseIndexCorrupt();
            }
            SetLevelKeyCounter(Entry);
            DeleteFromPage(Page);
            return;
        }
        const int Entry = std::max(1, LastEntryNotAbove(*Page, Key));
        SetLevelKeyCounter(Entry);
        // The mirror of AddKey: the subtree about to lose a key is counted down on the way.
        Page->DecLowerKeyCount(Entry);
        const int32_t Child = Page->GetRecordNumber(Entry);
        const int32_t Parent = Page->Number();
        PutPage(Page);
        IncIndexLevel();
        SetLevelParentPage(Parent);
        Page = FetchPage(Child);
    }
}

void TDataCursor::ReplaceKey(const uint8_t *OldKey, const uint8_t *NewKey, int32_t RecordNumber)
{
    if (!KeyExists(OldKey))
        RaiseIndexCorrupt();
    // The new key may sort into a different leaf, so the change is a full removal and a full
    // insertion, each with its own descent from the root.
    RemoveKey(OldKey);
    AddKey(NewKey, RecordNumber);
}

// Removes the entry named by the level's counter and repairs the tree upwards, calling itself for
// the parent when a page disappears. Page is released on each normal way out, here or in
// RebalanceBranch.
void TDataCursor::DeleteFromPage(TPage *Page)
{
    int KeyCounter = GetLevelKeyCounter();
    const bool WasFirst = KeyCounter == 1;
    Page->AdjustCompressedSize(KeyCounter, false, false);
    Page->DeleteKey(KeyCounter);
    // Only a page that still has keys can pass a new first key up. One that became empty loses its
    // entry in the parent instead, and that removal updates the levels above.
    if (Page->NumberOfKeys() > 0 && WasFirst && FCurIndexLevel > 1)
        UpdateParentKey(Page->GetKey(1));

    if (Page->IsBranch()) {
        // With a maximum of 100 keys a branch is left alone down to 50 and rebalanced at 49.
        if (Page->NumberOfKeys() < Page->GetMaximumKeys() / 2)
            RebalanceBranch(Page);
        else
            PutPage(Page);
        return;
    }
    // Leaves are not merged when they run low: a leaf stays until its last key goes.
    if (Page->NumberOfKeys() > 0) {
        PutPage(Page);
        return;
    }
    // The root was a leaf and is now empty. Setting the root number to 0 makes the next AddKey
    // start a new tree.
    if (FCurIndexLevel == 1) {
        AddToFreePageChain(Page);
        PutPage(Page);
        SetRootPageNumber(0);
        return;
    }
    const int32_t Left = Page->LeftNumber();
    const int32_t Right = Page->RightNumber();
    // The neighbours are joined to each other before the page is freed, so the leaf chain does not
    // lead into a free page.
    if (Left != 0) {
        TPage *Neighbour = FetchPage(Left);
        Neighbour->SetRightNumber(Right);
        PutPage(Neighbour);
    }
    if (Right != 0) {
        TPage *Neighbour = FetchPage(Right);
        Neighbour->SetLeftNumber(Left);
        PutPage(Neighbour);
    }
    AddToFreePageChain(Page);
    PutPage(Page);
    // The parent number belongs to the current level, so it is read before the level goes down.
    // Afterwards the level's counter names the parent's entry for the freed page, which is what
    // the recursive call deletes.
    TPage *Parent = FetchPage(GetLevelParentPage());
    DecIndexLevel();
    DeleteFromPage(Parent);
}

void TDataCursor::RebalanceBranch(TPage *Page)
{
    // A root may hold fewer than half its keys. It is dropped only when a single child is left:
    // that child becomes the root and the tree loses a level.
    if (FCurIndexLevel == 1) {
        if (Page->NumberOfKeys() == 1) {
            TPage *Child = FetchPage(Page->GetRecordNumber(1));
            Child->SetPageType(Child->IsLeaf() ? ptRootLeaf : ptRootBranch);
            Child->SetLeftNumber(0);
            Child->SetRightNumber(0);
            SetRootPageNumber(Child->Number());
            PutPage(Child);
            AddToFreePageChain(Page);
        }
        PutPage(Page);
        return;
    }
    TPage *Parent = FetchPage(GetLevelParentPage());
    const int Entry = FIndexKeyCounters[static_cast<size_t>(FCurIndexLevel - 1)];
    const int ParentCount = Parent->NumberOfKeys();
    if (ParentCount < 2) {
        // A parent with one child: the parent itself is rebalanced first.
        PutPage(Parent);
        PutPage(Page);
        return;
    }
    const int Maximum = Page->GetMaximumKeys();
    // The partner has to share this page's parent, because only that parent is updated. Entry 1
    // has no sibling to its left under the parent, so it uses the right one; all others use the
    // left.
    const bool UseRight = Entry == 1;
    const int32_t PartnerNumber = UseRight ? Page->RightNumber() : Page->LeftNumber();
    if (PartnerNumber == 0) {
        PutPage(Parent);
        PutPage(Page);
        RaiseIndexCorrupt();
    }
    TPage *Partner = FetchPage(PartnerNumber);
    const int Total = Page->NumberOfKeys() + Partner->NumberOfKeys();
    if (!UseRight) {
        // The left partner takes all keys behind its own. Its first key stays the same, so the
        // parent needs only a new count for it, and then the entry for Page is deleted.
        if (Total < Maximum) {
            while (Page->NumberOfKeys() > 0)
                TransferKey(*Page, 1, *Partner, Partner->NumberOfKeys());
            const int32_t Right = Page->RightNumber();
            Partner->SetRightNumber(Right);
            if (Right != 0) {
                TPage *Neighbour = FetchPage(Right);
                Neighbour->SetLeftNumber(Partner->Number());
                PutPage(Neighbour);
            }
            AddToFreePageChain(Page);
            Parent->SetLowerKeyCount(Entry - 1, TotalCount(*Partner));
            PutPage(Page);
            PutPage(Partner);
            DecIndexLevel();
            DeleteFromPage(Parent);
            return;
        }
        // With 11 keys in total the left partner ends up with 6 and Page with 5. Only one of the
        // two loops moves anything, depending on which page had too many.
        const int PartnerKeeps = (Total + 1) / 2;
        while (Partner->NumberOfKeys() > PartnerKeeps)
            TransferKey(*Partner, Partner->NumberOfKeys(), *Page, 0);
        while (Partner->NumberOfKeys() < PartnerKeeps)
            TransferKey(*Page, 1, *Partner, Partner->NumberOfKeys());
        // Page's first key has changed and the partner's has not. Entry is at least 2 here, so the
        // parent's own first key stays, and nothing above needs an update.
        Parent->UpdateKey(Page->GetKey(1), Entry);
        Parent->SetLowerKeyCount(Entry, TotalCount(*Page));
        Parent->SetLowerKeyCount(Entry - 1, TotalCount(*Partner));
    } else {
        if (Total < Maximum) {
            // Moving from the end of Page to the front of the partner keeps the keys in order. The
            // partner now starts with Page's former first key.
            while (Page->NumberOfKeys() > 0)
                TransferKey(*Page, Page->NumberOfKeys(), *Partner, 0);
            const int32_t Left = Page->LeftNumber();
            Partner->SetLeftNumber(Left);
            if (Left != 0) {
                TPage *Neighbour = FetchPage(Left);
                Neighbour->SetRightNumber(Partner->Number());
                PutPage(Neighbour);
            }
            AddToFreePageChain(Page);
            // The partner's entry gets its new key and count before entry 1 is deleted. It then
            // becomes the parent's first entry, and DeleteFromPage passes its key on upwards.
            Parent->UpdateKey(Partner->GetKey(1), Entry + 1);
            Parent->SetLowerKeyCount(Entry + 1, TotalCount(*Partner));
            PutPage(Page);
            PutPage(Partner);
            DecIndexLevel();
            DeleteFromPage(Parent);
            return;
        }
        // With 11 keys Page keeps 5 and the right partner 6. Page's first key does not change, so
        // its entry needs only a count, while the partner's needs key and count.
        const int PageKeeps = Total / 2;
        while (Page->NumberOfKeys() < PageKeeps)
            TransferKey(*Partner, 1, *Page, Page->NumberOfKeys());
        while (Page->NumberOfKeys() > PageKeeps)
            TransferKey(*Page, Page->NumberOfKeys(), *Partner, 0);
        Parent->SetLowerKeyCount(Entry, TotalCount(*Page));
        Parent->UpdateKey(Partner->GetKey(1), Entry + 1);
        Parent->SetLowerKeyCount(Entry + 1, TotalCount(*Partner));
    }
    PutPage(Partner);
    PutPage(Parent);
    PutPage(Page);
}

// ---- Checks

bool TDataCursor::VerifyKey(const uint8_t *Key, int32_t RecordNumber)
{
    TCursorReadAccess Access(*this, false);
    TPage *Page = nullptr;
    bool Retry = false;
    if (!GetRootPage(Page, Retry))
        return false;
    // Follows one path as a search would, but answers false where the search would raise an error,
    // so a damaged tree can be reported. The record number must match as well as the key.
    for (int Level = 1;; ++Level) {
        if (Page->NumberOfKeys() == 0) {
            PutPage(Page);
            return false;
        }
        if (Page->IsLeaf()) {
            const int Entry = FirstEntryNotBelow(*Page, Key);
            const bool Found = Entry <= Page->NumberOfKeys() &&
                               CompareKeys(Page->GetKey(Entry), Key, FKeySize) == 0 &&
                               Page->GetRecordNumber(Entry) == RecordNumber;
            PutPage(Page);
            return Found;
        }
        const int Entry = std::max(1, LastEntryNotAbove(*Page, Key));
        TKeyBuffer EntryKey{};
        // The entry's key is copied because the branch is released before the child is fetched.
        std::memcpy(EntryKey.data(), Page->GetKey(Entry), FKeySize);
        const int32_t Child = Page->GetRecordNumber(Entry);
        PutPage(Page);
        if (Level >= MaxIndexLevels)
            return false;
        Page = FetchPage(Child);
        // The parent's entry must equal the child's first key, the rule that UpdateParentKey
        // maintains.
        if (Page->NumberOfKeys() == 0 ||
            CompareKeys(Page->GetKey(1), EntryKey.data(), FKeySize) != 0) {
            PutPage(Page);
            return false;
        }
    }
}

bool TDataCursor::VerifyIndexPage(int32_t PageNumber, const uint8_t *FirstKey,
                                  int64_t ExpectedCount)
{
    // The recursion depth is bounded by the levels a tree may have.
    struct TWalk {
        TDataCursor &Cursor;
        bool Check(int32_t Number, const uint8_t *First, int64_t Expected, int Depth)
        {
            // Depth and page number are checked before the fetch, so a bad pointer makes the
            // result false without a read outside the pages in use.
            if (Depth > MaxIndexLevels || Number <= 0 ||
                Number > Cursor.FDataTable->PhysicalPagesUsed())
                return false;
            TPage *Page = Cursor.FetchPage(Number);
            const int Count = Page->NumberOfKeys();
            bool Valid = Count > 0 && Page->PageType() != ptData;
            // First is null when the caller has no key to hold the page against, and the
            // comparison is then left out.
            if (Valid && First)
                Valid = Cursor.CompareKeys(Page->GetKey(1), First, Cursor.FKeySize) == 0;
            std::vector<std::pair<TKeyBuffer, std::pair<int32_t, int32_t>>> Children;
            for (int n = 1; Valid && n <= Count; ++n) {
                // Keys must rise strictly: two equal neighbours are a fault as well.
                if (n > 1 &&
                    Cursor.CompareKeys(Page->GetKey(n - 1), Page->GetKey(n), Cursor.FKeySize) >= 0)
                    Valid = false;
                if (Page->IsLeaf()) {
                    const int32_t Record = Page->GetRecordNumber(n);
                    Valid =
                        Valid && Record >= 1 && Record <= Cursor.FDataTable->PhysicalRecordsUsed();
                } else {
                    TKeyBuffer Key{};
                    std::memcpy(Key.data(), Page->GetKey(n), Cursor.FKeySize);
                    // Children are noted with the key and count their parent claims for them and
                    // checked after the page is released, so the walk holds one page at a time at
                    // any depth.
                    Children.push_back(
                        {Key, {Page->GetRecordNumber(n), Page->GetLowerKeyCount(n)}});
                }
            }
            const int64_t Total = Page->GetTotalLowerKeyCount();
            Cursor.PutPage(Page);
            if (!Valid)
                return false;
            // The total must match the count in the parent's entry, unless the cursor keeps no key
            // statistics.
            if (!Cursor.FNoKeyStatistics && Total != Expected)
                return false;
            for (const auto &Child : Children)
                if (!Check(Child.second.first, Child.first.data(), Child.second.second, Depth + 1))
                    return false;
            return true;
        }
    };
    // A read lock the walk takes from the cache is given back at its end.
    TCursorReadAccess Access(*this, false);
    TWalk Walk{*this};
    return Walk.Check(PageNumber, FirstKey, ExpectedCount, 1);
}

// ---- Dump

void TDataCursor::DumpPage(int32_t PageNumber, std::string &Out, int Depth)
{
    if (Depth > MaxIndexLevels)
        return;
    static const char *const Titles[] = {"Root Page # ", "Internal Page # ", "External Page # ",
                                         "Root/External Page # "};
    const std::string Break = "\r\n";
    const std::string Rule(30, '=');
    std::vector<int32_t> Children;
    try {
        TPage *Page = FetchPage(PageNumber);
        // The page type is used as an index into Titles, which has no text for types above
        // ptRootLeaf, so those pages are left out.
        if (Page->PageType() > ptRootLeaf) {
            PutPage(Page);
            return;
        }
        Out += Break + Break + Titles[Page->PageType()] + std::to_string(PageNumber);
        Out += Break + Rule + Break + "Key Count: " + std::to_string(Page->NumberOfKeys());
        // The size the page header stores: the packed keys of a compressed
        // leaf, 0 for every other page.
        const bool Packed = Page->IsLeaf() && Page->KeyCompressionType() != kcNone;
        Out +=
            Break + "Total Page Size: " + std::to_string(Packed ? Page->CalcCompressedSize() : 0);
        Out += Break + Rule + Break;
        for (int n = 1; n <= Page->NumberOfKeys(); ++n) {
            const uint8_t *Key = Page->GetKey(n);
            // A key is written up to its first zero byte, or in full if it has none.
            const auto *End = static_cast<const uint8_t *>(std::memchr(Key, 0, FKeySize));
            Out.append(reinterpret_cast<const char *>(Key),
                       End ? static_cast<size_t>(End - Key) : static_cast<size_t>(FKeySize));
            Out += Break + Break + "Row/Page Pointer: " + std::to_string(Page->GetRecordNumber(n));
            Out += Break + Break;
            if (Page->IsBranch())
                Children.push_back(Page->GetRecordNumber(n));
        }
        PutPage(Page);
    } catch (const EArcaEngineError &) {
        // A page that raises an engine error ends only its own branch of the dump; the text
        // gathered so far stays, and the caller goes on with the next child.
        return;
    }
    // The children follow once their page is complete and released, each with its whole subtree
    // before the next.
    for (int32_t Child : Children)
        DumpPage(Child, Out, Depth + 1);
}

std::string TDataCursor::DumpIndex(int IndexPosToDump)
{
    TCursorReadAccess Access(*this, false);
    ReadLockTable();
    // The dump works on the cursor's current index, so the wanted one is switched in and the
    // former one put back, after an error too.
    const uint8_t Saved = FIndexPos;
    SwitchIndex(static_cast<uint8_t>(IndexPosToDump));
    std::string Out;
    try {
        if (GetRootPageNumber() > 0)
            DumpPage(GetRootPageNumber(), Out, 1);
    } catch (...) {
        SwitchIndex(Saved);
        throw;
    }
    SwitchIndex(Saved);
    return Out;
}

} // namespace storage
