/*
 * Decides by name which list and notes groups of a page carry a menu button, and builds that
 * button inside the group box. The lookups change nothing but the focus flag. The button is placed
 * by an event filter on its box, so callers need not position it.
 */
#include "practice/window/pulsante_gruppo.h"

#include <QEvent>
#include <QGroupBox>
#include <QToolButton>

namespace
{

struct GruppoElenco {
    const char *elenco;
    bool lFuoco;
};

// Matched exactly, with case. The flag is handed out as it stands: the two false entries do have a
// button, but their list is not focused first.
const GruppoElenco kGruppi[] = {
    {"cxGridSOGGETTI", true},
    {"cxGridIMMOBILI", false},
    {"cxDBTreeListDOCUMENTO", false},
    {"cxGridIPOCATASTALE", true},
    {"cxGridURBANISTICA", true},
    {"cxGridACCONTI", true},
    {"cxGridVARIABILI", true},
    {"cxGridATTI", true},
    {"cxGridCERTIFICAZIONI", true},
    {"cxGridSERVITU", true},
    {"cxGridVINCOLI", true},
    {"cxGridSOPRALLUOGHI", true},
    {"cxGridVALUTAZIONEIMMOBILI", true},
    {"cxGridDETTAGLIOVALUTAZIONE", true},
};

// Keeps the button at the right of the title line as the box resizes.
class PosaPulsante : public QObject
{
public:
    // Being a child of the box, the filter lives as long as the box and needs no other owner.
    PosaPulsante(QGroupBox &box, QToolButton &button) : QObject(&box), fButton(button)
    {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            // With a box 300 wide and the button 18 wide, x is 300 - 18 - 8 = 274. Show is handled
            // too, so the button is placed even if no resize follows.
            auto *box = static_cast<QGroupBox *>(watched);
            fButton.move(box->width() - fButton.width() - 8, 0);
            fButton.raise();
        }
        // False lets the box go on to handle its own resize or show.
        return false;
    }

private:
    QToolButton &fButton;
};

} // namespace

bool GruppoConPulsante(const QString &cElenco, bool &lFuoco)
{
    for (const GruppoElenco &g : kGruppi)
        if (cElenco == QLatin1String(g.elenco)) {
            // Written only on a match; for an unknown list the caller's value stays as it was.
            lFuoco = g.lFuoco;
            return true;
        }
    return false;
}

bool GruppoNoteConPulsante(const QString &cGruppo)
{
    for (const char *gruppo : {"GroupIPOCATASTALE", "GroupURBANISTICA", "GroupCERTIFICAZIONE",
                               "GroupALTRO", "GroupSOPRALLUOGO"})
        if (cGruppo == QLatin1String(gruppo))
            return true;
    return false;
}

QToolButton *AggiungiPulsanteGruppo(QGroupBox &box)
{
    auto *button = new QToolButton(&box);
    button->setObjectName(box.objectName() + QStringLiteral("Button0"));
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setToolTip(QStringLiteral("Operazioni"));
    // A click leaves the keyboard focus where it was, so focusing the list remains a separate
    // choice.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(18, 16);
    new PosaPulsante(box, *button);
    return button;
}
