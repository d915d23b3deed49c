#pragma once
// The slot of a BLOB field in a record: the value flag, the number of the
// chain's first block (an open BLOB's handle, negated, while it is open)
// and the BLOB signature.

#include <cstdint>

#include "tables/storage/file_headers.h"

#include "base/little_endian.h"

namespace storage
{

inline int32_t BlockReference(const TFieldDefinition &Field, const uint8_t *RecordBuffer)
{
    return base::getI32(RecordBuffer + Field.Offset + 1);
}

inline void PutBlockReference(const TFieldDefinition &Field, uint8_t *RecordBuffer, int32_t Value)
{
    base::putI32(RecordBuffer + Field.Offset + 1, Value);
}

inline int32_t BlobSignature(const TFieldDefinition &Field, const uint8_t *RecordBuffer)
{
    return base::getI32(RecordBuffer + Field.Offset + 5);
}

inline void PutBlobSignature(const TFieldDefinition &Field, uint8_t *RecordBuffer, int32_t Value)
{
    base::putI32(RecordBuffer + Field.Offset + 5, Value);
}

} // namespace storage
