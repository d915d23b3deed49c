// The start-up registration puts the base-text and technical-report commands
// into the slots the practice's commands 24, 27 and 38 and the main window's
// "Strumenti" items call.

#include "compose/registra_composizione.h"

#include "common/comandi_principali.h"
#include "practice/hooks/servizi_comandi.h"

#include <gtest/gtest.h>

TEST(RegistraComposizione, FillsTheCompositionEditorAndLibrarySlots)
{
    AzzeraServiziComandi();
    AzzeraDialoghiPrincipali();
    RegistraComposizione();
    EXPECT_TRUE(bool(ServiziComandiRegistrati().EseguiComponiTestiBase));
    EXPECT_TRUE(bool(ServiziComandiRegistrati().EseguiStampaFascicolo));
    EXPECT_TRUE(bool(DialoghiPrincipaliRegistrati().EseguiModificaTestiBase));
    EXPECT_TRUE(bool(DialoghiPrincipaliRegistrati().EseguiSelezioneTestoBase));
    AzzeraServiziComandi();
    AzzeraDialoghiPrincipali();
}
