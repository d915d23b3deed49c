// "Importazione dati da RUVEL II": the file chosen by its extension, the
// wizard's pages and filter, and the ticked parties and properties appended
// to the practice with shares that follow the parties' new numbers.

#include "imports/successions/importa_ruvel.h"
#include "imports/successions/importa_ruvel_form.h"
#include "ruvel_fixture.h"

#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "platform/data/data_grid.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Writes a succession file line by line, reads it through the import object and checks what
// reaches a new practice, either by calling that object directly or by driving its wizard form.
// Data passes through two sets of tables: the importer's own, where rows are ticked and filtered,
// and the practice's, which ImportaDati fills. The kind of practice must be set before the file is
// read, since it decides whether shares are imported. Questions and warnings go to a scripted
// dialog service, so an answer has to be queued before the call that asks.
struct SoggettoFile {
    const char *numero, *tipo, *stato, *cognome, *nome;
};

// Parties 5 ROSSI (heir), 6 BIANCHI (other), 8 VERDI (confirmed renouncing);
// a building held by note 3 in three shares and unticked land.
QByteArray fileSuccessione()
{
    // Lines start with a record code: 04 for a party, 05 for a property, 12 for a note and 13 for
    // one holder's share in a note.
    QByteArray file;
    for (const SoggettoFile &s : {SoggettoFile{"5", "1", "", "ROSSI", "MARIO"},
                                  SoggettoFile{"6", "3", "", "BIANCHI", "LUCA"},
                                  SoggettoFile{"8", "2", "1", "VERDI", "ANNA"}})
        file += LineaModello4("04", {{"numero", s.numero},
                                     {"tipo", s.tipo},
                                     {"stato", s.stato},
                                     {"cognome", s.cognome},
                                     {"nome", s.nome},
                                     {"ldires", "COMO"}});
    // Amounts are zero-padded and end in two decimal digits: "00012345600" is read as 123456.00.
    // The 1/1 given here is not what a division uses, because idnota leads to the shares of note
    // 3.
    file += LineaModello4("05", {{"comune", "COMO"},
                                 {"catasto", "CF"},
                                 {"categoria", "A/2"},
                                 {"foglio", "12"},
                                 {"mappale", "400"},
                                 {"rendita", "00000100000"},
                                 {"divendo", "1"},
                                 {"divore", "1"},
                                 {"diritto", "PIENA PROPRIETA'"},
                                 {"valore", "00012345600"},
                                 {"idnota", "3"}});
    // The land has no value and no note, which leaves it as the plain second row beside the
    // building.
    file += LineaModello4("05", {{"comune", "COMO"}, {"catasto", "CT"}, {"mappale", "77"}});
    file += LineaModello4("12", {{"numero", "3"}});
    // The shares 1/2, 1/4 and 1/4 make a whole, so leaving a party out of the import visibly
    // leaves part of the property unassigned.
    for (const auto &[soggetto, divendo, divore, diritto] :
         std::initializer_list<std::tuple<const char *, const char *, const char *, const char *>>{
             {"5", "1", "2", "01"}, {"6", "1", "4", "01"}, {"8", "1", "4", "01"}})
        file += LineaModello4("13", {{"idnota", "3"},
                                     {"soggetto", soggetto},
                                     {"divendo", divendo},
                                     {"divore", divore},
                                     {"diritto", diritto}});
    return file;
}

class RuvelWizardTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder(QStringLiteral("lavoro")));
        file = temp.filePath("successione.RUVEL");
        ScriviFile(file, fileSuccessione());
    }
    // Contract type 4 is what leggi takes for a division, so this has to be called before it; a
    // later change would not reach lImportaQuote.
    void divisione()
    {
        pratica.ClientDataSetDATI.Edit();
        pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->SetAsInteger(4);
        pratica.ClientDataSetDATI.Post();
    }
    // A party already in the practice, so that its numbers and the file's
    // differ.
    int soggettoPratica(const char *cognome)
    {
        TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
        s.Append();
        s.FieldByName("TIPO")->SetAsInteger(2);
        s.FieldByName("COGNOME-RAGSOC")->SetAsString(cognome);
        s.Post();
        // The number is assigned by the dataset, not set here, so it can only be read back once
        // the row is posted.
        return s.FieldByName("IDUNICO")->AsInteger();
    }
    // The practice, the file name and the shares switch are in place before LeggiModello4 runs.
    // The filter that hides renouncing parties is then set as the wizard has it on opening; tests
    // that need those parties lift it afterwards.
    void leggi(TImportaRuvel &importa)
    {
        importa.fPraticaForm = &pratica;
        importa.cFileName = file;
        importa.lImportaQuote =
            pratica.ClientDataSetDATI.FieldByName("TIPOCONTRATTO")->AsInteger() == 4;
        // A failed ASSERT returns from this helper only; the calling test goes on and is reported
        // as failed.
        ASSERT_TRUE(importa.LeggiModello4());
        importa.NascondiRinunciatari(true);
    }
    // Works on the rows the dataset currently shows, which is why the tests that tick VERDI first
    // lift the filter on renouncing parties. The row found stays current.
    void spunta(TDataSet &d, const char *cognome, bool lImporta)
    {
        ASSERT_TRUE(d.Locate(QStringLiteral("COGNOME-RAGSOC"), QString::fromLatin1(cognome)));
        d.Edit();
        d.FieldByName("IMPORT")->SetAsBoolean(lImporta);
        d.Post();
    }
    // Joins the chosen fields of a row with a bar, so that a whole row compares as one string and
    // a null field shows as nothing between two bars. The dataset is left past its last row.
    QStringList righe(TDataSet &d, std::initializer_list<const char *> campi)
    {
        QStringList out;
        for (d.First(); !d.Eof(); d.Next()) {
            QStringList riga;
            for (const char *c : campi)
                riga << d.FieldByName(QLatin1String(c))->AsString();
            out << riga.join(u'|');
        }
        return out;
    }
    // Asks the practice for the number a party was given, so that expected shares are built from
    // real numbers and not from assumed ones.
    int numeroDi(const char *cognome)
    {
        return pratica.ClientDataSetSOGGETTI
            .Lookup(QStringLiteral("COGNOME-RAGSOC"), QString::fromLatin1(cognome),
                    QStringLiteral("IDUNICO"))
            .toInt();
    }

    QString file;
    // Declaration order matters: scoped is built on dialogs and must come after it. Members are
    // destroyed in reverse, so the practice goes first, while the scripted service is still in
    // place.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
    TPratica pratica;
};

TEST_F(RuvelWizardTest, InADivisionTheSharesFollowTheNumbersOfThePartiesActuallyImported)
{
    divisione();
    // Takes the practice's first number, so that ROSSI's new number cannot match by chance the
    // position it has in the file.
    soggettoPratica("ESISTENTE");
    TImportaRuvel importa;
    leggi(importa);
    // The renouncing party is hidden, BIANCHI unticked: only ROSSI comes, and
    // the practice numbers it right after its own party.
    spunta(importa.Tabelle.ClientDataSetSOGGETTI, "BIANCHI", false);
    // Queued before the import, because the question about the estimated value is asked while
    // ImportaDati runs.
    dialogs.press(platform::Button::Yes);
    importa.ImportaDati();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.text,
              "Attribuire agli immobili il valore catastale come valore stimato?");
    const int nRossi = numeroDi("ROSSI");
    EXPECT_EQ(nRossi, numeroDi("ESISTENTE") + 1);
    const QStringList soggetti =
        righe(pratica.ClientDataSetSOGGETTI,
              {"COGNOME-RAGSOC", "TIPO", "NATURA", "NAZIONEDIRES", "LDIRES"});
    ASSERT_EQ(soggetti.size(), 2);
    // Nature and nationality are not among the fields written to the file, so the import supplies
    // them; the town comes from the file.
    EXPECT_TRUE(soggetti.contains("ROSSI|1|PERSONA FISICA|italiana|COMO"))
        << soggetti.join(' ').toStdString();
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    ASSERT_EQ(immobili.RecordCount(), 2);
    immobili.First();
    // ROSSI keeps 1/2 under the new number. The quarters of the two parties left behind are
    // dropped, and the remaining share is not scaled up to fill the gap.
    EXPECT_EQ(immobili.FieldByName("QUOTE")->AsString(),
              QString::number(nRossi) + "\t1\t2\tPIENA PROPRIETA'");
    EXPECT_EQ(immobili.FieldByName("QUOTETESTO")->AsString(), "ROSSI MARIO (1/2 piena proprietà)");
    // Answering yes copies the value read from the file, 123456.00, into the estimated value.
    EXPECT_DOUBLE_EQ(immobili.FieldByName("VALORESTIMATO")->AsFloat(), 123456.0);
    EXPECT_EQ(immobili.FieldByName("ORDINE")->AsInteger(),
              immobili.FieldByName("IDUNICO")->AsInteger());
}

