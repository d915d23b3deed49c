#pragma once

// The version shown in the status bar.
inline constexpr char TestoVersione[] = "v. 1.13a";

// What the maker's services are told of this program: its product code,
// version and year of release.
inline constexpr char CodiceProdotto[] = "24";
inline constexpr char VersioneSito[] = "1.13a";
inline constexpr char AnnoVersione[] = "2021";
