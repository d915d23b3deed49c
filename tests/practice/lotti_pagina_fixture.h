/*
 * Creates a practice in the sandbox folder and writes its LOTTI and IMMOBILI rows field by field,
 * without going through the assignment commands. Parents are appended before their children,
 * because each node stores the IDUNICO of the row above it. The ids stay in the fixture's fields,
 * so a test can name a node without searching for it. Amounts and descriptions are literals:
 * nothing here computes the totals in the texts, so a changed value has to be changed in its text
 * as well.
 */
#pragma once
// A division project whose LOTTI table is filled by hand: two parties, one
// with a lot holding a property and its portion, the other with an empty
// lot, and a property with a portion that lie in no lot. Shared by the
// tests of the lots page, its dialogs and its exports.

#include "nuova_pratica.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice_fixture.h"

#include <QString>

#include <ostream>

// Lies in the global namespace beside QString, where GoogleTest finds it and prints the quoted
// text when a comparison fails.
static inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class LottiFixture : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder(QStringLiteral("w")));
        riempiLotti();
    }

    // Appends a node and returns its IDUNICO.
    int nodo(int nTipo, int nPadre, const QString &cDescrizione, double nValore = 0,
             double nQuota = 0, int nIdTipo = 0, int nIdPadre = 0)
    {
        TDataSet &d = pratica.ClientDataSetLOTTI;
        d.Append();
        d.FieldByName("TIPO")->SetAsInteger(nTipo);
        d.FieldByName("PADRE")->SetAsInteger(nPadre);
        d.FieldByName("IDTIPO")->SetAsInteger(nIdTipo);
        d.FieldByName("IDPADRE")->SetAsInteger(nIdPadre);
        d.FieldByName("DESCRIZIONE")->SetAsString(cDescrizione);
        // The base name is the first line alone: "ROSSI\r\nMARIO" gives "ROSSI".
        d.FieldByName("DESCRIZIONEBASE")->SetAsString(cDescrizione.section("\r\n", 0, 0));
        // A share of 1/1, so no node of this tree is divided.
        d.FieldByName("DIVENDO")->SetAsInteger(1);
        d.FieldByName("DIVORE")->SetAsInteger(1);
        // A zero leaves the field unwritten, as for VERDI, whose lot is empty.
        if (nValore != 0)
            d.FieldByName("VALORE")->SetAsFloat(nValore);
        if (nQuota != 0)
            d.FieldByName("QUOTA")->SetAsFloat(nQuota);
        d.Post();
        // Read after Post, while the new row is still the current one.
        return d.FieldByName("IDUNICO")->AsInteger();
    }

    int immobile(const QString &cMappale, double nValore)
    {
        TDataSet &d = pratica.ClientDataSetIMMOBILI;
        d.Append();
        d.FieldByName("CATASTO")->SetAsString("CF");
        d.FieldByName("FOGLIO")->SetAsString("12");
        d.FieldByName("MAPPALE")->SetAsString(cMappale);
        d.FieldByName("COMUNE")->SetAsString("LUCCA");
        d.FieldByName("PROVINCIA")->SetAsString("LU");
        d.FieldByName("VALORESTIMATO")->SetAsFloat(nValore);
        d.Post();
        return d.FieldByName("IDUNICO")->AsInteger();
    }

    void riempiLotti()
    {
        idCasa = immobile("400", 150000);
        idTerreno = immobile("2", 50000);
        // ROSSI holds 150,000 against a share of 100,000, hence the balance of 50,000; VERDI holds
        // nothing and stands at -100,000. The two shares add up to the 200,000 of both properties.
        rossi = nodo(0, 0, "ROSSI\r\nMARIO\r\n\r\nValore: € 150.000,00\r\nConguaglio: € 50.000,00",
                     150000, 100000, 1);
        lotto1 = nodo(1, rossi, "LOTTO 1\r\n\r\nValore: € 150.000,00", 150000);
        casa = nodo(2, lotto1,
                    "LUCCA (LU)\r\nCF, fgl. 12, num. 400, sub. 3\r\n\r\nValore: € 150.000,00",
                    150000, 0, idCasa);
        porzioneCasa =
            nodo(3, casa, "Abitazione\r\n\r\nValore: € 150.000,00", 150000, 0, 0, idCasa);
        verdi = nodo(0, 0, "VERDI\r\nANNA\r\n\r\nValore: € 0,00\r\nConguaglio: € -100.000,00", 0,
                     100000, 2);
        lotto2 = nodo(1, verdi, "LOTTO 2", 0);
        // Parent 0 puts the property at the top of the tree, outside both lots.
        terreno = nodo(2, 0, "PISA (PI)\r\nCT, fgl. 1, num. 2", 50000, 0, idTerreno);
        porzioneTerreno = nodo(3, terreno, "Porzione 1", 50000, 0, 0, idTerreno);
        pratica.ClientDataSetLOTTI.First();
    }

    platform::ScriptedDialogService dialoghi;
    // Declared after the service it installs and before the practice, so the practice is destroyed
    // while the scripted dialogs are still in place.
    platform::ScopedDialogService ambito{dialoghi};
    TPratica pratica;
    int idCasa = 0, idTerreno = 0;
    int rossi = 0, lotto1 = 0, casa = 0, porzioneCasa = 0, verdi = 0, lotto2 = 0, terreno = 0,
        porzioneTerreno = 0;
};