TEST_F(RuvelWizardTest, InADivisionEveryPartyImportedKeepsItsShareUnderItsNewNumber)
{
    divisione();
    soggettoPratica("ESISTENTE");
    TImportaRuvel importa;
    leggi(importa);
    // VERDI must be visible before it can be ticked, as renouncing parties start out hidden and
    // unticked.
    importa.NascondiRinunciatari(false);
    spunta(importa.Tabelle.ClientDataSetSOGGETTI, "VERDI", true);
    dialogs.press(platform::Button::No);
    importa.ImportaDati();
    // The three holders stand in the order of the note, ROSSI, BIANCHI, VERDI, separated by CRLF
    // with none after the last. The numbers are looked up by name, so the test does not depend on
    // the order in which the parties were added.
    const QString atteso = QStringLiteral("%1\t1\t2\tPIENA PROPRIETA'\r\n"
                                          "%2\t1\t4\tPIENA PROPRIETA'\r\n"
                                          "%3\t1\t4\tPIENA PROPRIETA'")
                               .arg(numeroDi("ROSSI"))
                               .arg(numeroDi("BIANCHI"))
                               .arg(numeroDi("VERDI"));
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    immobili.First();
    EXPECT_EQ(immobili.FieldByName("QUOTE")->AsString(), atteso);
    EXPECT_EQ(immobili.FieldByName("QUOTETESTO")->AsString(),
              "ROSSI MARIO (1/2 piena proprietà); BIANCHI LUCA (1/4 piena proprietà); VERDI ANNA "
              "(1/4 piena proprietà)");
    // Answering no leaves the field null rather than zero.
    EXPECT_TRUE(immobili.FieldByName("VALORESTIMATO")->IsNull());
}

TEST_F(RuvelWizardTest, AFailureHalfWayKeepsWhatWasPostedAndGivesTheListsBack)
{
    TImportaRuvel importa;
    leggi(importa);
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    int nPost = 0;
    // A property is posted twice, first as a new row and then with its order number. Throwing at
    // the second post therefore stops the import between the two steps of the first property.
    immobili.BeforePost = [&](TDataSet &) {
        if (++nPost == 2)
            throw std::runtime_error("disco pieno");
    };
    EXPECT_THROW(importa.ImportaDati(), std::runtime_error);
    // ROSSI and BIANCHI were posted before the properties began, and the failure does not take
    // them back.
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 2);
    // The first property was posted; the failure came with its order.
    EXPECT_EQ(immobili.RecordCount(), 1);
    immobili.First();
    EXPECT_TRUE(immobili.FieldByName("ORDINE")->IsNull());
    // Checks both sides, the practice's lists and the wizard's. Controls left disabled would
    // freeze the grids, and a dataset still in edit would hold the half-written row.
    for (TDataSet *d : std::initializer_list<TDataSet *>{&pratica.ClientDataSetSOGGETTI, &immobili,
                                                         &importa.Tabelle.ClientDataSetSOGGETTI,
                                                         &importa.Tabelle.ClientDataSetIMMOBILI}) {
        EXPECT_FALSE(d->ControlsDisabled());
        EXPECT_EQ(d->State(), dsBrowse);
    }
}

