/*
 * Runs the macros that editors carry in their hints and reads the result back from the record. A
 * hint is a macro name followed by semicolon-separated parameters, which name the fields to read
 * and to write. EseguiMacroCampo looks at the hint, the kind of editor and its binding before it
 * starts a macro; some tests call the macro functions directly, passing the parameters without the
 * name. Fields that must stay untouched are given a recognisable value first, so that a wrong
 * write can be told from none.
 */
#include "practice/fields/combo_ricerca.h"
#include "practice/fields/macro_campo.h"

#include "base/database_error.h"
#include "platform/data/field_binder.h"
#include "platform/ui/scripted_dialog_service.h"
#include "reference_fixture.h"

#include <QCompleter>
#include <QLineEdit>
#include <QWidget>

namespace
{

// After the macro name come the fields of surname, name, birthplace, sex and birth date, then the
// field that receives the code and the one that switches the calculation on.
const QString kHintCF =
    QStringLiteral("CALCOLACF;COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS;CALCCODICE");

class MacroCampoTest : public ReferenceTables
{
protected:
    void SetUp() override
    {
        ReferenceTables::SetUp();
        // A complete person, so that a test changes only the field it is about. With Rome as
        // birthplace the code is RSSMRA70C15H501K.
        imposta({{"COGNOME-RAGSOC", "Rossi"},
                 {"NOME", "Mario"},
                 {"LDINAS", "Roma"},
                 {"SESSO", "MASCHILE"},
                 {"DDINAS", QDate(1970, 3, 15)}});
    }

    // An editor of `form` bound to `field`, carrying `hint`.
    template <typename Editor> Editor *editor(const char *field, const QString &hint)
    {
        // The form is the parent and deletes the editor, so tests may create as many as they like.
        auto *e = new Editor(&form);
        new FieldBinder(e, soggetti.FieldByName(field), e);
        ImpostaHint(e, hint);
        return e;
    }

    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
    // Declared last and so destroyed first, taking its editors along before the dialog service and
    // the base class's members go.
    QWidget form;
};

TEST_F(MacroCampoTest, FiscalCodeFollowsTheGateAndIsWrittenOnlyWhenComplete)
{
    const struct {
        const char *caso;
        bool gate;
        const char *luogo;
        const char *atteso;
    } cases[] = {
        {"gate off", false, "Roma", "INVARIATO"},
        {"gate on", true, "Roma", "RSSMRA70C15H501K"},
        // An unknown birthplace leaves blanks in the code: not 16 characters.
        {"unknown birthplace", true, "Atlantide", "INVARIATO"},
    };
    // One editor serves all cases; only the record changes between them.
    QLineEdit *codice = editor<QLineEdit>("CODFIS", kHintCF);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caso);
        // CODFIS is reset each time, otherwise the code written by the second case would still be
        // there in the third.
        imposta({{"CODFIS", "INVARIATO"}, {"CALCCODICE", c.gate}, {"LDINAS", c.luogo}});
        EseguiMacroCampo(codice);
        EXPECT_EQ(campo("CODFIS"), c.atteso);
    }
    // The macro leaves the record in edit state, unposted.
    EXPECT_EQ(soggetti.State(), dsBrowse);
    imposta({{"CALCCODICE", true}, {"LDINAS", "Roma"}});
    EseguiMacroCampo(codice);
    EXPECT_EQ(soggetti.State(), dsEdit);
}

TEST_F(MacroCampoTest, BirthProvinceTellsApartPlacesOfOneName)
{
    // Two places are called Castro; the province LE selects one of them.
    imposta({{"LDINAS", "Castro"}, {"PDINAS", "LE"}, {"CALCCODICE", true}});
    CalcolaCodiceFiscale(QStringLiteral("COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS;CALCCODICE;"
                                        "PDINAS"),
                         soggetti);
    // Characters 12 to 15 of a fiscal code identify the birthplace, as H501 does for Rome in
    // RSSMRA70C15H501K.
    EXPECT_EQ(campo("CODFIS").mid(11, 4), "C336");
}

