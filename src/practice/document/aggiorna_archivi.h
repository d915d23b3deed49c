#pragma once
// Start-up upgrades of the settings tables of the system folder, and of two
// base texts. Like the practice upgrades they test the tables themselves and
// leave an installation that is up to date untouched.

#include <QString>

class TClientDataSet;

void AggiornaArchivioParametri();
void AggiornaArchivioOpzioniFascicolo();
void AggiornaArchivioIntestazioneResidenza();
void AggiornaArchivioOpzioniSkin();
void AggiornaArchivioIntestazioneDocumento();
void AggiornaArchivioComuni();
void AggiornaArchivioOpzioniAttestazione();
void AggiornaArchivioOpzioniTipoWP();
void AggiornaTestiAttestazione();
void AggiornaArchivioOpzioniPDFA();
void AggiornaArchivioOpzioniArrotondamento();
void AggiornaModelloPreliminareDeposito();
void AggiornaArchivioIntestazioneSesso();
void AggiornaArchivioOpzioniFirma();
// The legal interest rates, when the system folder has no table of them.
void AggiornaArchivioInteressiLegali();
// The late-payment correction's sanction bands, written when missing.
void AggiornaArchivioSanzioniRavvedimento();

// The sixteen in their start-up order; one that fails does not stop the
// others, and the failures are raised together at the end.
void AggiornaArchivi();

// Merges the update table `cNomeFile` of the system folder into the open
// municipalities, then deletes it (also when the merge fails).
void UnisciAggiornamentoComuni(TClientDataSet &comuni, const QString &cNomeFile);

// "MASCHILE" or "FEMMINILE" from the day of birth in a fiscal code (women's
// days are increased by 40), reading the letters that replace digits in
// codes given to namesakes; "MASCHILE" when the code cannot be read.
QString SessoDaCodiceFiscale(const QString &cCodiceFiscale);
