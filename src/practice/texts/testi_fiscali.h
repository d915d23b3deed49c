#pragma once
// The texts of typology, relief and nature that the tax rating tells apart,
// as the editors of the properties and parties pages offer them.

#include <QString>

// Typologies of a property.
inline const QString TipologiaAbitativo = QStringLiteral("IMMOBILE ABITATIVO");
inline const QString TipologiaPertinenza = QStringLiteral("PERTINENZA DI IMMOBILE ABITATIVO");
inline const QString TipologiaLusso = QStringLiteral("IMMOBILE ABITATIVO DI LUSSO");
inline const QString TipologiaStrumentale = QStringLiteral("IMMOBILE STRUMENTALE");
inline const QString TipologiaStrumentaleTupini =
    QStringLiteral("IMMOBILE STRUMENTALE (TUPINI O RISTRUTTURATO)");
inline const QString TipologiaTerrenoAgricolo = QStringLiteral("TERRENO AGRICOLO");
inline const QString TipologiaTerrenoEdificabile = QStringLiteral("TERRENO EDIFICABILE");
inline const QString TipologiaAltriTerreni = QStringLiteral("ALTRI TERRENI");

// Reliefs of a property (IMMOBILI.AGEVOLAZIONI).
inline const QString AgevolazionePrimaCasa = QStringLiteral("PRIMA CASA");
inline const QString AgevolazioneCulturaleVincolato =
    QStringLiteral("IMMOBILE CULTURALE VINCOLATO");
inline const QString AgevolazioneEdiliziaResidenziale = QStringLiteral("EDILIZIA RESIDENZIALE");
inline const QString AgevolazionePianiRecupero = QStringLiteral("PIANI DI RECUPERO");
inline const QString AgevolazioneVincoloPaesaggistico =
    QStringLiteral("VINCOLO PAESAGGISTICO O CULTURALE");

// Reliefs of a party (SOGGETTI.AGEVOLAZIONE).
inline const QString RequisitiPrimaCasa = QStringLiteral("REQUISITI PER AGEVOLAZIONI PRIMA CASA");
inline const QString ImprenditoreAgricoloColtivatore =
    QStringLiteral("IMPRENDITORE AGRICOLO (COLTIVATORE DIRETTO)");
inline const QString ColtivatoreConAgevolazioni =
    QStringLiteral("COLTIVATORE DIRETTO O I.A.P. (CON AGEVOLAZIONI P.P.C.)");
inline const QString ImprenditoreAgricoloNonColtivatore =
    QStringLiteral("IMPRENDITORE AGRICOLO (NON COLTIVATORE DIRETTO)");
inline const QString ColtivatoreSenzaAgevolazioni =
    QStringLiteral("COLTIVATORE DIRETTO O I.A.P. (SENZA AGEVOLAZIONI P.P.C.)");
inline const QString GiovaneImprenditoreAgricolo = QStringLiteral("GIOVANE IMPRENDITORE AGRICOLO");

// The nature of a party.
inline const QString NaturaPersonaFisica = QStringLiteral("PERSONA FISICA");
