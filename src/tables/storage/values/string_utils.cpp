/*
 * Provides small text routines over 8-bit characters: flag bits and character sets, 1-based string
 * positions, edits of zero-terminated buffers, path names and two pattern matchers. Nothing here
 * keeps state except TLikePattern, which picks its way of matching when it is built and just reads
 * that choice in Matches. Extension handling rests on two helpers, ExtensionPos and Dotted, and
 * several path routines first strip blanks through TrimText. MatchWildcard recurses at each run
 * wildcard, while LIKE walks in a loop with one saved return point. IsLike builds a TLikePattern
 * for a single value, so both entrances give the same answer.
 */
#include "tables/storage/values/string_utils.h"

#include <cstring>
#include <string_view>

#include "base/codepages.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"

namespace storage
{

namespace
{

// The sizes are compared first, so one index is valid for both texts in the loop. Letters are
// folded byte by byte through code page 1252.
bool SameTextIgnoringCase(const std::string &A, const std::string &B)
{
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (base::cp1252ToUpper(static_cast<uint8_t>(A[I])) !=
            base::cp1252ToUpper(static_cast<uint8_t>(B[I])))
            return false;
    return true;
}

bool IsBlank(char C)
{
    // Codes 0 to 32 count as blank, so tabs, line breaks and zero bytes do too. Without the
    // unsigned cast, bytes from 128 up could be negative and would be trimmed as blanks.
    return static_cast<uint8_t>(C) <= ' ';
}

// The position of the extension's "." in the last component, or npos.
size_t ExtensionPos(const std::string &Name)
{
    const size_t Dot = Name.rfind('.');
    if (Dot == std::string::npos)
        return Dot;
    const size_t Slash = Name.rfind('/');
    // A dot before the last slash belongs to a folder: in "/data.old/table" the dot is at 5 and
    // the slash at 9, so there is no extension.
    if (Slash != std::string::npos && Slash > Dot)
        return std::string::npos;
    return Dot;
}

// An empty extension stays empty instead of becoming a lone ".", which lets ForceFileExt cut an
// extension when its new one is empty.
std::string Dotted(const std::string &Ext)
{
    return Ext.empty() || Ext[0] == '.' ? Ext : "." + Ext;
}

} // namespace

bool FlagIsSet(uint32_t Flags, int Bit)
{
    // The bit number wraps modulo 32, which keeps the shift below the word's width, where it would
    // be undefined. Bit 33 reads bit 1 and bit -1 reads bit 31.
    return (Flags >> (static_cast<unsigned>(Bit) % 32)) & 1u;
}

void SetFlag(uint32_t &Flags, int Bit, bool On)
{
    // Wraps the bit number just as FlagIsSet does, so both address the same bit for the same
    // argument.
    const uint32_t Mask = 1u << (static_cast<unsigned>(Bit) % 32);
    Flags = On ? (Flags | Mask) : (Flags & ~Mask);
}

std::string CharSetToString(const TCharSet &Set)
{
    std::string Text;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int C = 1; C < 256; ++C)
        if (Set.Contains(static_cast<uint8_t>(C)))
            Text += static_cast<char>(C);
    return Text;
}

// Duplicates collapse and order is lost, so passing "cab" through here and CharSetToString gives
// "abc". A zero byte in the text is entered in the set but does not come back out.
TCharSet StringToCharSet(const std::string &Text)
{
    TCharSet Set;
    for (const char C : Text)
        Set.Include(static_cast<uint8_t>(C));
    return Set;
}

std::string DataTypeToSQLName(uint8_t DataType, uint8_t SubType, uint16_t DataSize,
                              uint8_t DataDecimals)
{
    switch (DataType) {
    case ftString:
        if (SubType == fstGuid)
            return "GUID";
        // The stored size of a string field is one more than the length shown: size 21 gives
        // "VARCHAR(20)". Size 0 is held at 0 so that no "-1" is printed. Byte fields below print
        // their size unreduced.
        return std::string(SubType == fstFixedChar  ? "CHAR("
                           : SubType == fstWideChar ? "WIDECHAR("
                                                    : "VARCHAR(") +
               std::to_string(DataSize > 0 ? DataSize - 1 : 0) + ")";
    case ftDate:
        return "DATE";
    case ftBlob:
        return SubType == fstMemo ? "MEMO" : SubType == fstGraphic ? "GRAPHIC" : "BLOB";
    case ftBoolean:
        return "BOOLEAN";
    case ftSmallInt:
        return "SMALLINT";
    case ftInteger:
        return SubType == fstAutoInc ? "AUTOINC" : "INTEGER";
    case ftFloat:
        return SubType == fstMoney ? "MONEY" : "FLOAT";
    case ftBcd:
        // The first number is a fixed 0; only the number of decimals comes from the field.
        return "DECIMAL(0," + std::to_string(DataDecimals) + ")";
    case ftBytes:
        return "BYTES(" + std::to_string(DataSize) + ")";
    case ftVarBytes:
        return "VARBYTES(" + std::to_string(DataSize) + ")";
    case ftTime:
        return "TIME";
    case ftTimeStamp:
        return "TIMESTAMP";
    case ftWord:
        return "WORD";
    case ftLargeInt:
        return "LARGEINT";
    default:
        return {};
    }
}

