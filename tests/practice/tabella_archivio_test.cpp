/*
 * Tests the archive tables, lists of ready texts kept between practices, and what passes from them
 * to a practice. A TabellaArchivio is filled by FormShow, changed through its methods and ended by
 * OK or Chiudi; whether it was given a practice decides if rows can be ticked and copied. To see
 * what was really saved, the tests open a second object on the same archive. Questions are
 * answered by the scripted dialog service. The last part opens the real dialogs and reads their
 * buttons and columns.
 */
#include "practice/archives/tabella_archivio.h"
#include "practice/archives/tabelle_archivio.h"

#include "common/global_settings.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include "nuova_pratica.h"
#include "platform/data/data_grid.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace
{

class TabellaArchivioTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder("w"));
    }
    // The archive emptied and given these descriptions, saved.
    void archivio(TipoTabellaArchivio tipo, const QStringList &descrizioni)
    {
        TabellaArchivio t(tipo, nullptr, false);
        t.FormShow();
        script.press(platform::Button::OK);
        while (!t.ClientDataSetARCHIVIO.IsEmpty()) {
            // The kinds do not ask with the same buttons: the refusal is No for the constraints
            // and Cancel for the others. Both ways of accepting are therefore supplied for each
            // row.
            script.press(platform::Button::Yes);
            script.press(platform::Button::OK);
            t.Elimina();
        }
        for (const QString &d : descrizioni) {
            t.Appendi();
            // Appendi has already stored a row with the kind's standard text, so it is opened
            // again to get the wanted one.
            t.ClientDataSetARCHIVIO.Edit();
            t.ClientDataSetARCHIVIO.FieldByName("DESCRIZIONE")->SetAsString(d);
            t.ClientDataSetARCHIVIO.Post();
        }
        // Both endings are needed for the archive to be saved for every kind: without a practice
        // the constraints save at Chiudi, the others at OK.
        t.OK();
        t.Chiudi();
        // Drops unused answers and recorded messages, so a test that counts messages starts from
        // none.
        script = {};
    }
    // Flips the tick of the named rows; it does not set it. A second call with the same name takes
    // the tick away, and the order of the names does not matter.
    void spunta(TabellaArchivio &t, const QStringList &descrizioni)
    {
        TClientDataSet &a = t.ClientDataSetARCHIVIO;
        for (a.First(); !a.Eof(); a.Next()) {
            if (descrizioni.contains(a.FieldByName("DESCRIZIONE")->AsString()))
                t.InvertiSpunta();
        }
    }
    // The practice table's descriptions and orders, in its order.
    static QList<QPair<QString, int>> righe(TClientDataSet &d)
    {
        QList<QPair<QString, int>> result;
        for (d.First(); !d.Eof(); d.Next())
            result << qMakePair(d.FieldByName("DESCRIZIONE")->AsString(),
                                d.FieldByName("ORDINE")->AsInteger());
        return result;
    }
    void appendiPratica(TClientDataSet &d, const QString &descrizione, int ordine)
    {
        d.Append();
        d.FieldByName("DESCRIZIONE")->SetAsString(descrizione);
        d.FieldByName("ORDINE")->SetAsInteger(ordine);
        d.Post();
    }

    TPratica pratica;
    platform::ScriptedDialogService script;
    // Declared after script, so it is destroyed first and the service is withdrawn while the
    // script still exists.
    platform::ScopedDialogService guard{script};
};

TEST_F(TabellaArchivioTest, WithoutAPracticeThereIsNoTickAndOKOnlySavesTheArchive)
{
    TabellaArchivio t(TipoTabellaArchivio::DichiarazioneParti, nullptr, false);
    t.FormShow();
    EXPECT_FALSE(t.ColonnaSpunta());
    // The archive may already have rows, so the test counts from this number on.
    const int nRighe = t.ClientDataSetARCHIVIO.RecordCount();
    t.Appendi();
    EXPECT_EQ(t.ClientDataSetARCHIVIO.FieldByName("DESCRIZIONE")->AsString(),
              "Nuova dichiarazione...");
    t.OK();
    TabellaArchivio riletta(TipoTabellaArchivio::DichiarazioneParti, nullptr, false);
    riletta.FormShow();
    EXPECT_EQ(riletta.ClientDataSetARCHIVIO.RecordCount(), nRighe + 1);
    EXPECT_TRUE(pratica.ClientDataSetDICHIARAZIONEPARTI.IsEmpty());

    // Annulla keeps the archive as it was; the constraints' Chiudi saves it.
    riletta.Appendi();
    riletta.Chiudi();
    TabellaArchivio dopoAnnulla(TipoTabellaArchivio::DichiarazioneParti, nullptr, false);
    dopoAnnulla.FormShow();
    // One row more than at the start, from the first OK; the row appended before Chiudi is lost.
    EXPECT_EQ(dopoAnnulla.ClientDataSetARCHIVIO.RecordCount(), nRighe + 1);
    TabellaArchivio vincoli(TipoTabellaArchivio::Vincoli, nullptr, false);
    vincoli.FormShow();
    const int nVincoli = vincoli.ClientDataSetARCHIVIO.RecordCount();
    vincoli.Appendi();
    // Same calls as for the declarations above, opposite outcome: for the constraints without a
    // practice, Chiudi is the way to save.
    vincoli.Chiudi();
    TabellaArchivio vincoliDopo(TipoTabellaArchivio::Vincoli, nullptr, false);
    vincoliDopo.FormShow();
    EXPECT_EQ(vincoliDopo.ClientDataSetARCHIVIO.RecordCount(), nVincoli + 1);
}

