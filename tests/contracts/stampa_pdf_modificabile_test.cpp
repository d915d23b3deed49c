// The form print options: what each form shows, the deposit code enabled
// with the transactions table, and what every way of closing returns.

#include "contracts/stampa_pdf_modificabile.h"

#include "platform/ui/scripted_dialog_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Runs `azione` on the options dialog as soon as it is shown modally.
void quandoModale(std::function<void(TStampaPDFModificabileForm &)> azione)
{
    // The zero timer fires once an event loop runs, and the modal dialog started afterwards
    // provides that loop. It has to be armed before the blocking call. The action is captured by
    // value because this function returns before the timer fires.
    QTimer::singleShot(0, [azione] {
        auto *form = qobject_cast<TStampaPDFModificabileForm *>(QApplication::activeModalWidget());
        // ASSERT_NE returns from the lambda alone: the test is marked as failed and the action is
        // skipped, so a null form is not dereferenced.
        ASSERT_NE(form, nullptr);
        azione(*form);
    });
}

// The first two flags start opposite to the dialog's defaults and nResult starts at a value no
// case expects. A value that is not written back therefore shows up in the checks.
struct Scelte {
    bool lDatiCatastali = false, lQuadroC = true, lBollo = false;
    QString cCodice;
    int nResult = -1;
};

// Arms the action, then blocks in the modal call until that action closes the dialog. The options
// are passed by reference and come back in the returned structure.
Scelte esegui(int nTipo, std::function<void(TStampaPDFModificabileForm &)> azione)
{
    Scelte s;
    quandoModale(std::move(azione));
    s.nResult =
        EseguiStampaPDFModificabile(s.lDatiCatastali, s.lQuadroC, s.lBollo, s.cCodice, nTipo);
    return s;
}

class StampaPDFModificabileTest : public ::testing::Test
{
protected:
    // The script is declared before the guard that refers to it. Members are destroyed in reverse
    // order, so the guard goes first.
    platform::ScriptedDialogService script;
    platform::ScopedDialogService guard{script};
};

} // namespace

TEST_F(StampaPDFModificabileTest, EachFormShowsItsOwnOptionsUnderItsCaption)
{
    // Type 1 is the form with the transactions table, its code and the cadastral data; the others
    // show the stamp duty option in their place. Types 3 and 7 share one caption.
    const struct {
        int nTipo;
        const char *titolo;
        bool modello69;
    } casi[] = {{1, "Stampa Modello 69", true},
                {2, "Stampa Modello F23", false},
                {3, "Stampa Modello F24", false},
                {7, "Stampa Modello F24", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nTipo);
        TStampaPDFModificabileForm form;
        // The type is set before show, and the checks follow it, because Qt reports the children
        // of a hidden window as not visible.
        form.nTipo = c.nTipo;
        form.show();
        EXPECT_EQ(form.windowTitle(), QLatin1String(c.titolo));
        EXPECT_TRUE(form.dxLayoutItemPDFMOD->isVisible());
        EXPECT_EQ(form.dxLayoutItemBOLLO->isVisible(), !c.modello69);
        EXPECT_EQ(form.dxLayoutItemPDFQUADROC->isVisible(), c.modello69);
        EXPECT_EQ(form.dxLayoutItemCODICECAPARRA->isVisible(), c.modello69);
        EXPECT_EQ(form.dxLayoutItemPDFDATICATASTALI->isVisible(), c.modello69);
        form.close();
    }
}

