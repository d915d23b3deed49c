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

// True when the text is an article (its opening paragraph holds the article
// number cArticolo) whose opening holds one of the placeholders given: the
// article is about that amount alone ("Art. $ARTICOLO$ - CAPARRA
// CONFIRMATORIA. La somma di $CAPARRA$ ..."), and without it the whole
// article is left out.
bool ArticoloSuSegnaposto(const QString &cRTF, const QString &cArticolo,
                          const QStringList &segnaposto);

// The article's RTF without the paragraph, the first excepted, that holds
// the list placeholder cElenco, and without the lead-in that announced it at
// the end of the paragraph before ("..., pervenutole in forza dei seguenti
// titoli:"): the clause from its comma is cut and the sentence closed, or
// the whole sentence goes when it is the lead-in alone. The text is returned
// as it is when the placeholder is not in a paragraph of its own.
QString SenzaElencoVuoto(const QString &cRTF, const QString &cElenco);

// True when all the article says is cApertura ("Art. $ARTICOLO$ - $TITOLO$."):
// what followed it was left out, and the article goes with it.
bool SoloApertura(const QString &cRTF, const QString &cApertura);
