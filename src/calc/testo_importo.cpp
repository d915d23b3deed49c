/*
 * Supplies the text of decimal fields: MostraImporti hooks TestoImporto onto the ftBCD fields,
 * which then use it for both display and editing.
 */
#include "calc/testo_importo.h"

#include "common/formato_italiano.h"
#include "platform/data/dataset.h"

void TestoImporto(TField &field, QString &text, bool display)
{
    // A null stays empty while editing too, unlike a zero.
    if (field.IsNull()) {
        text.clear();
        return;
    }
    const double valore = field.AsFloat();
    if (!display)
        text = floatToTextItalian(valore);
    else
        text = valore == 0 ? QString() : formatFloatItalian(valore, field.Size(), true);
}

void MostraImporti(TDataSet &dataSet)
{
    for (int k = 0; k < dataSet.FieldCount(); ++k) {
        TField *field = dataSet.Fields(k);
        if (field->DataType() == ftBCD)
            field->OnGetText = TestoImporto;
    }
}
