#pragma once
// Locales of the tables: the catalogue entries (TDataLocale), the character
// maps of their collations, the comparison and casing routines every part of
// the engine uses, and the format settings used by the upgrade of old tables.
//
// Identifiers are Windows locale identifiers. Identifier 0, "ANSI Standard",
// compares bytes. The others compare through ICU collators set up like the
// Windows string sort that ignores non-spacing marks: accents never decide,
// letter case does only when asked, punctuation sorts as characters. Every
// locale's 8-bit texts are Windows-1252, which has no double-byte characters.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace storage
{

class TDataEngine;

// Positions 0-31 map to themselves; 32-255 hold the characters 32-255 in
// collation order, lowest first.
using TLocaleCharMap = std::array<uint8_t, 256>;

class TDataLocale
{
public:
    TDataLocale(int32_t ID, std::string Name, std::string ShortName);

    int32_t ID() const { return FID; }
    const std::string &Name() const { return FName; }
    const std::string &ShortName() const { return FShortName; }
    // Built once, on first use.
    const TLocaleCharMap &GetCharMap() const;

private:
    int32_t FID;
    std::string FName;
    std::string FShortName;
    mutable TLocaleCharMap FCharMap{};
    mutable std::once_flag FCharMapOnce;
};

// The process's format settings, which the upgrade of old tables switches to
// the defaults of a table's locale while it converts.
struct TLocaleSettings {
    std::string CurrencyString;
    int32_t CurrencyFormat = 0;
    int32_t NegCurrFormat = 0;
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
    int32_t CurrencyDecimals = 2;
    char DateSeparator = '-';
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongDateFormat = "dddd, mmmm dd, yyyy";
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string ShortTimeFormat = "hh:mm";
    std::string LongTimeFormat = "hh:mm:ss";
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames; // Sunday first
    std::array<std::string, 7> LongDayNames;
};

// A catalogue entry before it becomes a TDataLocale.
struct TLocaleCatalogueEntry {
    int32_t ID;
    const char *Name;
    const char *ShortName;
    const char *ICUName;
};
// The locales the engine knows besides "ANSI Standard", in no particular
// order.
const std::vector<TLocaleCatalogueEntry> &LocaleCatalogue();
// The ICU locale name of an identifier; empty for 0 or an unknown one.
std::string ICULocaleName(int32_t LocaleID);

// ---- Comparison and casing (zero-terminated 8-bit texts)
// -1, 0 or 1. MaxChars 0 compares the whole texts.
int CompareLocaleStr(int32_t LocaleID, const char *S1, const char *S2, bool CaseInsensitive,
                     int MaxChars = 0);
int CompareLocaleChars(int32_t LocaleID, char C1, char C2);
int CompareLocaleCharAt(int32_t LocaleID, const char *P1, const char *P2);
void NextLocaleChar(int32_t LocaleID, const char *&P);
void LocaleUpperCase(int32_t LocaleID, char *S);
void LocaleLowerCase(int32_t LocaleID, char *S);
void LocaleUpperCase(int32_t LocaleID, std::string &S);
void LocaleLowerCase(int32_t LocaleID, std::string &S);
// Case-insensitive comparison of names (tables, files, functions, locales).
int CompareTextAnsi(const std::string &S1, const std::string &S2);
bool StringListsEqual(int32_t LocaleID, const std::vector<std::string> *List1,
                      const std::vector<std::string> *List2);
bool IsLocaleInstalled(int32_t LocaleID);

int32_t MakeLongValue(int32_t LangID, int32_t SortID);
int32_t MakeLangID(int32_t Primary, int32_t Sub);
int32_t PrimaryLangID(int32_t LangID);
int32_t SubLangID(int32_t LangID);

// ---- Process format settings
// The defaults of identifier 0 as the record's initial values.
TLocaleSettings DefaultLocaleSettings(int32_t LocaleID);
// The process's settings; they start as the Italian locale's (the program's
// conventions), and change only under the engine's locale-settings section.
TLocaleSettings &ProcessFormatSettings();

} // namespace storage
