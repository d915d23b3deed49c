// The columns of the valuation list as the practice stores them, and the
// dialog that changes them.

#include "practice/window/personalizzazione_layout.h"

#include "base/database_error.h"
#include "platform/data/dataset_model.h"
#include "platform/ui/scripted_dialog_service.h"
#include "practice/document/crea_archivi.h"

#include "modal_fixture.h"
#include "practice_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Failed expectations on texts print the texts themselves.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// Position matters here. The caption at index k belongs to character k of the stored text, so
// "111011111011", with zeros at indexes 3 and 9, hides "Zona censuaria" and "Consistenza". The
// detail column DETTAGLIOVALORESTIMATO has no entry because it has no character of its own.
const QStringList kCaptions = {"#",         "Comune",      "Provincia",        "Zona censuaria",
                               "Catasto",   "Foglio",      "Mappale",          "Sub.",
                               "Categoria", "Consistenza", "Valore catastale", "Valore stimato"};

class LayoutTest : public PracticeSandbox
{
protected:
    void SetUp() override
    {
        // The base class goes first: it creates the temporary paths that folder() and the archive
        // creation below rely on. The property table is built in memory from its field definitions
        // and starts without rows.
        PracticeSandbox::SetUp();
        cartella = folder(QStringLiteral("w"));
        CreaArchivioGridLayout(cartella);
        DefinisciCampiImmobili(immobili.FieldDefs);
        immobili.CreateDataSet();
        vista.setColumns(ColonneVALUTAZIONEIMMOBILI());
        vista.setDataSet(&immobili);
    }

    // The returned function captures this, so it must not outlive the fixture. It answers nullptr
    // for any id but the valuation grid, which lets a test store a row for a grid that has no
    // view.
    VisteGriglia viste()
    {
        return [this](int id) { return id == IdGridVALUTAZIONEIMMOBILI ? &vista : nullptr; };
    }
    // The captions of the columns shown.
    QStringList mostrate() const
    {
        // Goes through the columns in view order, so the result can be compared directly with a
        // list derived from kCaptions.
        QStringList list;
        for (int c = 0; c < vista.columnCount(); ++c)
            if (vista.columnVisible(c))
                list << vista.columnAt(c).caption;
        return list;
    }
    QStringList tutteTranne(const QStringList &nascoste) const
    {
        // Removing from a copy of kCaptions keeps the order of what remains. A caption that is not
        // in the list is ignored.
        QStringList list = kCaptions;
        for (const QString &caption : nascoste)
            list.removeAll(caption);
        return list;
    }
    // Every column the user may choose from.
    void mostraTutte()
    {
        // Columns with a negative tag are skipped, so the helper does not bring up a column that
        // the user cannot choose.
        for (int c = 0; c < vista.columnCount(); ++c)
            if (vista.columnAt(c).tag >= 0)
                vista.setColumnVisible(c, true);
    }
    // The stored rows, IDGRID -> SETTAGGI.
    QMap<int, QString> righe()
    {
        // Reads the file again into a data set of its own, so the result is what reached the disk
        // and not what some open table holds. The map is sorted by id, and with two rows for one
        // id the later one wins.
        TClientDataSet file;
        loadTable(file, cartella, QStringLiteral("GRIDLAYOUT"));
        QMap<int, QString> map;
        for (file.First(); !file.Eof(); file.Next())
            map[file.FieldByName("IDGRID")->AsInteger()] = file.FieldByName("SETTAGGI")->AsString();
        return map;
    }
    void aggiungiRiga(int id, const QString &settaggi, const QString &dim = {})
    {
        // Appends without looking for an existing row with the same id. The change log is merged
        // before saving, so the new row is stored as ordinary data and not as a pending change.
        TClientDataSet file;
        loadTable(file, cartella, QStringLiteral("GRIDLAYOUT"));
        file.Append();
        file.FieldByName("IDGRID")->SetAsInteger(id);
        file.FieldByName("SETTAGGI")->SetAsString(settaggi);
        file.FieldByName("DIM")->SetAsString(dim);
        file.Post();
        file.MergeChangeLog();
        file.SaveToFile(FileTabella(cartella, "GRIDLAYOUT"), dfXMLUTF8);
    }

    QString cartella;
    // Declared before vista, which points to it: members are destroyed in reverse order, so the
    // model goes before its data.
    TClientDataSet immobili;
    DataSetModel vista;
    // Must stand before scoped, which refers to it and therefore has to be destroyed first.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped{dialogs};
};

