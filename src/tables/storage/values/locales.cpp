/*
 * Compares, cases and orders Windows-1252 texts under numeric locale IDs, and works out a locale's
 * number, date and time formats. ID 0 compares by byte value without ICU; for other IDs the texts
 * are widened to UTF-16 and handed to a collator opened under the locale's ICU name. Collators and
 * case tables are built once under a mutex and then remembered per thread, so a repeated lookup
 * takes no lock. The engine's methods sit on top: PopulateLocales fills the list that lookups by
 * name, ID and character map walk, while the format settings are one copy shared by the process.
 */
#include "tables/storage/values/locales.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include "base/codepages.h"
#include "tables/storage/engine.h"
#include "tables/storage/values/string_utils.h"

namespace storage
{

namespace
{

// Sort ID 1 in the high word above language 0x0407, the same value MakeLongValue(MakeLangID(7, 1),
// 1) gives. It has no entry in the catalogue table, so the functions that take an ID test for it
// themselves.
constexpr int32_t GermanPhoneBookID = 0x10407;

// Windows names and abbreviations of the locales, with the ICU locale whose
// collation stands in for the Windows one.
const std::vector<TLocaleCatalogueEntry> Catalogue = {
    {0x0403, "Catalan (Spain)", "CAT", "ca_ES"},
    {0x0405, "Czech (Czech Republic)", "CSY", "cs_CZ"},
    {0x0406, "Danish (Denmark)", "DAN", "da_DK"},
    {0x0407, "German (Germany)", "DEU", "de_DE"},
    {0x0408, "Greek (Greece)", "ELL", "el_GR"},
    {0x0409, "English (United States)", "ENU", "en_US"},
    {0x040A, "Spanish (Traditional Sort)", "ESP", "es_ES@collation=traditional"},
    {0x040B, "Finnish (Finland)", "FIN", "fi_FI"},
    {0x040C, "French (France)", "FRA", "fr_FR"},
    {0x040E, "Hungarian (Hungary)", "HUN", "hu_HU"},
    {0x040F, "Icelandic (Iceland)", "ISL", "is_IS"},
    {0x0410, "Italian (Italy)", "ITA", "it_IT"},
    {0x0413, "Dutch (Netherlands)", "NLD", "nl_NL"},
    {0x0414, "Norwegian, Bokm\xE5l (Norway)", "NOR", "nb_NO"},
    {0x0415, "Polish (Poland)", "PLK", "pl_PL"},
    {0x0416, "Portuguese (Brazil)", "PTB", "pt_BR"},
    {0x0418, "Romanian (Romania)", "ROM", "ro_RO"},
    {0x0419, "Russian (Russia)", "RUS", "ru_RU"},
    {0x041A, "Croatian (Croatia)", "HRV", "hr_HR"},
    {0x041B, "Slovak (Slovakia)", "SKY", "sk_SK"},
    {0x041D, "Swedish (Sweden)", "SVE", "sv_SE"},
    {0x041F, "Turkish (Turkey)", "TRK", "tr_TR"},
    {0x0424, "Slovenian (Slovenia)", "SLV", "sl_SI"},
    {0x0425, "Estonian (Estonia)", "ETI", "et_EE"},
    {0x0426, "Latvian (Latvia)", "LVI", "lv_LV"},
    {0x0427, "Lithuanian (Lithuania)", "LTH", "lt_LT"},
    {0x042D, "Basque (Basque)", "EUQ", "eu_ES"},
    {0x0436, "Afrikaans (South Africa)", "AFK", "af_ZA"},
    {0x0438, "Faroese (Faroe Islands)", "FOS", "fo_FO"},
    {0x0456, "Galician (Galician)", "GLC", "gl_ES"},
    {0x0807, "German (Switzerland)", "DES", "de_CH"},
    {0x0809, "English (United Kingdom)", "ENG", "en_GB"},
    {0x080A, "Spanish (Mexico)", "ESM", "es_MX"},
    {0x080C, "French (Belgium)", "FRB", "fr_BE"},
    {0x0810, "Italian (Switzerland)", "ITS", "it_CH"},
    {0x0813, "Dutch (Belgium)", "NLB", "nl_BE"},
    {0x0814, "Norwegian, Nynorsk (Norway)", "NON", "nn_NO"},
    {0x0816, "Portuguese (Portugal)", "PTG", "pt_PT"},
    {0x0C07, "German (Austria)", "DEA", "de_AT"},
    {0x0C09, "English (Australia)", "ENA", "en_AU"},
    {0x0C0A, "Spanish (Spain)", "ESN", "es_ES"},
    {0x0C0C, "French (Canada)", "FRC", "fr_CA"},
    {0x1007, "German (Luxembourg)", "DEL", "de_LU"},
    {0x1009, "English (Canada)", "ENC", "en_CA"},
    {0x100C, "French (Switzerland)", "FRS", "fr_CH"},
    {0x140C, "French (Luxembourg)", "FRL", "fr_LU"},
    {0x1409, "English (New Zealand)", "ENZ", "en_NZ"},
    {0x1809, "English (Ireland)", "ENI", "en_IE"},
};

// How a collator weighs accents and case.
enum class TCollation {
    IgnoreAccents,        // table strings: accents never decide, case does
    IgnoreAccentsAndCase, // table strings compared without regard to case
    IgnoreCase,           // names: accents decide, case does not
    Full,                 // names in catalogue order: accents, then case
};

// One collator per locale and collation, opened on first use and kept for
// the life of the process; comparing through a shared collator is safe.
struct TCollatorCloser {
    void operator()(UCollator *C) const { ucol_close(C); }
};

const UCollator *OpenCollator(int32_t LocaleID, TCollation Collation)
{
    static std::mutex Mutex;
    // Kept to the very end of the program, as the threads' lists are.
    static auto &Cache =
        *new std::map<std::pair<int32_t, TCollation>, std::unique_ptr<UCollator, TCollatorCloser>>;
    // Held while the collator is opened and set up, so two threads asking for the same key cannot
    // both open one, and no thread sees a half-configured one.
    std::lock_guard Guard(Mutex);
    auto &Slot = Cache[{LocaleID, Collation}];
    if (!Slot) {
        UErrorCode Status = U_ZERO_ERROR;
        // The phone book order is chosen here alone; ICULocaleName gives plain "de_DE" for the
        // same ID, which is enough for casing and formats.
        const std::string Name =
            LocaleID == GermanPhoneBookID ? "de_DE@collation=phonebook" : ICULocaleName(LocaleID);
        UCollator *Collator = ucol_open(Name.c_str(), &Status);
        if (U_FAILURE(Status) || !Collator) {
            // ICU calls return at once when handed a failure code, so the status has to be cleared
            // before the second attempt.
            Status = U_ZERO_ERROR;
            Collator = ucol_open("", &Status);
        }
        // Punctuation and symbols sort as characters, as in a string sort.
        ucol_setAttribute(Collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &Status);
        // The strength is fixed before the collator goes into the slot. From then on it is shared
        // as const, and for that reason the collation is part of the cache key.
        switch (Collation) {
        case TCollation::IgnoreAccents:
            // Primary strength looks at base letters only, and the case level puts case back on
            // top of it: "e" equals "é" but differs from "E".
            ucol_setStrength(Collator, UCOL_PRIMARY);
            ucol_setAttribute(Collator, UCOL_CASE_LEVEL, UCOL_ON, &Status);
            break;
        case TCollation::IgnoreAccentsAndCase:
            // Base letters only: "e", "é" and "E" are all equal.
            ucol_setStrength(Collator, UCOL_PRIMARY);
            break;
        case TCollation::IgnoreCase:
            // Secondary strength adds accents but stops before case: "Resume" equals "resume" and
            // differs from "résumé".
            ucol_setStrength(Collator, UCOL_SECONDARY);
            break;
        case TCollation::Full:
            ucol_setStrength(Collator, UCOL_TERTIARY);
            break;
        }
        Slot.reset(Collator);
    }
    return Slot.get();
}

// Each thread remembers the collators it used, so that comparisons in a
// loop do not meet at the shared cache's mutex. The list is never freed:
// files still open when the program ends are closed after the thread's own
// objects are gone, and their names are compared on the way.
const UCollator *CollatorFor(int32_t LocaleID, TCollation Collation)
{
    thread_local auto *Known = new std::map<std::pair<int32_t, TCollation>, const UCollator *>;
    // A key seen for the first time gets a null pointer here. The reference lets the lookup below
    // fill that same entry, so the shared cache is asked once per thread and key.
    const UCollator *&Collator = (*Known)[{LocaleID, Collation}];
    if (!Collator)
        Collator = OpenCollator(LocaleID, Collation);
    return Collator;
}

// One byte becomes one UTF-16 unit, so the length stays the same and zero bytes inside the text
// are carried along.
std::u16string ToUTF16(const char *Text, size_t Length)
{
    std::u16string Result(Length, u'\0');
    for (size_t I = 0; I < Length; ++I)
        Result[I] = base::cp1252ToUnicode(static_cast<uint8_t>(Text[I]));
    return Result;
}

// Lengths are passed in, so the texts need no terminator. A result of 0 means equal under the
// chosen collation, not the same bytes: accents or case may still differ.
int CollateTexts(int32_t LocaleID, const char *S1, size_t L1, const char *S2, size_t L2,
                 TCollation Collation)
{
    const std::u16string U1 = ToUTF16(S1, L1);
    const std::u16string U2 = ToUTF16(S2, L2);
    const UCollationResult Result =
        ucol_strcoll(CollatorFor(LocaleID, Collation), U1.data(), static_cast<int32_t>(U1.size()),
                     U2.data(), static_cast<int32_t>(U2.size()));
    return Result == UCOL_LESS ? -1 : Result == UCOL_GREATER ? 1 : 0;
}

// Byte comparison as the engine's ANSI locale does it: over Count bytes, but
// never beyond a terminator the two texts share.
int CompareAnsiBytes(const uint8_t *A, const uint8_t *B, size_t Count)
{
    for (size_t I = 0; I < Count; ++I) {
        if (A[I] != B[I])
            return A[I] < B[I] ? -1 : 1;
        // The bytes are known to be equal here, so testing one of them is enough. If only one text
        // ends, its 0 has already compared lower, which puts "ab" before "abc".
        if (A[I] == 0)
            return 0;
    }
    return 0;
}

// A MaxChars of 0 or less means no limit. The text has to be terminated even when a limit is
// given, since its full length is measured first.
size_t LimitedLength(const char *S, int MaxChars)
{
    const size_t Length = std::strlen(S);
    return MaxChars > 0 ? std::min(Length, static_cast<size_t>(MaxChars)) : Length;
}

using TCaseTable = std::array<uint8_t, 256>;

// Linguistic casing of the Windows-1252 characters under a locale; a
// character whose other case has no Windows-1252 byte, or takes more than
// one character, stays as it is.
TCaseTable BuildCaseTable(int32_t LocaleID, bool Upper)
{
    TCaseTable Table;
    const std::string Locale = ICULocaleName(LocaleID);
    for (int C = 0; C < 256; ++C) {
        const auto Byte = static_cast<uint8_t>(C);
        // Each byte starts out mapped to itself, so a mapping that is rejected below needs no
        // further handling.
        Table[static_cast<size_t>(C)] = Byte;
        if (LocaleID == 0) {
            Table[static_cast<size_t>(C)] =
                Upper ? base::cp1252ToUpper(Byte) : base::cp1252ToLower(Byte);
            continue;
        }
        UChar Source[1] = {static_cast<UChar>(base::cp1252ToUnicode(Byte))};
        UChar Mapped[4];
        UErrorCode Status = U_ZERO_ERROR;
        const int32_t Length = Upper ? u_strToUpper(Mapped, 4, Source, 1, Locale.c_str(), &Status)
                                     : u_strToLower(Mapped, 4, Source, 1, Locale.c_str(), &Status);
        uint8_t Out;
        // "ß" becomes "SS" in upper case, which is length 2, and is left alone. Turkish "i"
        // becomes a dotted capital that Windows-1252 lacks, so it stays "i". The result is one
        // byte for one byte, which lets the casing functions work in place.
        if (U_SUCCESS(Status) && Length == 1 && base::unicodeToCp1252(Mapped[0], Out))
            Table[static_cast<size_t>(C)] = Out;
    }
    return Table;
}

// Two levels: the thread's own map holds bare pointers, and the shared map below owns the tables.
// Entries of the shared map are not erased or replaced, so a remembered pointer stays good while
// other keys are added.
const TCaseTable &CaseTable(int32_t LocaleID, bool Upper)
{
    thread_local std::map<std::pair<int32_t, bool>, const TCaseTable *> Known;
    const TCaseTable *&Table = Known[{LocaleID, Upper}];
    if (!Table) {
        static std::mutex Mutex;
        static std::map<std::pair<int32_t, bool>, std::unique_ptr<TCaseTable>> Tables;
        // Taken only on a thread's first request for a key. The table is built under the lock, so
        // it is complete before another thread can pick it up.
        std::lock_guard Guard(Mutex);
        auto &Slot = Tables[{LocaleID, Upper}];
        if (!Slot)
            Slot = std::make_unique<TCaseTable>(BuildCaseTable(LocaleID, Upper));
        Table = Slot.get();
    }
    return *Table;
}

uint8_t MapCase(int32_t LocaleID, uint8_t C, bool Upper)
{
    return CaseTable(LocaleID, Upper)[C];
}

} // namespace

TDataLocale::TDataLocale(int32_t ID, std::string Name, std::string ShortName)
    : FID(ID), FName(std::move(Name)), FShortName(std::move(ShortName))
{
}

// Characters that collate equal keep their code order.
const TLocaleCharMap &TDataLocale::GetCharMap() const
{
    // The map is built on the first call, even from a const object, and concurrent first callers
    // wait until it is complete. Later calls return it unchanged.
    std::call_once(FCharMapOnce, [this] {
        // Starts as the identity, which is already the right order for locale 0. For other locales
        // only the entries from 32 on are sorted, so the control codes keep their places. "e"
        // (0x65) and "é" (0xE9) collate equal here and therefore stay in that order.
        std::iota(FCharMap.begin(), FCharMap.end(), 0);
        if (FID != 0)
            std::stable_sort(FCharMap.begin() + 32, FCharMap.end(), [this](uint8_t A, uint8_t B) {
                return CompareLocaleChars(FID, static_cast<char>(A), static_cast<char>(B)) < 0;
            });
    });
    return FCharMap;
}

const std::vector<TLocaleCatalogueEntry> &LocaleCatalogue()
{
    return Catalogue;
}

std::string ICULocaleName(int32_t LocaleID)
{
    if (LocaleID == GermanPhoneBookID)
        return "de_DE";
    for (const TLocaleCatalogueEntry &Entry : Catalogue)
        if (Entry.ID == LocaleID)
            return Entry.ICUName;
    // An empty name marks an ID the catalogue does not hold; IsLocaleInstalled relies on this.
    return {};
}

// MaxChars limits both texts, and 0 compares them whole. Under a locale other than 0 accents never
// decide, with or without regard to case; under locale 0 each byte counts.
int CompareLocaleStr(int32_t LocaleID, const char *S1, const char *S2, bool CaseInsensitive,
                     int MaxChars)
{
    if (LocaleID != 0)
        return CollateTexts(
            LocaleID, S1, LimitedLength(S1, MaxChars), S2, LimitedLength(S2, MaxChars),
            CaseInsensitive ? TCollation::IgnoreAccentsAndCase : TCollation::IgnoreAccents);
    // The one extra byte is the terminator of S1. For "ab" against "abc" Count is 3, and the third
    // pair, 0 against "c", gives -1. A MaxChars beyond the end does no harm, because the
    // comparison stops at a shared terminator.
    const size_t Count = MaxChars > 0 ? static_cast<size_t>(MaxChars) : std::strlen(S1) + 1;
    if (!CaseInsensitive)
        return CompareAnsiBytes(reinterpret_cast<const uint8_t *>(S1),
                                reinterpret_cast<const uint8_t *>(S2), Count);
    // Copies, because the casing works in place and the caller's texts are const. Folding to upper
    // case also affects the order: "_" (0x5F) comes before "a" (0x61) as bytes, but after its
    // upper-case form "A" (0x41).
    std::string U1(S1, LimitedLength(S1, MaxChars));
    std::string U2(S2, LimitedLength(S2, MaxChars));
    LocaleUpperCase(0, U1);
    LocaleUpperCase(0, U2);
    return CompareAnsiBytes(reinterpret_cast<const uint8_t *>(U1.c_str()),
                            reinterpret_cast<const uint8_t *>(U2.c_str()),
                            MaxChars > 0 ? Count : U1.size() + 1);
}

int CompareLocaleChars(int32_t LocaleID, char C1, char C2)
{
    if (LocaleID == 0) {
        // Compared as unsigned, so that bytes from 128 up come after the ASCII ones even where
        // char is signed.
        const auto B1 = static_cast<uint8_t>(C1);
        const auto B2 = static_cast<uint8_t>(C2);
        return B1 < B2 ? -1 : B1 > B2 ? 1 : 0;
    }
    return CollateTexts(LocaleID, &C1, 1, &C2, 1, TCollation::IgnoreAccents);
}

// Windows-1252 has no lead bytes, so every character is one byte; the
// trail-byte rules of double-byte code pages never come into play.
int CompareLocaleCharAt(int32_t LocaleID, const char *P1, const char *P2)
{
    return CompareLocaleChars(LocaleID, *P1, *P2);
}

void NextLocaleChar(int32_t, const char *&P)
{
    // Stays on the terminator, so a loop that steps once too often does not leave the text.
    if (*P != '\0')
        ++P;
}

// Ends at the first zero byte, while the std::string form converts the full length, zero bytes
// included. Neither changes the length.
void LocaleUpperCase(int32_t LocaleID, char *S)
{
    for (; *S; ++S)
        *S = static_cast<char>(MapCase(LocaleID, static_cast<uint8_t>(*S), true));
}

void LocaleLowerCase(int32_t LocaleID, char *S)
{
    for (; *S; ++S)
        *S = static_cast<char>(MapCase(LocaleID, static_cast<uint8_t>(*S), false));
}

void LocaleUpperCase(int32_t LocaleID, std::string &S)
{
    for (char &C : S)
        C = static_cast<char>(MapCase(LocaleID, static_cast<uint8_t>(C), true));
}

void LocaleLowerCase(int32_t LocaleID, std::string &S)
{
    for (char &C : S)
        C = static_cast<char>(MapCase(LocaleID, static_cast<uint8_t>(C), false));
}

// The user's locale is the program's: Italian.
constexpr int32_t UserLocaleID = 0x0410;

// For names rather than table data: accents count, case does not. The locale is the fixed user
// locale, whatever SetLocaleSettings has stored.
int CompareTextAnsi(const std::string &S1, const std::string &S2)
{
    return CollateTexts(UserLocaleID, S1.data(), S1.size(), S2.data(), S2.size(),
                        TCollation::IgnoreCase);
}

// Compares item by item, so the same texts in another order are not equal. Case is ignored, and
// under a locale other than 0 accents are too.
bool StringListsEqual(int32_t LocaleID, const std::vector<std::string> *List1,
                      const std::vector<std::string> *List2)
{
    // Two null lists are equal; a null list and an empty one are not.
    if (!List1 || !List2)
        return List1 == List2;
    if (List1->size() != List2->size())
        return false;
    for (size_t I = 0; I < List1->size(); ++I)
        if (CompareLocaleStr(LocaleID, (*List1)[I].c_str(), (*List2)[I].c_str(), true) != 0)
            return false;
    return true;
}

// False for 0, which has no ICU name; IsValidLocale accepts that ID separately.
bool IsLocaleInstalled(int32_t LocaleID)
{
    return LocaleID == GermanPhoneBookID || !ICULocaleName(LocaleID).empty();
}

int32_t MakeLongValue(int32_t LangID, int32_t SortID)
{
    // Worked out unsigned, because a sort ID of 0x8000 or more would overflow a signed
    // multiplication. The language is cut to its low 16 bits so that it cannot spill into the sort
    // ID.
    return static_cast<int32_t>(static_cast<uint32_t>(SortID) * 65536u +
                                (static_cast<uint32_t>(LangID) & 0xFFFFu));
}

int32_t MakeLangID(int32_t Primary, int32_t Sub)
{
    // The sub-language starts at bit 10: primary 7 with sub 1 gives 1024 + 7 = 0x0407.
    return (Sub * 1024 + (Primary & 0xFF)) & 0x3FFFF;
}

int32_t PrimaryLangID(int32_t LangID)
{
    return LangID & 0x3FF;
}

int32_t SubLangID(int32_t LangID)
{
    // The mask drops a sort ID in the high word: 0x10407 shifted by 10 is 65, and 65 & 0x3F is 1,
    // the same as for 0x0407.
    return (LangID >> 10) & 0x3F;
}

// ---- Format settings

namespace
{

std::string FromUTF16(const UChar *Text, int32_t Length)
{
    std::string Utf8;
    for (int32_t I = 0; I < Length; ++I)
        base::appendUtf8(Utf8, Text[I]);
    return base::utf8ToCp1252(Utf8);
}

// The fallback also covers a symbol that does not fit the buffer, since ICU reports that as a
// failure.
std::string SymbolText(UNumberFormat *Format, UNumberFormatSymbol Symbol, const char *Fallback)
{
    UChar Buffer[32];
    UErrorCode Status = U_ZERO_ERROR;
    const int32_t Length = unum_getSymbol(Format, Symbol, Buffer, 32, &Status);
    if (U_FAILURE(Status) || Length <= 0)
        return Fallback;
    return FromUTF16(Buffer, Length);
}

// An empty result stands for failure, and callers then keep the name or text they already have.
std::string DateSymbol(UDateFormat *Format, UDateFormatSymbolType Type, int32_t Index)
{
    UChar Buffer[64];
    UErrorCode Status = U_ZERO_ERROR;
    const int32_t Length = udat_getSymbols(Format, Type, Index, Buffer, 64, &Status);
    return U_FAILURE(Status) || Length <= 0 ? std::string() : FromUTF16(Buffer, Length);
}

std::string PatternOf(UDateFormat *Format)
{
    UChar Buffer[128];
    UErrorCode Status = U_ZERO_ERROR;
    // Passing false asks for the standard pattern letters instead of localized ones, and
    // WindowsDatePattern depends on that when it looks for "y" and "E".
    const int32_t Length = udat_toPattern(Format, false, Buffer, 128, &Status);
    return U_FAILURE(Status) || Length <= 0 ? std::string() : FromUTF16(Buffer, Length);
}

// An ICU date pattern in the platform's letters: the year always with four
// digits, "E" as day names, quoted literals kept.
std::string WindowsDatePattern(const std::string &Pattern, const char *Fallback)
{
    if (Pattern.empty())
        return Fallback;
    std::string Result;
    for (size_t I = 0; I < Pattern.size();) {
        const char C = Pattern[I];
        size_t Run = 1;
        while (I + Run < Pattern.size() && Pattern[I + Run] == C)
            ++Run;
        if (C == 'y')
            Result += "yyyy";
        else if (C == 'E')
            Result += Run >= 4 ? "dddd" : "ddd";
        else if (C == '\'')
            Result.append(Run / 2, '\'');
        else
            Result.append(Run, C);
        I += Run;
    }
    return Result;
}

// Takes the first character that is not an ASCII letter, a blank or a quote: "." for "dd.MM.yy",
// ":" for "HH:mm". An empty pattern gives the fallback.
char FirstSeparator(const std::string &Pattern, char Fallback)
{
    for (const char C : Pattern)
        if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z')) && C != ' ' && C != '\'')
            return C;
    return Fallback;
}

void FillNames(TLocaleSettings &Settings, int32_t LocaleID)
{
    static constexpr const char *ShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr const char *LongMonths[] = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
    static constexpr const char *ShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *LongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
    // The English names go in first, so each slot has a text before ICU is asked. A symbol ICU
    // cannot supply, or a format that fails to open, leaves the English one standing.
    for (int I = 0; I < 12; ++I) {
        Settings.ShortMonthNames[static_cast<size_t>(I)] = ShortMonths[I];
        Settings.LongMonthNames[static_cast<size_t>(I)] = LongMonths[I];
    }
    for (int I = 0; I < 7; ++I) {
        Settings.ShortDayNames[static_cast<size_t>(I)] = ShortDays[I];
        Settings.LongDayNames[static_cast<size_t>(I)] = LongDays[I];
    }
    if (LocaleID == 0)
        return;
    UErrorCode Status = U_ZERO_ERROR;
    const std::string Locale = ICULocaleName(LocaleID);
    UDateFormat *Format =
        udat_open(UDAT_NONE, UDAT_SHORT, Locale.c_str(), nullptr, 0, nullptr, 0, &Status);
    if (U_FAILURE(Status))
        return;
    for (int I = 0; I < 12; ++I) {
        if (auto Name = DateSymbol(Format, UDAT_SHORT_MONTHS, I); !Name.empty())
            Settings.ShortMonthNames[static_cast<size_t>(I)] = Name;
        if (auto Name = DateSymbol(Format, UDAT_MONTHS, I); !Name.empty())
            Settings.LongMonthNames[static_cast<size_t>(I)] = Name;
    }
    // ICU numbers the week days from 1 (Sunday).
    for (int I = 0; I < 7; ++I) {
        if (auto Name = DateSymbol(Format, UDAT_SHORT_WEEKDAYS, I + 1); !Name.empty())
            Settings.ShortDayNames[static_cast<size_t>(I)] = Name;
        if (auto Name = DateSymbol(Format, UDAT_WEEKDAYS, I + 1); !Name.empty())
            Settings.LongDayNames[static_cast<size_t>(I)] = Name;
    }
    udat_close(Format);
}

// UDAT_NONE for one of the two styles leaves that part out of the pattern. On failure the result
// is empty, which WindowsDatePattern and FirstSeparator both answer with their fallbacks.
std::string FormatPattern(const std::string &Locale, UDateFormatStyle Time, UDateFormatStyle Date)
{
    UErrorCode Status = U_ZERO_ERROR;
    UDateFormat *Format = udat_open(Time, Date, Locale.c_str(), nullptr, 0, nullptr, 0, &Status);
    if (U_FAILURE(Status))
        return {};
    std::string Pattern = PatternOf(Format);
    udat_close(Format);
    return Pattern;
}

} // namespace

