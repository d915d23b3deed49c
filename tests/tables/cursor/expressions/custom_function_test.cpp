/*
 * Registers three custom functions with the engine, then evaluates filter texts that call them and
 * checks what reaches the handler and what comes back. Definitions declares the names and types,
 * Call plays the handler, and the record fixture drives parser, verifier and evaluator. Both
 * callbacks are set on the engine and not on the fixture, so the test clears them itself at the
 * end.
 */
#include "expression_fixture.h"

#include "base/little_endian.h"
#include "tables/storage/engine.h"
#include "tables/storage/file_headers.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace cursor::testing
{
namespace
{

using namespace storage;

// DOPPIO(INTEGER) gives twice its argument, or -1 when it came absent;
// TESTO(VARCHAR) gives the text it received between brackets; GUASTO fails.
void Definitions(void *, TFunctionDefinitions &Functions)
{
    const auto Add = [&](const char *Name, uint8_t Result, uint8_t Parameter) {
        auto Definition = std::make_unique<TFunctionDefinition>();
        Definition->FunctionName = Name;
        Definition->ResultType = Result;
        // One parameter each, so only the first entry of ParamDefinitions is filled.
        Definition->ParamCount = 1;
        Definition->ParamDefinitions[0] = Parameter;
        Functions.push_back(std::move(Definition));
    };
    Add("Doppio", ftInteger, ftInteger);
    Add("Testo", ftString, ftString);
    Add("Guasto", ftInteger, ftInteger);
}

// Serves all three functions. The names compared are in upper case, as the expressions write them,
// not in the mixed case of Definitions.
void Call(void *, const std::string &Name, uint16_t Count, const void *Definitions,
          const void *Record, uint8_t, uint8_t, int32_t &ResultSize, std::vector<uint8_t> &Result)
{
    if (Name == "GUASTO")
        throw std::runtime_error("guasto");
    ASSERT_EQ(Count, 1);
    TFieldDefinition Parameter;
    Parameter.Decode(static_cast<const uint8_t *>(Definitions));
    EXPECT_EQ(Parameter.FieldNum, 1);
    // A slot is a presence byte followed by the value. That byte is what tells NULL from 0:
    // DOPPIO(N) finds it zero and answers -1.
    const auto *Slot = static_cast<const uint8_t *>(Record) + Parameter.Offset;
    const bool Present = Slot[0] != 0;
    if (Name == "DOPPIO") {
        EXPECT_TRUE(Parameter.FieldName == "_I_1" || Parameter.FieldName == "_N_1")
            << Parameter.FieldName;
        Result.resize(4);
        base::putI32(Result.data(), Present ? base::getI32(Slot + 1) * 2 : -1);
        ResultSize = 4;
        return;
    }
    EXPECT_EQ(Parameter.FieldName, "Param_1");
    const std::string Text =
        "[" + (Present ? std::string(reinterpret_cast<const char *>(Slot + 1)) : "-") + "]";
    Result.assign(Text.begin(), Text.end());
    // The terminating zero counts in the size: "[AB]" has 4 characters and ResultSize becomes 5.
    Result.push_back(0);
    ResultSize = static_cast<int32_t>(Result.size());
}

TEST(CustomFunctionTest, ParametersTravelInARecordAndResultsComeBack)
{
    TDataEngine &Engine = GetDataEngine();
    Engine.SetGetCustomFunctionsCallback(nullptr, Definitions);
    Engine.SetCustomFunctionCallback(nullptr, Call);
    Engine.Initialize("arca.lck");
    TRecordFixture Record;
    EXPECT_EQ(Record.Value("DOPPIO(I)"), "14");
    EXPECT_EQ(Record.Value("DOPPIO(N)"), "-1");
    EXPECT_EQ(Record.Value("DOPPIO(I) = 14", true), "TRUE");
    // Trailing blanks go; blanks alone are no value.
    EXPECT_EQ(Record.Value("TESTO('AB  ')"), "'[AB]'");
    EXPECT_EQ(Record.Value("TESTO('   ')"), "'[-]'");
    // A failing handler gives NULL instead of an error.
    EXPECT_EQ(Record.Value("GUASTO(I)"), "NULL");
    // The parser asks for exactly the declared arguments.
    EXPECT_THROW(Record.Value("DOPPIO(I, 2)"), EArcaEngineError);
    Engine.SetCustomFunctionCallback(nullptr, nullptr);
    Engine.SetGetCustomFunctionsCallback(nullptr, nullptr);
}

} // namespace
} // namespace cursor::testing
