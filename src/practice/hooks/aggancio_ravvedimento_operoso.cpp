/*
 * Holds the single registered correction and runs it, interactively, for the document the practice
 * is showing.
 */
#include "practice/hooks/aggancio_ravvedimento_operoso.h"

#include "practice/document/pratica.h"

namespace
{

RavvedimentoOperosoHook &registrato()
{
    static RavvedimentoOperosoHook hook;
    return hook;
}

} // namespace

void RegistraRavvedimentoOperoso(RavvedimentoOperosoHook hook)
{
    registrato() = std::move(hook);
}

bool RavvedimentoOperosoRegistrato()
{
    return bool(registrato());
}

void cxButtonRAVVOPEClick(TPratica &pratica, QWidget *parent)
{
    Q_ASSERT(registrato());
    if (!registrato())
        return;
    // The tag counts from 0 and the hook from 1: tag 0 runs document 1.
    registrato()(pratica, pratica.TagRIEPILOGOACCONTI + 1, true, parent);
}
