/*
 * Cuts delimited text into tokens by moving a position through the caller's buffer, which is not
 * copied and must stay alive while tokens are read. SetExpression has to come before the first
 * NextToken. NextToken marks the token's start and end, and the check, text and error methods work
 * on those marks until the next call moves them. Line ends are handed out but not counted, so the
 * caller has to call IncLine after taking one. The error methods all end in Raise, which adds the
 * position and the stored context.
 */
#include "tables/cursor/import_parser.h"

#include "tables/storage/engine.h"
#include "tables/storage/values/locales.h"

namespace storage
{

namespace
{

bool EndsValue(char C, char Delimiter)
{
    return C == 0 || C == '\n' || C == '\r' || C == Delimiter;
}

// The text with every pair of Quote made single.
std::string Undoubled(const char *Begin, const char *End, char Quote)
{
    std::string Text;
    for (const char *P = Begin; P < End; ++P) {
        Text += *P;
        // Only the first of a pair is kept, so three quotes in a row become two.
        if (*P == Quote && P + 1 < End && P[1] == Quote)
            ++P;
    }
    return Text;
}

} // namespace

void TImportParser::SetErrorContext(uint16_t ErrorCode, const std::string &TableName,
                                    const std::string &DatabaseName, const std::string &Context)
{
    FErrorCode = ErrorCode;
    FTableName = TableName;
    FDatabaseName = DatabaseName;
    FContext = Context;
}

void TImportParser::SetExpression(const char *ExpressionBuffer, int32_t FirstLine)
{
    FBuffer = FPosition = FTokenStart = FTokenEnd = FLineStart = ExpressionBuffer;
    FLine = FirstLine;
    FToken = tkEnd;
}

void TImportParser::SkipBlanks()
{
    while (*FPosition == ' ')
        ++FPosition;
}

// Call this once the line end has been consumed: the current position becomes column 1. A CR LF
// pair arrives as two tokens but is one line.
void TImportParser::IncLine()
{
    ++FLine;
    FLineStart = FPosition;
}

uint8_t TImportParser::NextToken()
{
    SkipBlanks();
    FTokenStart = FPosition;
    const char C = *FPosition;
    if (C == '\'' || C == '"') {
        FToken = C == '\'' ? tkSingleQuoted : tkDoubleQuoted;
        const char *P = FPosition + 1;
        for (;;) {
            // Quoted values cannot span lines. The marks are set before the error so that its
            // message can quote the text read so far.
            if (*P == 0 || *P == '\n' || *P == '\r') {
                FTokenEnd = FPosition = P;
                ExpectedTokenError(C);
            }
            if (*P == C) {
                if (P[1] != C)
                    break;
                ++P;
            }
            ++P;
        }
        // The end mark excludes the closing quote while the position passes it, so TokenAsString
        // sees only the content and TokenLiteralString both quotes.
        FTokenEnd = P;
        FPosition = P + 1;
        return FToken;
    }
    if (C == 0 || C == '\n' || C == '\r' || C == FDelimiter) {
        FToken = static_cast<uint8_t>(C);
        // The terminating zero is not consumed, so further calls keep returning tkEnd. An empty
        // field yields no value token: a,,b gives two delimiters in a row.
        FTokenEnd = FPosition + (C == 0 ? 0 : 1);
        FPosition = FTokenEnd;
        return FToken;
    }
    const char *P = FPosition;
    while (!EndsValue(*P, FDelimiter))
        ++P;
    FToken = tkValue;
    FTokenEnd = FPosition = P;
    return FToken;
}

bool TImportParser::CheckTokenSymbol(const std::string &Value) const
{
    return FToken == tkValue && CompareTextAnsi(TokenAsString(), Value) == 0;
}

bool TImportParser::CheckTokenString(const std::string &Value) const
{
    return IsQuoted() && CompareTextAnsi(TokenAsString(), Value) == 0;
}

std::string TImportParser::TokenLiteralString() const
{
    return std::string(FTokenStart, FPosition);
}

std::string TImportParser::TokenAsString() const
{
    if (IsQuoted())
        return Undoubled(FTokenStart + 1, FTokenEnd, *FTokenStart);
    const std::string Single = Undoubled(FTokenStart, FTokenEnd, '\'');
    return Undoubled(Single.data(), Single.data() + Single.size(), '"');
}

void TImportParser::ExpectedTokenError(char ExpectedToken) const
{
    const std::string Expected(1, ExpectedToken);
    if (FToken == tkEnd || FToken == '\n' || FToken == '\r')
        Raise("Missing " + Expected + " in " + FContext);
    Raise("Expected " + Expected + " but instead found " + TokenLiteralString() + " in " +
          FContext);
}

void TImportParser::ExpectedExpressionError(const std::string &ExpectedExpression) const
{
    if (FToken == tkEnd)
        Raise("Missing " + ExpectedExpression + " in " + FContext);
    Raise("Expected " + ExpectedExpression + " but instead found " + TokenLiteralString() +
          " in " + FContext);
}

void TImportParser::InvalidExpressionError() const
{
    Raise("Invalid expression " + TokenLiteralString() + " found" + " in " + FContext);
}

void TImportParser::InvalidError(const std::string &InvalidMessage) const
{
    Raise(InvalidMessage + " in " + FContext);
}

void TImportParser::Raise(const std::string &Message) const
{
    GetDataEngine().RaiseError(FErrorCode, {}, {}, FDatabaseName, FTableName, {}, {}, Message, {},
                               {}, FLine, CurColumn());
}

} // namespace storage
