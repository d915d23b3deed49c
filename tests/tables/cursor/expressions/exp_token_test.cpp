/*
 * Exercises the expression tree node by itself, on nodes built by hand without parser or
 * evaluator. The tests cover the size of the value buffer, the argument list with its parent
 * links, the form in which a string is handed to a custom function, and what a shallow and a deep
 * copy carry over.
 */
#include "tables/cursor/expressions/exp_token.h"
#include "tables/storage/file_headers.h"

#include <cstring>
#include <gtest/gtest.h>

namespace cursor::testing
{
namespace
{

using namespace storage;

TEST(ExpTokenTest, ValueBuffersFollowTheSizeRule)
{
    TExpToken Token;
    EXPECT_EQ(Token.ValueBufferSize(), 1024);
    Token.SetDataSize(2000);
    EXPECT_EQ(Token.ValueBufferSize(), 2000);
    // Going from 3000 down to 2500 keeps the larger buffer, while a drop to 10 brings back the
    // 1024 bytes of a new node.
    Token.SetDataSize(3000);
    Token.SetDataSize(2500);
    EXPECT_EQ(Token.ValueBufferSize(), 3000);
    Token.SetDataSize(10);
    EXPECT_EQ(Token.ValueBufferSize(), 1024);
    Token.SetValueBufferSize(0);
    EXPECT_EQ(Token.ValueBufferSize(), 0);
    // An empty buffer reads as zero and as the empty text.
    EXPECT_EQ(Token.AsInt32(), 0);
    EXPECT_EQ(Token.AsString(), "");
}

TEST(ExpTokenTest, ArgumentsAreNilBeyondTheListAndGrowWithNils)
{
    TExpToken Node;
    Node.AddArgumentExpToken(std::make_unique<TExpToken>());
    Node.AddArgumentExpToken(std::make_unique<TExpToken>());
    EXPECT_EQ(Node.GetArgumentExpToken(5), nullptr);
    EXPECT_EQ(Node.GetArgumentExpToken(-1), nullptr);
    auto Third = std::make_unique<TExpToken>();
    // Taken before the move, because Third is empty afterwards and the node must still be
    // recognised in the list.
    TExpToken *Placed = Third.get();
    // The list holds two arguments, so placing one at index 3 fills index 2 with nil and makes the
    // count 4.
    Node.SetArgumentExpToken(3, std::move(Third));
    EXPECT_EQ(Node.ArgumentCount(), 4);
    EXPECT_EQ(Node.GetArgumentExpToken(2), nullptr);
    EXPECT_EQ(Node.GetArgumentExpToken(3), Placed);
    EXPECT_EQ(Placed->UpperExpToken, &Node);
}

TEST(ExpTokenTest, ALongStringTravelsToACustomFunctionAsAMemo)
{
    TExpToken Long;
    Long.DataType = ftString;
    Long.SetString(std::string(600, 'x'));
    EXPECT_EQ(Long.StorageDataType(), ftBlob);
    EXPECT_EQ(Long.StorageSubType(), fstMemo);
    // The memo form is a 4-byte length followed by the address of the token's own buffer. The text
    // itself is not copied, so the slot is usable only while Long lives and keeps that buffer.
    std::vector<uint8_t> Slot(static_cast<size_t>(Long.StorageDataSize()));
    Long.CopyStorageValue(Slot.data());
    int32_t Length = 0;
    std::memcpy(&Length, Slot.data(), 4);
    EXPECT_EQ(Length, 600);
    uintptr_t Address = 0;
    std::memcpy(&Address, Slot.data() + 4, sizeof Address);
    EXPECT_EQ(Address, reinterpret_cast<uintptr_t>(Long.Value()));

    TExpToken Short;
    Short.DataType = ftString;
    // 512 characters still travel as a plain string, with one byte more for the terminating zero.
    Short.SetString(std::string(512, 'x'));
    EXPECT_EQ(Short.StorageDataType(), ftString);
    EXPECT_EQ(Short.StorageDataSize(), 513);
}

TEST(ExpTokenTest, ACopyOwnsItsOwnNodesAndItsParentLinksPointIntoIt)
{
    auto Root = std::make_unique<TExpToken>();
    Root->TokenType = etBINARY;
    Root->TokenOperator = eoADD;
    Root->Line = 3;
    Root->SetLeftExpToken(std::make_unique<TExpToken>());
    Root->LeftExpToken()->SetString("a");
    Root->AddArgumentExpToken(nullptr);
    Root->AddArgumentExpToken(std::make_unique<TExpToken>());

    // Copy takes the node's operator but neither its children nor its source position: Line stays
    // 0 although Root has 3.
    TExpToken Shallow;
    Shallow.Copy(*Root);
    EXPECT_EQ(Shallow.LeftExpToken(), nullptr);
    EXPECT_EQ(Shallow.TokenOperator, eoADD);
    EXPECT_EQ(Shallow.Line, 0);

    const TExpTokenPtr Deep = Root->DeepCopy();
    // The source goes away before the copy is examined, so the checks below rest on nodes that
    // Deep owns.
    Root.reset();
    ASSERT_NE(Deep->LeftExpToken(), nullptr);
    EXPECT_EQ(Deep->LeftExpToken()->AsString(), "a");
    EXPECT_EQ(Deep->LeftExpToken()->UpperExpToken, Deep.get());
    EXPECT_EQ(Deep->ArgumentCount(), 2);
    EXPECT_EQ(Deep->GetArgumentExpToken(0), nullptr);
    EXPECT_EQ(Deep->GetArgumentExpToken(1)->UpperExpToken, Deep.get());
    // The root counts as a level of its own, and its children make the second.
    EXPECT_EQ(Deep->Height(), 2);
}

TEST(ExpTokenTest, CaseAndTextSearchPredicates)
{
    TExpToken Upper;
    Upper.TokenType = etFUNC;
    Upper.TokenOperator = eoUPPER;
    EXPECT_TRUE(Upper.IsCaseFunction());
    // The operator alone is not enough here; the answer turns once the argument is a field.
    EXPECT_FALSE(Upper.IsCaseFunctionOfField());
    auto Field = std::make_unique<TExpToken>();
    Field->TokenType = etFIELD;
    Upper.AddArgumentExpToken(std::move(Field));
    EXPECT_TRUE(Upper.IsCaseFunctionOfField());
    Upper.TokenOperator = eoTEXTSEARCH;
    EXPECT_FALSE(Upper.IsCaseFunction());
    EXPECT_TRUE(Upper.IsTextSearchFunction());
}

} // namespace
} // namespace cursor::testing
