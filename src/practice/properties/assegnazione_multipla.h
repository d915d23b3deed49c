#pragma once
// Typology and reliefs, or shares, given at once to the properties selected
// in the properties grid. The proposals are those of the first selected
// row, emptied where the selected rows differ.

class TPratica;

// "Assegnazione multipla tipologia e agevolazioni ...": on OK each row gets
// both values and the reliefs editor's macro runs on it.
void MenuItemASSEGNATIPOLOGIAClick(TPratica &pratica);
// "Assegnazione multipla quote ...": the division shares editor for a
// division project, the shares editor otherwise.
void MenuItemASSEGNAZIONEQUOTEClick(TPratica &pratica);
