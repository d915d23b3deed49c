#pragma once

// Registers the report's chapters from the parties to the lots in their
// places.
void RegistraCapitoliDati();
