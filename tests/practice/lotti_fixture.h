/*
 * SetUp creates an empty project; the tests then append co-owners, properties and valuation rows
 * to its tables and call aggiorna(), which brings the tree of lots in line with them. The readers
 * query the tree anew at every call and return copies, so a node held by a test does not follow
 * later commands and has to be read again through its IDUNICO. Row ids and node ids are different
 * numbers: nodiDi, soggettoNodo and cima lead from the first to the second. invarianti() checks
 * the whole tree and can follow any command.
 */
#pragma once
// A division project for the lots tests: co-owners, properties with their
// shares and valuation details, a usufruct table of known coefficients, a
// fixed today, and readers of the tree with its invariants.

#include "platform/data/client_dataset.h"
#include "platform/system/clock.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/lots/lotti.h"
#include "practice/lots/lotti_albero.h"

#include "nuova_pratica.h"
#include "practice_fixture.h"

#include <QDate>
#include <QDir>

#include <map>
#include <ostream>
#include <set>

// Lets GoogleTest print a QString as text when a comparison fails. It has to stay in the global
// namespace, where QString is declared, because the lookup goes by the argument's type.
static inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class LottiTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        // Fixed before the project is created, so that nothing depending on today's date changes
        // from one run to the next.
        platform::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        // Age 0-120 at 50, overridden from 60 to 80 by a later row at 40.
        scriviUsufrutto({{0, 120, 50}, {60, 80, 40}});
        NuovaPratica(pratica, folder(QStringLiteral("w")));
        pratica.ClientDataSetDATI.Edit();
        pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(4);
        pratica.ClientDataSetDATI.Post();
    }
    void TearDown() override
    {
        // The handlers are registered without reference to a project, so those set by a test are
        // replaced with empty ones here, before the next test runs.
        RegistraDialoghiLotti({});
        platform::Clock::reset();
        PracticeSandbox::TearDown();
    }

    // Ranges may overlap: age 70 falls in both rows that SetUp writes. The rows are saved in the
    // order given, which therefore matters.
    struct Fascia {
        int da, a;
        double coeff;
    };
    void scriviUsufrutto(const std::vector<Fascia> &righe)
    {
        TClientDataSet t;
        t.FieldDefs.Add("DAETA", ftInteger);
        t.FieldDefs.Add("AETA", ftInteger);
        t.FieldDefs.Add("COEFF", ftBCD, 2);
        t.CreateDataSet();
        for (const Fascia &r : righe) {
            t.Append();
            t.FieldByName("DAETA")->SetAsInteger(r.da);
            t.FieldByName("AETA")->SetAsInteger(r.a);
            t.FieldByName("COEFF")->SetAsFloat(r.coeff);
            t.Post();
        }
        t.SaveToFile(QDir(SystemPath).filePath("USU.CDS"), dfXMLUTF8);
    }

    // A co-owner (TIPO 1) or, with tipo 2, another party; returns IDUNICO.
    int soggetto(const QString &cognome, const QString &nome = {}, const QDate &nascita = {},
                 int tipo = 1)
    {
        TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
        // Drops any range left on the table, so that the new row is not added to a restricted
        // view.
        s.CancelRange();
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(tipo);
        s.FieldByName("COGNOME-RAGSOC")->SetAsString(cognome);
        s.FieldByName("NOME")->SetAsString(nome);
        // A party without a first name counts as a legal person.
        s.FieldByName("NATURA")->SetAsString(nome.isEmpty() ? "PERSONA GIURIDICA"
                                                            : "PERSONA FISICA");
        // Without a birth date the field stays null instead of taking an invalid date.
        if (nascita.isValid())
            s.FieldByName("DDINAS")->SetAsDate(nascita);
        s.Post();
        // The id is not set here; it is read back after Post, while the new row is still the
        // current one.
        return s.FieldByName("IDUNICO")->AsInteger();
    }

    // The value is given in euros, while the nodes hold cents: 120000 here is 12000000 in a node's
    // VALORE.
    int immobile(const QString &mappale, double valore, const QString &quote = {})
    {
        TClientDataSet &d = pratica.ClientDataSetIMMOBILI;
        d.Append();
        d.FieldByName("COMUNE")->SetAsString("ROMA");
        d.FieldByName("PROVINCIA")->SetAsString("RM");
        d.FieldByName("CATASTO")->SetAsString("CF");
        d.FieldByName("FOGLIO")->SetAsString("10");
        d.FieldByName("MAPPALE")->SetAsString(mappale);
        d.FieldByName("VALORESTIMATO")->SetAsFloat(valore);
        d.FieldByName("QUOTE")->SetAsString(quote);
        d.FieldByName("ORDINE")->SetAsInteger(d.RecordCount() + 1);
        d.Post();
        return d.FieldByName("IDUNICO")->AsInteger();
    }

    // A valuation-detail row of the property, which then counts its rows.
    int riga(int idImmobile, const QString &descrizione, double totale)
    {
        TClientDataSet &i = pratica.ClientDataSetIMMOBILI;
        // Locate must search the whole table, because Edit works on whatever row is current
        // afterwards.
        i.CancelRange();
        EXPECT_TRUE(i.Locate("IDUNICO", idImmobile));
        i.Edit();
        i.FieldByName("DETTAGLIOVALORESTIMATO")->SetAsBoolean(true);
        i.Post();
        TClientDataSet &d = pratica.ClientDataSetDETTAGLIOVALUTAZIONE;
        d.Append();
        d.FieldByName("IDIMMOBILE")->SetAsInteger(idImmobile);
        d.FieldByName("DESCRIZIONE")->SetAsString(descrizione);
        d.FieldByName("VALORETOTALE")->SetAsFloat(totale);
        d.FieldByName("ORDINE")->SetAsInteger(d.RecordCount() + 1);
        d.Post();
        // The portion made from this row carries this id as its IDTIPO.
        return d.FieldByName("IDUNICO")->AsInteger();
    }

    void elimina(TClientDataSet &d, int id)
    {
        d.CancelRange();
        // An id that is not there is left without error.
        if (d.Locate("IDUNICO", id))
            d.Delete();
    }

    void aggiorna() { AggiornaLotti(pratica, true); }

    std::vector<NodoAlbero> nodi() { return TabellaLotti(pratica).tutti(); }
    // A missing node comes back as a default one, with IDUNICO 0, so tests can compare without
    // checking first.
    NodoAlbero nodo(int id) { return TabellaLotti(pratica).nodo(id).value_or(NodoAlbero{}); }
    std::vector<int> figli(int id) { return TabellaLotti(pratica).figli(id); }
    // The nodes of a kind with that IDTIPO (parties, properties).
    std::vector<NodoAlbero> nodiDi(int tipo, int idTipo)
    {
        // Both fields are needed: IDTIPO comes from different tables, so a party and a property
        // may have the same number.
        std::vector<NodoAlbero> r;
        for (const NodoAlbero &n : nodi())
            if (n.TIPO == tipo && n.IDTIPO == idTipo)
                r.push_back(n);
        return r;
    }
    NodoAlbero soggettoNodo(int idSoggetto)
    {
        const auto r = nodiDi(NodoSoggetto, idSoggetto);
        return r.empty() ? NodoAlbero{} : r.front();
    }
    // The co-owner's lots, in IDUNICO order.
    std::vector<NodoAlbero> lotti(int idSoggetto)
    {
        // The argument is the row id of the party; its node is looked up first, and that node's
        // children are the lots.
        std::vector<NodoAlbero> r;
        for (int id : figli(soggettoNodo(idSoggetto).IDUNICO))
            r.push_back(nodo(id));
        return r;
    }
    NodoAlbero cima(int idImmobile)
    {
        // Nodes inside lots have a parent and are skipped. When the whole property lies in lots
        // the result is the default node, which tests recognise by IDUNICO 0.
        for (const NodoAlbero &n : nodiDi(NodoImmobile, idImmobile))
            if (n.PADRE == 0)
                return n;
        return {};
    }
    // The portions of a property node, in IDUNICO order.
    std::vector<NodoAlbero> porzioni(int nodoImmobile)
    {
        // Takes the id of a node and not of a property, because the same property can have a node
        // at the top and others in lots.
        std::vector<NodoAlbero> r;
        for (int id : figli(nodoImmobile))
            r.push_back(nodo(id));
        return r;
    }

    // What every command keeps: no orphan, one node per co-owner with a
    // child, at most one top node per property, each lot and co-owner worth
    // the sum of its children.
    ::testing::AssertionResult invarianti()
    {
        // Indexed by id first, so that a parent is found wherever it stands in the list.
        std::map<int, NodoAlbero> perId;
        for (const NodoAlbero &n : nodi())
            perId[n.IDUNICO] = n;
        // Sums by parent. Key 0 collects the top nodes and is compared with nothing.
        std::map<int, qint64> somme;
        std::map<int, int> figliDi, soggetti, cime;
        for (const auto &[id, n] : perId) {
            if (n.PADRE != 0 && !perId.count(n.PADRE))
                return ::testing::AssertionFailure() << "node " << id << " has no parent";
            somme[n.PADRE] += n.VALORE;
            ++figliDi[n.PADRE];
            if (n.TIPO == NodoSoggetto)
                ++soggetti[n.IDTIPO];
            if (n.TIPO == NodoImmobile && n.PADRE == 0)
                ++cime[n.IDTIPO];
        }
        TClientDataSet s;
        // A clone, so that the walk does not move the cursor of the practice's own table; it is
        // reset, so a range or filter there does not hide parties.
        s.CloneCursor(&pratica.ClientDataSetSOGGETTI, true);
        for (s.First(); !s.Eof(); s.Next()) {
            const int id = s.FieldByName("IDUNICO")->AsInteger();
            // A party with no node reads as 0 from the map and fails as well. Rows with another
            // TIPO are not co-owners and are not checked.
            if (s.FieldByName("TIPO")->AsInteger() == 1 && soggetti[id] != 1)
                return ::testing::AssertionFailure()
                       << "co-owner " << id << " has " << soggetti[id] << " nodes";
        }
        // A second pass, because the sums are complete when every node has been seen. A lot
        // without children is allowed and must be worth 0; a co-owner without children is not.
        for (const auto &[id, n] : perId) {
            if (n.TIPO == NodoSoggetto && figliDi[id] == 0)
                return ::testing::AssertionFailure() << "co-owner node " << id << " is empty";
            if ((n.TIPO == NodoSoggetto || n.TIPO == NodoLotto) && n.VALORE != somme[id])
                return ::testing::AssertionFailure() << "node " << id << " is worth " << n.VALORE
                                                     << ", its children " << somme[id];
        }
        for (const auto &[immobile, n] : cime)
            if (n > 1)
                return ::testing::AssertionFailure()
                       << "property " << immobile << " has " << n << " top nodes";
        return ::testing::AssertionSuccess();
    }

    TPratica pratica;
    platform::ScriptedDialogService dialogs;
    // Declared after dialogs, so it is destroyed first, while the service it refers to still
    // exists. Since it refers to that object, a test can assign a new value to dialogs and stay
    // connected.
    platform::ScopedDialogService scoped{dialogs};
};