// Run with the renouncing parties hidden (true) and shown.
class RuvelWizardFiltroTest : public RuvelWizardTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(RuvelWizardFiltroTest, OutsideADivisionEqualPartsAndTheChosenSides)
{
    const bool lNascondi = GetParam();
    TImportaRuvel importa;
    leggi(importa);
    importa.NascondiRinunciatari(lNascondi);
    TClientDataSet &soggetti = importa.Tabelle.ClientDataSetSOGGETTI;
    // Showing a renouncing party does not tick it, so the run with the filter off has to do so
    // itself.
    if (!lNascondi)
        spunta(soggetti, "VERDI", true);
    // CambiaTipo takes no argument and acts on the current row, so BIANCHI must be located right
    // before the call. The effect shows below: BIANCHI arrives with type 2, the others with 1.
    ASSERT_TRUE(soggetti.Locate(QStringLiteral("COGNOME-RAGSOC"), QStringLiteral("BIANCHI")));
    importa.CambiaTipo();
    TClientDataSet &immobili = importa.Tabelle.ClientDataSetIMMOBILI;
    // With the land unticked, the building must be the only property to arrive.
    ASSERT_TRUE(immobili.Locate(QStringLiteral("MAPPALE"), QStringLiteral("77")));
    immobili.Edit();
    immobili.FieldByName("IMPORT")->SetAsBoolean(false);
    immobili.Post();
    importa.ImportaDati();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << "no question outside a division";
    QStringList attesi = {"ROSSI|1", "BIANCHI|2"};
    if (!lNascondi)
        attesi.insert(1, "VERDI|1");
    EXPECT_EQ(righe(pratica.ClientDataSetSOGGETTI, {"COGNOME-RAGSOC", "TIPO"}), attesi);
    // Outside a division the three shares of note 3 are not carried over: QUOTE is empty, the text
    // says equal parts and the estimated value stays null. The typology, on the other hand, is
    // filled in.
    EXPECT_EQ(righe(pratica.ClientDataSetIMMOBILI,
                    {"MAPPALE", "QUOTE", "QUOTETESTO", "TIPOLOGIA", "VALORESTIMATO"}),
              QStringList{"400||Parti uguali|IMMOBILE ABITATIVO|"});
}

