#pragma once
// The transfer of a survey's ticked rows into the practice's properties.

class TDataSet;
class TPratica;

// Every row of the survey's work table (in PROG order) with IMPORT set
// becomes a property of the practice, or, for a row joined to the one
// before, a further parcel of the practice's current property. With
// lDividiPorzioni a land parcel's second portion becomes a property of its
// own. The practice's property handlers and layouts rest meanwhile, and come
// back also when the transfer fails half-way (what was added stays).
// Returns the number of properties added.
int ButtonINSERISCIClick(TDataSet &visure, TPratica &pratica, bool lDividiPorzioni);