bool IsIdentStartChar(char C)
{
    const auto B = static_cast<uint8_t>(C);
    // The test is on the unsigned value, since bytes from 128 up may be negative as char. Code 255
    // is left out of the range.
    return (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z') || B == '_' || (B >= 128 && B <= 254);
}

bool IsDigitChar(char C)
{
    return C >= '0' && C <= '9';
}

bool IsIdentChar(char C)
{
    return IsIdentStartChar(C) || IsDigitChar(C);
}

bool IsIdentSpecialChar(char C)
{
    return C == '!' || C == '$' || C == '@';
}

bool IsOperatorChar(char C)
{
    // strchr also finds the terminator of its list, so without the first test a zero character
    // would count as an operator.
    return C != '\0' && std::strchr("*+,-./:;<=>\\`", C) != nullptr;
}

std::string PadLeft(const std::string &Text, int Length, char PadChar)
{
    // The size is cast to int so that a negative Length compares as smaller and returns the text
    // unchanged. Past this test the subtraction below cannot wrap: "7" padded to 4 with "0" gives
    // "0007". Longer texts are not cut.
    if (static_cast<int>(Text.size()) >= Length)
        return Text;
    return std::string(static_cast<size_t>(Length) - Text.size(), PadChar) + Text;
}

std::string ReplicateString(const std::string &Text, int Count)
{
    std::string Result;
    for (int I = 0; I < Count; ++I)
        Result += Text;
    return Result;
}

std::string LeftString(const std::string &Text, int Count)
{
    // A negative count would turn into a huge size_t and return the whole text, hence the test. A
    // count beyond the end is clamped by substr.
    return Count <= 0 ? std::string() : Text.substr(0, static_cast<size_t>(Count));
}

std::string MidString(const std::string &Text, int From, int Count)
{
    // A start before the first character moves to 1 without shortening Count: From -2 and Count 3
    // on "abcdef" give "abc".
    if (From < 1)
        From = 1;
    // A start past the end must be caught here, because substr throws when its offset exceeds the
    // size.
    if (Count <= 0 || static_cast<size_t>(From) > Text.size())
        return {};
    return Text.substr(static_cast<size_t>(From - 1), static_cast<size_t>(Count));
}

int PosString(const std::string &Sub, const std::string &Text)
{
    // find reports an empty text at offset 0, which would become position 1; here it counts as not
    // found.
    if (Sub.empty())
        return 0;
    const size_t Found = Text.find(Sub);
    return Found == std::string::npos ? 0 : static_cast<int>(Found) + 1;
}

int LastPosString(const std::string &Sub, const std::string &Text)
{
    // rfind would report an empty text at the end of Text, so it is ruled out as in PosString.
    // Otherwise the last match counts: "ab" in "abcab" is at offset 3, position 4.
    if (Sub.empty())
        return 0;
    const size_t Found = Text.rfind(Sub);
    return Found == std::string::npos ? 0 : static_cast<int>(Found) + 1;
}

std::string RemoveLineBreaks(const std::string &Text)
{
    std::string Result;
    for (const char C : Text)
        if (C != '\r' && C != '\n')
            Result += C;
    return Result;
}

std::string UndoubleQuotes(char Quote, const std::string &Text)
{
    // A Quote other than the two quote characters selects both kinds. The two characters of a pair
    // must still be equal, so a double quote next to a single one is kept.
    auto IsQuote = [Quote](char C) {
        return Quote == '"' || Quote == '\'' ? C == Quote : C == '"' || C == '\'';
    };
    std::string Result = Text;
    // Running from the end keeps the indexes still to be visited valid after an erase.
    for (size_t I = Result.size(); I >= 2; --I) {
        if (IsQuote(Result[I - 1]) && Result[I - 2] == Result[I - 1]) {
            Result.erase(I - 1, 1);
            // Together with the loop's own step this passes over the quote that was kept, so it is
            // not paired a second time: four quotes become two, and three also become two.
            --I;
        }
    }
    return Result;
}

// Writes runs of printable characters in single quotes and control characters as "#" codes joined
// with "+". The letter a, a line feed and the letter b give 'a'+#10+'b'; an empty text gives ''.
// InRun tells whether a quote is open at the moment.
std::string StringToQuotedLiteral(const std::string &Text)
{
    std::string Result = "'";
    bool InRun = true;
    for (const char C : Text) {
        if (static_cast<uint8_t>(C) < 32) {
            // The open run is closed once; further control characters in a row just append their
            // codes.
            if (InRun)
                Result += '\'';
            InRun = false;
            Result += "+#" + std::to_string(static_cast<uint8_t>(C));
            continue;
        }
        if (!InRun)
            Result += "+'";
        InRun = true;
        Result += C;
        // A quote inside a run is doubled so that it does not end the literal.
        if (C == '\'')
            Result += C;
    }
    if (InRun)
        Result += '\'';
    return Result;
}

std::string IntegerToStr(int32_t Value)
{
    return std::to_string(Value);
}

void StrTrimLeftChar(char *Text, char C)
{
    size_t Skip = 0;
    // The test for the terminator stops the scan at the end of the text even when C is itself the
    // zero character.
    while (Text[Skip] != '\0' && Text[Skip] == C)
        ++Skip;
    // Source and target overlap, so this must be memmove; the extra byte carries the terminator
    // along.
    if (Skip > 0)
        std::memmove(Text, Text + Skip, std::strlen(Text + Skip) + 1);
}

void StrTrimRightChar(char *Text, char C)
{
    size_t Length = std::strlen(Text);
    while (Length > 0 && Text[Length - 1] == C)
        Text[--Length] = '\0';
}

void StrTrimChar(char *Text, char C)
{
    StrTrimLeftChar(Text, C);
    StrTrimRightChar(Text, C);
}

// Copies at most Count characters and then terminates, so Dest needs room for up to Count + 1
// bytes. The count is tested before the character, so Source may lack a terminator if it holds
// Count bytes. Unlike strncpy it does not fill the rest of Dest.
char *StrCopyLength(const char *Source, size_t Count, char *Dest)
{
    size_t I = 0;
    for (; I < Count && Source[I] != '\0'; ++I)
        Dest[I] = Source[I];
    Dest[I] = '\0';
    return Dest;
}

char *StrRightChars(const char *Source, size_t Count, char *Dest)
{
    const size_t Length = std::strlen(Source);
    // A text shorter than Count gives an empty result, not the whole text: "abc" with 5 gives "".
    if (Length < Count) {
        Dest[0] = '\0';
        return Dest;
    }
    // memmove allows Dest to be the source buffer itself; Count + 1 includes the terminator.
    std::memmove(Dest, Source + Length - Count, Count + 1);
    return Dest;
}

char *StrReplicate(const char *Source, int Count, char *Dest)
{
    const size_t Length = std::strlen(Source);
    const int Copies = Count < 2 ? 1 : Count;
    // The copies go end to end, "ab" three times at offsets 0, 2 and 4 with the terminator at 6.
    // Dest needs Copies * Length + 1 bytes and must not overlap Source, because memcpy is used.
    for (int I = 0; I < Copies; ++I)
        std::memcpy(Dest + static_cast<size_t>(I) * Length, Source, Length);
    Dest[static_cast<size_t>(Copies) * Length] = '\0';
    return Dest;
}

int StrPosIndex(const char *Sub, const char *Text)
{
    // strstr finds an empty Sub at the start of any text, which would give position 1 instead of
    // 0.
    if (*Sub == '\0' || *Text == '\0')
        return 0;
    const char *Found = std::strstr(Text, Sub);
    return Found ? static_cast<int>(Found - Text) + 1 : 0;
}

int StrCountOccurrences(const char *Sub, const char *Text)
{
    const size_t Length = std::strlen(Sub);
    // With an empty Sub the search below would find the same place again without end.
    if (Length == 0)
        return 0;
    int Count = 0;
    // The search resumes behind each hit, so overlapping hits are not counted: "aa" occurs once in
    // "aaa". StrReplaceAll steps the same way, which is what makes StrReplacedLength agree with
    // its output.
    for (const char *P = std::strstr(Text, Sub); P; P = std::strstr(P + Length, Sub))
        ++Count;
    return Count;
}

size_t StrReplacedLength(const char *Old, const char *New, const char *Text)
{
    const size_t Occurrences = static_cast<size_t>(StrCountOccurrences(Old, Text));
    // The terminator is not included, so a buffer for StrReplaceAll needs one byte more. Replacing
    // "-" by "--" in "a-b-c" gives 5 + 2 * 2 - 2 * 1 = 7.
    return std::strlen(Text) + Occurrences * std::strlen(New) - Occurrences * std::strlen(Old);
}

char *StrReplaceAll(const char *Old, const char *New, const char *Text, char *Dest)
{
    const size_t OldLength = std::strlen(Old);
    const size_t NewLength = std::strlen(New);
    // An empty Old would match at P for ever. This path uses memmove, so Dest may be Text here;
    // the replacing loop below uses memcpy and needs separate buffers.
    if (OldLength == 0 || std::strcmp(Old, New) == 0) {
        std::memmove(Dest, Text, std::strlen(Text) + 1);
        return Dest;
    }
    char *Out = Dest;
    const char *P = Text;
    // The search runs over Text and not over the output, so an Old contained in New is not
    // replaced again.
    for (const char *Found = std::strstr(P, Old); Found; Found = std::strstr(P, Old)) {
        std::memcpy(Out, P, static_cast<size_t>(Found - P));
        Out += Found - P;
        std::memcpy(Out, New, NewLength);
        Out += NewLength;
        P = Found + OldLength;
    }
    // Copies what follows the last hit, or the whole text if there was none, along with the
    // terminator.
    std::memcpy(Out, P, std::strlen(P) + 1);
    return Dest;
}

char GetPathSeparator()
{
    return '/';
}

char GetAltPathSeparator()
{
    return '\\';
}

char GetDriveSeparator()
{
    return ':';
}

char GetExtSeparator()
{
    return '.';
}

std::string TrimText(const std::string &Text)
{
    size_t First = 0;
    size_t Last = Text.size();
    // Both loops stop when First and Last meet, so a wholly blank text gives an empty one.
    while (First < Last && IsBlank(Text[First]))
        ++First;
    while (Last > First && IsBlank(Text[Last - 1]))
        --Last;
    return Text.substr(First, Last - First);
}

std::string SlashesToBackslashes(const std::string &Name)
{
    std::string Result = Name;
    for (char &C : Result)
        if (C == GetAltPathSeparator())
            C = GetPathSeparator();
    return Result;
}

std::string AddTrailingBackslash(const std::string &Name)
{
    std::string Result = TrimText(Name);
    // An empty name stays empty; adding the separator would turn it into the root folder.
    if (!Result.empty() && Result.back() != GetPathSeparator())
        Result += GetPathSeparator();
    return Result;
}

std::string RemoveTrailingBackslash(const std::string &Name)
{
    std::string Result = TrimText(Name);
    // At most one separator goes: "data//" becomes "data/", and "/" becomes empty.
    // TrimTrailingBackslashes removes the whole row.
    if (!Result.empty() && Result.back() == GetPathSeparator())
        Result.pop_back();
    return Result;
}

std::string RemoveLeadingBackslash(const std::string &Name)
{
    std::string Result = TrimText(Name);
    if (!Result.empty() && Result.front() == GetPathSeparator())
        Result.erase(0, 1);
    return Result;
}

std::string TrimTrailingBackslashes(const std::string &Name)
{
    std::string Result = TrimText(Name);
    while (!Result.empty() && Result.back() == GetPathSeparator())
        Result.pop_back();
    return Result;
}

std::string TrimLeadingBackslashes(const std::string &Name)
{
    std::string Result = TrimText(Name);
    const size_t First = Result.find_first_not_of(GetPathSeparator());
    // A name of separators alone has no first character to keep, and substr would throw on npos.
    return First == std::string::npos ? std::string() : Result.substr(First);
}

std::string TrimBackslashes(const std::string &Name)
{
    return TrimTrailingBackslashes(TrimLeadingBackslashes(Name));
}

bool IsPathQualified(const std::string &Name)
{
    // A backslash does not count as a separator here, so names written on Windows must go through
    // SlashesToBackslashes first.
    return Name.find(GetPathSeparator()) != std::string::npos;
}

bool NameHasFolderPart(const std::string &Name)
{
    return IsPathQualified(Name);
}

bool IsMemoryDirectory(const std::string &Name)
{
    // Outer separators and case are ignored, so "/memory/" qualifies; "a/memory" does not, as
    // inner separators remain.
    return SameTextIgnoringCase(TrimBackslashes(Name), "Memory");
}

std::string RemoveFileExt(const std::string &Name, const std::string &Ext)
{
    const size_t Dot = ExtensionPos(Name);
    if (Dot == std::string::npos)
        return Name;
    // Name.substr(Dot) includes the dot, so Ext is dotted before comparing and may be given either
    // way. "t.dat" becomes "t" with Ext "DAT" but is kept with "idx".
    if (!Ext.empty() && !SameTextIgnoringCase(Name.substr(Dot), Dotted(Ext)))
        return Name;
    return Name.substr(0, Dot);
}

std::string ExtractFileNameNoExt(const std::string &Path, const std::string &Ext)
{
    const std::string Trimmed = TrimText(Path);
    const size_t Slash = Trimmed.rfind(GetPathSeparator());
    // Only the last component is kept, so "/data/t.dat" gives "t", and a path ending in a
    // separator gives an empty name.
    return RemoveFileExt(Slash == std::string::npos ? Trimmed : Trimmed.substr(Slash + 1), Ext);
}

std::string ForceFileExt(const std::string &Name, const std::string &Expected,
                         const std::string &New)
{
    const std::string Trimmed = TrimText(Name);
    const size_t Dot = ExtensionPos(Trimmed);
    // An extension other than Expected is kept and New goes behind it: "t.old" with Expected "dat"
    // and New "bak" becomes "t.old.bak".
    if (Dot != std::string::npos && SameTextIgnoringCase(Trimmed.substr(Dot), Dotted(Expected)))
        return Trimmed.substr(0, Dot) + Dotted(New);
    return Trimmed + Dotted(New);
}

namespace
{

bool SameChar(char A, char B, bool CaseSensitive)
{
    if (CaseSensitive)
        return A == B;
    return base::cp1252ToUpper(static_cast<uint8_t>(A)) ==
           base::cp1252ToUpper(static_cast<uint8_t>(B));
}

// Compares from the given positions onward, advancing both pointers in the loop and recursing at a
// run wildcard. The order of the tests matters: the escape is checked before the wildcards, so an
// escaped wildcard is compared as a plain character.
bool MatchFrom(const char *Text, const char *Pattern, bool SQLStyle, bool CaseSensitive,
               const std::string &Escape)
{
    const char Any = SQLStyle ? '%' : '*';
    for (;;) {
        // A final run wildcard accepts whatever is left, even nothing, so this must come before
        // the test for the end of the text.
        if (Pattern[0] == Any && Pattern[1] == '\0')
            return true;
        if (*Text == '\0')
            return *Pattern == '\0';
        // An escape with nothing behind it fails this condition and is treated as an ordinary
        // pattern character.
        if (!Escape.empty() && std::strncmp(Pattern, Escape.c_str(), Escape.size()) == 0 &&
            Pattern[Escape.size()] != '\0') {
            if (!SameChar(Pattern[Escape.size()], *Text, CaseSensitive))
                return false;
            Pattern += Escape.size() + 1;
            ++Text;
            continue;
        }
        // Each later start in the text is tried against the rest of the pattern. For "a*c" on
        // "abcc" the rest "c" fails at "bcc" and "cc" and succeeds at the final "c".
        if (*Pattern == Any) {
            // The run is as short as possible first, then one longer.
            for (const char *Rest = Text; *Rest != '\0'; ++Rest)
                if (MatchFrom(Rest, Pattern + 1, SQLStyle, CaseSensitive, Escape))
                    return true;
            return MatchFrom("", Pattern + 1, SQLStyle, CaseSensitive, Escape);
        }
        if (SQLStyle && *Pattern == '_') {
            ++Pattern;
            ++Text;
            continue;
        }
        if (!SameChar(*Pattern, *Text, CaseSensitive))
            return false;
        ++Pattern;
        ++Text;
    }
}

} // namespace

bool MatchWildcard(const std::string &Text, const std::string &Pattern, bool SQLStyle,
                   bool CaseSensitive, const std::string &Escape)
{
    // Both texts are passed as zero-terminated, so a zero byte inside either one ends it there.
    return MatchFrom(Text.c_str(), Pattern.c_str(), SQLStyle, CaseSensitive, Escape);
}

namespace
{

// The characters of a locale, stepped and compared through it.
struct TLocaleChars {
    int32_t LocaleID;
    void Next(const char *&P) const { NextLocaleChar(LocaleID, P); }
    bool Same(const char *V, const char *P) const
    {
        return CompareLocaleCharAt(LocaleID, V, P) == 0;
    }
};

// Locale 0 compares bytes: the same walk without a call per character.
struct TByteChars {
    static void Next(const char *&P)
    {
        // Stays on the terminator, so that stepping cannot leave the text.
        if (*P != '\0')
            ++P;
    }
    static bool Same(const char *V, const char *P) { return *V == *P; }
};

// Walks value and pattern together and remembers just the latest "%". A mismatch returns there
// with the value one character further on; earlier "%" need no retry, since the latest one can
// take up any further characters. For "%ab" on "aab" the first try fails at the second a, and the
// retry from there matches. Chars supplies stepping and comparison, so the same walk serves bytes
// and locales.
template <class TChars>
bool MatchLike(const char *Value, const char *Pattern, char Escape, const TChars &Chars)
{
    const char *V = Value;
    const char *P = Pattern;
    const char *BackP = nullptr;
    const char *BackV = nullptr;
    for (;;) {
        // A final "%" accepts any rest, including an empty one. An escaped "%" does not reach this
        // test, because the escape and its character are handled within one round.
        if (P[0] == '%' && P[1] == '\0')
            return true;
        // Back to the last "%" with the value one character further; the
        // "%" sets the point again.
        auto BackTrack = [&] {
            // Without a saved "%" there is nothing left to vary and the match has failed.
            if (!BackP)
                return false;
            P = BackP;
            V = BackV;
            Chars.Next(V);
            BackP = nullptr;
            return true;
        };
        if (*V == '\0') {
            if (*P == '\0')
                return true;
            if (!BackTrack())
                return false;
            continue;
        }
        bool Literal = false;
        // An escape at the very end of the pattern leaves P on the terminator, which matches no
        // character.
        if (Escape != '\0' && *P == Escape) {
            ++P;
            Literal = true;
        }
        if (!Literal && *P == '%') {
            BackP = P;
            BackV = V;
            ++P;
            continue;
        }
        if (!Literal && *P == '_') {
            Chars.Next(P);
            Chars.Next(V);
            continue;
        }
        // The terminator is excluded before comparing: a pattern used up while the value goes on
        // is a mismatch and must backtrack.
        if (*P != '\0' && Chars.Same(V, P)) {
            Chars.Next(V);
            Chars.Next(P);
            continue;
        }
        if (!BackTrack())
            return false;
    }
}

// Under locale 0 a pattern "%text%" whose text holds no wildcard and no
// escape asks whether the value holds the text: a search of its bytes.
bool ContainsPattern(const char *Pattern, char Escape, std::string_view &Text)
{
    if (Pattern[0] != '%')
        return false;
    const char *Inner = Pattern + 1;
    // With Escape 0 the list simply ends after "_", so no escape character stops the scan.
    const char Stops[] = {'%', '_', Escape, '\0'};
    const size_t Length = std::strcspn(Inner, Stops);
    // The first stop must be the closing "%" with nothing behind it: "%ab%" stops at length 2 and
    // qualifies, "%a_b%" stops at "_" and does not. An empty text is left to the general walk.
    if (Length == 0 || Inner[Length] != '%' || Inner[Length + 1] != '\0')
        return false;
    Text = std::string_view(Inner, Length);
    return true;
}

} // namespace

bool IsLike(int32_t LocaleID, const char *Value, const char *Pattern, char Escape)
{
    return TLikePattern(LocaleID, Pattern, Escape).Matches(Value);
}

TLikePattern::TLikePattern(int32_t LocaleID, std::string Pattern, char Escape)
    : FLocaleID(LocaleID), FPattern(std::move(Pattern)), FEscape(Escape)
{
    std::string_view Text;
    // Reads the member, since the parameter has been moved from. Text is a view into FPattern, so
    // it is copied into FText below; a stored view could dangle once the object is copied or
    // moved.
    FContains = LocaleID == 0 && ContainsPattern(FPattern.c_str(), Escape, Text);
    if (FContains)
        FText = Text;
}

bool TLikePattern::Matches(const char *Value) const
{
    if (FContains)
        return std::string_view(Value).find(FText) != std::string_view::npos;
    // The byte walk is chosen here once per value, which spares locale 0 the locale calls for each
    // character.
    if (FLocaleID == 0)
        return MatchLike(Value, FPattern.c_str(), FEscape, TByteChars{});
    return MatchLike(Value, FPattern.c_str(), FEscape, TLocaleChars{FLocaleID});
}

} // namespace storage
