/*
 * Rebuilds the lookup tables and one party record before each test, so that code under test meets
 * known rows. riempiComuni() is a free function, so a fixture that needs just the municipalities
 * can call it without deriving from ReferenceTables. Municipalities and offices live in shared
 * datasets that outlast a test object, hence SetUp closes and redefines them and TearDown closes
 * them again; the party table belongs to the fixture and goes with it.
 */
#pragma once
// Small shared reference tables for the handler and macro tests: a few
// municipalities (two of them called CASTRO) and tax offices in the
// program's shared datasets, and a parties table with the fields the forms'
// macros name.

#include "platform/data/client_dataset.h"
#include "practice/archives/archivi_condivisi.h"

#include <gtest/gtest.h>

#include <initializer_list>

struct RigaComune {
    const char *comune, *provincia, *cap, *codice;
    int autoinc;
};

inline void riempiComuni(TClientDataSet &comuni, std::initializer_list<RigaComune> righe)
{
    // The dataset is shared and may still hold fields from earlier use, so it is closed and its
    // definitions are cleared before the same names are added again.
    comuni.Close();
    comuni.FieldDefs.Clear();
    comuni.FieldDefs.Add("COMUNE", ftString, 40);
    comuni.FieldDefs.Add("PROVINCIA", ftString, 2);
    comuni.FieldDefs.Add("CAP", ftString, 5);
    comuni.FieldDefs.Add("CODICE", ftString, 4);
    comuni.FieldDefs.Add("AUTOINC", ftInteger);
    comuni.CreateDataSet();
    for (const RigaComune &r : righe) {
        comuni.Append();
        comuni.FieldByName("COMUNE")->SetAsString(r.comune);
        comuni.FieldByName("PROVINCIA")->SetAsString(r.provincia);
        comuni.FieldByName("CAP")->SetAsString(r.cap);
        comuni.FieldByName("CODICE")->SetAsString(r.codice);
        comuni.FieldByName("AUTOINC")->SetAsInteger(r.autoinc);
        comuni.Post();
    }
    // The name alone is no key: both CASTRO rows sort together, and the province or CODICE tells
    // them apart.
    comuni.SetIndexFieldNames("COMUNE");
}

class ReferenceTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        riempiComuni(archiviCondivisi().ClientDataSetCOMUNI,
                     {{"ROMA", "RM", "00100", "H501", 7},
                      {"MILANO", "MI", "20100", "F205", 3},
                      {"CASTRO", "BG", "24063", "C337", 11},
                      {"CASTRO", "LE", "73030", "C336", 12}});
        TClientDataSet &uffici = archiviCondivisi().ClientDataSetUFFICI;
        uffici.Close();
        uffici.FieldDefs.Clear();
        uffici.FieldDefs.Add("CITTA", ftString, 40);
        uffici.FieldDefs.Add("CODICE", ftString, 3);
        uffici.CreateDataSet();
        for (const auto &[citta, codice] : {std::pair{"ROMA", "TJN"}, std::pair{"MILANO", "TMN"}}) {
            uffici.Append();
            uffici.FieldByName("CITTA")->SetAsString(citta);
            uffici.FieldByName("CODICE")->SetAsString(codice);
            uffici.Post();
        }
        uffici.SetIndexFieldNames("CITTA");

        for (const char *name : {"COGNOME-RAGSOC", "NOME", "LDINAS", "PDINAS", "SESSO", "CODFIS",
                                 "LDIRES", "PDIRES", "CAPDIRES", "UFFICIO1", "CODICEUFFICIO1"})
            soggetti.FieldDefs.Add(name, ftWideString, 60);
        soggetti.FieldDefs.Add("DDINAS", ftDate);
        soggetti.FieldDefs.Add("CALCCODICE", ftBoolean);
        soggetti.CreateDataSet();
        soggetti.Append();
        // A marker value: a test can tell a CODFIS left alone from one that was cleared or
        // rewritten.
        soggetti.FieldByName("CODFIS")->SetAsString("INVARIATO");
        soggetti.Post();
    }
    void TearDown() override { ChiudiArchiviCondivisi(); }

    // Edits the party's record and posts it.
    void imposta(std::initializer_list<std::pair<const char *, QVariant>> valori)
    {
        // Edit works on the current record, which is the one SetUp posted; fields not listed keep
        // their values.
        soggetti.Edit();
        for (const auto &[campo, valore] : valori)
            soggetti.FieldByName(campo)->SetAsVariant(valore);
        soggetti.Post();
    }
    QString campo(const char *name) { return soggetti.FieldByName(name)->AsString(); }

    TClientDataSet soggetti;
};