TLocaleSettings DefaultLocaleSettings(int32_t LocaleID)
{
    TLocaleSettings Settings;
    FillNames(Settings, LocaleID);
    // Locale 0 ends here with the English names and the defaults the structure itself carries.
    if (LocaleID == 0 || !IsLocaleInstalled(LocaleID))
        return Settings;
    const std::string Locale = ICULocaleName(LocaleID);

    UErrorCode Status = U_ZERO_ERROR;
    UNumberFormat *Currency =
        unum_open(UNUM_CURRENCY, nullptr, 0, Locale.c_str(), nullptr, &Status);
    if (U_SUCCESS(Status)) {
        Settings.CurrencyString = SymbolText(Currency, UNUM_CURRENCY_SYMBOL, "$");
        const std::string Thousands = SymbolText(Currency, UNUM_GROUPING_SEPARATOR_SYMBOL, ",");
        const std::string Decimal = SymbolText(Currency, UNUM_DECIMAL_SEPARATOR_SYMBOL, ".");
        // A separator that is not one Windows-1252 character (a narrow
        // no-break space) becomes the plain blank or the fallback.
        Settings.ThousandSeparator = Thousands.size() == 1 ? Thousands[0] : ' ';
        // The separator fields hold a single char, so a longer text cannot be stored and gives way
        // to the point.
        Settings.DecimalSeparator = Decimal.size() == 1 ? Decimal[0] : '.';
        Settings.CurrencyDecimals = unum_getAttribute(Currency, UNUM_FRACTION_DIGITS);
        unum_close(Currency);
    } else {
        Settings.CurrencyString.assign(1, '$');
    }

    const std::string ShortDate = FormatPattern(Locale, UDAT_NONE, UDAT_SHORT);
    Settings.ShortDateFormat = WindowsDatePattern(ShortDate, "M/d/yyyy");
    // Read from the ICU pattern itself, before its letters are converted; "dd/MM/yy" gives "/".
    Settings.DateSeparator = FirstSeparator(ShortDate, '/');
    Settings.LongDateFormat =
        WindowsDatePattern(FormatPattern(Locale, UDAT_NONE, UDAT_FULL), "dddd, MMMM dd, yyyy");

    const std::string ShortTime = FormatPattern(Locale, UDAT_SHORT, UDAT_NONE);
    // In ICU patterns "a" stands for the AM/PM marker. "h:mm a" therefore leads to "h:mm AMPM" and
    // "h:mm:ss AMPM", while "HH:mm" leads to "hh:mm" and "hh:mm:ss".
    const bool TwelveHour = ShortTime.find('a') != std::string::npos;
    const bool LeadingZero =
        ShortTime.find("HH") != std::string::npos || ShortTime.find("hh") != std::string::npos;
    const std::string Hours = LeadingZero ? "hh" : "h";
    const std::string Suffix = TwelveHour ? " AMPM" : "";
    Settings.TimeSeparator = FirstSeparator(ShortTime, ':');
    // The ":" is a format letter that is replaced by the process's time separator on output. It is
    // written here even if TimeSeparator has just become another character.
    Settings.ShortTimeFormat = Hours + ":mm" + Suffix;
    Settings.LongTimeFormat = Hours + ":mm:ss" + Suffix;
    if (TwelveHour) {
        UDateFormat *Format =
            udat_open(UDAT_SHORT, UDAT_NONE, Locale.c_str(), nullptr, 0, nullptr, 0, &Status);
        if (U_SUCCESS(Status)) {
            // Index 0 is the morning marker and 1 the afternoon one. An empty symbol leaves the
            // structure's default in place.
            if (auto Am = DateSymbol(Format, UDAT_AM_PMS, 0); !Am.empty())
                Settings.TimeAMString = Am;
            if (auto Pm = DateSymbol(Format, UDAT_AM_PMS, 1); !Pm.empty())
                Settings.TimePMString = Pm;
            udat_close(Format);
        }
    }
    return Settings;
}

