#pragma once
// A new practice in a sandbox (the system folder a copy of the shipped one)
// with scripted dialogs and a recording file opener, for the contract tests.

#include "platform/system/file_opener.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

using CampiContratto = std::initializer_list<std::pair<const char *, QVariant>>;

class ContrattiSandbox : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder(QStringLiteral("pratica")));
    }

    static void imposta(TDataSet &d, CampiContratto campi)
    {
        for (const auto &[nome, valore] : campi)
            d.FieldByName(QLatin1String(nome))->SetAsVariant(valore);
    }
    static void aggiungi(TDataSet &d, CampiContratto campi)
    {
        d.Append();
        imposta(d, campi);
        d.Post();
    }
    static void modifica(TDataSet &d, CampiContratto campi)
    {
        d.Edit();
        imposta(d, campi);
        d.Post();
    }
    void dati(CampiContratto campi) { modifica(pratica.ClientDataSetDATI, campi); }

    TPratica pratica;
    platform::ScriptedDialogService dialoghi;
    platform::ScopedDialogService guardia{dialoghi};
    platform::RecordingFileOpener opener;
};
