#pragma once

// The version shown in the status bar.
inline constexpr char TestoVersione[] = "v. 1.13a";
