/*
 * Answers LIKE and NOT LIKE on a string field straight from a record's bytes, without evaluating
 * the expression tree. For accepts a node only if its shape allows this and prepares the pattern
 * once; Passes then runs for each record.
 */
#include "tables/cursor/field_like_test.h"

#include "tables/cursor/data_cursor.h"

#include <cstring>
#include <string>

namespace storage
{

using cursor::TExpToken;

namespace
{

// A constant's text as the evaluator reads it.
std::string ConstantText(const TExpToken &Token)
{
    if (Token.ValueBufferSize() <= 0)
        return {};
    const auto *Text = reinterpret_cast<const char *>(Token.Value());
    return std::string(Text, strnlen(Text, static_cast<size_t>(Token.ValueBufferSize())));
}

bool IsConstant(const TExpToken *Token)
{
    return Token && Token->TokenType == cursor::etCONST;
}

} // namespace

// An empty result means the node does not qualify: the value must be a stored string field and the
// pattern a constant that is not NULL.
std::optional<TFieldLikeTest> TFieldLikeTest::For(const TExpToken &Node, const TDataCursor &Cursor)
{
    if (Node.TokenType != cursor::etEXTBINARY ||
        (Node.TokenOperator != cursor::eoLIKE && Node.TokenOperator != cursor::eoNOTLIKE) ||
        Node.ArgumentCount() < 2 || Node.ArgumentCount() > 3)
        return std::nullopt;
    const TExpToken *Value = Node.GetArgumentExpToken(0);
    const TExpToken *Pattern = Node.GetArgumentExpToken(1);
    const TExpToken *Escape = Node.ArgumentCount() == 3 ? Node.GetArgumentExpToken(2) : nullptr;
    if (!Value || Value->TokenType != cursor::etFIELD || !IsConstant(Pattern) || Pattern->IsNull ||
        (Escape && !IsConstant(Escape)))
        return std::nullopt;
    const TFieldDefinition &Field = *Cursor.GetFieldDefinitionByPos(Value->FieldNumber);
    if (Field.FieldNum <= 0 || Field.ExpressionField || Field.DataType != ftString ||
        Field.DataSize == 0)
        return std::nullopt;
    // A NULL escape counts as none, and so does an empty one, since index 0 of an empty string
    // yields the zero character.
    const char EscapeChar = Escape && !Escape->IsNull ? ConstantText(*Escape)[0] : '\0';
    return TFieldLikeTest(TLikePattern(Cursor.LocaleID(), ConstantText(*Pattern), EscapeChar),
                          Field.Offset, Field.DataSize, Node.TokenOperator == cursor::eoNOTLIKE);
}

bool TFieldLikeTest::Passes(const uint8_t *Record) const
{
    // The byte at the field's offset tells whether a value is present; the text starts right after
    // it.
    const uint8_t *Flag = Record + FOffset;
    bool Like = false;
    if (*Flag != 0) {
        const auto *Text = reinterpret_cast<const char *>(Flag + 1);
        if (std::memchr(Text, 0, FSize)) {
            Like = FPattern.Matches(Text);
        } else {
            // A value that fills its field without its zero, as only a
            // damaged record holds, ends where the field does.
            const std::string Whole(Text, FSize);
            Like = FPattern.Matches(Whole.c_str());
        }
    }
    // Without a value Like stays false, so LIKE rejects the record and NOT LIKE lets it pass.
    return Like != FNegated;
}

} // namespace storage