// Built from the user's locale on the first call. Callers get a reference to the one shared copy,
// so a change made through it shows up wherever the settings are read afterwards.
TLocaleSettings &ProcessFormatSettings()
{
    static TLocaleSettings Settings = DefaultLocaleSettings(UserLocaleID);
    return Settings;
}

// ---- The engine's catalogue

void TDataEngine::PopulateLocales()
{
    // Cleared first, so that a second call rebuilds the list instead of doubling it. This destroys
    // the old locale objects, and character map references obtained from them end with them.
    FLocaleList.clear();
    for (const TLocaleCatalogueEntry &Entry : Catalogue) {
        // Held by pointer because the once flag inside a locale can be neither copied nor moved,
        // while the sort below has to rearrange the entries.
        FLocaleList.push_back(std::make_unique<TDataLocale>(Entry.ID, Entry.Name, Entry.ShortName));
        // True only for 0x0407: the other German entries, 0x0807, 0x0C07 and 0x1007, have
        // sub-languages 2, 3 and 4. The phone book locale is added as a second German entry with
        // the ID 0x10407.
        if (PrimaryLangID(Entry.ID) == 7 && SubLangID(Entry.ID) == 1)
            FLocaleList.push_back(std::make_unique<TDataLocale>(
                MakeLongValue(MakeLangID(7, 1), 1), "German (German Phone Book)", "DEP"));
    }
    std::stable_sort(FLocaleList.begin(), FLocaleList.end(), [](const auto &A, const auto &B) {
        return CollateTexts(UserLocaleID, A->Name().data(), A->Name().size(), B->Name().data(),
                            B->Name().size(), TCollation::Full) < 0;
    });
    // Inserted after the sort so that it stays in front whatever its name. GetLocaleCharMap falls
    // back on the first entry and needs it to be this one.
    FLocaleList.insert(FLocaleList.begin(),
                       std::make_unique<TDataLocale>(0, "ANSI Standard", "ANSI"));
}

