#pragma once
// What the table engine's components ask of the program: the prompt for the
// password of an encrypted table, and the report of an engine error met
// where no caller can take it.

void InstallaServiziMotoreTabelle();
