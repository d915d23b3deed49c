// Command 27 of the practice, from the hint the main window gives it to the
// composed document in the working folder: the freeze, the dialog, "Stampa",
// and the documents read again.

#include "compose/componi_testi_base_form.h"
#include "compose/registra_composizione.h"

#include "practice/hooks/servizi_comandi.h"
#include "practice/rows/azioni_comandi.h"

#include "testi_base_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

TEST_F(TestiBaseTest, CommandTwentySevenComposesTheHintsBaseTextIntoTheWorkingFolder)
{
    AzzeraAzioniPratica();
    AzzeraServiziComandi();
    RegistraAzioniComandi();
    RegistraComposizione();
    int riletti = 0;
    ServiziComandi documenti;
    documenti.CaricaDocumentazione = [&riletti](TPratica &) { ++riletti; };
    RegistraServiziComandi(documenti);
    p.ActionList1 = AzioniPraticaRegistrate();
    // The parties page shows the transferees, standing on Bianchi.
    p.TagSOGGETTI = 1;
    p.ClientDataSetSOGGETTI.SetRange({2}, {2});
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), bianchi);

    const QString cFile = testo(QStringLiteral("Lettera.rtf"), QStringLiteral("$DATI-SOGGETTO$"));
    bool congelata = false;
    QTimer::singleShot(0, [&] {
        auto *dialogo = qobject_cast<TComponiTestiBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        congelata = p.lCongelato;
        dialogo->cxButtonSTAMPA->click();
    });
    p.Trafficator(27, cFile);

    EXPECT_TRUE(congelata);
    EXPECT_FALSE(p.lCongelato);
    EXPECT_EQ(riletti, 1);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_EQ(QFileInfo(opener.files[0]).dir(), QDir(p.cArchivioPath));
    EXPECT_TRUE(letto(opener.files[0]).startsWith(QStringLiteral("- ROSSI MARIA")));
    EXPECT_TRUE(p.lPraticaModificata);
    // The parties page gets its list back as it was.
    EXPECT_EQ(id(), bianchi);
    EXPECT_TRUE(p.ClientDataSetSOGGETTI.Ranged());
    AzzeraServiziComandi();
    AzzeraAzioniPratica();
}
