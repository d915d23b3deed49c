// The owners named by a survey PDF read into the list, ticked, and
// appended to the practice's parties.

#include "imports/surveys/soggetti_visura.h"
#include "imports/surveys/soggetti_visura_form.h"
#include "visura_sintetica.h"

#include "../practice/nuova_pratica.h"
#include "../practice/practice_fixture.h"
#include "platform/data/data_grid.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// One text run in the line format the reader takes, with testo as its quoted text. The position
// and font are the same in each run, so the cases differ only in the text and order of their
// lines.
QString linea(const char *testo)
{
    return QStringLiteral("60.00,500.00,0,8,\"Helvetica\",\"%1\"").arg(QString::fromUtf8(testo));
}

// Joins the fields with bars so that a failure prints a readable row. An invalid date formats as
// an empty string, which shows as two bars side by side, as in "ASOLO||VRDCRL70B31A471K".
std::string riassunto(const SoggettoVisura &s)
{
    return QStringList{s.COGNOME, s.NOME, s.LDINAS, s.DDINAS.toString(QStringLiteral("dd/MM/yyyy")),
                       s.CODICEFISCALE}
        .join(u'|')
        .toStdString();
}

// A person's line gives names, place and date, and the line after it the fiscal code. When that
// line holds no code the person is kept with an empty one, and such people are not merged even
// when equal: two identical lines give two rows, while two people with the same code give one. Old
// place names come out as today's municipality, although this test never calls
// CaricaArchiviCondivisi.
TEST(SoggettiVisura, TheOwnersLinesGiveOnePersonEach)
{
    const struct {
        const char *caso;
        std::vector<const char *> linee;
        std::vector<std::string> soggetti;
    } casi[] = {
        {"the province in brackets is no part of the place",
         {"ROSSI Mario nato a ROMA (RM) il 12/05/1960", "RSSMRA60E12H501X"},
         {"ROSSI|MARIO|ROMA|12/05/1960|RSSMRA60E12H501X"}},
        {"given names cut at \";\", a renamed municipality",
         {"BIANCHI Anna Maria; figlia di Carlo nata a ORTONOVO il 03/11/1975", "BNCNMR75S43G143Y"},
         {"BIANCHI|ANNA MARIA|LUNI|03/11/1975|BNCNMR75S43G143Y"}},
        {"\"nata in\", an apostrophe in the surname",
         {"D'ANGELO Lucia nata in SERMIDE il 15/01/1980", "DNGLCU80ARRI462Z"},
         {"D'ANGELO|LUCIA|SERMIDE E FELONICA|15/01/1980|DNGLCU80ARRI462Z"}},
        {"a line with \"C.F.\" is never a party",
         {"GIALLI Piero nato a MILANO il 01/01/1950 C.F. GLLPRI50A01F205A", "GLLPRI50A01F205A"},
         {}},
        {"one row per fiscal code",
         {"ROSSI Mario nato a ROMA il 12/05/1960", "RSSMRA60E12H501X",
          "ROSSI Mario nato a ROMA il 12/05/1960", "RSSMRA60E12H501X"},
         {"ROSSI|MARIO|ROMA|12/05/1960|RSSMRA60E12H501X"}},
        {"people without a readable code count once per line",
         {"NERI Paolo nato a TORINO il 02/02/1972", "codice non disponibile",
          "NERI Paolo nato a TORINO il 02/02/1972"},
         {"NERI|PAOLO|TORINO|02/02/1972|", "NERI|PAOLO|TORINO|02/02/1972|"}},
        {"a date that is none stays empty",
         {"VERDI Carlo nato a ASOLO il 31/02/1970", "VRDCRL70B31A471K"},
         {"VERDI|CARLO|ASOLO||VRDCRL70B31A471K"}},
        {"runs too short for what each step drops give empty fields",
         {"X nato a", "nato a", "ROSSI Mario nato a ROMA il", "AB nata in", "NATO A"},
         {"|X|||", "||||", "ROSSI|MARIO|||", "A|B|||", "NATO||||"}},
    };
    for (const auto &c : casi) {
        QStringList linee;
        for (const char *l : c.linee)
            linee << linea(l);
        std::vector<std::string> letti;
        for (const SoggettoVisura &s : LeggiSoggettiVisura(linee))
            letti.push_back(riassunto(s));
        // Compares whole vectors, so the order of the people counts as well as their fields.
        EXPECT_EQ(letti, c.soggetti) << c.caso;
    }
}

