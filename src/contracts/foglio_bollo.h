#pragma once
// The geometry of the stamp paper, shared by the PDF print and the
// templates of the word processors.

// Where the stamp paper puts things, millimetres from the top left corner.
namespace foglio_bollo
{
inline constexpr int kRighe = 25;
inline constexpr double kLarghezzaPagina = 210, kAltezzaPagina = 297;
// The margin lines and the text area of odd pages (and of every page
// without alternate lines), then of even pages with alternate lines.
inline constexpr double kMargineSinistro[2] = {25, 50};
inline constexpr double kMargineDestro[2] = {160, 185};
inline constexpr double kTestoSinistro[2] = {25.5, 50.5};
inline constexpr double kTestoDestro[2] = {157.0, 182.0};
// How far the text area of a side ends from the page's right edge.
inline constexpr double MargineDestroTesto(int lato)
{
    return kLarghezzaPagina - kTestoDestro[lato];
}
// Ruled line i (0 to 24) and the baseline of text line n (1 to 25).
inline constexpr double RigaFincatura(int i)
{
    return 33 + 10.0 * i;
}
inline double LineaTesto(int n)
{
    return 10.0 * n + 22;
}
// The heading's title sits half a millimetre higher.
inline double LineaTitolo(int n)
{
    return 10.0 * n + 21.5;
}
} // namespace foglio_bollo
