#include "common/progress_bar_form.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <gtest/gtest.h>

TEST(TProgressBarForm, PhasesAdvanceUpToTheLastAndNoFurther)
{
    TProgressBarForm form;
    int nStep = 1;
    form.AggiornacxLabelSTEP(nStep, 16);
    EXPECT_EQ(form.cxLabelSTEP->text(), "Fase 1 di 16");
    EXPECT_EQ(nStep, 2);

    nStep = 16;
    form.AggiornacxLabelSTEP(nStep, 16);
    EXPECT_EQ(form.cxLabelSTEP->text(), "Fase 16 di 16");
    EXPECT_EQ(form.cxProgressBar1->value(), form.cxProgressBar1->maximum());
    EXPECT_EQ(nStep, 17);

    form.AggiornacxLabelSTEP(nStep, 16);
    EXPECT_EQ(form.cxLabelSTEP->text(), "Fase 16 di 16");
    EXPECT_EQ(nStep, 17);
}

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
    EXPECT_TRUE(second.isNull());
}