// Gives each test an empty list of parties in a new practice and a one-page survey on disk. The
// survey has five owner rows: the fourth repeats the first, the third has an impossible date, and
// the last has no code and a place outside the municipalities. Reading it therefore yields four
// people.
class SoggettiVisuraTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        PracticeSandbox::SetUp();
        CaricaArchiviCondivisi();
        NuovaPratica(pratica, folder(QStringLiteral("lavoro")));
        survey = temp.filePath("visura.pdf");
        // The headings come before the owners on the page, and the runs are drawn in the order of
        // this vector.
        std::vector<RunVisura> runs = {{40, "Catasto Fabbricati"}, {60, "INTESTATI"}};
        for (const RunVisura &r :
             RunIntestati({{"ROSSI Mario nato a ROMA (RM) il 12/05/1960", "RSSMRA60E12H501X"},
                           {"D'ANGELO Lucia nata a ORTONOVO il 15/01/1980", "DNGLCU80ARRI462Z"},
                           {"BIANCHI Anna; nata a SERMIDE il 30/02/1975", "BNCNMR75S70G143Y"},
                           {"ROSSI Mario nato a ROMA (RM) il 12/05/1960", "RSSMRA60E12H501X"},
                           {"NERI Paolo nato a PARIGI il 02/02/1972", ""}}))
            runs.push_back(r);
        ScriviVisuraPDF(survey, {runs});
    }
    void TearDown() override
    {
        // The reverse of SetUp: the shared archives were loaded after the base was set up, so they
        // close before it is torn down.
        ChiudiArchiviCondivisi();
        PracticeSandbox::TearDown();
    }
    // Reads the practice's parties as one bar-joined string per row, in dataset order. The
    // expected strings below follow the field order of the inner list, so a field added there
    // changes them all. The walk leaves the dataset's cursor past the last row.
    QStringList parti()
    {
        QStringList out;
        TClientDataSet &s = pratica.ClientDataSetSOGGETTI;
        for (s.First(); !s.Eof(); s.Next()) {
            QStringList campi;
            for (const char *campo :
                 {"NATURA", "COGNOME-RAGSOC", "NOME", "DDINAS", "LDINAS", "PDINAS", "CODFIS",
                  "SESSO", "CALCCODICE", "NAZIONEDIRES", "TIPO"})
                campi << s.FieldByName(QLatin1String(campo))->AsString();
            out << campi.join(u'|');
        }
        return out;
    }
    QString survey;
    platform::ScriptedDialogService dialogs;
    // Declared after dialogs, to which it is bound: members are destroyed in reverse order, so the
    // scope ends while the service still exists. Messages shown meanwhile are recorded in dialogs,
    // where the tests read them.
    platform::ScopedDialogService scoped{dialogs};
    TPratica pratica;
};

