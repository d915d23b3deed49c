#pragma once
// Upgrades of the files of a practice's working folder. Practices written by
// older releases lack fields and tables; each routine looks at the files
// themselves and changes nothing when its change is already there, so the
// whole sequence runs at every load.

#include <QString>

void AggiornaPraticaNote(const QString &cPath);
void AggiornaPraticaDescrizioneFascicolo(const QString &cPath);
void AggiornaPraticaDaStampare(const QString &cPath);
void AggiornaPraticaDescrizioneAtti(const QString &cPath);
void AggiornaPraticaZone(const QString &cPath);
void AggiornaPraticaValoreDichiarato(const QString &cPath);
void AggiornaPraticaDocumentoSoggetti(const QString &cPath);
void AggiornaPraticaAgevolazione(const QString &cPath);
void AggiornaPraticaNoteFascicolo(const QString &cPath);
void AggiornaPraticaOpzioniStampa(const QString &cPath);
void AggiornaPraticaAttestazione(const QString &cPath);
void AggiornaPraticaDettaglioValutazione(const QString &cPath);
void AggiornaPraticaIntestazioneStampa(const QString &cPath);
void AggiornaPraticaGridLayout(const QString &cPath);
void AggiornaPraticaIdImmobile(const QString &cPath);
void AggiornaPraticaLotti(const QString &cPath);
void AggiornaPraticaCaparre(const QString &cPath);
void AggiornaPraticaNoteSoggetti(const QString &cPath);
void AggiornaPraticaDepositoPrezzo(const QString &cPath);
void AggiornaPraticaUnitaMisura(const QString &cPath);
void AggiornaPraticaLottiNascosti(const QString &cPath);
void AggiornaPraticaRavvedimento(const QString &cPath);
void AggiornaPraticaLEI(const QString &cPath);
// The values that earlier releases of the pages stored in a spelling of
// their own ("Maschio", "Piena proprietà") become those the rules read
// ("MASCHILE", "PIENA PROPRIETA'"); a text typed by hand stays.
void AggiornaPraticaVociElenchi(const QString &cPath);

// The routines in the order in which a load runs them. The first missing
// table that a routine needs raises EDatabaseError and stops the sequence.
void AggiornaPratica(const QString &cPath);