TEST_F(StampaPDFModificabileTest, StartsFromTheDefaultsAndEnablesTheCodeWithTheTable)
{
    // The form is never shown here: texts, values and the enabled state can be read without it.
    TStampaPDFModificabileForm form;
    EXPECT_EQ(form.cxCheckBoxPDFMOD->text(), "Genera modello PDF editabile");
    EXPECT_EQ(form.cxCheckBoxBOLLO->text(), "Stampa imposta di bollo");
    EXPECT_EQ(form.cxCheckBoxPDFQUADROC->text(), "Stampa Quadro C");
    EXPECT_EQ(form.cxLabelCODICECAPARRA->text(), "Codice negozio per caparra e acconti:");
    EXPECT_EQ(form.cxCheckBoxPDFDATICATASTALI->text(), "Stampa dati catastali");
    EXPECT_EQ(form.cxButtonOK->text(), "OK");
    EXPECT_EQ(form.cxButtonANNULLA->text(), "Annulla");
    EXPECT_FALSE(form.cxCheckBoxPDFMOD->isChecked());
    EXPECT_FALSE(form.cxCheckBoxBOLLO->isChecked());
    EXPECT_FALSE(form.cxCheckBoxPDFQUADROC->isChecked());
    EXPECT_TRUE(form.cxCheckBoxPDFDATICATASTALI->isChecked());
    QSpinBox *codice = form.cxSpinEditCODICECAPARRA;
    EXPECT_EQ(codice->value(), 5106);
    // A spin box's alignment also carries a vertical flag, so the horizontal part is masked out
    // before comparing.
    EXPECT_EQ(codice->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(codice->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_FALSE(codice->isEnabled());
    // The box is switched on and off again, to prove that the code follows it both ways and not
    // just the first time.
    form.cxCheckBoxPDFQUADROC->setChecked(true);
    EXPECT_TRUE(codice->isEnabled());
    form.cxCheckBoxPDFQUADROC->setChecked(false);
    EXPECT_FALSE(codice->isEnabled());
}

TEST_F(StampaPDFModificabileTest, EveryWayOfClosingReturnsItsResultAndTheChoices)
{
    const struct {
        const char *nome;
        std::function<void(TStampaPDFModificabileForm &)> azione;
        int nResult;
    } casi[] = {
        {"OK", [](TStampaPDFModificabileForm &f) { f.cxButtonOK->click(); }, 1},
        {"OK, editable",
         [](TStampaPDFModificabileForm &f) {
             f.cxCheckBoxPDFMOD->setChecked(true);
             f.cxButtonOK->click();
         },
         2},
        {"Annulla", [](TStampaPDFModificabileForm &f) { f.cxButtonANNULLA->click(); }, 0},
        {"Escape",
         [](TStampaPDFModificabileForm &f) {
             // The key goes straight to the dialog, so the test does not depend on which widget
             // has the focus.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&f, &esc);
         },
         0},
        {"closed", [](TStampaPDFModificabileForm &f) { f.close(); }, 0},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // The choices are changed before closing, so cancelling can be seen to return them too.
        // Capturing c by reference works because esegui returns after the action has run.
        const Scelte s = esegui(1, [&c](TStampaPDFModificabileForm &f) {
            f.cxCheckBoxPDFQUADROC->setChecked(true);
            f.cxSpinEditCODICECAPARRA->setValue(6101);
            f.cxCheckBoxPDFDATICATASTALI->setChecked(false);
            c.azione(f);
        });
        EXPECT_EQ(s.nResult, c.nResult);
        EXPECT_FALSE(s.lDatiCatastali);
        EXPECT_TRUE(s.lQuadroC);
        EXPECT_FALSE(s.lBollo);
        // The spin box's number 6101 comes back as text, also when the result is 0.
        EXPECT_EQ(s.cCodice, "6101");
    }
    // A second call in the same test: it must give 5106 and not the 6101 entered before, even
    // though type 2 does not show the code.
    const Scelte f23 = esegui(2, [](TStampaPDFModificabileForm &f) {
        f.cxCheckBoxBOLLO->setChecked(true);
        f.cxButtonOK->click();
    });
    EXPECT_EQ(f23.nResult, 1);
    EXPECT_TRUE(f23.lBollo);
    EXPECT_TRUE(f23.lDatiCatastali) << "the defaults come back on every call";
    EXPECT_FALSE(f23.lQuadroC);
    EXPECT_EQ(f23.cCodice, "5106");
}
