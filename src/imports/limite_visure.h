#pragma once
// The size beyond which a survey file is refused before it is read: the
// readers hold a whole file, and its parsed form, in memory.

#include <QString>

inline constexpr qint64 DimensioneMassimaVisura = 100LL * 1024 * 1024;

inline const QString TestoVisuraTroppoGrande =
    QStringLiteral("Il file selezionato è troppo grande per essere importato");

// True when the file is larger than DimensioneMassimaVisura.
bool VisuraTroppoGrande(const QString &cFile);
