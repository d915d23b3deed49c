/*
 * Derives the fields of a property that the file does not state outright, from values already
 * written in the same row. These functions neither open, move nor post the row: the caller has it
 * in insert or edit state and posts it afterwards. The computed value reads the relief, so the
 * typology of a building has to be set before it.
 */
#include "imports/successions/ruvel_immobili.h"

#include "imports/cadastre/tipologia_categoria.h"

#include "calc/valore_catastale.h"
#include "platform/data/dataset.h"

namespace
{

// Written by TipologiaFabbricato() and compared by ValoreCatastaleCalcolato(); both must use the
// same text or the first-home case is lost.
const QString kPrimaCasa = QStringLiteral("PRIMA CASA");

TField *campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QLatin1String(nome));
}

} // namespace

QString SessoDaCodice(const QString &cCodice)
{
    if (cCodice == QLatin1String("1"))
        return QStringLiteral("MASCHILE");
    if (cCodice == QLatin1String("2"))
        return QStringLiteral("FEMMINILE");
    return {};
}

void TipologiaTerreno(TDataSet &immobili, bool lAgricolo)
{
    campo(immobili, "TIPOLOGIA")
        ->SetAsString(lAgricolo ? QStringLiteral("TERRENO AGRICOLO")
                                : QStringLiteral("TERRENO EDIFICABILE"));
}

void TipologiaFabbricato(TDataSet &immobili, bool lPrimaCasa, bool lPertinenza, bool lCulturale)
{
    TField *tipologia = campo(immobili, "TIPOLOGIA");
    TField *agevolazioni = campo(immobili, "AGEVOLAZIONI");
    // First home wins when both flags are set. Returning here means that neither the category nor
    // the cultural flag counts for these buildings.
    if (lPrimaCasa || lPertinenza) {
        tipologia->SetAsString(lPrimaCasa ? QStringLiteral("IMMOBILE ABITATIVO")
                                          : QStringLiteral("PERTINENZA DI IMMOBILE ABITATIVO"));
        agevolazioni->SetAsString(kPrimaCasa);
        return;
    }
    if (lCulturale)
        agevolazioni->SetAsString(QStringLiteral("IMMOBILE CULTURALE VINCOLATO"));
    tipologia->SetAsString(TipologiaDaCategoria(campo(immobili, "CATEGORIA")->AsString()));
}

void ValoreCatastaleCalcolato(TDataSet &immobili)
{
    // Anything but "CF" is valued as land: category "TERRENI" and never first home, whatever the
    // relief field holds.
    const bool lFabbricato = campo(immobili, "CATASTO")->AsString() == QLatin1String("CF");
    const QString cCategoria =
        lFabbricato ? campo(immobili, "CATEGORIA")->AsString() : QStringLiteral("TERRENI");
    const bool lPrimaCasa =
        lFabbricato && campo(immobili, "AGEVOLAZIONI")->AsString() == kPrimaCasa;
    campo(immobili, "VALORECATASTALE")
        ->SetAsFloat(ValoreCatastaleQuota(cCategoria, campo(immobili, "DIVENDO")->AsFloat(),
                                          campo(immobili, "RENDITA")->AsFloat(),
                                          campo(immobili, "DIVORE")->AsFloat(),
                                          campo(immobili, "DIRITTO")->AsString(), 0, lPrimaCasa));
}
