#pragma once
// How the calculations store an amount: the computed value (products taken
// in long double) rounded by the program's one rounding routine to the
// field's decimals, so that a value like 3 % of a third of 1.234,50, which a
// double holds as 12,344999..., is stored as the 12,35 it stands for and
// never truncated at the cent by the field itself.

class TField;

void ScriviImporto(TField &campo, long double nImporto);
