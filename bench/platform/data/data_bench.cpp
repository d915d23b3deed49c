// Loading a 10 000-row, 40-field table from its XML and binary packets
// against parsing the XML alone with pugixml, the same for a packet the
// Windows platform wrote (its orders sample), and searching an index.

#include "platform/data/client_dataset.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace
{

// Generates one table, saves it as XML and as a binary packet, and times loading each back, with a
// bare pugixml parse of the same XML as the yardstick. The packets are made on first use and kept
// for the whole process, so the benchmarks read the same bytes. The search benchmarks share a
// second table, loaded once from the binary packet and ordered by INTERO0. Its cursor and range
// outlive each benchmark, so whoever changes the range has to cancel it.
constexpr int kRows = 10000;

std::unique_ptr<TClientDataSet> makeTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("IDUNICO", ftAutoInc);
    for (int k = 0; k < 9; ++k)
        ds->FieldDefs.Add(QStringLiteral("INTERO%1").arg(k), ftInteger);
    for (int k = 0; k < 10; ++k)
        ds->FieldDefs.Add(QStringLiteral("TESTO%1").arg(k), ftWideString, 60);
    for (int k = 0; k < 5; ++k)
        ds->FieldDefs.Add(QStringLiteral("REALE%1").arg(k), ftFloat);
    for (int k = 0; k < 5; ++k)
        ds->FieldDefs.Add(QStringLiteral("IMPORTO%1").arg(k), ftBCD, 2);
    for (int k = 0; k < 5; ++k)
        ds->FieldDefs.Add(QStringLiteral("DATA%1").arg(k), ftDate);
    for (int k = 0; k < 4; ++k)
        ds->FieldDefs.Add(QStringLiteral("FLAG%1").arg(k), ftBoolean);
    for (int k = 0; k < 2; ++k)
        ds->FieldDefs.Add(QStringLiteral("NOTE%1").arg(k), ftWideMemo);
    ds->IndexDefs.Add("CODICE", "INTERO0");
    ds->CreateDataSet();
    // Switched off before the first Append, so that the generated rows are not logged as changes.
    ds->SetLogChanges(false);
    ds->DisableControls();
    for (int r = 0; r < kRows; ++r) {
        ds->Append();
        // Starts at 1 to leave out IDUNICO, the auto-increment key. That leaves the two memo
        // fields as the only ones to reach the default case.
        for (int k = 1; k < ds->FieldCount(); ++k) {
            TField *f = ds->Fields(k);
            switch (f->DataType()) {
            case ftInteger:
                // 7919 shares no factor with 100,000, so within one field the 10,000 rows all get
                // different values, in scattered order: INTERO0 (k = 1) runs 1, 7920, 15839 and so
                // on. The index therefore has real sorting to do and a key matches one row.
                f->SetAsInteger((r * 7919 + k) % 100000);
                break;
            case ftWideString:
                f->SetAsString(QStringLiteral("Valore %1 del campo %2 città").arg(r).arg(k));
                break;
            case ftFloat:
                f->SetAsFloat(r * 1.37 + k);
                break;
            case ftBCD:
                f->SetAsDecimalUnits(qint64(r) * 12345 + k);
                break;
            case ftDate:
                f->SetAsDate(QDate(1990, 1, 1).addDays(r + k));
                break;
            case ftBoolean:
                f->SetAsBoolean((r + k) % 2);
                break;
            default:
                f->SetAsString(
                    QStringLiteral("Nota della riga %1, con un testo un poco più lungo.").arg(r));
                break;
            }
        }
        ds->Post();
    }
    ds->EnableControls();
    return ds;
}

// Both forms are saved from the same table, so the XML and binary timings concern the same rows;
// the table itself is freed when the constructor ends.
struct Packets {
    QByteArray xml, binary;
    Packets()
    {
        auto ds = makeTable();
        xml = ds->SaveToBytes(dfXMLUTF8);
        binary = ds->SaveToBytes(dfBinary);
    }
};

