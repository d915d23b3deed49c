#pragma once
// The Italian wording of texts that the interface widgets carry in English:
// installed as a translator, it answers for these texts in any context.

#include <QTranslator>

class PackTextsTranslator : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
