#pragma once
// The rename of the focused attachment of the page in view (code 22), on
// the pages with an attachments grid. A new name is refused, and nothing
// changes, when it is empty, holds a folder separator or "..", or names a
// file that exists.

class TPratica;

void ActionRinominaExecute(TPratica &pratica);