TEST_P(RuvelWizardFiltroTest, TheWizardsPagesButtonsAndFilter)
{
    // Here the parameter is the kind of practice: a division project or not.
    const bool lDivisione = GetParam();
    if (lDivisione)
        divisione();
    TImportaRuvel importa;
    leggi(importa);
    // Set to the opposite of the form's starting state, so that the two rows counted below prove
    // that the form applies its own check box when it is built.
    importa.NascondiRinunciatari(false);
    TImportaRuvelForm form(importa);
    EXPECT_EQ(form.windowTitle(), "Importazione dati da RUVEL II");
    EXPECT_TRUE(form.cxCheckBoxNORINUNCIATARI->isChecked());
    EXPECT_EQ(form.cxGridSOGGETTI->dataModel()->rowCount(), 2) << "renouncing party hidden";
    // The first two columns of the party grid are hidden in a division and shown otherwise.
    EXPECT_EQ(form.cxGridSOGGETTI->isColumnHidden(0), lDivisione);
    EXPECT_EQ(form.cxGridSOGGETTI->isColumnHidden(1), lDivisione);
    EXPECT_EQ(form.cxPageControlRUVEL->currentIndex(), 0);
    EXPECT_FALSE(form.cxButtonINDIETRO->isEnabled());
    // Clearing the box takes effect at once on the open grid, bringing back the third party.
    form.cxCheckBoxNORINUNCIATARI->setChecked(false);
    EXPECT_EQ(form.cxGridSOGGETTI->dataModel()->rowCount(), 3);
    EXPECT_EQ(form.cxButtonOK->text(), "Avanti >>");
    form.cxButtonOK->click();
    EXPECT_EQ(form.cxPageControlRUVEL->currentIndex(), 1);
    EXPECT_TRUE(form.cxButtonINDIETRO->isEnabled());
    EXPECT_EQ(form.cxButtonOK->text(), "Fine") << "the last page ends the wizard";
    EXPECT_EQ(form.cxGridIMMOBILI->dataModel()->rowCount(), 2);
    // Going back restores the button text and imports nothing; the data moves only when the button
    // is pressed on the last page.
    form.cxButtonINDIETRO->click();
    EXPECT_EQ(form.cxPageControlRUVEL->currentIndex(), 0);
    EXPECT_EQ(form.cxButtonOK->text(), "Avanti >>");
    EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 0) << "nothing before the end";
    form.cxButtonOK->click();
    // The final click asks about the estimated value only in a division, so an answer is queued
    // only then.
    if (lDivisione)
        dialogs.press(platform::Button::No);
    form.cxButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QStringList importati = righe(pratica.ClientDataSetSOGGETTI, {"COGNOME-RAGSOC"});
    // Sorted because only who was imported matters here, not the order.
    importati.sort();
    EXPECT_EQ(importati, (QStringList{"BIANCHI", "ROSSI"}))
        << "the renouncer shown again is not ticked unless the user ticks it";
    EXPECT_EQ(pratica.ClientDataSetIMMOBILI.RecordCount(), 2);
}

// Bool gives false and true, so both parameterised tests run twice; each gives the value its own
// meaning, the filter in one and the kind of practice in the other.
INSTANTIATE_TEST_SUITE_P(Ruvel, RuvelWizardFiltroTest, ::testing::Bool());

TEST_F(RuvelWizardTest, TheFileIsReadByItsExtensionAndTheWizardShownOnlyWhenItHoldsData)
{
    // The same content is written under a lower-case extension and under one the import does not
    // know: the first must open the wizard, the second must count as holding no data.
    ScriviFile(temp.filePath("minuscolo.ruvel"), fileSuccessione());
    ScriviFile(temp.filePath("vuoto.RUVEL"), "01 solo intestazione\r\n");
    ScriviFile(temp.filePath("altro.TXT"), fileSuccessione());
    ScriviFile(temp.filePath("data.RUVEL"),
               LineaModello4("04", {{"numero", "1"}, {"ddinas", "99999999"}}));
    ScriviFile(temp.filePath("guasto.RUVELX"), "non un archivio");
    const QString nessunDato =
        "Il file selezionato non contiene dati relativi a soggetti ed immobili.";
    // messaggio is compared as a beginning, so the damaged archive needs to match only the common
    // prefix, while the bad birth date is checked to the end, with its value and row. An empty
    // text means that no message may appear.
    const struct {
        const char *file;
        bool wizard;
        QString messaggio;
    } casi[] = {
        {"minuscolo.ruvel", true, {}},
        {"successione.RUVEL", true, {}},
        {"vuoto.RUVEL", false, nessunDato},
        {"altro.TXT", false, nessunDato},
        {"data.RUVEL", false,
         "Impossibile leggere il file selezionato: data di nascita \"99999999\" non valido alla "
         "riga 1."},
        {"guasto.RUVELX", false, "Impossibile leggere il file selezionato: "},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.file);
        bool lMostrato = false;
        // EseguiImportaRuvel does not return while the wizard is open, so the timer fires inside
        // the wizard's event loop and presses cancel from there. Queued after the call, it would
        // come too late and the test would hang.
        QTimer::singleShot(0, [&] {
            if (auto *form = qobject_cast<TImportaRuvelForm *>(QApplication::activeModalWidget())) {
                lMostrato = true;
                form->cxButtonANNULLA->click();
            }
        });
        // Messages pile up from one case to the next, so only the growth since this point says
        // anything about the current file.
        const qsizetype prima = dialogs.messages().size();
        EseguiImportaRuvel(pratica, temp.filePath(c.file));
        // When no wizard opens, the timer is still pending at this point. It has to fire before
        // the variable it captures by reference goes out of scope, or it would act during the next
        // case.
        QCoreApplication::processEvents();
        EXPECT_EQ(lMostrato, c.wizard);
        if (c.messaggio.isEmpty()) {
            EXPECT_EQ(dialogs.messages().size(), prima);
        } else {
            ASSERT_EQ(dialogs.messages().size(), prima + 1);
            EXPECT_TRUE(dialogs.messages().last().message.text.startsWith(c.messaggio))
                << dialogs.messages().last().message.text.toStdString();
        }
        EXPECT_EQ(pratica.ClientDataSetSOGGETTI.RecordCount(), 0) << "Annulla imports nothing";
    }
}

