/*
 * Turns an expression tree into one line of prefix text, so that a test can compare a whole tree
 * with a string. TreeText walks the tree recursively, taking operator names from OperatorText and
 * constant values from ConstantText. The nodes are only read, and the text is built from the
 * children upward.
 */
#include "tree_text.h"

#include "tables/storage/file_headers.h"

#include <map>

namespace cursor::testing
{

namespace
{

std::string OperatorText(TExpOperator Operator)
{
    // Built once, on the first call, and shared by later calls.
    static const std::map<TExpOperator, std::string> Names = {{eoEQ, "="},
                                                              {eoNE, "<>"},
                                                              {eoLT, "<"},
                                                              {eoGT, ">"},
                                                              {eoLE, "<="},
                                                              {eoGE, ">="},
                                                              {eoAND, "AND"},
                                                              {eoOR, "OR"},
                                                              {eoNOT, "NOT"},
                                                              {eoADD, "+"},
                                                              {eoSUB, "-"},
                                                              {eoMUL, "*"},
                                                              {eoDIV, "/"},
                                                              {eoMOD, "MOD"},
                                                              {eoMINUS, "neg"},
                                                              {eoPLUS, "pos"},
                                                              {eoLIKE, "LIKE"},
                                                              {eoNOTLIKE, "NOTLIKE"},
                                                              {eoBETWEEN, "BETWEEN"},
                                                              {eoNOTBETWEEN, "NOTBETWEEN"},
                                                              {eoIN, "IN"},
                                                              {eoNOTIN, "NOTIN"}};
    const auto Found = Names.find(Operator);
    // An operator without an entry prints as "op" and its number, so a tree that holds one can
    // still be compared and shown.
    return Found == Names.end() ? "op" + std::to_string(Operator) : Found->second;
}

std::string ConstantText(const TExpToken &Node)
{
    // Has to come before the switch: a NULL constant may carry any data type, and its value must
    // not be printed as if it were set.
    if (Node.IsNull)
        return "NULL";
    // The suffixes keep equal numbers of different types apart: 5 is an Integer, 5L a LargeInt and
    // 5F a Float. Floats print their literal text, which avoids depending on how a double is
    // formatted.
    switch (Node.DataType) {
    case storage::ftString:
        return "'" + Node.AsString() + "'";
    case storage::ftBoolean:
        return Node.AsInt16() ? "TRUE" : "FALSE";
    case storage::ftInteger:
        return std::to_string(Node.AsInt32());
    case storage::ftLargeInt:
        return std::to_string(Node.AsInt64()) + "L";
    case storage::ftFloat:
        return Node.TokenLiteral + "F";
    default:
        return Node.TokenLiteral;
    }
}

} // namespace

std::string TreeText(const TExpToken *Node)
{
    // An absent child shows up as nil, so the calls below can pass child pointers on without
    // checking them.
    if (!Node)
        return "nil";
    switch (Node->TokenType) {
    case etFIELD:
        return (Node->SourceAlias.empty() ? "" : Node->SourceAlias + ".") + Node->FieldName;
    case etCONST:
        return ConstantText(*Node);
    case etUNARY:
        return "(" + OperatorText(Node->TokenOperator) + " " + TreeText(Node->LeftExpToken()) + ")";
    case etBINARY:
        return "(" + OperatorText(Node->TokenOperator) + " " + TreeText(Node->LeftExpToken()) +
               " " + TreeText(Node->RightExpToken()) + ")";
    default: {
        // Extended operators open with a bracket and their name, as in (LIKE S 'a'), other nodes
        // with their literal, as in IF(Y I 0). An etCOMPARE node has no case of its own and is
        // printed the second way.
        std::string Text = Node->TokenType == etEXTBINARY ? "(" + OperatorText(Node->TokenOperator)
                                                          : Node->TokenLiteral + "(";
        // Arguments are separated by spaces, not commas. The first one gets a space only after an
        // operator name; after "IF(" it follows directly.
        for (int32_t i = 0; i < Node->ArgumentCount(); ++i)
            Text += (i == 0 && Node->TokenType != etEXTBINARY ? "" : " ") +
                    TreeText(Node->GetArgumentExpToken(i));
        return Text + ")";
    }
    }
}

} // namespace cursor::testing
