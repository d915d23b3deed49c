// The .xlsx reader of the spreadsheet-layer tests, shared with these.
#include "../platform/sheet/xlsx_readback.cpp"