TEST_F(TabellaArchivioTest, AppendedDeclarationsGoLastInArchiveOrderAndTheTicksAreCleared)
{
    archivio(TipoTabellaArchivio::DichiarazioneParti, {"A", "B", "C", "D"});
    TabellaArchivio t(TipoTabellaArchivio::DichiarazioneParti, &pratica, false);
    t.FormShow();
    EXPECT_TRUE(t.ColonnaSpunta());
    spunta(t, {"A", "C", "D"});
    t.OK();
    TClientDataSet &d = pratica.ClientDataSetDICHIARAZIONEPARTI;
    QStringList descrizioni;
    for (d.First(); !d.Eof(); d.Next()) {
        descrizioni << d.FieldByName("DESCRIZIONE")->AsString();
        // An appended row takes its own number as its order, which puts it after the earlier ones.
        EXPECT_EQ(d.FieldByName("ORDINE")->AsInteger(), d.FieldByName("IDUNICO")->AsInteger());
    }
    EXPECT_EQ(descrizioni, (QStringList{"A", "C", "D"}));
    // A tick belongs to one choice: after OK the archive opened again must show none.
    TabellaArchivio riletta(TipoTabellaArchivio::DichiarazioneParti, &pratica, false);
    riletta.FormShow();
    TClientDataSet &a = riletta.ClientDataSetARCHIVIO;
    for (a.First(); !a.Eof(); a.Next())
        EXPECT_FALSE(riletta.Spuntata());
}

TEST_F(TabellaArchivioTest, InsertedDeclarationsGoAboveTheCurrentRowInReverseOrder)
{
    archivio(TipoTabellaArchivio::DichiarazioneParti, {"A", "B"});
    TClientDataSet &d = pratica.ClientDataSetDICHIARAZIONEPARTI;
    for (int i = 1; i <= 5; ++i)
        appendiPratica(d, QStringLiteral("R%1").arg(i), i);
    // The appends leave R5 current, and the rows are inserted above the current one, so the place
    // has to be chosen before OK.
    d.Locate("ORDINE", 4);
    TabellaArchivio t(TipoTabellaArchivio::DichiarazioneParti, &pratica, true);
    t.FormShow();
    spunta(t, {"A", "B"});
    t.OK();
    // As if A took order 4 and pushed R4 to 5 and R5 to 6, then B took 4 in turn: A ends at 5, R4
    // at 6, R5 at 7. The later row stands above the earlier one.
    const QList<QPair<QString, int>> attese = {{"R1", 1}, {"R2", 2}, {"R3", 3}, {"B", 4},
                                               {"A", 5},  {"R4", 6}, {"R5", 7}};
    EXPECT_EQ(righe(d), attese);
}

TEST_F(TabellaArchivioTest, EachKindCopiesItsFieldsAndValues)
{
    archivio(TipoTabellaArchivio::AltraDocumentazione, {"Visura"});
    archivio(TipoTabellaArchivio::Servitu, {"Passaggio"});
    for (TipoTabellaArchivio tipo :
         {TipoTabellaArchivio::AltraDocumentazione, TipoTabellaArchivio::Servitu}) {
        TabellaArchivio t(tipo, &pratica, false);
        t.FormShow();
        // Each archive has a single row, current after FormShow, so no search is needed before
        // ticking it.
        t.InvertiSpunta();
        t.OK();
    }
    EXPECT_EQ(pratica.ClientDataSetALTRO.FieldByName("DESCRIZIONE")->AsString(), "Visura");
    // The test gave only a description, so this value and the TIPOLOGIA below are filled in by the
    // program.
    EXPECT_TRUE(pratica.ClientDataSetALTRO.FieldByName("STAMPAALLEGATI")->AsBoolean());
    EXPECT_EQ(pratica.ClientDataSetSERVITU.FieldByName("TIPOLOGIA")->AsString(), "Esistente");
}