TEST_F(SoggettiVisuraTest, TheTickedOwnersBecomePartiesWithTheirProvinceAndSex)
{
    // Drives the importer without its window: the file name and the target dataset are set first,
    // LeggiSoggetti fills the list, and ButtonOKClick copies the ticked rows to the parties.
    TImportaSoggettiVisure importa;
    importa.cFileName = survey;
    importa.ClientDataSetSOGGETTI = &pratica.ClientDataSetSOGGETTI;
    ASSERT_TRUE(importa.LeggiSoggetti());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.text,
              "Sono stati importati n. 4 soggetti.\r\n\r\nVerranno ora mostrati i dati rilevati "
              "al fine di effettuare il controllo, la selezione e l'inserimento dei dati.");
    // An empty QVariant from Lookup means that no row matched, so the next check shows that no row
    // is ticked.
    TClientDataSet &lista = importa.ClientDataSetSOGGETTIVISURA;
    // Read unticked, by surname and given names.
    EXPECT_EQ(lista.Lookup("SELEZIONE", QVariant(true), "COGNOME"), QVariant());
    EXPECT_EQ(lista.FieldByName("COGNOME")->AsString(), "BIANCHI");

    // Nothing ticked, nothing added.
    importa.ButtonOKClick();
    EXPECT_TRUE(parti().isEmpty());

    // The list is in surname order, so one step from the first row reaches the second of four.
    // Ticking all must leave the cursor there, which the check after it confirms.
    lista.First();
    lista.Next(); // D'ANGELO
    importa.Selezionatutto(true);
    EXPECT_EQ(lista.FieldByName("COGNOME")->AsString(), "D'ANGELO");
    lista.Last(); // ROSSI
    // Flips the current row only. All four were ticked and the cursor is on the last, so that one
    // is cleared and three go to the practice.
    importa.InvertiSelezione();
    // NERI goes in as a transferee.
    ASSERT_TRUE(lista.Locate("COGNOME", "NERI"));
    // A field can be changed only while the row is in edit, and Post stores the change before the
    // copy reads it. The other rows keep their initial side, 1.
    lista.Edit();
    lista.FieldByName("TIPO")->SetAsInteger(2);
    lista.Post();
    importa.ButtonOKClick();
    // The sex comes from the day in the fiscal code, where a woman's is raised by 40: "S70" is day
    // 30. In a code made unique, letters replace digits and R stands for 5, so "ARR" reads as 55,
    // the 15th of January. The province is that of the renamed municipality.
    EXPECT_EQ(parti(),
              (QStringList{
                  // A date that is none stays empty; a woman's day plus 40.
                  "PERSONA FISICA|BIANCHI|ANNA||SERMIDE E FELONICA|MN|BNCNMR75S70G143Y|FEMMINILE|"
                  "False|italiana|1",
                  // A code made unique still tells a woman.
                  "PERSONA FISICA|D'ANGELO|LUCIA|15/01/1980|LUNI|SP|DNGLCU80ARRI462Z|FEMMINILE|"
                  "False|italiana|1",
                  // No code: MASCHILE as the rule says; a place no table holds
                  // has no province.
                  "PERSONA FISICA|NERI|PAOLO|02/02/1972|PARIGI|||MASCHILE|False|italiana|2",
              }));

    importa.Selezionatutto(false);
    EXPECT_EQ(lista.Lookup("SELEZIONE", QVariant(true), "COGNOME"), QVariant());
}

