#pragma once
// Plain routines for the engine's 8-bit texts: character sets and flag words,
// texts with 1-based positions, zero-terminated texts in record and key
// buffers, quoting, file and folder names, wildcard and LIKE matching.
//
// File names are Linux paths: "/" separates folders and a name is qualified
// when it is absolute or has a folder part. The routine names keep the
// engine's own ("AddTrailingBackslash" appends the path separator).

#include <cstdint>
#include <string>
#include <vector>

namespace storage
{

// A set of 8-bit characters: bit c of the 32 bytes is character c.
struct TCharSet {
    uint8_t Bits[32] = {};

    bool Contains(uint8_t C) const { return (Bits[C >> 3] >> (C & 7)) & 1; }
    void Include(uint8_t C) { Bits[C >> 3] = static_cast<uint8_t>(Bits[C >> 3] | (1 << (C & 7))); }
    void Exclude(uint8_t C) { Bits[C >> 3] = static_cast<uint8_t>(Bits[C >> 3] & ~(1 << (C & 7))); }
    bool operator==(const TCharSet &) const = default;
};

bool FlagIsSet(uint32_t Flags, int Bit);
void SetFlag(uint32_t &Flags, int Bit, bool On);
// Members from code 1 to 255 in code order (code 0 is never listed).
std::string CharSetToString(const TCharSet &Set);
TCharSet StringToCharSet(const std::string &Text);

// The SQL name of a field type ("VARCHAR(20)", "DECIMAL(0,2)", ...); empty
// for an unknown type.
std::string DataTypeToSQLName(uint8_t DataType, uint8_t SubType, uint16_t DataSize,
                              uint8_t DataDecimals);

bool IsIdentStartChar(char C);
bool IsDigitChar(char C);
bool IsIdentChar(char C);
bool IsIdentSpecialChar(char C);
bool IsOperatorChar(char C);

// ---- Texts with 1-based positions (0 = not found)
std::string PadLeft(const std::string &Text, int Length, char PadChar);
std::string ReplicateString(const std::string &Text, int Count);
std::string LeftString(const std::string &Text, int Count);
std::string MidString(const std::string &Text, int From, int Count);
int PosString(const std::string &Sub, const std::string &Text);
int LastPosString(const std::string &Sub, const std::string &Text);
std::string RemoveLineBreaks(const std::string &Text);
// Quote 0 undoubles both kinds.
std::string UndoubleQuotes(char Quote, const std::string &Text);
std::string StringToQuotedLiteral(const std::string &Text);
std::string IntegerToStr(int32_t Value);

// ---- Zero-terminated texts (the caller's buffer must be large enough)
void StrTrimChar(char *Text, char C);
void StrTrimLeftChar(char *Text, char C);
void StrTrimRightChar(char *Text, char C);
char *StrCopyLength(const char *Source, size_t Count, char *Dest);
char *StrRightChars(const char *Source, size_t Count, char *Dest);
// Any count below 2 gives one copy.
char *StrReplicate(const char *Source, int Count, char *Dest);
// 0 when absent or when either text is empty.
int StrPosIndex(const char *Sub, const char *Text);
int StrCountOccurrences(const char *Sub, const char *Text);
size_t StrReplacedLength(const char *Old, const char *New, const char *Text);
char *StrReplaceAll(const char *Old, const char *New, const char *Text, char *Dest);

// ---- File and folder names
char GetPathSeparator();    // '/'
char GetAltPathSeparator(); // '\\': names written on Windows
char GetDriveSeparator();   // ':'
char GetExtSeparator();     // '.'
// Turns the Windows separator into the path separator (no trimming).
std::string SlashesToBackslashes(const std::string &Name);
std::string AddTrailingBackslash(const std::string &Name);
std::string RemoveTrailingBackslash(const std::string &Name);
std::string RemoveLeadingBackslash(const std::string &Name);
std::string TrimTrailingBackslashes(const std::string &Name);
std::string TrimLeadingBackslashes(const std::string &Name);
std::string TrimBackslashes(const std::string &Name);
// True for an absolute name or one with a folder part (no trimming).
bool IsPathQualified(const std::string &Name);
bool NameHasFolderPart(const std::string &Name);
bool IsMemoryDirectory(const std::string &Name);
// Cuts the extension after the last "." of the last component; with Ext
// given only when it equals it without regard to case (no trimming).
std::string RemoveFileExt(const std::string &Name, const std::string &Ext = {});
std::string ExtractFileNameNoExt(const std::string &Path, const std::string &Ext = {});
// Replaces the extension when it is Expected, otherwise appends New.
std::string ForceFileExt(const std::string &Name, const std::string &Expected,
                         const std::string &New);
std::string TrimText(const std::string &Text);

// ---- Matching
// "*" (or "%" in SQL style) any run, "_" one character in SQL style, the
// escape text makes the next pattern character literal.
bool MatchWildcard(const std::string &Text, const std::string &Pattern, bool SQLStyle,
                   bool CaseSensitive, const std::string &Escape);
// The LIKE predicate of the filter language over zero-terminated texts;
// Escape 0 for none.
bool IsLike(int32_t LocaleID, const char *Value, const char *Pattern, char Escape);

// One LIKE pattern matched against many values, as IsLike does: what the
// pattern asks is worked out once.
class TLikePattern
{
public:
    TLikePattern(int32_t LocaleID, std::string Pattern, char Escape);
    // Value is zero-terminated.
    bool Matches(const char *Value) const;

private:
    int32_t FLocaleID;
    std::string FPattern;
    char FEscape;
    // Under locale 0 a pattern "%text%": the text searched for.
    bool FContains = false;
    std::string FText;
};

} // namespace storage
