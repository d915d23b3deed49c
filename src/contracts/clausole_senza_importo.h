#pragma once
// The payment clauses of an article that would print an amount of nothing
// ("b) quanto a € 0,00 (Euro zero/00), a titolo di acconto ...") are left
// out before the article is resolved.

#include <QString>
#include <QStringList>

// The article's RTF without the paragraphs, the first excepted (it opens
// the article), that hold one of the placeholders given; when one goes, the
// clauses lettered "a) ", "b) ", ... that remain are lettered again from
// "a)". The text is returned as it is when nothing goes.
QString SenzaClausoleVuote(const QString &cRTF, const QStringList &segnaposto);
