#pragma once
// What the main window's items carry beside their caption.

namespace voci_menu
{

// The command code of a practice item and its parameter.
inline constexpr char Codice[] = "codice";
inline constexpr char Parametro[] = "parametro";
// The full path of an entry built from a folder.
inline constexpr char Descrizione[] = "descrizione";
// Set on a practice window once its own keys are bound.
inline constexpr char TastiCollegati[] = "tastiCollegati";

} // namespace voci_menu
