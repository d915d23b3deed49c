#pragma once
// A division project whose LOTTI table is filled by hand: two parties, one
// with a lot holding a property and its portion, the other with an empty
// lot, and a property with a portion that lie in no lot. Shared by the
// tests of the lots page, its dialogs and its exports.

#include "platform/ui/scripted_dialog_service.h"
#include "practice/crea_archivi.h"
#include "practice/pratica.h"
#include "practice_fixture.h"

#include <QString>

#include <ostream>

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
        pratica.cArchivioPath = folder(QStringLiteral("w"));
        CreaPratica(pratica.cArchivioPath, 1);
        pratica.InizializzaDocumento();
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
        d.FieldByName("DESCRIZIONEBASE")->SetAsString(cDescrizione.section("\r\n", 0, 0));
        d.FieldByName("DIVENDO")->SetAsInteger(1);
        d.FieldByName("DIVORE")->SetAsInteger(1);
        if (nValore != 0)
            d.FieldByName("VALORE")->SetAsFloat(nValore);
        if (nQuota != 0)
            d.FieldByName("QUOTA")->SetAsFloat(nQuota);
        d.Post();
        return d.FieldByName("IDUNICO")->AsInteger();
    }

    void riempiLotti()
    {
        rossi = nodo(0, 0,
                     "ROSSI\r\nMARIO\r\n\r\nValore: € 150.000,00\r\nConguaglio: € 50.000,00",
                     150000, 100000, 1);
        lotto1 = nodo(1, rossi, "LOTTO 1\r\n\r\nValore: € 150.000,00", 150000);
        casa = nodo(2, lotto1,
                    "LUCCA (LU)\r\nCF, fgl. 12, num. 400, sub. 3\r\n\r\nValore: € 150.000,00",
                    150000, 0, 11);
        porzioneCasa = nodo(3, casa, "Abitazione\r\n\r\nValore: € 150.000,00", 150000, 0, 0, 11);
        verdi = nodo(0, 0, "VERDI\r\nANNA\r\n\r\nValore: € 0,00\r\nConguaglio: € -100.000,00",
                     0, 100000, 2);
        lotto2 = nodo(1, verdi, "LOTTO 2", 0);
        terreno = nodo(2, 0, "PISA (PI)\r\nCT, fgl. 1, num. 2", 50000, 0, 12);
        porzioneTerreno = nodo(3, terreno, "Porzione 1", 50000, 0, 0, 12);
        pratica.ClientDataSetLOTTI.First();
    }

    platform::ScriptedDialogService dialoghi;
    platform::ScopedDialogService ambito{dialoghi};
    TPratica pratica;
    int rossi = 0, lotto1 = 0, casa = 0, porzioneCasa = 0, verdi = 0, lotto2 = 0, terreno = 0,
        porzioneTerreno = 0;
};
