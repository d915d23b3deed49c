#pragma once
// Filter texts of datasets: comparisons of fields with constants or other
// fields (= <> < > <= >=), IS [NOT] NULL, bare Boolean fields, AND, OR, NOT
// and parentheses; names with unusual characters go in brackets
// ([COGNOME-RAGSOC]). A quoted text ending in '*' matches by prefix unless
// foNoPartialCompare is set. The text is compiled once against the fields.

#include "platform/data/field_types.h"

#include <QString>

#include <memory>
#include <vector>

class TDataSet;

class FilterExpression
{
public:
    // Raises EDatabaseError on a syntax error or an unknown field.
    FilterExpression(const QString &text, const TDataSet &dataSet);
    ~FilterExpression();
    bool matches(const FieldValue *row, int filterOptions) const;

    struct Node;

private:
    std::vector<std::unique_ptr<Node>> fNodes;
    const Node *fRoot = nullptr;
};
