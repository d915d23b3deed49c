#pragma once
// What the imports bring to the practice, put into its slots at start-up.

void RegistraImportazioni();
