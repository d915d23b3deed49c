/*
 * Turns the text of an SQL-style expression into a tree of TExpToken nodes by recursive descent.
 * NextToken keeps one current token, the text from FTokenPtr up to FPtr with its kind in FToken.
 * ParseExpression1 to ParseExpression8 go from the loosest binding level to the tightest, and each
 * leaves the first token it did not use as the current one. An operator's node is taken with
 * MarkSaveToken and GetNewExpToken before its right operand is parsed, because there is just one
 * mark. SetExpression comes first, then one NextToken, then a parse method, as ParseFilterText
 * does.
 */
#include "tables/cursor/expressions/expression_parser.h"

#include "tables/cursor/expressions/value_kinds.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/locales.h"
#include "tables/storage/values/number_utils.h"
#include "tables/storage/values/string_utils.h"
#include "tables/storage/values/value_texts.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace cursor
{

using namespace storage;

namespace
{

// Bytes 128 to 254 count as letters, so names may hold characters outside ASCII. The cast is
// needed because char may be signed, and such bytes would then compare as negative; byte 255 is
// left out.
bool IsIdentifierStart(char C)
{
    const auto U = static_cast<unsigned char>(C);
    return (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U == '_' || (U >= 128 && U <= 254);
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// Digits and the marks ! $ @ may continue a name but not begin one, so "A1$" is a single
// identifier while "1A" starts as a number.
bool IsIdentifierPart(char C)
{
    return IsIdentifierStart(C) || IsDigit(C) || C == '!' || C == '$' || C == '@';
}

bool IsLineBreak(char C)
{
    return C == '\n' || C == '\r';
}

// A data size is set only when the type has a fixed one. For blobs, and for types whose
// ValueSizeOfType is 0, the node keeps the size it had, so a caller that needs another size must
// set it after this call.
void SetType(TExpToken &Node, uint8_t DataType, uint8_t SubType = fstNone)
{
    Node.DataType = DataType;
    Node.SubType = SubType;
    if (const int32_t Size = DataType == ftBlob ? 0 : ValueSizeOfType(DataType))
        Node.SetDataSize(Size);
}

// Builds a NULL that has no token of its own in the text, so Line and Column are not filled in
// here; ParseExtendedPredicate sets them afterwards.
TExpTokenPtr NullConstant(const std::string &Literal, uint8_t DataType)
{
    auto Node = std::make_unique<TExpToken>();
    Node->TokenType = etCONST;
    Node->TokenOperator = eoCONST;
    Node->TokenLiteral = Literal;
    Node->IsNull = true;
    SetType(*Node, DataType);
    return Node;
}

// Halves doubled quotes. One quote of a pair is erased and the search goes on behind the one that
// stays, so a survivor is never paired again: a run of four quotes becomes three, then two, and
// not one.
std::string Undoubled(std::string Text, char Quote)
{
    const char Pair[] = {Quote, Quote, 0};
    for (size_t At = Text.find(Pair); At != std::string::npos; At = Text.find(Pair, At + 1))
        Text.erase(At, 1);
    return Text;
}

// The argument shapes that ParseFunction knows. In the notes, e1 and e5 stand for ParseExpression1
// and ParseExpression5, primary stands for ParseExpression8, and "Keyword|," means that either the
// word or a comma separates the arguments.
enum TFunctionForm : uint8_t {
    ffAggregate,   // ( e5 ), COUNT also ( * ), LIST ( e5 [, e5] )
    ffOne,         // ( e5 )
    ffTwo,         // ( e5 Keyword|, e5 ), or "," alone without a keyword
    ffSubstring,   // ( e5 FROM|, e5 [FOR|, e5] )
    ffReplace,     // ( e5 WITH|, e5 IN|, e5 )
    ffCast,        // ( e1 AS|, type )
    ffTrim,        // ( LEADING|TRAILING|BOTH primary FROM|, e5 )
    ffShortTrim,   // ( e5 ), the blank inserted as the character to remove
    ffExtract,     // ( part FROM|, e5 )
    ffRound,       // ( e5 [TO|, primary] )
    ffNoArguments, // nothing or ( )
    ffRand,        // nothing, ( ), ( RANGE e5 ), ( e5 )
    ffChoice,      // ( e1 THEN|, e1 ELSE|, e1 )
    ffTwoFull,     // ( e1 , e1 )
    ffList,        // ( e1 { , e1 } )
    ffCase,        // CASE ... END
    ffTextSearch,  // ( e5 IN|, primary )
    ffPrimary,     // ( primary )
};

} // namespace

// One row of the function table. A PresetType of 0 leaves the result type unset while parsing.
// Keyword is read for ffTwo alone; the other forms name their separators in ParseFunction.
struct TExpressionParser::TFunctionSyntax {
    const char *Name;
    TExpOperator Operator;
    TFunctionForm Form;
    uint8_t PresetType = 0;
    const char *Keyword = nullptr;
};

namespace
{

// Synonyms share an operator, as LOWER and LCASE do. The operators given for TRIM and EXTRACT are
// starting values that ParseFunction replaces once it has read the word inside the brackets. A
// name listed here is taken as a function wherever it stands unquoted as an operand, so a column
// called LEFT must be written in double quotes or square brackets.
constexpr TExpressionParser::TFunctionSyntax Functions[] = {
    {"SUM", eoSUM, ffAggregate},
    {"RUNSUM", eoRUNSUM, ffAggregate},
    {"AVG", eoAVG, ffAggregate},
    {"STDDEV", eoSTDDEV, ffAggregate},
    {"MIN", eoMIN, ffAggregate},
    {"MAX", eoMAX, ffAggregate},
    {"COUNT", eoCOUNT, ffAggregate},
    {"LIST", eoLIST, ffAggregate},
    {"LOWER", eoLOWER, ffOne, ftString},
    {"LCASE", eoLOWER, ffOne, ftString},
    {"UPPER", eoUPPER, ffOne, ftString},
    {"UCASE", eoUPPER, ffOne, ftString},
    {"LEFT", eoLEFT, ffTwo, ftString, "FOR"},
    {"RIGHT", eoRIGHT, ffTwo, ftString, "FOR"},
    {"REPEAT", eoREPEAT, ffTwo, ftString, "FOR"},
    {"CONCAT", eoCONCAT, ffTwo, ftString, "WITH"},
    {"LENGTH", eoLENGTH, ffOne, ftInteger},
    {"SUBSTRING", eoSUBSTRING, ffSubstring, ftString},
    {"REPLACE", eoREPLACE, ffReplace, ftString},
    {"POS", eoPOS, ffTwo, ftInteger, "IN"},
    {"POSITION", eoPOS, ffTwo, ftInteger, "IN"},
    {"OCCURS", eoOCCURS, ffTwo, ftInteger, "IN"},
    {"CAST", eoCAST, ffCast},
    {"TRIM", eoTRIMBOTH, ffTrim, ftString},
    {"ALLTRIM", eoTRIMBOTH, ffShortTrim, ftString},
    {"LTRIM", eoTRIMLEADING, ffShortTrim, ftString},
    {"RTRIM", eoTRIMTRAILING, ffShortTrim, ftString},
    {"EXTRACT", eoEXTRACTYEAR, ffExtract, ftInteger},
    {"YEARSFROMMSECS", eoMSECSYEARS, ffOne, ftInteger},
    {"DAYSFROMMSECS", eoMSECSDAYS, ffOne, ftInteger},
    {"HOURSFROMMSECS", eoMSECSHOURS, ffOne, ftInteger},
    {"MINSFROMMSECS", eoMSECSMINS, ffOne, ftInteger},
    {"SECSFROMMSECS", eoMSECSSECS, ffOne, ftInteger},
    {"MSECSFROMMSECS", eoMSECSMSECS, ffOne, ftInteger},
    {"ABS", eoABS, ffOne},
    {"ROUND", eoROUND, ffRound},
    {"TRUNCATE", eoTRUNCATE, ffRound},
    {"TRUNC", eoTRUNCATE, ffRound},
    {"MOD", eoMOD, ffTwo},
    {"ACOS", eoACOS, ffOne, ftFloat},
    {"ASIN", eoASIN, ffOne, ftFloat},
    {"ATAN", eoATAN, ffOne, ftFloat},
    {"COS", eoCOS, ffOne, ftFloat},
    {"COT", eoCOT, ffOne, ftFloat},
    {"DEGREES", eoDEGREES, ffOne, ftFloat},
    {"EXP", eoEXP, ffOne, ftFloat},
    {"LOG", eoLOG, ffOne, ftFloat},
    {"LOG10", eoLOG10, ffOne, ftFloat},
    {"RADIANS", eoRADIANS, ffOne, ftFloat},
    {"SIN", eoSIN, ffOne, ftFloat},
    {"SQRT", eoSQRT, ffOne, ftFloat},
    {"TAN", eoTAN, ffOne, ftFloat},
    {"ATAN2", eoATAN2, ffTwo, ftFloat},
    {"CEILING", eoCEILING, ffOne, ftLargeInt},
    {"CEIL", eoCEILING, ffOne, ftLargeInt},
    {"FLOOR", eoFLOOR, ffOne, ftLargeInt},
    {"PI", eoPI, ffNoArguments, ftFloat},
    {"POWER", eoPOWER, ffTwo, ftFloat, "TO"},
    {"RAND", eoRAND, ffRand, ftFloat},
    {"SIGN", eoSIGN, ffOne, ftInteger},
    {"IF", eoIF, ffChoice},
    {"IFNULL", eoIFNULL, ffChoice},
    {"NULLIF", eoNULLIF, ffTwoFull},
    {"COALESCE", eoCOALESCE, ffList},
    {"CASE", eoCASE, ffCase},
    {"TEXTSEARCH", eoTEXTSEARCH, ffTextSearch, ftBoolean},
    {"TEXTOCCURS", eoTEXTOCCURS, ffTextSearch, ftWord},
    {"LASTAUTOINC", eoLASTAUTOINC, ffPrimary, ftInteger},
    {"IDENT_CURRENT", eoIDENTCURRENT, ffPrimary, ftInteger},
    {"CURRENT_DATE", eoCURDATE, ffNoArguments, ftDate},
    {"CURRENT_TIME", eoCURTIME, ffNoArguments, ftTime},
    {"CURRENT_TIMESTAMP", eoCURTIMESTAMP, ffNoArguments, ftTimeStamp},
    {"CURRENT_GUID", eoCURGUID, ffNoArguments, ftString},
};

// The first matching row wins. Null means that the name is not built in, and ParseExpression8 then
// tries custom functions and field names.
const TExpressionParser::TFunctionSyntax *FindFunction(const std::string &Name)
{
    for (const auto &Function : Functions)
        if (CompareTextAnsi(Name, Function.Name) == 0)
            return &Function;
    return nullptr;
}

// EXTRACT's parts, in the order of their operators.
constexpr const char *ExtractParts[] = {"YEAR",      "MONTH", "WEEK",   "DAY",    "DAYOFWEEK",
                                        "DAYOFYEAR", "HOUR",  "MINUTE", "SECOND", "MSECOND"};

// Maps the SQL name of a type to the storage type and subtype that ParseDataTypeExpression puts on
// a node.
struct TTypeName {
    const char *Name;
    uint8_t DataType;
    uint8_t SubType;
    // None reads no brackets at all, Required demands one size in brackets, and Optional reads two
    // values, but only if an opening bracket follows the name.
    enum { None, Optional, Required } Sizes;
};

// Several names may lead to the same pair of types, such as DECIMAL and NUMERIC; the name that was
// written is not kept in the type. CHAR and VARCHAR differ in the subtype alone.
constexpr TTypeName TypeNames[] = {
    {"SMALLINT", ftSmallInt, fstNone, TTypeName::None},
    {"WORD", ftWord, fstNone, TTypeName::None},
    {"INTEGER", ftInteger, fstNone, TTypeName::None},
    {"INT", ftInteger, fstNone, TTypeName::None},
    {"LARGEINT", ftLargeInt, fstNone, TTypeName::None},
    {"AUTOINC", ftInteger, fstAutoInc, TTypeName::None},
    {"DECIMAL", ftBcd, fstNone, TTypeName::Optional},
    {"NUMERIC", ftBcd, fstNone, TTypeName::Optional},
    {"FLOAT", ftFloat, fstNone, TTypeName::Optional},
    {"MONEY", ftFloat, fstMoney, TTypeName::None},
    {"CHARACTER", ftString, fstFixedChar, TTypeName::Required},
    {"CHAR", ftString, fstFixedChar, TTypeName::Required},
    {"VARCHAR", ftString, fstNone, TTypeName::Required},
    {"WIDECHAR", ftString, fstWideChar, TTypeName::Required},
    {"GUID", ftString, fstGuid, TTypeName::None},
    {"BYTES", ftBytes, fstNone, TTypeName::Required},
    {"BINARY", ftBytes, fstNone, TTypeName::Required},
    {"VARBYTES", ftVarBytes, fstNone, TTypeName::Required},
    {"VARBINARY", ftVarBytes, fstNone, TTypeName::Required},
    {"DATE", ftDate, fstNone, TTypeName::None},
    {"TIME", ftTime, fstNone, TTypeName::None},
    {"TIMESTAMP", ftTimeStamp, fstNone, TTypeName::None},
    {"BOOLEAN", ftBoolean, fstNone, TTypeName::None},
    {"BOOL", ftBoolean, fstNone, TTypeName::None},
    {"BIT", ftBoolean, fstNone, TTypeName::None},
    {"BLOB", ftBlob, fstNone, TTypeName::None},
    {"LONGVARBINARY", ftBlob, fstNone, TTypeName::None},
    {"LONGVARCHAR", ftBlob, fstMemo, TTypeName::None},
    {"MEMO", ftBlob, fstMemo, TTypeName::None},
    {"GRAPHIC", ftBlob, fstGraphic, TTypeName::None},
};

} // namespace

// Counts one level of brackets or function calls for as long as it lives.
class TExpressionParser::TNestingGuard
{
public:
    // Recursion is bounded here so that deeply nested input ends in an error and not in an
    // exhausted stack.
    explicit TNestingGuard(TExpressionParser &Parser) : FParser(Parser)
    {
        // A constructor that throws gets no destructor call, so the count has to be taken back by
        // hand before the error is raised.
        if (++FParser.FNesting > MaxNesting) {
            --FParser.FNesting;
            FParser.NestingError();
        }
    }
    ~TNestingGuard() { --FParser.FNesting; }
    TNestingGuard(const TNestingGuard &) = delete;
    TNestingGuard &operator=(const TNestingGuard &) = delete;

private:
    TExpressionParser &FParser;
};

// ---- Text and scanning

void TExpressionParser::SetExpression(const std::string &ExpressionBuffer, int32_t LineOffset,
                                      int32_t ColumnOffset)
{
    // Going through c_str cuts the text at its first zero character, which matches the scanner,
    // where a zero character means the end.
    FText.assign(ExpressionBuffer.c_str());
    FPtr = FTokenPtr = FSaveTokenPtr = FLastPtr = FLinePtr = FSaveLinePtr = 0;
    // Lines and columns are reported relative to the offsets given, so an expression cut out of a
    // longer text can still report positions in that text.
    FCurLine = FCurSaveTokenLine = LineOffset;
    FColumnOffset = ColumnOffset;
    // No token has been read yet: tcEnd stays current until the caller calls NextToken, and a
    // parse method called before that would see an empty expression.
    FToken = tcEnd;
    FNesting = 0;
}

// Reading past the end yields a zero character, so the scanner can look one character ahead
// without checking bounds.
char TExpressionParser::Peek(size_t Offset) const
{
    const size_t At = FPtr + Offset;
    return At < FText.size() ? FText[At] : '\0';
}

// LineStart is the position just behind the line break; columns are measured from it.
void TExpressionParser::NewLine(size_t LineStart)
{
    ++FCurLine;
    FLinePtr = LineStart;
}

// With a column offset of 1, a token that begins 4 characters after the line start is reported in
// column 5.
int32_t TExpressionParser::TokenColumn() const
{
    return static_cast<int32_t>(FTokenPtr - FLinePtr) + FColumnOffset;
}

// Loops because blanks, line breaks and both kinds of comment may follow each other in any order.
// It returns at the first character that can begin a token, or at the end of the text.
void TExpressionParser::SkipBlanksAndComments()
{
    for (;;) {
        const char C = Peek();
        if (C == '\r' || C == '\n') {
            // A carriage return with a line feed behind it is one line break; taken as two, it
            // would put every later line number out by one.
            FPtr += C == '\r' && Peek(1) == '\n' ? 2 : 1;
            NewLine(FPtr);
        } else if (C >= 1 && C <= 32) {
            ++FPtr;
        } else if (C == '-' && Peek(1) == '-') {
            // Stops in front of the line break and leaves it to the next round of the loop, which
            // counts the line.
            while (Peek() != '\0' && !IsLineBreak(Peek()))
                ++FPtr;
        } else if (C == '/' && Peek(1) == '*') {
            FPtr += 2;
            while (!(Peek() == '*' && Peek(1) == '/')) {
                if (Peek() == '\0') {
                    // The comment ran to the end of the text: the "/" that
                    // closes it is what is missing.
                    FTokenPtr = FPtr;
                    FToken = tcEnd;
                    ExpectedCharError('/');
                }
                // Line breaks inside a comment must be counted as well, or positions behind it
                // would be wrong.
                if (IsLineBreak(Peek())) {
                    FPtr += Peek() == '\r' && Peek(1) == '\n' ? 2 : 1;
                    NewLine(FPtr);
                } else {
                    ++FPtr;
                }
            }
            FPtr += 2;
        } else {
            return;
        }
    }
}

// Starts on the opening quote and ends behind the closing one. A quoted token has to close on its
// own line; a line break or the end of the text raises an error that is placed at the opening
// quote, since FTokenPtr still points there.
void TExpressionParser::ScanQuoted(char Closing, bool Escapes)
{
    ++FPtr;
    for (;;) {
        const char C = Peek();
        if (C == '\0' || IsLineBreak(C))
            ExpectedCharError(Closing);
        ++FPtr;
        if (C != Closing)
            continue;
        // A doubled closing quote belongs to the text, so 'it''s' is one token. The pair is only
        // stepped over here; TokenAsString reduces it to one.
        if (Escapes && Peek() == Closing) {
            ++FPtr;
            continue;
        }
        return;
    }
}

// Finds where a number ends without checking that it is well formed. Digits alone give tcInteger;
// a dot or an E makes it tcFloat. "1.2.3" is taken as one token, and it is left to the conversion
// in ParseConstant to refuse it.
void TExpressionParser::ScanNumber()
{
    FToken = tcInteger;
    while (IsDigit(Peek()))
        ++FPtr;
    const char C = Peek();
    if (C != '.' && C != 'E' && C != 'e')
        return;
    FToken = tcFloat;
    for (;;) {
        const char D = Peek();
        if (IsDigit(D) || D == '.') {
            ++FPtr;
        } else if (D == 'E' || D == 'e') {
            ++FPtr;
            // A sign belongs to the number only directly behind the E: "2E-3" is one token,
            // whereas "2-3" is three.
            if (Peek() == '+' || Peek() == '-')
                ++FPtr;
        } else {
            return;
        }
    }
}

// At the end of the text the position no longer moves, so further calls keep giving tcEnd.
char TExpressionParser::NextToken()
{
    // FLastPtr takes the end of the previous token, before the blanks and comments that follow it
    // are skipped.
    FLastPtr = FPtr;
    SkipBlanksAndComments();
    FTokenPtr = FPtr;
    const char C = Peek();
    if (C == '\0') {
        FToken = tcEnd;
    } else if (IsIdentifierStart(C)) {
        FToken = tcIdentifier;
        while (IsIdentifierPart(Peek()))
            ++FPtr;
    } else if (C == '#') {
        // The digits are optional at this stage; ParseConstant refuses a lone # or a code above
        // 255.
        FToken = tcCharCode;
        ++FPtr;
        while (IsDigit(Peek()))
            ++FPtr;
    } else if (C == '\'') {
        FToken = tcString;
        ScanQuoted('\'', true);
    } else if (C == '"') {
        FToken = tcQuotedName;
        ScanQuoted('"', true);
    } else if (C == '[') {
        FToken = tcBracketName;
        // Square brackets know no doubling, so the first closing bracket ends the name.
        ScanQuoted(']', false);
    } else if (IsDigit(C)) {
        ScanNumber();
    } else if (C == '.' && IsDigit(Peek(1))) {
        // A dot counts as the start of a number only if a digit follows; otherwise it becomes a
        // token of its own, which ParseFieldName reads as the qualifier dot. Unlike in ScanNumber,
        // a second dot ends the token, so ".5.6" gives ".5" and ".6".
        FToken = tcFloat;
        ++FPtr;
        for (;;) {
            const char D = Peek();
            if (IsDigit(D)) {
                ++FPtr;
            } else if (D == 'E' || D == 'e') {
                ++FPtr;
                if (Peek() == '+' || Peek() == '-')
                    ++FPtr;
            } else {
                break;
            }
        }
    } else {
        // Any other character is its own token kind, which is why the parser can compare FToken
        // with '=' or '('. Operators of two characters arrive as two tokens and are joined by the
        // parse methods.
        FToken = C;
        ++FPtr;
    }
    return FToken;
}

// ---- Token helpers

std::string TExpressionParser::TokenLiteralString() const
{
    // The raw source text of the current token, quotes included.
    return FText.substr(FTokenPtr, FPtr - FTokenPtr);
}

std::string TExpressionParser::SaveTokenLiteralString() const
{
    // Runs from the marked token to the end of the current one, with whatever stands between them.
    // This is how "NOT LIKE" or "T.Name" becomes one literal, but it has to be called while the
    // last wanted token is still current; one NextToken later it would include a token too many.
    return FText.substr(FSaveTokenPtr, FPtr - FSaveTokenPtr);
}

// Gives the value behind a token. Outer quotes or brackets are dropped; a string then has only its
// doubled single quotes reduced, while names have both kinds of quote reduced. ScanQuoted has made
// sure of both delimiters, so the length less 2 is never negative.
std::string TExpressionParser::TokenAsString() const
{
    std::string Text = TokenLiteralString();
    switch (FToken) {
    case tcString:
        return Undoubled(Text.substr(1, Text.size() - 2), '\'');
    case tcBracketName:
    case tcQuotedName:
        Text = Text.substr(1, Text.size() - 2);
        break;
    default:
        break;
    }
    return Undoubled(Undoubled(Text, '\''), '"');
}

// Tells whether the token can serve as a name, quoted or not.
bool TExpressionParser::TokenIsSymbol() const
{
    return FToken == tcIdentifier || FToken == tcBracketName || FToken == tcQuotedName;
}

// Only unquoted identifiers can be keywords, so [OR] and "OR" remain usable as field names.
bool TExpressionParser::CheckTokenSymbol(const char *Word) const
{
    return FToken == tcIdentifier && CompareTextAnsi(TokenLiteralString(), Word) == 0;
}

// Moves on only when the token matches, which suits optional parts and lists such as while
// (SkipToken(',')).
bool TExpressionParser::SkipToken(char C)
{
    if (FToken != C)
        return false;
    NextToken();
    return true;
}

void TExpressionParser::ErrorIfNotToken(char C)
{
    if (FToken != C)
        ExpectedCharError(C);
}

// Checks first and moves on afterwards, so an error points at the offending token.
void TExpressionParser::ErrorIfNotSkipToken(char C)
{
    ErrorIfNotToken(C);
    NextToken();
}

// Unlike ErrorIfNotSkipToken, this leaves the keyword current; the caller has to call NextToken
// itself.
void TExpressionParser::ErrorIfNotSymbol(const char *Word)
{
    if (!CheckTokenSymbol(Word))
        ExpectedExpressionError(Word);
}

// There is one mark for the whole parser, and parsing an operand overwrites it. Line number and
// line start are saved with the position because the current token may move to a later line before
// the mark is used.
void TExpressionParser::MarkSaveToken()
{
    FSaveTokenPtr = FTokenPtr;
    FCurSaveTokenLine = FCurLine;
    FSaveLinePtr = FLinePtr;
}

// The node takes its text and position from the mark, and its type and operator are left for the
// caller. Called straight after MarkSaveToken, it gives the single token that was marked.
TExpTokenPtr TExpressionParser::GetNewExpToken()
{
    auto Node = std::make_unique<TExpToken>();
    Node->TokenLiteral = SaveTokenLiteralString();
    Node->Line = FCurSaveTokenLine;
    // Uses the saved line start; FLinePtr may already belong to a later line.
    Node->Column = static_cast<int32_t>(FSaveTokenPtr - FSaveLinePtr) + FColumnOffset;
    Node->SourceObject = ObjectContext;
    return Node;
}

// ---- Errors

void TExpressionParser::RaiseAt(const std::string &Message, int32_t Line, int32_t Column)
{
    // The error methods below all end here, and the code after their calls is written on the
    // footing that control does not come back.
    GetDataEngine().RaiseError(ErrorCode, {}, {}, ErrorDBName, ErrorTableName, {}, {}, Message, {},
                               {}, Line, Column);
}

void TExpressionParser::ExpectedCharError(char C)
{
    const char At = FTokenPtr < FText.size() ? FText[FTokenPtr] : '\0';
    const std::string Wanted(1, C);
    // At the end of the text there is nothing to quote, so the message says what is missing and
    // not what was found in its place.
    if (At == '\0' || IsLineBreak(At))
        RaiseAt("Missing " + Wanted + " in " + ErrorContext, TokenLine(), TokenColumn());
    RaiseAt("Expected " + Wanted + " but instead found " + TokenLiteralString() + " in " +
                ErrorContext,
            TokenLine(), TokenColumn());
}

// With AtMarkedToken the position and the quoted text start at the mark. Whether the message says
// "Missing" still depends on the current token being the end.
void TExpressionParser::ExpectedExpressionError(const std::string &Item, bool AtMarkedToken)
{
    const int32_t Line = AtMarkedToken ? FCurSaveTokenLine : TokenLine();
    const int32_t Column = AtMarkedToken
                               ? static_cast<int32_t>(FSaveTokenPtr - FSaveLinePtr) + FColumnOffset
                               : TokenColumn();
    if (FToken == tcEnd)
        RaiseAt("Missing " + Item + " in " + ErrorContext, Line, Column);
    const std::string Found = AtMarkedToken ? SaveTokenLiteralString() : TokenLiteralString();
    RaiseAt("Expected " + Item + " but instead found " + Found + " in " + ErrorContext, Line,
            Column);
}

void TExpressionParser::InvalidExpressionError()
{
    RaiseAt("Invalid expression " + TokenLiteralString() + " found in " + ErrorContext, TokenLine(),
            TokenColumn());
}

void TExpressionParser::NestingError()
{
    RaiseAt("Expression nested too deeply in " + ErrorContext, TokenLine(), TokenColumn());
}

// Limits the depth of the finished tree, which the nesting count cannot do: a chain such as a + b
// + c adds a level of tree for each operator, while the parser only loops and goes no deeper.
void TExpressionParser::CheckHeight(const TExpToken &Node)
{
    if (Node.Height() > MaxTreeHeight)
        NestingError();
}

// A star for all fields may stand alone but may not be an operand. Left operands are checked here
// once an operator shows up; right operands are parsed without pmAllowAllFields and so cannot be a
// star.
void TExpressionParser::RefuseAllFields(const TExpToken &Left)
{
    if (Left.TokenType == etFIELD && Left.FieldName == "*")
        InvalidExpressionError();
}

// Completes a node that already holds its literal and position, and takes over both operands.
// Unary operators use it too, with a null Right. The result type is left alone, so callers that
// know it call SetType afterwards.
TExpTokenPtr TExpressionParser::NewBinary(TExpTokenType Type, TExpOperator Operator,
                                          TExpTokenPtr Node, TExpTokenPtr Left, TExpTokenPtr Right)
{
    Node->TokenType = Type;
    Node->TokenOperator = Operator;
    Node->SetLeftExpToken(std::move(Left));
    Node->SetRightExpToken(std::move(Right));
    CheckHeight(*Node);
    return Node;
}

// ---- The levels

TExpTokenPtr TExpressionParser::ParseExpression1(TParseOptions Options)
{
    // Each opening bracket comes back to this method, so counting here bounds the nesting of
    // brackets.
    TNestingGuard Guard(*this);
    TExpTokenPtr Left = ParseExpression2(Options);
    // Terms starts at 2 because the first OR already joins two terms. The chain grows to the left:
    // a OR b OR c becomes (a OR b) OR c.
    for (int Terms = 2; CheckTokenSymbol("OR"); ++Terms) {
        if (Terms > MaxChainTerms)
            NestingError();
        RefuseAllFields(*Left);
        MarkSaveToken();
        // Must come before NextToken and the right operand: both move the current token, and the
        // operand may also replace the mark.
        TExpTokenPtr Node = GetNewExpToken();
        NextToken();
        TExpTokenPtr Right = ParseExpression2(Options.Without(pmAllowAllFields));
        Left = NewBinary(etBINARY, eoOR, std::move(Node), std::move(Left), std::move(Right));
        SetType(*Left, ftBoolean);
    }
    return Left;
}

// Sits below OR, so a OR b AND c is read as a OR (b AND c). Otherwise it works as ParseExpression1
// does, with its own limit on the number of terms.
TExpTokenPtr TExpressionParser::ParseExpression2(TParseOptions Options)
{
    TExpTokenPtr Left = ParseExpression3(Options);
    for (int Terms = 2; CheckTokenSymbol("AND"); ++Terms) {
        if (Terms > MaxChainTerms)
            NestingError();
        RefuseAllFields(*Left);
        MarkSaveToken();
        TExpTokenPtr Node = GetNewExpToken();
        NextToken();
        TExpTokenPtr Right = ParseExpression3(Options.Without(pmAllowAllFields));
        Left = NewBinary(etBINARY, eoAND, std::move(Node), std::move(Left), std::move(Right));
        SetType(*Left, ftBoolean);
    }
    return Left;
}

// NOT takes in a whole comparison: NOT a = b means NOT (a = b), since the operand is parsed at the
// comparison level.
TExpTokenPtr TExpressionParser::ParseExpression3(TParseOptions Options)
{
    if (!CheckTokenSymbol("NOT"))
        return ParseExpression4(Options);
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    NextToken();
    Node = NewBinary(etUNARY, eoNOT, std::move(Node),
                     ParseExpression4(Options.Without(pmAllowAllFields)), nullptr);
    SetType(*Node, ftBoolean);
    return Node;
}

// Reads at most one comparison or predicate. There is no loop, so in a = b = c the second = is
// left as the current token and is not joined.
TExpTokenPtr TExpressionParser::ParseExpression4(TParseOptions Options)
{
    TExpTokenPtr Left = ParseExpression5(Options);
    TExpOperator Operator = eoNOTDEFINED;
    // The node is prepared before it is known whether an operator follows, because telling < from
    // <= needs a NextToken and the position of the first character would be lost. If no operator
    // follows, the node is simply dropped.
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    switch (FToken) {
    case '=':
        Operator = eoEQ;
        break;
    case '<':
    case '>': {
        const bool Less = FToken == '<';
        Operator = Less ? eoLT : eoGT;
        NextToken();
        if (FToken == '=')
            Operator = Less ? eoLE : eoGE;
        else if (FToken == (Less ? '>' : '<'))
            Operator = eoNE;
        else
            break;
        // Takes the text again now that the second character is current, so the literal is "<="
        // and not "<".
        Node->TokenLiteral = SaveTokenLiteralString();
        break;
    }
    default:
        // A NOT behind an operand belongs to NOT BETWEEN, NOT LIKE or NOT IN; the prefix NOT was
        // dealt with in ParseExpression3.
        if (CheckTokenSymbol("NOT") || CheckTokenSymbol("BETWEEN") || CheckTokenSymbol("LIKE") ||
            CheckTokenSymbol("IN") || CheckTokenSymbol("IS")) {
            RefuseAllFields(*Left);
            if (!Options.Contains(pmAllowExtPredicates))
                InvalidExpressionError();
            return ParseExtendedPredicate(std::move(Left), Options.Without(pmAllowAllFields));
        }
        return Left;
    }
    RefuseAllFields(*Left);
    // A one-character operator was not followed by its second character:
    // the token after it is already current.
    const bool Pending = (Operator == eoLT || Operator == eoGT);
    if (!Pending)
        NextToken();
    // For a < b the token b is current already, and a further NextToken would lose it; for a <= b
    // the = had to be passed first.
    TExpTokenPtr Right = ParseExpression5(Options.Without(pmAllowAllFields));
    Node = NewBinary(etBINARY, Operator, std::move(Node), std::move(Left), std::move(Right));
    SetType(*Node, ftBoolean);
    return Node;
}

// IS NULL turns into an ordinary comparison, while BETWEEN, LIKE and IN become one etEXTBINARY
// node whose first argument is the tested value and whose others follow in the order written.
TExpTokenPtr TExpressionParser::ParseExtendedPredicate(TExpTokenPtr Left, TParseOptions Options)
{
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    if (CheckTokenSymbol("IS")) {
        NextToken();
        TExpOperator Operator = eoEQ;
        if (CheckTokenSymbol("NOT")) {
            Operator = eoNE;
            NextToken();
            ErrorIfNotSymbol("NULL");
        } else if (!CheckTokenSymbol("NULL")) {
            ExpectedExpressionError("NULL or NOT");
        }
        // Called while NULL is current, so the literal covers all of "IS NOT NULL".
        Node->TokenLiteral = SaveTokenLiteralString();
        // x IS NULL becomes x = NULL and x IS NOT NULL becomes x <> NULL, with a constant of type
        // 0. Whoever evaluates eoEQ and eoNE has to treat such a NULL operand as the test for
        // null.
        TExpTokenPtr Null = NullConstant(TokenLiteralString(), 0);
        Null->Line = FCurLine;
        Null->Column = TokenColumn();
        NextToken();
        Node = NewBinary(etBINARY, Operator, std::move(Node), std::move(Left), std::move(Null));
        SetType(*Node, ftBoolean);
        return Node;
    }
    bool Negated = false;
    if (CheckTokenSymbol("NOT")) {
        Negated = true;
        NextToken();
        if (!CheckTokenSymbol("BETWEEN") && !CheckTokenSymbol("LIKE") && !CheckTokenSymbol("IN"))
            ExpectedExpressionError("expression");
        // Taken while the second word is current, giving for instance "NOT LIKE".
        Node->TokenLiteral = SaveTokenLiteralString();
    }
    Node->TokenType = etEXTBINARY;
    SetType(*Node, ftBoolean);
    Node->AddArgumentExpToken(std::move(Left));
    if (CheckTokenSymbol("BETWEEN")) {
        Node->TokenOperator = Negated ? eoNOTBETWEEN : eoBETWEEN;
        NextToken();
        // Both bounds are parsed at the additive level, which stops at AND. In x BETWEEN 1 AND 5
        // AND y = 2 the first AND therefore separates the bounds, and the second is left for
        // ParseExpression2.
        Node->AddArgumentExpToken(ParseExpression5(Options));
        ErrorIfNotSymbol("AND");
        NextToken();
        Node->AddArgumentExpToken(ParseExpression5(Options));
    } else if (CheckTokenSymbol("LIKE")) {
        Node->TokenOperator = Negated ? eoNOTLIKE : eoLIKE;
        NextToken();
        Node->AddArgumentExpToken(ParseExpression5(Options));
        if (CheckTokenSymbol("ESCAPE")) {
            NextToken();
            // The escape is a third argument; without ESCAPE the node has two, which is how the
            // cases are told apart.
            Node->AddArgumentExpToken(ParseExpression8(Options));
        }
    } else {
        Node->TokenOperator = Negated ? eoNOTIN : eoIN;
        NextToken();
        ErrorIfNotSkipToken('(');
        if (CheckTokenSymbol("SELECT"))
            // Sub-selects belong to the query layer, which filters never use.
            InvalidExpressionError();
        // At least one value is required: the closing bracket of an empty list is no operand and
        // raises an error in ParseExpression8.
        Node->AddArgumentExpToken(ParseExpression5(Options));
        while (SkipToken(','))
            Node->AddArgumentExpToken(ParseExpression5(Options));
        ErrorIfNotSkipToken(')');
    }
    // This node is not built by NewBinary, so its height has to be checked here.
    CheckHeight(*Node);
    return Node;
}

// Joins from the left, so 10 - 3 - 2 is (10 - 3) - 2. The result type is left open. The length of
// a chain is bounded by the height check in NewBinary.
TExpTokenPtr TExpressionParser::ParseExpression5(TParseOptions Options)
{
    TExpTokenPtr Left = ParseExpression6(Options);
    for (;;) {
        TExpOperator Operator;
        if (FToken == '+')
            Operator = eoADD;
        else if (FToken == '-')
            Operator = eoSUB;
        else if (FToken == '|')
            Operator = eoADD;
        else
            return Left;
        RefuseAllFields(*Left);
        MarkSaveToken();
        // The two bars of || are separate tokens. The mark was set on the first, so the node's
        // literal covers both. The operator is eoADD, the same as for +, so the literal is what
        // sets them apart.
        if (FToken == '|') {
            NextToken();
            ErrorIfNotToken('|');
        }
        TExpTokenPtr Node = GetNewExpToken();
        NextToken();
        TExpTokenPtr Right = ParseExpression6(Options.Without(pmAllowAllFields));
        Left = NewBinary(etBINARY, Operator, std::move(Node), std::move(Left), std::move(Right));
    }
}

// Binds tighter than + and -, so 2 + 3 * 4 is 2 + (3 * 4). MOD counts as an operator here because
// it follows a complete operand; where an operand is expected, ParseExpression8 takes it as the
// function MOD(a, b).
TExpTokenPtr TExpressionParser::ParseExpression6(TParseOptions Options)
{
    TExpTokenPtr Left = ParseExpression7(Options);
    for (;;) {
        TExpOperator Operator;
        if (FToken == '*')
            Operator = eoMUL;
        else if (FToken == '/')
            Operator = eoDIV;
        else if (CheckTokenSymbol("MOD"))
            Operator = eoMOD;
        else
            return Left;
        RefuseAllFields(*Left);
        MarkSaveToken();
        TExpTokenPtr Node = GetNewExpToken();
        NextToken();
        TExpTokenPtr Right = ParseExpression7(Options.Without(pmAllowAllFields));
        Left = NewBinary(etBINARY, Operator, std::move(Node), std::move(Left), std::move(Right));
    }
}

// Reads one sign in front of a primary. The sign is no part of the number token: in -2147483648
// the digits are read first, exceed INT32_MAX and become ftLargeInt, and the minus node takes over
// that type.
TExpTokenPtr TExpressionParser::ParseExpression7(TParseOptions Options)
{
    if (FToken != '+' && FToken != '-')
        return ParseExpression8(Options);
    const TExpOperator Operator = FToken == '+' ? eoPLUS : eoMINUS;
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    NextToken();
    TExpTokenPtr Operand = ParseExpression8(Options.Without(pmAllowAllFields));
    // For a constant this gives a literal such as "-5". Text and type must be read before Operand
    // is moved into the node.
    Node->TokenLiteral += Operand->TokenLiteral;
    SetType(*Node, Operand->DataType, Operand->SubType);
    return NewBinary(etUNARY, Operator, std::move(Node), std::move(Operand), nullptr);
}

// Reads a single operand. An unquoted word is tried as TRUE or FALSE, as NULL, as a built-in
// function, as a custom function and at last as a field name, so an earlier meaning hides a later
// one.
TExpTokenPtr TExpressionParser::ParseExpression8(TParseOptions Options)
{
    switch (FToken) {
    case '(': {
        NextToken();
        // Starts again at the loosest level with the same options. Brackets leave no node of their
        // own; they show only in the shape of the tree.
        TExpTokenPtr Inner = ParseExpression1(Options);
        ErrorIfNotSkipToken(')');
        return Inner;
    }
    case tcString:
    case tcCharCode:
    case tcInteger:
    case tcFloat:
        return ParseConstant();
    case tcBracketName:
    case tcQuotedName:
        return ParseFieldName(Options);
    case '*': {
        if (!Options.Contains(pmAllowAllFields))
            InvalidExpressionError();
        MarkSaveToken();
        TExpTokenPtr Node = GetNewExpToken();
        Node->TokenType = etFIELD;
        Node->TokenOperator = eoFIELD;
        Node->FieldName = "*";
        NextToken();
        return Node;
    }
    case '?':
        // Parameters belong to the query layer, which filters never use.
        InvalidExpressionError();
    case tcIdentifier:
        break;
    default:
        ExpectedExpressionError("expression");
    }
    if (CheckTokenSymbol("TRUE") || CheckTokenSymbol("FALSE")) {
        MarkSaveToken();
        TExpTokenPtr Node = GetNewExpToken();
        Node->TokenType = etCONST;
        Node->TokenOperator = eoCONST;
        // Booleans are held as 16-bit 1 or 0. The word is tested again here, so NextToken must not
        // come earlier.
        Node->SetInt16(CheckTokenSymbol("TRUE") ? 1 : 0);
        SetType(*Node, ftBoolean);
        NextToken();
        return Node;
    }
    if (CheckTokenSymbol("NULL")) {
        MarkSaveToken();
        TExpTokenPtr Node = GetNewExpToken();
        Node->TokenType = etCONST;
        Node->TokenOperator = eoCONST;
        // A written NULL gets no data type, in contrast to the typed TRUE and FALSE.
        Node->IsNull = true;
        NextToken();
        return Node;
    }
    if (const TFunctionSyntax *Syntax = FindFunction(TokenLiteralString()))
        return ParseFunction(*Syntax, Options);
    // Comes after the built-in table, so a custom function that shares a built-in name is not
    // reached.
    if (const TFunctionDefinition *Definition =
            GetDataEngine().GetFunctionDefinitionByName(TokenLiteralString()))
        return ParseCustomFunction(*Definition, Options);
    return ParseFieldName(Options);
}

// The node keeps the text as written in TokenLiteral, quotes included, and the converted value
// beside it.
TExpTokenPtr TExpressionParser::ParseConstant()
{
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    Node->TokenType = etCONST;
    Node->TokenOperator = eoCONST;
    const std::string Text = TokenAsString();
    switch (FToken) {
    case tcString:
        Node->SetString(Text);
        Node->DataType = ftString;
        // An empty string literal counts as NULL.
        Node->IsNull = Text.empty();
        break;
    case tcCharCode: {
        int Code = -1;
        // Skips the #, so "#65" gives 65 and the string "A". No digits, a number too large for int
        // or a code above 255 raises an error.
        const char *Digits = Text.c_str() + 1;
        const char *End = Text.c_str() + Text.size();
        const auto Result = std::from_chars(Digits, End, Code);
        if (Digits == End || Result.ec != std::errc() || Result.ptr != End || Code > 255)
            ExpectedExpressionError("character constant");
        Node->SetString(std::string(1, static_cast<char>(Code)));
        // Character 0 is a one-character value all the same.
        Node->SetDataSize(2);
        Node->DataType = ftString;
        break;
    }
    case tcInteger: {
        const char *End = Text.c_str() + Text.size();
        int64_t Number = 0;
        if (const auto Result = std::from_chars(Text.c_str(), End, Number);
            Result.ec == std::errc() && Result.ptr == End) {
            // The smallest type that fits is chosen: 100 becomes ftInteger and 3000000000 becomes
            // ftLargeInt.
            if (Number >= INT32_MIN && Number <= INT32_MAX) {
                Node->SetInt32(static_cast<int32_t>(Number));
                SetType(*Node, ftInteger);
            } else {
                Node->SetInt64(Number);
                SetType(*Node, ftLargeInt);
            }
            break;
        }
        // Digits that do not fit 64 bits, such as 9223372036854775808, are read as a float and not
        // refused.
        [[fallthrough]];
    }
    default:
        try {
            Node->SetFloat(AnsiStrToFloat(Text));
        } catch (const EConvertError &) {
            // Turns a failed conversion, for instance of "1.2.3", into a parser error that carries
            // the position in the text.
            ExpectedExpressionError("numeric expression");
        }
        SetType(*Node, ftFloat);
        break;
    }
    NextToken();
    return Node;
}

// Reads a name or alias.name. It cannot tell that a word is no field, so unknown words also end up
// here as field names.
TExpTokenPtr TExpressionParser::ParseFieldName(TParseOptions Options)
{
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    Node->TokenType = etFIELD;
    Node->TokenOperator = eoFIELD;
    Node->FieldName = TrimText(TokenAsString());
    NextToken();
    if (FToken != '.')
        return Node;
    if (!Options.Contains(pmAllowTableQualifier))
        InvalidExpressionError();
    NextToken();
    // The dot shows that the first name was the table, so it moves to SourceAlias and FieldName is
    // filled again from the next token.
    Node->SourceAlias = RemoveFileExt(Node->FieldName, GetDataEngine().DataExtension);
    if (FToken == '*') {
        if (!Options.Contains(pmAllowAllFields))
            InvalidExpressionError();
        Node->FieldName = "*";
    } else if (TokenIsSymbol()) {
        Node->FieldName = TrimText(TokenAsString());
    } else {
        ExpectedExpressionError("expression");
    }
    // Taken before moving on, so that the literal spans the alias, the dot and the name.
    Node->TokenLiteral = SaveTokenLiteralString();
    NextToken();
    return Node;
}

// ---- Functions

void TExpressionParser::ExpectSeparator(const char *Keyword)
{
    // The SQL word and a plain comma are interchangeable, so SUBSTRING(s FROM 2 FOR 3) and
    // SUBSTRING(s, 2, 3) give the same arguments.
    if (!CheckTokenSymbol(Keyword) && FToken != ',')
        ExpectedExpressionError(std::string(Keyword) + " or ,");
    NextToken();
}

// Handles forms with optional or no brackets first, then the forms that need them. Arguments are
// added in the order in which they are written, except that ffShortTrim puts in one of its own.
TExpTokenPtr TExpressionParser::ParseFunction(const TFunctionSyntax &Syntax, TParseOptions Options)
{
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    Node->TokenType = etFUNC;
    Node->TokenOperator = Syntax.Operator;
    // Types that depend on the arguments, as for ABS or COALESCE, are left unset.
    if (Syntax.PresetType)
        SetType(*Node, Syntax.PresetType);
    // SetType has nothing to say about the length of this string result, so it is set here.
    if (Syntax.Operator == eoCURGUID)
        Node->SetDataSize(39);
    if (Syntax.Form == ffAggregate && !Options.Contains(pmAllowAggregates))
        InvalidExpressionError();
    // Most forms parse their arguments at level 5 or 8 and never pass through ParseExpression1, so
    // ABS(ABS(...)) would not be counted without a guard here.
    TNestingGuard Guard(*this);
    const TParseOptions Inner = Options.Without(pmAllowAllFields);
    const auto Add = [&](TExpTokenPtr Argument) { Node->AddArgumentExpToken(std::move(Argument)); };
    NextToken();
    switch (Syntax.Form) {
    // CURRENT_DATE and CURRENT_DATE() are both accepted; an argument is not.
    case ffNoArguments:
        if (SkipToken('('))
            ErrorIfNotSkipToken(')');
        return Node;
    case ffRand:
        if (SkipToken('(')) {
            if (!CheckToken(')')) {
                // RANGE is a filler word: RAND(RANGE 10) and RAND(10) give the same tree.
                if (CheckTokenSymbol("RANGE"))
                    NextToken();
                Add(ParseExpression5(Inner));
            }
            ErrorIfNotSkipToken(')');
        }
        return Node;
    case ffCase:
        // CASE has no bracket behind its name, so it has to leave before the opening bracket is
        // demanded below.
        return ParseCase(std::move(Node), Options);
    default:
        break;
    }
    ErrorIfNotSkipToken('(');
    switch (Syntax.Form) {
    case ffAggregate:
        // Only COUNT gets the star back, so COUNT(*) parses while SUM(*) raises an error.
        Add(ParseExpression5(Syntax.Operator == eoCOUNT ? Inner.With(pmAllowAllFields) : Inner));
        if (Syntax.Operator == eoLIST && SkipToken(','))
            Add(ParseExpression5(Inner));
        break;
    case ffOne:
        Add(ParseExpression5(Inner));
        break;
    case ffTwo:
        Add(ParseExpression5(Inner));
        if (Syntax.Keyword)
            ExpectSeparator(Syntax.Keyword);
        else
            ErrorIfNotSkipToken(',');
        Add(ParseExpression5(Inner));
        break;
    case ffTextSearch:
        Add(ParseExpression5(Inner));
        ExpectSeparator("IN");
        Add(ParseExpression8(Inner));
        break;
    case ffSubstring:
        Add(ParseExpression5(Inner));
        ExpectSeparator("FROM");
        Add(ParseExpression5(Inner));
        if (CheckTokenSymbol("FOR") || CheckToken(',')) {
            NextToken();
            Add(ParseExpression5(Inner));
        }
        break;
    case ffReplace:
        Add(ParseExpression5(Inner));
        ExpectSeparator("WITH");
        Add(ParseExpression5(Inner));
        ExpectSeparator("IN");
        Add(ParseExpression5(Inner));
        break;
    case ffCast:
        // The value becomes the first argument; the type goes onto the node itself, and its sizes,
        // if there are any, into argument slots 1 and 2.
        Add(ParseExpression1(Inner));
        ExpectSeparator("AS");
        ParseDataTypeExpression(*Node, Inner, false);
        break;
    case ffTrim:
        if (CheckTokenSymbol("LEADING"))
            Node->TokenOperator = eoTRIMLEADING;
        else if (CheckTokenSymbol("TRAILING"))
            Node->TokenOperator = eoTRIMTRAILING;
        else if (!CheckTokenSymbol("BOTH"))
            ExpectedExpressionError("LEADING, TRAILING, or BOTH");
        NextToken();
        // The characters to remove come first and the text second, the order that ffShortTrim
        // copies.
        Add(ParseExpression8(Inner));
        ExpectSeparator("FROM");
        Add(ParseExpression5(Inner));
        break;
    // LTRIM(s) is built as if TRIM(LEADING ' ' FROM s) had been written, so both spellings share
    // operator and argument order. The added blank has no position in the text.
    case ffShortTrim: {
        TExpTokenPtr Blank = std::make_unique<TExpToken>();
        Blank->TokenType = etCONST;
        Blank->TokenOperator = eoCONST;
        Blank->TokenLiteral = "' '";
        Blank->SetString(" ");
        Blank->DataType = ftString;
        Add(std::move(Blank));
        Add(ParseExpression5(Inner));
        break;
    }
    case ffExtract: {
        const auto Part = std::find_if(std::begin(ExtractParts), std::end(ExtractParts),
                                       [&](const char *Name) { return CheckTokenSymbol(Name); });
        if (Part == std::end(ExtractParts))
            ExpectedExpressionError(
                "YEAR, MONTH, WEEK, DAY, DAYOFWEEK, DAYOFYEAR, HOUR, MINUTE, SECOND, or MSECOND");
        // The index of the part is added to the first operator: DAY has index 3 and gives
        // eoEXTRACTYEAR + 3. The operators must therefore stay consecutive and in the order of
        // ExtractParts.
        Node->TokenOperator =
            static_cast<TExpOperator>(eoEXTRACTYEAR + (Part - std::begin(ExtractParts)));
        NextToken();
        ExpectSeparator("FROM");
        Add(ParseExpression5(Inner));
        break;
    }
    case ffRound:
        Add(ParseExpression5(Inner));
        if (CheckTokenSymbol("TO") || CheckToken(',')) {
            NextToken();
            Add(ParseExpression8(Inner));
        }
        break;
    case ffChoice: {
        // The first argument of IF is a condition, so BETWEEN, LIKE, IN and IS are allowed even
        // where the surrounding expression may not use them; IFNULL goes by the caller's options.
        const TParseOptions Branches =
            Syntax.Operator == eoIF ? Inner.With(pmAllowExtPredicates) : Inner;
        Add(ParseExpression1(Branches));
        ExpectSeparator("THEN");
        Add(ParseExpression1(Branches));
        ExpectSeparator("ELSE");
        Add(ParseExpression1(Branches));
        break;
    }
    case ffTwoFull:
        Add(ParseExpression1(Inner));
        ErrorIfNotSkipToken(',');
        Add(ParseExpression1(Inner));
        break;
    case ffList:
        Add(ParseExpression1(Inner));
        while (SkipToken(','))
            Add(ParseExpression1(Inner));
        break;
    case ffPrimary:
        Add(ParseExpression8(Inner));
        break;
    default:
        break;
    }
    ErrorIfNotSkipToken(')');
    CheckHeight(*Node);
    return Node;
}

// Builds a node with two arguments: a list of conditions and a list of results. The results are
// always one longer, the last being the ELSE value or NULL. CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b'
// END gives x = 1, x = 2 and 'a', 'b', NULL. On entry the token behind CASE is current.
TExpTokenPtr TExpressionParser::ParseCase(TExpTokenPtr Node, TParseOptions Options)
{
    const TParseOptions Inner = Options.Without(pmAllowAllFields);
    TExpTokenPtr Operand;
    // Without a WHEN right away this is the form that compares one operand; a null Operand marks
    // the form with free conditions.
    if (!CheckTokenSymbol("WHEN"))
        Operand = ParseExpression1(Inner);
    // The two lists have no token of their own, so they borrow the text and position of CASE.
    const auto List = [&](TExpOperator Operator) {
        auto Part = std::make_unique<TExpToken>();
        Part->TokenType = etFUNC;
        Part->TokenOperator = Operator;
        Part->TokenLiteral = Node->TokenLiteral;
        Part->Line = Node->Line;
        Part->Column = Node->Column;
        return Part;
    };
    TExpTokenPtr Conditions = List(eoCASEOPTION);
    TExpTokenPtr Results = List(eoCASERESULT);
    // At least one WHEN is required, since the loop alone would accept none.
    ErrorIfNotSymbol("WHEN");
    while (CheckTokenSymbol("WHEN")) {
        NextToken();
        TExpTokenPtr Condition = ParseExpression1(Inner);
        if (Operand) {
            auto Equal = std::make_unique<TExpToken>();
            Equal->TokenLiteral = "=";
            Equal->Line = Condition->Line;
            Equal->Column = Condition->Column;
            Equal->SourceObject = ObjectContext;
            // Each comparison owns its operands, so the tested value is copied for every WHEN and
            // the original stays for the next one.
            Condition = NewBinary(etBINARY, eoEQ, std::move(Equal), Operand->DeepCopy(),
                                  std::move(Condition));
            SetType(*Condition, ftBoolean);
        }
        Conditions->AddArgumentExpToken(std::move(Condition));
        ErrorIfNotSymbol("THEN");
        NextToken();
        Results->AddArgumentExpToken(ParseExpression1(Inner));
    }
    if (CheckTokenSymbol("ELSE")) {
        NextToken();
        Results->AddArgumentExpToken(ParseExpression1(Inner));
    } else {
        // Keeps the results one longer than the conditions, so the fallback is always the last
        // one.
        Results->AddArgumentExpToken(NullConstant("NULL", 0));
    }
    ErrorIfNotSymbol("END");
    NextToken();
    Node->AddArgumentExpToken(std::move(Conditions));
    Node->AddArgumentExpToken(std::move(Results));
    CheckHeight(*Node);
    return Node;
}

TExpTokenPtr TExpressionParser::ParseCustomFunction(const TFunctionDefinition &Definition,
                                                    TParseOptions Options)
{
    MarkSaveToken();
    TExpTokenPtr Node = GetNewExpToken();
    Node->TokenType = etFUNC;
    Node->TokenOperator = eoCUSTOMFUNC;
    // The node holds only a pointer, so the definition has to live as long as the tree.
    Node->FunctionDefinition = &Definition;
    SetType(*Node, Definition.ResultType, Definition.ResultSubType);
    TNestingGuard Guard(*this);
    const TParseOptions Inner = Options.Without(pmAllowAllFields);
    NextToken();
    ErrorIfNotSkipToken('(');
    // Exactly ParamCount arguments are taken: one too few fails at the missing comma, one too many
    // at the closing bracket. The brackets are needed even with no parameters.
    for (int i = 0; i < Definition.ParamCount; ++i) {
        if (i > 0)
            ErrorIfNotSkipToken(',');
        Node->AddArgumentExpToken(ParseExpression1(Inner));
    }
    ErrorIfNotSkipToken(')');
    CheckHeight(*Node);
    return Node;
}

// Reads a type name with its sizes and puts the result on FieldToken.
bool TExpressionParser::ParseDataTypeExpression(TExpToken &FieldToken, TParseOptions Options,
                                                bool IgnoreMissing)
{
    const auto Type =
        std::find_if(std::begin(TypeNames), std::end(TypeNames),
                     [&](const TTypeName &Name) { return CheckTokenSymbol(Name.Name); });
    if (Type == std::end(TypeNames)) {
        // Nothing has been consumed yet, so the caller can go on with the same token.
        if (IgnoreMissing)
            return false;
        ExpectedExpressionError("SQL data type");
    }
    SetType(FieldToken, Type->DataType, Type->SubType);
    // Must be asked before NextToken, while the type name is still current. Only INTEGER and INT
    // may be followed by IDENTITY, which turns them into the same pair of types as AUTOINC.
    const bool Integer = CheckTokenSymbol("INTEGER") || CheckTokenSymbol("INT");
    NextToken();
    if (Integer && CheckTokenSymbol("IDENTITY")) {
        FieldToken.SubType = fstAutoInc;
        NextToken();
    }
    const bool Sizes = Type->Sizes == TTypeName::Required ||
                       (Type->Sizes == TTypeName::Optional && CheckToken('('));
    if (!Sizes)
        return true;
    ErrorIfNotSkipToken('(');
    // Slot 0 is left free for the value that CAST has put there. DECIMAL(10,2) stores 10 in slot 1
    // and 2 in slot 2.
    FieldToken.SetArgumentExpToken(1, ParseExpression8(Options));
    // The types with optional sizes take both values or none, so DECIMAL(10) raises an error at
    // the closing bracket.
    if (Type->Sizes == TTypeName::Optional) {
        ErrorIfNotSkipToken(',');
        FieldToken.SetArgumentExpToken(2, ParseExpression8(Options));
    }
    ErrorIfNotSkipToken(')');
    return true;
}

// Wraps the parser for filters. An empty text raises the error "Missing expression in filter
// expression".
TExpTokenPtr ParseFilterText(const std::string &Text, const std::string &DatabaseName,
                             const std::string &TableName, void *Context)
{
    TExpressionParser Parser(Context);
    Parser.ErrorCode = ARCA_INVALIDFILTER;
    Parser.ErrorDBName = DatabaseName;
    Parser.ErrorTableName = TableName;
    Parser.ErrorContext = "filter expression";
    Parser.ObjectContext = Context;
    Parser.SetExpression(Text, 1, 1);
    Parser.NextToken();
    // Filters get the extended predicates and nothing more, so an aggregate, a table qualifier or
    // a star for all fields raises ARCA_INVALIDFILTER.
    return Parser.ParseExpression1({pmAllowExtPredicates});
}

} // namespace cursor