TEST_F(MacroCampoTest, MunicipalityMacrosCopyProvinceAndPostalCode)
{
    // Written in lower case on purpose: the municipality is found regardless of case.
    imposta({{"LDIRES", "milano"}});
    // Empty items are dropped: ";;" still makes LDIRES the first item.
    EseguiMacroCampo(editor<QLineEdit>("PDIRES", "TROVACAP;;LDIRES;CAPDIRES"));
    EXPECT_EQ(campo("CAPDIRES"), "20100");
    EseguiMacroCampo(editor<LookupComboBox>("LDIRES", "TROVAPROVINCIA;LDIRES;PDIRES"));
    EXPECT_EQ(campo("PDIRES"), "MI");

    // The province editor that carries TROVACAP tells the two CASTRO apart.
    imposta({{"LDIRES", "Castro"}, {"PDIRES", "LE"}});
    // The hint does not mention the province; it comes from PDIRES, the field the editor is bound
    // to.
    EseguiMacroCampo(editor<QLineEdit>("PDIRES", "TROVACAP;LDIRES;CAPDIRES"));
    EXPECT_EQ(campo("CAPDIRES"), "73030");

    // A name that fits two places, or none, writes nothing.
    for (const char *luogo : {"CASTRO", "ATLANTIDE"}) {
        SCOPED_TRACE(luogo);
        imposta({{"LDIRES", luogo}, {"PDIRES", "XX"}, {"CAPDIRES", "00000"}});
        // Called without an editor, the functions know only the two fields named, so nothing tells
        // one CASTRO from the other and the old values stay.
        TrovaProvincia("LDIRES;PDIRES", soggetti);
        TrovaCAP("LDIRES;CAPDIRES", soggetti);
        EXPECT_EQ(campo("PDIRES"), "XX");
        EXPECT_EQ(campo("CAPDIRES"), "00000");
    }
    // An ambiguous or unknown name is passed over silently, with no question to the user.
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(MacroCampoTest, TaxOfficeCodeOfTheOfficeTown)
{
    imposta({{"UFFICIO1", "Roma"}});
    EseguiMacroCampo(
        editor<LookupComboBox>("UFFICIO1", "TROVACODICEUFFICIO;UFFICIO1;CODICEUFFICIO1"));
    EXPECT_EQ(campo("CODICEUFFICIO1"), "TJN");
}

TEST_F(MacroCampoTest, AMacroRunsOnlyOnTheEditorKindsItAccepts)
{
    // The gate is on and the municipality is known, so a macro that ran by mistake would leave a
    // trace in the fields checked below.
    imposta({{"LDIRES", "ROMA"}, {"CALCCODICE", true}});
    const struct {
        QWidget *editor;
        const char *caso;
    } cases[] = {
        // TROVAPROVINCIA wants a lookup combo box, CALCOLACF a bound line edit.
        {editor<QLineEdit>("LDIRES", "TROVAPROVINCIA;LDIRES;PDIRES"), "province on a line edit"},
        {editor<LookupComboBox>("CODFIS", kHintCF), "fiscal code on a combo box"},
        {new QLineEdit(&form), "unbound editor with a fiscal-code macro"},
        {editor<QLineEdit>("LDIRES", "trovaprovincia;LDIRES;PDIRES"), "lower-case macro name"},
        {editor<QLineEdit>("LDIRES", "TROVAPROVINCIA"), "name without ';'"},
    };
    // This editor was made without the helper, to leave it unbound, and so it gets its hint
    // separately.
    ImpostaHint(cases[2].editor, kHintCF);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caso);
        EseguiMacroCampo(c.editor);
        EXPECT_EQ(campo("PDIRES"), "");
        // No step of this test writes CODFIS, so the value it had at the start must still be
        // there.
        EXPECT_EQ(campo("CODFIS"), "INVARIATO");
    }
}

TEST_F(MacroCampoTest, AShownHintIsATooltipAndRunsNothing)
{
    imposta({{"CALCCODICE", true}});
    auto *codice = editor<QLineEdit>("CODFIS", {});
    // With true as the last argument the text becomes a tooltip and is not kept as a macro, even
    // though it reads like one.
    ImpostaHint(codice, kHintCF, true);
    EXPECT_EQ(codice->toolTip(), kHintCF);
    EseguiMacroCampo(codice);
    EXPECT_EQ(campo("CODFIS"), "INVARIATO");

    // A macro is not a tooltip.
    ImpostaHint(codice, kHintCF);
    EXPECT_TRUE(editor<QLineEdit>("CODFIS", kHintCF)->toolTip().isEmpty());
    EseguiMacroCampo(codice);
    EXPECT_EQ(campo("CODFIS"), "RSSMRA70C15H501K");
}

