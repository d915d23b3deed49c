#pragma once
// The OMI typologies: the two-digit codes "01" to "19" and their
// descriptions, in the agency's order.

#include <QString>
#include <QStringList>

// The descriptions in code order: the code of item i is i + 1, two digits.
const QStringList &TipologieOmi();

// The code of a description by its position in the list, without regard to
// case; empty for a description the list does not hold, so that another
// typology's row is never taken for civil dwellings.
QString CodiceTipologiaOmi(const QString &cDescrizione);

// The destination of a typology's code as the consultation site groups
// them: "1" residential (dwellings, garages and parking), "2" commercial
// (shops, warehouses, shopping centres), "3" tertiary (offices, guest
// houses, sports buildings), "4" productive (workshops and sheds); empty
// for a code outside the list.
QString DestinazioneTipologiaOmi(const QString &cCodice);