TEST_F(SoggettiVisuraTest, TheDialogShowsTheListAndInADivisionHidesTheSide)
{
    // Both runs share one practice, so the parties are emptied before each call; otherwise the
    // second run would also find the first run's row.
    for (const bool lDivisione : {false, true}) {
        bool visto = false;
        // Fires inside the dialog's event loop, while EseguiImportaSoggettiVisure is still
        // blocking below. That is why the locals can be captured by reference.
        QTimer::singleShot(0, [&] {
            auto *form =
                qobject_cast<TImportaSoggettiVisureForm *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test. visto is set after it, so the
            // test body can tell whether the dialog was really reached.
            ASSERT_NE(form, nullptr);
            visto = true;
            EXPECT_EQ(form->windowTitle(), "Inserimento soggetti da visura");
            DataGrid *grid = form->cxGridSOGGETTIVISURE;
            ASSERT_EQ(grid->dataModel()->rowCount(), 4);
            // Hiding a column affects the view alone: the model still holds the side, so its text
            // is checked in both runs.
            EXPECT_EQ(grid->isColumnHidden(1), lDivisione);
            QAbstractItemModel *model = grid->model();
            EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Nominativo");
            EXPECT_EQ(model->index(3, 2).data().toString(), "ROSSI MARIO");
            EXPECT_EQ(model->index(3, 1).data().toString(), "DANTI CAUSA");
            // When this environment variable holds a path, a picture of the dialog is saved there,
            // once, in the run that shows the side. Without it nothing is written.
            const QString shot = qEnvironmentVariable("LANTICA_SOGGETTI_SHOT");
            if (!shot.isEmpty() && !lDivisione)
                form->grab().save(shot);
            if (!lDivisione) {
                // "Importa come" chooses the side by name and stores its number.
                QAbstractItemDelegate *lato = grid->itemDelegateForColumn(1);
                ASSERT_NE(lato, nullptr);
                // Plays the view's part by hand: create the editor, load it from the model, change
                // it, write it back. The editor is deleted here because no view is managing it.
                QWidget *editor = lato->createEditor(grid->viewport(), {}, model->index(3, 1));
                auto *scelta = qobject_cast<QComboBox *>(editor);
                ASSERT_NE(scelta, nullptr);
                lato->setEditorData(scelta, model->index(3, 1));
                EXPECT_EQ(scelta->currentText(), "DANTI CAUSA");
                scelta->setCurrentText("AVENTI CAUSA");
                lato->setModelData(scelta, model, model->index(3, 1));
                delete editor;
                EXPECT_EQ(model->index(3, 1).data().toString(), "AVENTI CAUSA");
            }
            // A double click on any cell of ROSSI ticks that row.
            emit grid->doubleClicked(model->index(3, 4));
            // Accepts the dialog and so lets the blocked call return. Only the double-clicked row
            // is ticked, so just one party is added.
            form->cxButtonOK->click();
        });
        pratica.ClientDataSetSOGGETTI.EmptyDataSet();
        EseguiImportaSoggettiVisure(survey, pratica.ClientDataSetSOGGETTI, lDivisione);
        EXPECT_TRUE(visto);
        // The side picked in the combo was stored as 2. In a division the column was hidden and
        // left alone, so the row keeps 1.
        const QString tipo = lDivisione ? QStringLiteral("1") : QStringLiteral("2");
        EXPECT_EQ(parti(), (QStringList{"PERSONA FISICA|ROSSI|MARIO|12/05/1960|ROMA|RM|"
                                        "RSSMRA60E12H501X|MASCHILE|False|italiana|" +
                                        tipo}));
    }
}

TEST_F(SoggettiVisuraTest, ASurveyWithoutOwnersIsToldAndShowsNoDialog)
{
    const QString vuota = temp.filePath("senza.pdf");
    ScriviVisuraPDF(vuota,
                    {{{40, "Catasto Fabbricati"},
                      {60, "GIALLI Piero nato a MILANO il 01/01/1950 C.F. GLLPRI50A01F205A"}}});
    // A survey whose only person stands on a line with "C.F." and a file that does not exist end
    // alike: one message, no dialog and no party added.
    for (const QString &file : {vuota, temp.filePath("mancante.pdf")}) {
        bool dialogo = false;
        QTimer timer;
        // Repeats as long as the call runs and closes any modal window it meets. A dialog opened
        // by mistake then fails the check below instead of blocking the test for good.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                dialogo = true;
                w->close();
            }
        });
        timer.start(0);
        // The service keeps the messages of both files, so each pass compares with the count
        // before its own call.
        const qsizetype prima = dialogs.messages().size();
        EseguiImportaSoggettiVisure(file, pratica.ClientDataSetSOGGETTI, false);
        EXPECT_FALSE(dialogo);
        ASSERT_EQ(dialogs.messages().size(), prima + 1);
        EXPECT_EQ(dialogs.messages().last().message.text,
                  "Nessun dato relativo a soggetti è disponibile nel file selezionato.");
    }
    EXPECT_TRUE(parti().isEmpty());
}

TEST_F(SoggettiVisuraTest, ASurveyAboveOneHundredMegabytesIsRefusedUnread)
{
    QFile grande(survey);
    // ReadWrite keeps the content, where WriteOnly alone would truncate it. The file is still the
    // survey with four owners, grown to 104857601 bytes, one above the bound, so the refusal is
    // due to its size.
    ASSERT_TRUE(grande.open(QIODevice::ReadWrite));
    ASSERT_TRUE(grande.resize(100LL * 1024 * 1024 + 1));
    grande.close();
    TImportaSoggettiVisure importa;
    importa.cFileName = survey;
    EXPECT_FALSE(importa.LeggiSoggetti());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.text.toStdString(),
              "Il file selezionato è troppo grande per essere importato.");
}

} // namespace
