#pragma once
// The two settings tables behind cadastral values: the multipliers by
// cadastral category (MULTI.CDS) and the usufruct coefficients by age
// (USU.CDS), both in SystemPath. The rows are kept in memory between calls
// and read again whenever the file on disk changes (written anew, replaced,
// restored), so every call sees what a fresh load of the file would give.
// A missing or unreadable file raises the dataset's file error.

#include <QString>

#include <vector>

struct RigaMoltiplicatore {
    QString CATEGORIA;
    double MULTIPC = 0;
    double MULTIALTRO = 0;
    double RIVALUTA = 0;
};

struct RigaUsufrutto {
    int DAETA = 0;
    int AETA = 0;
    double COEFF = 0;
};

// The rows in file order.
std::vector<RigaMoltiplicatore> RigheMoltiplicatori();
std::vector<RigaUsufrutto> RigheUsufrutto();

// The row whose CATEGORIA equals the category exactly (letter case counts);
// false when there is none.
bool TrovaMoltiplicatore(const QString &cCategoria, RigaMoltiplicatore &riga);

// The COEFF of the last row, in file order, with DAETA <= age <= AETA; -1
// when no row covers the age.
double CoefficienteUsufrutto(int nEta);
