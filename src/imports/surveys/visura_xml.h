#pragma once
// The survey by subject that the cadastre delivers as XML: every building
// unit (with the parcels joined to it) and every land classification of
// the document's groups becomes a row of the survey's work table.

#include "imports/surveys/righe_visura.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace pugi
{
class xml_node;
}

// The text of the child element called `cNome` (letter case aside), or
// the empty text when there is none. Only direct children are looked at.
QString ValoreNodo(const pugi::xml_node &elemento, const char *cNome);

struct LetturaVisuraXML {
    QList<RigaVisura> righe;
    // Why the file could not be read (not well-formed, an encoding this
    // program does not know); empty when it was read.
    QString errore;
};

// The rows of the document, in document order. `NomeComune` gives the
// name of a municipality by its cadastral code, empty when unknown (the
// code then stands as the name). The document is decoded as its
// declaration says, UTF-8 without one; entities declared in a DTD are
// never expanded and nothing outside the document is read.
LetturaVisuraXML
LeggiRigheVisuraXML(const QByteArray &dati,
                    const std::function<QString(const QString &cCodice)> &NomeComune);
