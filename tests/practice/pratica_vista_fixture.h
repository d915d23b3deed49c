#pragma once
// A practice opened in a sandbox with a scripted dialog service and a fixed
// clock, and the window's state set by hand: the page in view, the focused
// control and the rows selected in its grid.

#include "platform/system/clock.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice_fixture.h"

#include <QDateTime>

class PraticaInVista : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        platform::Clock::setFixed(kAdesso);
        apri(pratica, QStringLiteral("w"));
    }
    void TearDown() override
    {
        platform::Clock::reset();
        archiviCondivisi().ClientDataSetSOGGETTICOPIA.Close();
        PracticeSandbox::TearDown();
    }

    void apri(TPratica &p, const QString &cartella)
    {
        p.cArchivioPath = folder(cartella);
        CreaPratica(p.cArchivioPath, 1);
        p.InizializzaDocumento();
        p.DataSourceDOCUMENTO = &p.ClientDataSetPROPOSTA;
        p.Vista.RigheSelezionate = [this](TDataSet &) { return selezionati; };
    }

    void mostra(const char *pagina, FuocoPratica fuoco = FuocoPratica::Lista)
    {
        pratica.Vista.cPagina = QLatin1String(pagina);
        pratica.Vista.nFuoco = fuoco;
    }

    // Selects rows by their 0-based position in the dataset's order.
    void seleziona(TDataSet &d, const QList<int> &righe)
    {
        selezionati.clear();
        for (int r : righe)
            selezionati << d.BookmarkAt(r);
    }

    // Appends rows with the given ORDINE, then goes to the first.
    static void righe(TDataSet &d, const QList<int> &ordini)
    {
        for (int ordine : ordini) {
            d.Append();
            if (TField *f = d.FindField("ORDINE"))
                f->SetAsInteger(ordine);
            d.Post();
        }
        d.First();
    }

    static QList<int> valori(TDataSet &d, const char *campo)
    {
        QList<int> result;
        for (int i = 0; i < d.RecordCount(); ++i)
            d.withRecordAt(i, [&] { result << d.FieldByName(campo)->AsInteger(); });
        return result;
    }

    QStringList domande() const
    {
        QStringList testi;
        for (const auto &a : dialoghi.messages())
            testi << a.message.text;
        return testi;
    }

    inline static const QDateTime kAdesso{QDate(2026, 3, 4), QTime(10, 30)};

    platform::ScriptedDialogService dialoghi;
    platform::ScopedDialogService ambito{dialoghi};
    TPratica pratica;
    QList<TBookmark> selezionati;
};
