#pragma once
// TImportParser: the tokenizer of delimited text imports. It walks a
// zero-terminated buffer of lines and hands out values (bare, single- or
// double-quoted), line ends and delimiters; its errors carry the line and
// column and name the table being filled.

#include <cstdint>
#include <string>

namespace storage
{

class TImportParser
{
public:
    // Token kinds; a line end or the delimiter is a token of its own code.
    enum : uint8_t { tkEnd = 0, tkValue = 1, tkSingleQuoted = 3, tkDoubleQuoted = 4 };

    void SetErrorContext(uint16_t ErrorCode, const std::string &TableName,
                         const std::string &DatabaseName, const std::string &Context);
    void SetDelimiter(char Value) { FDelimiter = Value; }
    // Starts at the beginning of the buffer; FirstLine numbers its first
    // line, so that a file read in pieces is counted as one.
    void SetExpression(const char *ExpressionBuffer, int32_t FirstLine = 1);
    uint8_t NextToken();
    void SkipBlanks();
    void IncLine();
    bool CheckToken(uint8_t Value) const { return FToken == Value; }
    bool CheckTokenSymbol(const std::string &Value) const;
    bool CheckTokenString(const std::string &Value) const;
    std::string TokenLiteralString() const;
    std::string TokenAsString() const;
    [[noreturn]] void ExpectedTokenError(char ExpectedToken) const;
    [[noreturn]] void ExpectedExpressionError(const std::string &ExpectedExpression) const;
    [[noreturn]] void InvalidExpressionError() const;
    [[noreturn]] void InvalidError(const std::string &InvalidMessage) const;
    int32_t CurColumn() const { return static_cast<int32_t>(FTokenStart - FLineStart) + 1; }
    int32_t Line() const { return FLine; }
    uint8_t Token() const { return FToken; }
    // Where the next token starts.
    const char *Position() const { return FPosition; }

private:
    [[noreturn]] void Raise(const std::string &Message) const;
    bool IsQuoted() const { return FToken == tkSingleQuoted || FToken == tkDoubleQuoted; }

    const char *FBuffer = nullptr;
    const char *FPosition = nullptr;
    const char *FTokenStart = nullptr;
    const char *FTokenEnd = nullptr;
    const char *FLineStart = nullptr;
    int32_t FLine = 1;
    uint8_t FToken = tkEnd;
    char FDelimiter = ',';
    uint16_t FErrorCode = 0;
    std::string FTableName;
    std::string FDatabaseName;
    std::string FContext;
};

} // namespace storage