TEST_F(MacroCampoTest, NothingIsWrittenIntoAReadOnlyDataSet)
{
    // Filled before ReadOnly is set, because the record takes no edits afterwards.
    imposta({{"CALCCODICE", true}, {"LDIRES", "ROMA"}, {"UFFICIO1", "ROMA"}});
    soggetti.ReadOnly = true;
    // Dropping ten characters removes "CALCOLACF;" and leaves the parameters alone.
    CalcolaCodiceFiscale(kHintCF.mid(10), soggetti);
    TrovaProvincia("LDIRES;PDIRES", soggetti);
    TrovaCAP("LDIRES;CAPDIRES", soggetti);
    TrovaCodiceUfficio("UFFICIO1;CODICEUFFICIO1", soggetti);
    EXPECT_EQ(soggetti.State(), dsBrowse);
    for (const char *f : {"PDIRES", "CAPDIRES", "CODICEUFFICIO1"})
        EXPECT_EQ(campo(f), "") << f;
    EXPECT_EQ(campo("CODFIS"), "INVARIATO");
    // Edit throws on a read-only table, so the macros above must have stopped before trying it;
    // otherwise their calls would have ended in this exception.
    EXPECT_THROW(soggetti.Edit(), EDatabaseError);
    EXPECT_THROW(soggetti.Append(), EDatabaseError);
    EXPECT_THROW(soggetti.Delete(), EDatabaseError);
}

TEST_F(MacroCampoTest, UnboundPostalCodeEditorShowsTheCodeOfTheChosenMunicipality)
{
    auto *combo = new LookupComboBox(&form);
    // The fourth parameter of the hint below is this object name; it is how the macro finds the
    // combo box on the form.
    combo->setObjectName("cxLookupComboBoxCOMUNE");
    combo->setLookupTable(archiviCondivisi().ClientDataSetCOMUNI, "COMUNE");
    combo->setEditText("Milano");
    auto *cap = new QLineEdit(&form);
    ImpostaHint(cap, "TROVACAP;COMUNE;CAP;cxLookupComboBoxCOMUNE");
    EseguiMacroCampo(cap);
    // With no field bound, the postal code goes into the text of the editor itself.
    EXPECT_EQ(cap->text(), "20100");

    // A form without that component leaves the editor alone.
    ImpostaHint(cap, "TROVACAP;COMUNE;CAP;nessuno");
    cap->setText("x");
    EseguiMacroCampo(cap);
    EXPECT_EQ(cap->text(), "x");
}

TEST_F(MacroCampoTest, CadastralValueGoesToTheRegisteredMacro)
{
    QStringList calls;
    // The lambda holds a reference to the local list, so it has to be unregistered before the test
    // ends.
    RegistraMacroValoreImmobile([&](const QString &parametri, TDataSet &d) {
        calls << parametri + "@" + QString::number(d.FieldCount());
    });
    auto *rendita = editor<QLineEdit>("NOME", "CALCOLAVALOREIMMOBILE;CATASTO;RENDITA");
    EseguiMacroCampo(rendita);
    // The parameters arrive without the macro name, and the 13 fields show that a data set came
    // with them.
    EXPECT_EQ(calls, QStringList{"CATASTO;RENDITA@13"});
    // An empty function unregisters the macro; running the hint again then does nothing.
    RegistraMacroValoreImmobile({});
    EseguiMacroCampo(rendita);
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(MacroCampoTest, LookupComboBoxFindsNamesInAnyCase)
{
    LookupComboBox combo;
    combo.setLookupTable(archiviCondivisi().ClientDataSetCOMUNI, "COMUNE");
    EXPECT_EQ(combo.count(), 4);
    // The table holds "MILANO" in capitals, so the completer has to ignore case to offer it.
    combo.completer()->setCompletionPrefix("mil");
    EXPECT_EQ(combo.completer()->currentCompletion(), "MILANO");
}

} // namespace
