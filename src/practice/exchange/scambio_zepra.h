#pragma once
// The parties handed over by the technical-office program: its exchange file
// in TempPath becomes parties of the side the parties page shows.

#include <QString>

#include <functional>

class TPratica;
class TDataSet;

// The exchange file's name in TempPath.
inline constexpr char FileScambioZepra[] = "ZEPRASTUDIO.XML";

// Appends one party per row of the exchange file (nothing when there is
// none), with TIPO the parties grid's Tag + 1; then `dopoScorrimento` (the
// parties' scroll handler). The file is left where it is.
void ImportaDatiDaZepraStudioTecnico(TPratica &pratica,
                                     const std::function<void()> &dopoScorrimento = {});

// The drag format of the technical-office program's party table.
inline constexpr char FormatoTrascinamentoZepra[] = "MorvelDrag";

// A drop on the parties list: a text of exactly two lines, the sender's
// window id and the folder of the engine table ZEPRA_COPY_SOGGETTI, whose
// rows become parties of the side in view (every field of the same name but
// IDUNICO). Anything else, a drop from nFinestraPropria (this program's own
// window) or a folder without that table is ignored; a first line that is no
// number raises.
void ImportaSoggettiTrascinati(TPratica &pratica, const QString &cTesto, qint64 nFinestraPropria,
                               const std::function<void()> &dopoScorrimento = {});

// Commands 14 (transferees) and 15 (transferors): the parties page of that
// side is shown (in a division project the co-owners), then the other
// program is asked for parties; its answer comes as a message of its own.
// The pointer-device utility that disturbs the exchange is dealt with first.
// Nothing is sent when nobody listens; the wait is bounded.
void RichiediSoggettiZepra(TPratica &pratica, bool lAventiCausa);
// Puts the request into the practice commands' slot.
void RegistraScambioZepra();

// A natural person's nationality as the practice writes it: "italiana" for
// "ITALIA" in any case or an empty one; otherwise as given.
QString NazionalitaSoggetto(const QString &cNazione);
