#pragma once
// The amount display of the engine's decimal fields: zero as an empty cell,
// any other value with grouped thousands and the field's decimals; editing
// shows the plain value.

#include <QString>

class TDataSet;
class TField;

void TestoImporto(TField &field, QString &text, bool display);
// Gives every decimal field of the dataset the amount display.
void MostraImporti(TDataSet &dataSet);
