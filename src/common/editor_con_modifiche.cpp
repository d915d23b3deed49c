/*
 * Puts a save question before closing; answering No also ends in accept, with the edits left
 * unsaved.
 */
#include "common/editor_con_modifiche.h"

#include "common/messaggi.h"

void EditorConModifiche::chiudiChiedendo()
{
    if (DomandaSiNo(QStringLiteral("Salvare le modifiche?"), platform::Button::Yes) &&
        !salvaModifiche())
        return; // nothing is lost: the editor stays open
    accept();
}

void EditorConModifiche::reject()
{
    if (modificato())
        chiudiChiedendo();
    else
        QDialog::reject();
}