TEST_F(LayoutTest, ANewDivisionProjectHidesZoneAndConsistency)
{
    // Starting with the columns shown proves that the two missing afterwards were hidden by the
    // stored row and not by the model's initial state.
    mostraTutte();
    SettaImpostazioniGrid(cartella, -1, viste());
    EXPECT_EQ(mostrate(), tutteTranne({"Zona censuaria", "Consistenza"}));
    // The detail column is never shown nor counted.
    EXPECT_FALSE(vista.columnVisible(vista.columnOf("DETTAGLIOVALORESTIMATO")));
    // The row number column numbers the rows shown.
    for (int k = 0; k < 3; ++k) {
        // Three rows are needed because the check reads row index 2, whose number is 3: the model
        // counts from 0, the column from 1.
        immobili.Append();
        immobili.FieldByName("COMUNE")->SetAsString(QStringLiteral("COMUNE %1").arg(k));
        immobili.Post();
    }
    EXPECT_EQ(vista.index(2, 0).data().toString(), QStringLiteral("3"));
}

TEST_F(LayoutTest, TheStoredTextShowsTheColumnsItReaches)
{
    // The text is read by position. "11111" reaches indexes 0 to 4, so hiding starts with "Foglio"
    // at 5. In "1x1 11111111000" the x at 1 and the blank at 3 hide their columns, indexes 4 to 11
    // are ones, and the last three zeros lie beyond the twelve columns.
    const struct {
        const char *settaggi;
        QStringList nascoste;
    } cases[] = {
        {"111111111111", {}},
        {"111011111011", {"Zona censuaria", "Consistenza"}},
        // Short: the positions it does not reach are hidden.
        {"11111",
         {"Foglio", "Mappale", "Sub.", "Categoria", "Consistenza", "Valore catastale",
          "Valore stimato"}},
        {"", kCaptions},
        // Only "1" shows a column; what follows the twelfth is not read.
        {"1x1 11111111000", {"Comune", "Zona censuaria"}},
        // A fixed column follows the stored text too; only the dialog keeps it.
        {"011111111110", {"#", "Valore stimato"}},
    };
    for (const auto &c : cases) {
        // Resets what the previous case hid, so each expectation depends on its own text alone.
        mostraTutte();
        ApplicaSettaggi(vista, QString::fromLatin1(c.settaggi));
        EXPECT_EQ(mostrate(), tutteTranne(c.nascoste)) << c.settaggi;
        EXPECT_FALSE(vista.columnVisible(vista.columnOf("DETTAGLIOVALORESTIMATO"))) << c.settaggi;
    }
}

TEST_F(LayoutTest, TheDialogListsTheColumnsAndKeepsTheFixedOnesChecked)
{
    // The dialog takes its ticks from the view, so the stored settings have to be applied to the
    // view before FormShow reads it.
    SettaImpostazioniGrid(cartella, IdGridVALUTAZIONEIMMOBILI, viste());
    TPersonalizzazioneLayout logica;
    logica.FormShow(vista);
    QStringList captions, fisse;
    for (const auto &voce : logica.Voci()) {
        captions << voce.caption;
        if (!voce.enabled) {
            EXPECT_TRUE(voce.checked) << voce.caption.toStdString();
            fisse << voce.caption;
        }
    }
    EXPECT_EQ(captions, kCaptions);
    EXPECT_EQ(fisse, (QStringList{"#", "Comune", "Valore stimato"}));
    EXPECT_EQ(logica.Settaggi(), QStringLiteral("111011111011"));
    // Unticks the fixed entries too. The three at indexes 0, 1 and 11 must resist, which leaves
    // "110000000001".
    for (int k = 0; k < logica.Voci().size(); ++k)
        logica.SetChecked(k, false);
    EXPECT_EQ(logica.Settaggi(), QStringLiteral("110000000001"));
}

