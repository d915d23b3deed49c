#pragma once
// The sentences that describe the parties of a practice in contracts and
// composed documents: one party, the list of one side, their names, the
// grammatical gender and number of a side, a party's town.
//
// A side is false for the transferors (SOGGETTI.TIPO 1, also the co-owners
// of a division) and true for the transferees (TIPO 2). The side routines
// leave the range of their side set and the cursor at its end.

#include "practice/document/pratica.h"

#include <QString>

// The current SOGGETTI record. With Grassetto the result is RTF with the
// name in bold.
QString DescrizioneSoggetto(TPratica &pratica, bool Grassetto, bool IndicaEE, bool StatoCivile,
                            bool AllegaCopia, bool DatiDocumento);
// One line per party of the side: " - " + description, ended by ";" or,
// before the last one, by " e"; the last line has no ending.
QString ElencoSoggetti(TPratica &pratica, bool lAventiCausa, bool RichText, bool IndicaEE,
                       bool DatiDocumento);
// The names of the side joined by " - ", or with Discorsivo by ", " and a
// final " e ".
QString NomiSoggetti(TPratica &pratica, bool lAventiCausa, bool Discorsivo);
// "SM", "SF", "PM" or "PF": one or more parties, all women or not.
QString GenereSoggetti(TPratica &pratica, bool lAventiCausa);
// The one reading of a party's SESSO for every text: a woman is "FEMMINILE"
// in any case; anything else (empty included) is written as a man.
bool SessoFemminile(const QString &cSesso);
// The registered office of the current party, else its residence, cleaned
// and in proper case.
QString LuogoSoggetto(const TDataSet &soggetti);
