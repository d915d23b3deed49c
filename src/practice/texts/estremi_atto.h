#pragma once
// The particulars of a deed of provenance as the contracts, the technical
// report and the attachment index write them: notary, repertory and
// collection, registration and transcription. Every part is written only
// with its value, so a deed with missing numbers never reads
// "repertorio , raccolta ,".

#include "platform/data/dataset.h"

#include <QString>

// A succession or a reunion of usufruct: a declaration, registered and
// transcribed in the feminine and without a notary.
bool AttoDichiarazione(const TDataSet &atti);
// " a rogito Notaio " name, " di " town, " in data " date, ", repertorio ",
// ", raccolta ", each only when set; empty for a declaration.
QString EstremiNotarili(const TDataSet &atti);
// ", registrato a ... in data ... al n. ..., vol. ..." (" registrata" for a
// declaration) when any registration datum is set, then " e trascritto
// presso la Conservatoria dei RR.II. di ... in data ... al n. ..." when any
// transcription datum is set; each piece only with its value.
QString EstremiRegistrazione(const TDataSet &atti);
