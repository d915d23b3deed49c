// The PDF reader of the report-layer tests, shared with these.
#include "../platform/report/pdf_readback.cpp"