TEST_F(TabellaArchivioTest, DeletingAsksTheQuestionOfItsKind)
{
    const struct {
        TipoTabellaArchivio tipo;
        const char *domanda;
        platform::Button rifiuto;
    } casi[] = {
        {TipoTabellaArchivio::DichiarazioneParti, "Eliminare la dichiarazione selezionata?",
         platform::Button::Cancel},
        {TipoTabellaArchivio::AltraDocumentazione, "Eliminare la documentazione selezionata?",
         platform::Button::Cancel},
        {TipoTabellaArchivio::Servitu, "Eliminare la servitù selezionata?",
         platform::Button::Cancel},
        {TipoTabellaArchivio::Vincoli, "Eliminare il vincolo selezionato?", platform::Button::No},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.domanda);
        archivio(c.tipo, {"X"});
        TabellaArchivio t(c.tipo, nullptr, false);
        t.FormShow();
        script.press(c.rifiuto);
        t.Elimina();
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_EQ(script.messages()[0].message.text, QString::fromUtf8(c.domanda));
        // The default button is the refusing one, so a hasty Enter deletes nothing.
        EXPECT_EQ(script.messages()[0].message.defaultButton, c.rifiuto);
        EXPECT_EQ(t.ClientDataSetARCHIVIO.RecordCount(), 1);
        script = {};
    }
}

TEST_F(TabellaArchivioTest, ConstraintsWithAPracticeCopyTheTickedRowsLastAndLeaveTheArchive)
{
    archivio(TipoTabellaArchivio::Vincoli, {"Paesaggistico", "Idrogeologico", "Storico"});
    TClientDataSet &v = pratica.ClientDataSetVINCOLI;
    // A row with an order of its own, to be told apart from the copied ones, whose order equals
    // their number.
    appendiPratica(v, "Esistente", 50);
    TabellaArchivio t(TipoTabellaArchivio::Vincoli, &pratica, false);
    t.FormShow();
    EXPECT_TRUE(t.SceltaPerPratica());
    spunta(t, {"Paesaggistico", "Storico", "Idrogeologico"});
    spunta(t, {"Idrogeologico"}); // ticked twice: not ticked
    t.Appendi();                  // an edit that the archive never gets
    t.OK();
    QStringList copiati;
    for (v.First(); !v.Eof(); v.Next()) {
        if (v.FieldByName("DESCRIZIONE")->AsString() == "Esistente")
            continue;
        copiati << v.FieldByName("DESCRIZIONE")->AsString();
        // The copied rows follow the rule of the appended declarations: order and number are the
        // same.
        EXPECT_EQ(v.FieldByName("ORDINE")->AsInteger(), v.FieldByName("IDUNICO")->AsInteger());
    }
    EXPECT_EQ(copiati, (QStringList{"Paesaggistico", "Storico"}));
    TabellaArchivio riletta(TipoTabellaArchivio::Vincoli, nullptr, false);
    riletta.FormShow();
    // With a practice, OK copies the ticked rows but does not save the archive: the three rows are
    // there without the one appended above.
    EXPECT_EQ(riletta.ClientDataSetARCHIVIO.RecordCount(), 3);
}

TEST_F(TabellaArchivioTest, ZonesGiveBackTheZoneAndSaveOnlyOnOK)
{
    {
        TabellaZoneUrbanistiche vuota(999999, "NESSUNO (XX)", -1);
        vuota.FormShow();
        vuota.OK();
        // The answer is the zone's number, the sign § and its description; with no zone the number
        // is 0 and the text is empty.
        EXPECT_EQ(vuota.cResult, "0§");
    }
    TabellaZoneUrbanistiche abbandonata(999999, "NESSUNO (XX)", -1);
    abbandonata.FormShow();
    // Neither OK nor Chiudi follows, as when the user gives up; the next object must not find this
    // row.
    abbandonata.Appendi();
    TabellaZoneUrbanistiche dopo(999999, "NESSUNO (XX)", -1);
    dopo.FormShow();
    EXPECT_TRUE(dopo.ClientDataSetZONE.IsEmpty()) << "Annulla saves nothing";
    // Counts the whole file, not just this municipality's zones, and must do so before OK writes
    // to it.
    const int nAltri = [] {
        TClientDataSet tutte;
        tutte.LoadFromFile(SystemPath + "/ZONEURBANISTICHE.CDS");
        return tutte.RecordCount();
    }();

    dopo.Appendi();
    dopo.OK();
    EXPECT_TRUE(dopo.cResult.endsWith("§Nuova zona..."));
    // The part before the § is the new zone's number. It is passed back as the zone to start from,
    // where -1 stood for none.
    TabellaZoneUrbanistiche riletta(999999, "NESSUNO (XX)",
                                    dopo.cResult.section("§", 0, 0).toInt());
    riletta.FormShow();
    EXPECT_EQ(riletta.ClientDataSetZONE.RecordCount(), 1);
    TClientDataSet tutte;
    tutte.LoadFromFile(SystemPath + "/ZONEURBANISTICHE.CDS");
    EXPECT_EQ(tutte.RecordCount(), nAltri + 1) << "the other municipalities' zones are kept";
}

} // namespace