const Packets &packets()
{
    // Built by the first caller, which asks for it ahead of its timed loop, so the cost stays out
    // of the figures.
    static const Packets p;
    return p;
}

// Argument 0: the generated table; 1: the platform's sample.
const QByteArray &xmlPacket(benchmark::State &state)
{
    if (state.range(0) == 0)
        return packets().xml;
    // Read once and kept, an unreadable file included: it stays empty and each later call reports
    // the error again. The caller still gets a valid reference, and its loop makes no passes once
    // the state is in error.
    static const QByteArray sample = [] {
        QFile f(QStringLiteral(LANTICA_SAMPLES "/datapackets/orders.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    if (sample.isEmpty())
        state.SkipWithError("the sample packet is missing");
    return sample;
}

void BM_PugixmlParseOnly(benchmark::State &state)
{
    const QByteArray &xml = xmlPacket(state);
    for (auto _ : state) {
        QByteArray buffer = xml; // the dataset parses a copy in place too
        pugi::xml_document doc;
        const unsigned options =
            pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;
        // QByteArray shares its bytes until the non-const data() is called, so the copy happens
        // here, within the timing, and xml stays intact while pugixml writes into the buffer. The
        // document points into that buffer, which is declared first and so outlives it.
        benchmark::DoNotOptimize(doc.load_buffer_inplace(buffer.data(), size_t(buffer.size()),
                                                         options, pugi::encoding_utf8));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

void BM_LoadXmlPacket(benchmark::State &state)
{
    const QByteArray &xml = xmlPacket(state);
    for (auto _ : state) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->LoadFromBytes(xml, QStringLiteral("bench.xml"));
        benchmark::DoNotOptimize(ds->RecordCount());
        // Freeing the table is not part of loading it.
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

void BM_LoadBinaryPacket(benchmark::State &state)
{
    const QByteArray &binary = packets().binary;
    for (auto _ : state) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->LoadFromBytes(binary, QStringLiteral("bench.cds"));
        benchmark::DoNotOptimize(ds->RecordCount());
        // Freeing the table is not part of loading it.
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * binary.size());
}

TClientDataSet &indexedTable()
{
    static TClientDataSet ds;
    // Only the first call loads. The index is defined before the load and selected after it.
    if (!ds.Active()) {
        ds.IndexDefs.Add("CODICE", "INTERO0");
        ds.LoadFromBytes(packets().binary, QStringLiteral("bench.cds"));
        ds.SetIndexName("CODICE");
    }
    return ds;
}

void BM_LocateIndexedField(benchmark::State &state)
{
    TClientDataSet &ds = indexedTable();
    // Moves to the highest INTERO0, as the table is in that order. A search walking from the first
    // row would have to cross the whole table to reach it.
    ds.Last();
    const int last = ds.FieldByName("INTERO0")->AsInteger();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.Locate("INTERO0", last));
}

void BM_FindKeyIndexedField(benchmark::State &state)
{
    TClientDataSet &ds = indexedTable();
    ds.Last();
    const int last = ds.FieldByName("INTERO0")->AsInteger();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.FindKey({last}));
}

void BM_RangeOnIndex(benchmark::State &state)
{
    TClientDataSet &ds = indexedTable();
    for (auto _ : state) {
        // Keys are spread between 0 and 99,999, so the range keeps roughly a tenth of the rows:
        // row 3 with 23,758 is in, row 4 with 31,677 is out.
        ds.SetRange({20000}, {30000});
        benchmark::DoNotOptimize(ds.RecordCount());
        // Without this the next pass, or another benchmark on the shared table, would start from
        // the narrowed rows.
        ds.CancelRange();
    }
}

} // namespace

BENCHMARK(BM_PugixmlParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadXmlPacket)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadBinaryPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateIndexedField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKeyIndexedField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeOnIndex)->Unit(benchmark::kMicrosecond);