bool TDataEngine::IsValidLocale(int32_t LocaleID) const
{
    // Goes by the catalogue table and not by the list, so it works before PopulateLocales has run.
    return LocaleID == 0 || IsLocaleInstalled(LocaleID);
}

bool TDataEngine::IsValidLocaleConstant(const std::string &LocaleConstant) const
{
    // The name has to match in full, accents included, but not in case.
    for (const auto &Locale : FLocaleList)
        if (CompareTextAnsi(Locale->Name(), LocaleConstant) == 0)
            return true;
    return false;
}

int32_t TDataEngine::ConvertLocaleConstantToID(const std::string &LocaleConstant) const
{
    for (const auto &Locale : FLocaleList)
        if (CompareTextAnsi(Locale->Name(), LocaleConstant) == 0)
            return Locale->ID();
    // 0 is also the ID of "ANSI Standard", so an unknown name looks the same as that one.
    // IsValidLocaleConstant tells the two apart.
    return 0;
}

std::string TDataEngine::ConvertIDToLocaleConstant(int32_t LocaleID) const
{
    for (const auto &Locale : FLocaleList)
        if (Locale->ID() == LocaleID)
            return Locale->Name();
    return {};
}

const TLocaleCharMap &TDataEngine::GetLocaleCharMap(int32_t LocaleID) const
{
    // Serves calls made while the list is still empty. It is static because a reference to its map
    // is returned.
    static const TDataLocale Identity(0, "ANSI Standard", "ANSI");
    for (const auto &Locale : FLocaleList)
        if (Locale->ID() == LocaleID)
            return Locale->GetCharMap();
    // An unknown ID gets the map of the first entry, which is the identity order once
    // PopulateLocales has run.
    return FLocaleList.empty() ? Identity.GetCharMap() : FLocaleList.front()->GetCharMap();
}

void TDataEngine::GetLocaleNames(std::vector<std::pair<std::string, int32_t>> &List) const
{
    // Whatever the caller's list held is dropped. The order is that of the engine's list: "ANSI
    // Standard" first, then the others by name.
    List.clear();
    for (const auto &Locale : FLocaleList)
        List.emplace_back(Locale->Name(), Locale->ID());
}

void TDataEngine::GetDefaultLocaleSettings(int32_t LocaleID, TLocaleSettings &Settings) const
{
    // Worked out afresh from the locale, so changes made through SetLocaleSettings do not show
    // here; GetLocaleSettings returns those.
    Settings = DefaultLocaleSettings(LocaleID);
}

void TDataEngine::GetLocaleSettings(TLocaleSettings &Settings) const
{
    Settings = ProcessFormatSettings();
}

void TDataEngine::SetLocaleSettings(const TLocaleSettings &NewLocaleSettings)
{
    // Replaces the settings for the whole process, not just for this engine object.
    ProcessFormatSettings() = NewLocaleSettings;
}

} // namespace storage