namespace
{

TEST_F(TabellaArchivioTest, DescriptionColumnShowsTheNotesAsEachKindDoes)
{
    const struct {
        // A kind, the note given and the text the column must show. The declarations put the note
        // in capitals and brackets, with a space after it; the other documents put the description
        // in capitals and square brackets and leave the note as written, on a line below.
        TipoTabellaArchivio tipo;
        const char *note;
        const char *atteso;
    } casi[] = {
        {TipoTabellaArchivio::DichiarazioneParti, "", "Testo"},
        {TipoTabellaArchivio::DichiarazioneParti, "nota", "Testo (NOTA) "},
        {TipoTabellaArchivio::AltraDocumentazione, "", "[TESTO]"},
        {TipoTabellaArchivio::AltraDocumentazione, "nota", "[TESTO]\nnota"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.atteso);
        TabellaArchivio t(c.tipo, nullptr, false);
        t.FormShow();
        t.Appendi();
        t.ClientDataSetARCHIVIO.Edit();
        t.ClientDataSetARCHIVIO.FieldByName("DESCRIZIONE")->SetAsString("Testo");
        t.ClientDataSetARCHIVIO.FieldByName("NOTE")->SetAsString(c.note);
        t.ClientDataSetARCHIVIO.Post();
        EXPECT_EQ(t.TestoDescrizione(), QString::fromUtf8(c.atteso));
    }
}

} // namespace

namespace
{

// What is read from a dialog while it is open, kept because the dialog is gone when the checks
// run.
struct VistaDialogo {
    bool okVisibile = false;
    QString chiudi;
    int colonne = 0;
    QString titolo;
    QString vuota; // the empty grid's text
};

// Runs the entry routine and, once its dialog shows, reads it and closes it
// as the title-bar button does.
template <typename Esegui> VistaDialogo guarda(Esegui esegui)
{
    VistaDialogo vista;
    // The entry routine returns only when its dialog is closed, so the reading is queued first and
    // runs inside the dialog's own event loop. The reference to vista is good there, since this
    // function is still waiting in esegui.
    QTimer::singleShot(0, [&vista] {
        auto *dialogo = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // With no dialog open the values stay at their defaults and the checks of the caller fail.
        if (!dialogo)
            return;
        vista.titolo = dialogo->windowTitle();
        for (QPushButton *b : dialogo->findChildren<QPushButton *>()) {
            // The dialogs are taken to have two buttons: one is OK, and the text of the other is
            // kept.
            if (b->text() == "OK")
                vista.okVisibile = !b->isHidden();
            else
                vista.chiudi = b->text();
        }
        if (auto *griglia = dialogo->findChild<DataGrid *>()) {
            vista.colonne = griglia->model()->columnCount();
            vista.vuota = griglia->emptyText();
        }
        // Lets the entry routine return; without it the test would wait forever.
        dialogo->reject();
    });
    esegui();
    return vista;
}

TEST_F(TabellaArchivioTest, DialogsShowTheButtonsAndColumnsOfTheirKind)
{
    const VistaDialogo vincoli = guarda([] { EseguiTabellaVincoli(nullptr); });
    EXPECT_EQ(vincoli.titolo, "Tabella vincoli");
    // Without a practice there is nothing to choose for, and this kind saves at Chiudi, so OK is
    // hidden.
    EXPECT_FALSE(vincoli.okVisibile);
    EXPECT_EQ(vincoli.chiudi, "Chiudi");
    EXPECT_EQ(vincoli.colonne, 1);
    EXPECT_EQ(vincoli.vuota,
              "Nessun record inserito. Utilizzare la funzione Appendi associata al popup menu.");

    const VistaDialogo scelta = guarda([this] { EseguiTabellaVincoli(&pratica); });
    EXPECT_TRUE(scelta.okVisibile);
    EXPECT_EQ(scelta.chiudi, "Annulla");
    EXPECT_EQ(scelta.colonne, 2) << "the tick column with a practice";
    EXPECT_TRUE(scelta.vuota.isEmpty());

    const VistaDialogo dichiarazioni =
        guarda([] { EseguiTabellaDichiarazioneParti(nullptr, false); });
    EXPECT_EQ(dichiarazioni.titolo, "Tabella dichiarazioni delle parti");
    // Here OK stays without a practice too, because it is what saves the archive.
    EXPECT_TRUE(dichiarazioni.okVisibile);
    EXPECT_EQ(dichiarazioni.colonne, 1) << "no tick column without a practice";
}

} // namespace