TEST_F(RuvelWizardTest, ANegativeIncomeIsWarnedAboutBeforeTheWizardAndKeptAsRead)
{
    // Replaces the file written by SetUp. The minus sign sits inside the zero padding:
    // "0000000-050" is -50 hundredths, that is -0.50. The second property has a positive income
    // and must raise no warning.
    ScriviFile(file, LineaModello4("05", {{"catasto", "CF"},
                                          {"foglio", "12"},
                                          {"mappale", "400"},
                                          {"sub", "3"},
                                          {"rendita", "0000000-050"}}) +
                         LineaModello4("05", {{"catasto", "CF"},
                                              {"foglio", "12"},
                                              {"mappale", "401"},
                                              {"rendita", "00000100000"}}));
    // Stays empty if the wizard never appears, so the last check would fail in that case too.
    QString rendita;
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<TImportaRuvelForm *>(QApplication::activeModalWidget())) {
            // Moves from the parties to the properties page, where the income of the current
            // property is shown. The text is copied before cancelling, while the form is still
            // there.
            form->cxButtonOK->click();
            rendita = form->findChild<QLineEdit *>("cxDBTextEditRENDITA")->text();
            form->cxButtonANNULLA->click();
        }
    });
    const qsizetype prima = dialogs.messages().size();
    EseguiImportaRuvel(pratica, file);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages().size(), prima + 1);
    const auto &avviso = dialogs.messages().last().message;
    EXPECT_EQ(avviso.kind, platform::MessageKind::Warning);
    // The warning writes the amount with two decimals, "-0,50", while the edit box shows the same
    // value as "-0,5".
    EXPECT_EQ(avviso.text, "La rendita dell'immobile foglio 12 mappale 400 sub. 3 è negativa "
                           "(-0,50): verificarla prima dell'importazione.")
        << "one line, for the negative income only";
    EXPECT_EQ(rendita, "-0,5") << "the wizard still shows the amount as read";
}

TEST_F(RuvelWizardTest, AfterTheImportThePropertyListScrollsOnceToTheRowLeftCurrent)
{
    // The page lays its property detail out by the current row's kind from
    // the list's scroll handler: it must run on the row the import left.
    TImportaRuvel importa;
    leggi(importa);
    QStringList visti;
    // Attached after the reading and right before the import, so the list collects nothing but the
    // scrolls caused by ImportaDati.
    pratica.ClientDataSetIMMOBILI.AfterScroll = [&visti](TDataSet &d) {
        visti << d.FieldByName("MAPPALE")->AsString() + u'|' + d.FieldByName("CATASTO")->AsString();
    };
    importa.ImportaDati();
    // Both properties are imported, so a handler running on each appended row would also have
    // recorded the building, mappale 400.
    EXPECT_EQ(visti, QStringList{"77|CT"}) << "once, on the land appended last";
}

} // namespace
