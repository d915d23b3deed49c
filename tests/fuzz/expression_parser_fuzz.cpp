// Parses arbitrary text as a table filter; what parses is copied, verified
// against a table whose every field is an INTEGER, and evaluated with those
// fields NULL. Only the language's own errors may come out.

#include "tables/cursor/expressions/expression_evaluator.h"
#include "tables/cursor/expressions/expression_parser.h"
#include "tables/cursor/expressions/expression_verifier.h"
#include "tables/storage/engine_errors.h"
#include "tables/storage/file_headers.h"
#include "tables/storage/values/number_utils.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

bool KnowsEveryField(void *, cursor::TExpToken &Field)
{
    Field.DataType = storage::ftInteger;
    Field.SetDataSize(4);
    return true;
}

void NullField(void *, void *, cursor::TExpToken &Field)
{
    Field.SetInt32(0);
    Field.IsNull = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        cursor::TExpTokenPtr tree = cursor::ParseFilterText(text, "FUZZ", "T");
        cursor::TExpTokenPtr copy = tree->DeepCopy();
        cursor::VerifyFilterTree(*copy, "FUZZ", "T", nullptr, KnowsEveryField);
        cursor::EvaluateExpression(*copy, nullptr, nullptr, NullField, 0);
    } catch (const EArcaEngineError &) {
    } catch (const cursor::EFloatingPointError &) {
    } catch (const storage::EConvertError &) {
    }
    return 0;
}
