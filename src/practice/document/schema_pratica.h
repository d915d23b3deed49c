#pragma once
// The tables of a practice: their fields in file order and the indexes the
// practice window puts on them after loading. Fields are always addressed by
// name; the order matters only for files written for a new practice.

#include "platform/data/field_types.h"

#include <QString>

#include <span>

struct FieldSpec {
    const char *name;
    TFieldType type;
    int size; // characters of a text, decimals of a BCD, 0 otherwise
};

enum IndexSpecOption : unsigned {
    IndexPrimary = 1,
    IndexUnique = 2,
    IndexDescending = 4,
};

struct IndexSpec {
    const char *name;
    const char *fields; // "TIPO;COGNOME-RAGSOC;NOME;IDUNICO"
    unsigned options;
    bool active;
};

struct PracticeTableSpec {
    const char *name; // file NAME.XML in the working folder
    std::span<const FieldSpec> fields;
    std::span<const IndexSpec> indexes;
};

// The tables whose fields are defined here: every practice table except the
// two article trees, which are copies of the contract models.
std::span<const PracticeTableSpec> practiceTables();
const PracticeTableSpec *practiceTable(const QString &name);

// Indexes of a table, including PRELIMINARE and PROPOSTA; empty for the
// tables that have none.
std::span<const IndexSpec> practiceIndexes(const QString &tableName);
