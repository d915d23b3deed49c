/*
 * Gives each test a new practice in its own sandbox folder and a way to add parties to it. Dialogs
 * raised meanwhile are taken by the scripted service.
 */
#pragma once
// A practice with named parties for the shares tests.

#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include "nuova_pratica.h"
#include "practice_fixture.h"

#include <QDate>

#include <ostream>

// Failed expectations on texts print the text itself.
static inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class QuoteTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder(QStringLiteral("w")));
    }

    // Adds a party and returns its IDUNICO.
    int soggetto(int tipo, const QString &cognome, const QString &nome = {},
                 const QDate &nascita = {})
    {
        TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
        // A range left on the table would confine work to some of the parties, so it is lifted
        // before the append.
        s.CancelRange();
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(tipo);
        s.FieldByName("COGNOME-RAGSOC")->SetAsString(cognome);
        s.FieldByName("NOME")->SetAsString(nome);
        // Without a valid date DDINAS is left unset.
        if (nascita.isValid())
            s.FieldByName("DDINAS")->SetAsDate(nascita);
        s.Post();
        return s.FieldByName("IDUNICO")->AsInteger();
    }

    TPratica pratica;
    // Must stay above scoped, which refers to it: members are built in order and destroyed in
    // reverse.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
};
