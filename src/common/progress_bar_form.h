#pragma once
// The progress window: which work is running and which phase it has reached.
// Compositions show a new one, set the work title, step it before each phase
// and close it at the end.

#include "platform/richtext/wp_document.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class TProgressBarForm : public QWidget
{
    Q_OBJECT

public:
    explicit TProgressBarForm(QWidget *parent = nullptr);

    // "Fase nStep di nSteps" with the bar at nStep of nSteps, painted at once,
    // then nStep moves on by one. Past the last phase nothing happens.
    void AggiornacxLabelSTEP(int &nStep, int nSteps);

    QLabel *cxLabelWORK;
    QLabel *cxLabelSTEP;
    QProgressBar *cxProgressBar1;
    QLabel *TitoloLabel;
    QLabel *Image2;

    // The hidden word-processor document the compositions write into and
    // save; a new window starts with an empty one.
    richtext::WpDocument TXTextControl;
    // Three further hidden documents, empty in a new window too; no
    // composition writes into them.
    richtext::WpDocument TXTextControlSCHIMM;
    richtext::WpDocument TXTextControlSCHVAL;
    richtext::WpDocument TXTextControlAPPOGGIO;

protected:
    void showEvent(QShowEvent *event) override;
};

// The window the compositions use; none between two compositions.
extern TProgressBarForm *ProgressBarForm;

// The program's first progress window, hidden, created at start-up.
void CreaProgressBarForm();
// A new, empty window for a composition, shown without blocking the program.
void MostraProgressBar();
// Frees the current window.
void ChiudiProgressBar();
