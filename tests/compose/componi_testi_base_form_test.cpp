// The composition dialog on screen: the party group as the logic sets it,
// ticks that follow the single choice, "Stampa" with the typed date.

#include "compose/componi_testi_base_form.h"

#include "platform/data/field_editors.h"

#include "testi_base_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

TEST_F(TestiBaseTest, TheDialogShowsThePartiesAndComposesWithTheTypedDate)
{
    // The company is made requester to show that this does not move the default tick, which stays
    // on the first entry.
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), verdi);
    edit(p.ClientDataSetSOGGETTI, {{"RICHIEDENTE", true}});
    const QString cFile =
        testo(QString::fromUtf16(kRichiestaCDU), QStringLiteral("$DATI-SOGGETTO$"));
    TComponiTestiBaseForm form;
    // File name and practice must be set before show, which fills the party group from them.
    form.logica.cFileName = cFile;
    form.logica.fPraticaForm = &p;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Composizione testi base"));
    EXPECT_EQ(form.dxLayoutControlTESTIBASEGroupSOGGETTI->title(),
              QStringLiteral("Selezione soggetto richiedente"));
    QListWidget *lista = form.cxCheckListBoxSOGGETTI;
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.cxDateEditDATASTAMPA->date(), QDate(2026, 3, 15));

    // The tick is set on the list item, as a click would do. The form must pass it to the logic
    // and bring back the cleared first tick.
    lista->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(lista->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(lista->item(1)->checkState(), Qt::Checked);

    // Typed day first: 2/1/2026 is 2 January, which the file name below shows as 2026.01.02.
    form.cxDateEditDATASTAMPA->setText(QStringLiteral("2/1/2026"));
    ASSERT_TRUE(form.cxButtonSTAMPA->isEnabled());
    // The form was shown and not executed, so the click returns here and the outcome is read from
    // result().
    form.cxButtonSTAMPA->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_TRUE(opener.files[0].endsWith(
        QStringLiteral("/2026.01.02. Richiesta certificato di destinazione urbanistica.RTF")));
    EXPECT_TRUE(letto(opener.files[0]).startsWith(QStringLiteral("- VERDI COSTRUZIONI")));
}

TEST_F(TestiBaseTest, ThePrivacyNoticeDialogHasNoPartyList)
{
    TComponiTestiBaseForm form;
    form.logica.cFileName = testo(QString::fromUtf16(kInformativaPrivacy), QStringLiteral("x"));
    form.logica.fPraticaForm = &p;
    form.show();
    // The notice goes to all parties, so hiding the list must not leave the button disabled.
    EXPECT_FALSE(form.dxLayoutControlTESTIBASEGroupSOGGETTI->isVisible());
    EXPECT_TRUE(form.cxButtonSTAMPA->isEnabled());
}

TEST_F(TestiBaseTest, WithoutTransferorsTheCompositionSaysSoAndOpensNoDialog)
{
    togliDantiCausa();
    const QString lettera = testo(QStringLiteral("Lettera.rtf"), QStringLiteral("x"));
    bool aperto = false;
    // If a modal dialog did open, the call below would wait for the user and hang the test. The
    // timer runs inside the dialog's event loop, notes that it appeared and rejects it.
    QTimer guardia;
    QObject::connect(&guardia, &QTimer::timeout, [&aperto] {
        if (auto *dialogo = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            aperto = true;
            dialogo->reject();
        }
    });
    guardia.start(20);
    EseguiComponiTestiBase(p, lettera);
    EXPECT_FALSE(aperto);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].message.text.endsWith(QStringLiteral("dante causa.")));
    EXPECT_TRUE(opener.files.isEmpty());
}
