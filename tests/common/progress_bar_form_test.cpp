/*
 * Checks the progress window that accompanies a composition, both as a local object and through
 * the global ProgressBarForm. The Crea, Mostra and Chiudi functions replace, show and free the
 * global one, and the window also owns four documents that must start empty each time.
 */
#include "common/progress_bar_form.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <array>

TEST(TProgressBarForm, PhasesAdvanceUpToTheLastAndNoFurther)
{
    TProgressBarForm form;
    // Passed by reference: the call shows the phase and then moves the counter on, so callers need
    // not increment it.
    int nStep = 1;
    form.AggiornacxLabelSTEP(nStep, 16);
    EXPECT_EQ(form.cxLabelSTEP->text(), "Fase 1 di 16");
    EXPECT_EQ(nStep, 2);

    nStep = 16;
    form.AggiornacxLabelSTEP(nStep, 16);
    EXPECT_EQ(form.cxLabelSTEP->text(), "Fase 16 di 16");
    EXPECT_EQ(form.cxProgressBar1->value(), form.cxProgressBar1->maximum());
    EXPECT_EQ(nStep, 17);

    // With 17 of 16 the label and the counter both stay put, so a call too many does no harm.
    form.AggiornacxLabelSTEP(nStep, 16);
    EXPECT_EQ(form.cxLabelSTEP->text(), "Fase 16 di 16");
    EXPECT_EQ(nStep, 17);
}

// Showing the window resets it: texts and progress set before show() are lost, so callers have to
// set them afterwards.
TEST(TProgressBarForm, ShowingStartsFromEmptyLabelsAndAnEmptyBar)
{
    TProgressBarForm form;
    EXPECT_EQ(form.windowTitle(), "Informazioni");
    EXPECT_EQ(form.TitoloLabel->text(), "Lantica");
    form.cxLabelWORK->setText("Composizione relazione tecnica");
    int nStep = 3;
    form.AggiornacxLabelSTEP(nStep, 5);
    form.show();
    EXPECT_TRUE(form.cxLabelWORK->text().isEmpty());
    EXPECT_TRUE(form.cxLabelSTEP->text().isEmpty());
    EXPECT_EQ(form.cxProgressBar1->value(), 0);
    EXPECT_TRUE(form.cxProgressBar1->isVisible());
}

// QPointer turns null when its object is destroyed, which is how the test sees whether a window
// has been freed.
TEST(TProgressBarForm, EachCompositionGetsANewWindowAndClosingFreesIt)
{
    CreaProgressBarForm();
    QPointer<TProgressBarForm> first = ProgressBarForm;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());

    MostraProgressBar();
    QPointer<TProgressBarForm> second = ProgressBarForm;
    EXPECT_TRUE(second && second->isVisible());
    EXPECT_NE(first, second);

    ChiudiProgressBar();
    EXPECT_EQ(ProgressBarForm, nullptr);
    // No event loop runs here, so the window has to be deleted within ChiudiProgressBar itself; a
    // deletion put off to the loop would leave this pointer set.
    EXPECT_TRUE(second.isNull());
}

TEST(TProgressBarForm, ANewWindowStartsWithItsFourDocumentsEmpty)
{
    // Takes the form as a parameter because the pointers must be collected anew after each
    // MostraProgressBar; those of the closed form are dead.
    const auto documenti = [](TProgressBarForm &f) {
        return std::array<richtext::WpDocument *, 4>{&f.TXTextControl, &f.TXTextControlSCHIMM,
                                                     &f.TXTextControlSCHVAL,
                                                     &f.TXTextControlAPPOGGIO};
    };
    MostraProgressBar();
    for (richtext::WpDocument *d : documenti(*ProgressBarForm))
        d->document()->setPlainText(QStringLiteral("composizione precedente"));
    ChiudiProgressBar();
    MostraProgressBar();
    ASSERT_NE(ProgressBarForm, nullptr);
    const auto nuovi = documenti(*ProgressBarForm);
    for (size_t i = 0; i < nuovi.size(); ++i)
        EXPECT_TRUE(nuovi[i]->document()->isEmpty()) << i;
    // Four documents of their own, not one seen four times.
    for (size_t i = 1; i < nuovi.size(); ++i)
        EXPECT_NE(nuovi[i]->document(), nuovi[0]->document());
    ChiudiProgressBar();
}
