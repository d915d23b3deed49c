#pragma once
// A sale or donation practice in memory, without a working folder: DATI,
// SOGGETTI and IMMOBILI with their fields and the practice window's
// indexes, over the multiplier and usufruct tables of TabelleSandbox.

#include "calc/calcola_imposte.h"
#include "calc/tabelle_calcolo.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "tabelle_sandbox.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

using Campi = std::initializer_list<std::pair<const char *, QVariant>>;

class MotoreImposte : public TabelleSandbox
{
protected:
    void SetUp() override
    {
        TabelleSandbox::SetUp();
        CreaArchivioDati(&p.ClientDataSetDATI, {});
        CreaArchivioSoggetti(&p.ClientDataSetSOGGETTI, {});
        CreaArchivioImmobili(&p.ClientDataSetIMMOBILI, {});
        // As the upgrade of an opened practice widens it.
        TClientDataSet &s = p.ClientDataSetSOGGETTI;
        s.Close();
        TFieldDef &agevolazione = s.FieldDefs[s.FieldDefs.IndexOf(QStringLiteral("AGEVOLAZIONE"))];
        agevolazione.DataType = ftString;
        agevolazione.Size = 100;
        s.CreateDataSet();
        for (TClientDataSet *d : {&p.ClientDataSetSOGGETTI, &p.ClientDataSetIMMOBILI}) {
            d->IndexDefs.Clear();
            for (const IndexSpec &i : practiceIndexes(d->Name))
                d->IndexDefs.Add(QLatin1String(i.name), QLatin1String(i.fields),
                                 i.active ? ixPrimary | ixUnique : 0);
            d->SetIndexName(QStringLiteral("PrimaryIndex"));
        }
        if (p.ClientDataSetDATI.IsEmpty()) {
            p.ClientDataSetDATI.Append();
            p.ClientDataSetDATI.Post();
        }
    }

    static void scrivi(TDataSet &d, Campi campi)
    {
        for (const auto &[nome, valore] : campi)
            d.FieldByName(QLatin1String(nome))->SetAsVariant(valore);
    }

    void pratica(int nTipo, QDate dAtto)
    {
        p.ClientDataSetDATI.Edit();
        scrivi(p.ClientDataSetDATI, {{"TIPOCONTRATTO", nTipo}, {"DATAPREVISTAATTO2", dAtto}});
        p.ClientDataSetDATI.Post();
    }

    // Appends a party (TIPO 1 transferor, 2 transferee); its IDUNICO.
    int soggetto(int nTipo, Campi campi = {})
    {
        TClientDataSet &s = p.ClientDataSetSOGGETTI;
        s.CancelRange();
        s.Append();
        scrivi(s, {{"TIPO", nTipo}, {"NATURA", QStringLiteral("PERSONA FISICA")}});
        scrivi(s, campi);
        s.Post();
        return s.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    }

    // Appends a property, in full ownership and valued by its declared value
    // unless told otherwise, after the others; its IDUNICO.
    int immobile(const QString &cTipologia, double nValore, Campi campi = {})
    {
        TClientDataSet &i = p.ClientDataSetIMMOBILI;
        i.Append();
        scrivi(i, {{"ORDINE", ++nOrdine},
                   {"TIPOLOGIA", cTipologia},
                   {"VALOREDICHIARATO", nValore},
                   {"USAVALOREDICHIARATO", true},
                   {"CATASTO", QStringLiteral("CF")},
                   {"FOGLIO", QString::number(nOrdine)},
                   {"DIVENDO", 1},
                   {"DIVORE", 1},
                   {"DIRITTO", QStringLiteral("PIENA PROPRIETA'")}});
        scrivi(i, campi);
        i.Post();
        return i.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
    }

    void calcola()
    {
        ASSERT_TRUE(CreaNegozi(p));
        CalcolaImposte(p, false);
    }

    double negozio(const char *campo) const
    {
        return p.ClientDataSetNEGOZI.FieldByName(QLatin1String(campo))->AsFloat();
    }

    TPratica p;
    int nOrdine = 0;
};
