/*
 * Builds the progress window and owns its single current instance. A static unique pointer holds
 * the window and a global raw pointer mirrors it for the callers, so both change together. Opening
 * replaces the previous window along with the documents it contains, and closing destroys them, so
 * no reference to them may be kept across either call.
 */
#include "common/progress_bar_form.h"

#include "common/logo_programma.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

TProgressBarForm *ProgressBarForm = nullptr;

namespace
{

std::unique_ptr<TProgressBarForm> &currentForm()
{
    static std::unique_ptr<TProgressBarForm> form;
    return form;
}

void replaceForm()
{
    currentForm() = std::make_unique<TProgressBarForm>();
    // Set straight after the replacement, which has just deleted the window the global pointed to.
    ProgressBarForm = currentForm().get();
}

} // namespace

TProgressBarForm::TProgressBarForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ProgressBarForm"));
    setWindowTitle(QStringLiteral("Informazioni"));

    Image2 = new QLabel(this);
    Image2->setPixmap(LogoProgramma(48));
    TitoloLabel = new QLabel(QStringLiteral("Lantica"), this);
    QFont title = TitoloLabel->font();
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    TitoloLabel->setFont(title);

    auto *header = new QGroupBox(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(Image2);
    headerLayout->addWidget(TitoloLabel, 1);

    cxLabelWORK = new QLabel(this);
    cxLabelSTEP = new QLabel(this);
    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setTextVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(cxLabelWORK);
    layout->addWidget(cxLabelSTEP);
    layout->addWidget(cxProgressBar1);
    setMinimumWidth(360);
}

void TProgressBarForm::AggiornacxLabelSTEP(int &nStep, int nSteps)
{
    // With nStep 1 and nSteps 3, three calls show phases 1 to 3 and leave nStep at 4; a fourth
    // changes nothing.
    if (nStep > nSteps)
        return;
    cxLabelSTEP->setText(QStringLiteral("Fase %1 di %2").arg(nStep).arg(nSteps));
    // The maximum goes first because QProgressBar ignores a value outside its range.
    cxProgressBar1->setMaximum(nSteps);
    cxProgressBar1->setValue(nStep);
    // Paints immediately, since a composition that keeps the thread busy does not return to the
    // event loop.
    repaint();
    ++nStep;
}

void TProgressBarForm::showEvent(QShowEvent *event)
{
    // Every showing wipes both labels, so the work title has to be set after the window is shown.
    cxLabelWORK->clear();
    cxLabelSTEP->clear();
    cxProgressBar1->setValue(0);
    cxProgressBar1->setVisible(true);
    QWidget::showEvent(event);
}

void CreaProgressBarForm()
{
    replaceForm();
}

void MostraProgressBar()
{
    replaceForm();
    ProgressBarForm->show();
}

void ChiudiProgressBar()
{
    currentForm().reset();
    ProgressBarForm = nullptr;
}
