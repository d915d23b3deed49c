/*
 * Compares the size on disk with the limit; a file of exactly that size passes, and so does a
 * missing one, whose size is 0.
 */
#include "imports/limite_visure.h"

#include <QFileInfo>

bool VisuraTroppoGrande(const QString &cFile)
{
    return QFileInfo(cFile).size() > DimensioneMassimaVisura;
}
