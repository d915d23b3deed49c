#pragma once
// The fixed tables of the normal-value calculator: floor codes and their
// coefficient, the area coefficient, the typologies offered for a cadastral
// category with the category's class, the correction coefficient of a
// category and the equivalence table of the residential typologies.

#include <QString>
#include <QStringList>

#include <array>

// The floor codes "1" to "6" with their descriptions, in code order.
struct PianoOmi {
    const char *codice;
    const char *descrizione;
    double k2;
};
const std::array<PianoOmi, 6> &PianiOmi();
// The description of a floor code; empty for any other value.
QString DescrizionePianoOmi(const QString &cPiano);
// The floor codes in the order the floor editor lists them.
QStringList PianiOmiInElenco();

// K1 by the gross floor area, K2 by the floor (0 for an unknown floor).
double CoefficienteSuperficie(double nSuperficie);
double CoefficientePiano(const QString &cPiano);
// K = (K1 + 3 K2) / 4.
double FattoreK(double nSuperficie, const QString &cPiano);

// The cadastral categories of the category editor, A/1 to F/6.
QStringList CategorieCatastaliOmi();
// The typology codes offered for a category, in the order offered.
QStringList TipologieCategoriaOmi(const QString &cCategoria);
// The category's class for the equivalence search; -1 when it has none.
int ClasseCategoriaOmi(const QString &cCategoria);
// The class of a typology code: 13 gives 1, 05 gives 2, 01 and 19 give 3,
// 06 gives 4, every other code -1.
int ClasseTipologia(const QString &cCodice);
// The correction coefficient of a category (1 for most).
double CoefficienteCategoria(const QString &cCategoria);
// True for the categories whose value follows the floor and the area:
// those of group A except A/10.
bool CategoriaResidenziale(const QString &cCategoria);

// The typology code of a description by exact comparison; empty when the
// list does not hold it.
QString CodiceTipologiaEsatto(const QString &cDescrizione);
// The description of a typology code; empty for an unknown code.
QString DescrizioneTipologiaOmi(const QString &cCodice);

// One position of the equivalence table of the residential typologies.
struct TOmi {
    double Valore = 0;
    double MultiDown = 1;
    double MultiUp = 1;
    QString cIDTipo;
};
// Positions 1 to 5 are items 0 to 4: 13, 05, 01, 19, 06, with every Valore
// at 0.
std::array<TOmi, 5> TabellaEquivalenzeOmi();
// The position (1 to 5) of a typology code in the table; 0 when it has none.
int PosizioneEquivalenzaOmi(const std::array<TOmi, 5> &omi, const QString &cCodice);
// The factor that prices the typology at position `nDa` from the one at
// position `nA`: a cheaper one is multiplied by MultiDown of every position
// from `nA` back to the one after `nDa`, a dearer one divided by MultiUp of
// every position from `nA` to the one before `nDa`.
double FattoreEquivalenzaOmi(const std::array<TOmi, 5> &omi, int nDa, int nA);