TEST_F(LayoutTest, ConfirmingEveryEntryShowsTheHiddenColumnsAndKeepsTheOtherGrids)
{
    // A second grid's row with a DIM value, to show that confirming the dialog for grid 1 rewrites
    // neither of its fields.
    aggiungiRiga(2, QStringLiteral("0"), QStringLiteral("dimensioni"));
    SettaImpostazioniGrid(cartella, -1, viste()); // grid 2 has no view: ignored
    EXPECT_EQ(mostrate(), tutteTranne({"Zona censuaria", "Consistenza"}));

    // The user ticks both hidden columns in the dialog of the focused grid.
    quandoAperto<TPersonalizzazioneLayoutForm>([](TPersonalizzazioneLayoutForm &form) {
        // This runs while the dialog is open, so it is handed over before the menu call that opens
        // it.
        mostra(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Personalizzazione layout"));
        QListWidget *list = form.cxCheckListBox1;
        ASSERT_EQ(list->count(), 12);
        EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsEnabled) << "shown greyed";
        EXPECT_TRUE(list->item(3)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(list->currentRow(), 2) << "the first entry that can be changed";
        for (int k = 0; k < list->count(); ++k)
            list->item(k)->setCheckState(Qt::Checked);
        form.ButtonOK->click();
    });
    MenuItemPERSONALIZZALAYOUTClick(&vista, IdGridVALUTAZIONEIMMOBILI, cartella, viste());
    EXPECT_EQ(mostrate(), kCaptions);
    // Read back from disk: grid 1 now has twelve ones, while grid 2 still has its "0".
    EXPECT_EQ(righe(), (QMap<int, QString>{{1, "111111111111"}, {2, "0"}}));
    TClientDataSet file;
    loadTable(file, cartella, QStringLiteral("GRIDLAYOUT"));
    ASSERT_TRUE(file.Locate("IDGRID", 2));
    EXPECT_EQ(file.FieldByName("DIM")->AsString(), QStringLiteral("dimensioni"));

    // Annulla writes nothing and changes nothing.
    vista.setColumnVisible(3, false);
    // The view now hides column 3 while the file still says it is shown. After cancelling, both
    // must be as they were, so neither was copied over the other.
    quandoAperto<TPersonalizzazioneLayoutForm>(
        [](TPersonalizzazioneLayoutForm &form) { form.ButtonANNULLA->click(); });
    MenuItemPERSONALIZZALAYOUTClick(&vista, IdGridVALUTAZIONEIMMOBILI, cartella, viste());
    EXPECT_FALSE(vista.columnVisible(3));
    EXPECT_EQ(righe()[1], QStringLiteral("111111111111"));

    // No focused grid: no dialog.
    MenuItemPERSONALIZZALAYOUTClick(nullptr, IdGridVALUTAZIONEIMMOBILI, cartella, viste());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(LayoutTest, TheDialogWorksFromTheKeyboard)
{
    // The current entry starts at index 2, so the first Down reaches index 3 and Space ticks it.
    // The second Down reaches index 4 and Space unticks it. "111011111011" thus becomes
    // "111101111011", and Return confirms.
    SettaImpostazioniGrid(cartella, IdGridVALUTAZIONEIMMOBILI, viste());
    quandoAperto<TPersonalizzazioneLayoutForm>([](TPersonalizzazioneLayoutForm &form) {
        QListWidget *list = form.cxCheckListBox1;
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down); // Zona censuaria
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Down); // Catasto
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_TRUE(EseguiPersonalizzazioneLayout(vista, cartella, IdGridVALUTAZIONEIMMOBILI));
    EXPECT_EQ(righe()[1], QStringLiteral("111101111011"));
}

TEST_F(LayoutTest, AGridWithoutARowGetsOneOnConfirm)
{
    // The file stays in place with no rows in it, which is a different case from a missing file.
    TClientDataSet vuoto;
    loadTable(vuoto, cartella, QStringLiteral("GRIDLAYOUT"));
    vuoto.EmptyDataSet();
    vuoto.MergeChangeLog();
    vuoto.SaveToFile(FileTabella(cartella, "GRIDLAYOUT"), dfXMLUTF8);

    mostraTutte();
    SettaImpostazioniGrid(cartella, IdGridVALUTAZIONEIMMOBILI, viste());
    EXPECT_EQ(mostrate(), kCaptions) << "nothing stored: the columns stay";

    TPersonalizzazioneLayout logica;
    logica.FormShow(vista);
    // Index 2 is "Provincia", the first entry that is not fixed, hence the zero in third place of
    // the expected text.
    logica.SetChecked(2, false);
    logica.ButtonOKClick(cartella, IdGridVALUTAZIONEIMMOBILI);
    EXPECT_TRUE(logica.lResult);
    EXPECT_EQ(righe(), (QMap<int, QString>{{1, "110111111111"}}));
}

TEST_F(LayoutTest, AMissingFileIsTheEnginesErrorAndTheDialogSaysSo)
{
    QFile::remove(FileTabella(cartella, "GRIDLAYOUT"));
    // Applying the settings lets the exception through to the caller, while the dialog below turns
    // the same failure into one error message and a false result.
    EXPECT_THROW(SettaImpostazioniGrid(cartella, -1, viste()), EDatabaseError);

    quandoAperto<TPersonalizzazioneLayoutForm>(
        [](TPersonalizzazioneLayoutForm &form) { form.ButtonOK->click(); });
    EXPECT_FALSE(EseguiPersonalizzazioneLayout(vista, cartella, IdGridVALUTAZIONEIMMOBILI));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].message.kind, platform::MessageKind::Error);
    EXPECT_FALSE(QFileInfo::exists(FileTabella(cartella, "GRIDLAYOUT")))
        << "the dialog does not make up a layout file";
}

} // namespace
