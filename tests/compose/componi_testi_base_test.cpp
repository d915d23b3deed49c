// The composition dialog's party list, its choice rules and messages, and
// the composition without dialog.

#include "testi_base_fixture.h"

namespace
{

// The common start of two messages; the ending depends on the contract type, so each test adds its
// own.
const QString kPrimoSoggetto =
    QStringLiteral("Per procedere con la composizione è necessario inserire almeno un soggetto");

// The ticks in list order, so that a whole selection can be compared in one expectation.
std::vector<bool> spunte(const TComponiTestiBase &c)
{
    std::vector<bool> v;
    for (const VoceSoggetto &voce : c.cxCheckListBoxSOGGETTI)
        v.push_back(voce.lSpuntato);
    return v;
}

} // namespace

TEST_F(TestiBaseTest, ThePartyListShowsTheTransferorsWithTheirDefaultTicks)
{
    const QString lettera = testo(QStringLiteral("Lettera.rtf"), QStringLiteral("x"));
    auto c = composizione(lettera);
    // Of the fixture's three parties only the two transferors are listed, and each entry's tag
    // carries the party's id.
    ASSERT_EQ(c->cxCheckListBoxSOGGETTI.size(), 2u);
    EXPECT_EQ(c->cxCheckListBoxSOGGETTI[0].cTesto, QStringLiteral("ROSSI MARIA"));
    EXPECT_EQ(c->cxCheckListBoxSOGGETTI[0].nTag, rossi);
    EXPECT_EQ(c->cxCheckListBoxSOGGETTI[1].cTesto, QStringLiteral("VERDI COSTRUZIONI S.R.L."));
    EXPECT_EQ(spunte(*c), (std::vector<bool>{true, false}));
    EXPECT_EQ(c->cCaptionSoggetti, QStringLiteral("Selezione soggetto"));
    EXPECT_TRUE(c->lSceltaSingola);
    EXPECT_EQ(c->cxDateEditDATASTAMPA, QDate(2026, 3, 15));
    // The list leaves the parties where the practice had them.
    EXPECT_EQ(id(), bianchi);
    // Building the list needs a walk through the parties, so it must give back both the current
    // record and the unfiltered view that other parts of the practice rely on.
    EXPECT_FALSE(p.ClientDataSetSOGGETTI.Ranged());
}

TEST_F(TestiBaseTest, SingleChoiceAndTheZoningCertificateRequester)
{
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), verdi);
    edit(p.ClientDataSetSOGGETTI, {{"RICHIEDENTE", true}});
    // The caption and the choice rule follow from the file name, so the text's content plays no
    // part here.
    auto c = composizione(QDir(TestiPath).filePath(QString::fromUtf16(kRichiestaCDU)));
    EXPECT_EQ(c->cCaptionSoggetti, QStringLiteral("Selezione soggetto richiedente"));
    // The company's requester tick does not change the default, which is the first transferor
    // alone.
    EXPECT_EQ(spunte(*c), (std::vector<bool>{true, false}));
    // Ticking the second entry clears the first. Unticking it afterwards does not bring the first
    // one back, so an empty selection is possible.
    c->Spunta(1, true);
    EXPECT_EQ(spunte(*c), (std::vector<bool>{false, true}));
    c->Spunta(1, false);
    EXPECT_EQ(spunte(*c), (std::vector<bool>{false, false}));

    // "Stampa" with no party ticked asks for one and stays.
    EXPECT_FALSE(c->cxButtonSTAMPAClick());
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].message.text,
              QStringLiteral("Per proseguire è necessario selezionare almeno un soggetto."));
    // Refusing an empty selection must leave the button enabled, or the user could not tick a
    // party and try again.
    EXPECT_TRUE(c->lStampaAbilitata);
}

TEST_F(TestiBaseTest, AttestationsTickEveryPrincipal)
{
    // The company becomes a principal, so that there are two of them to tick by default.
    p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), verdi);
    edit(p.ClientDataSetSOGGETTI, {{"COMMITTENTE", true}});
    auto c = composizione(testo(QStringLiteral("Attestazione di conformità urbanistica.rtf"),
                                QStringLiteral("$INTESTA-IMMOBILE$")));
    EXPECT_EQ(c->cCaptionSoggetti, QStringLiteral("Selezionare soggetti affidatari dell'incarico"));
    EXPECT_FALSE(c->lSceltaSingola);
    EXPECT_EQ(spunte(*c), (std::vector<bool>{true, true}));
    // Taking the first tick off and putting it back tells the two modes apart: single choice would
    // clear the second entry and give true, false.
    c->Spunta(0, false);
    c->Spunta(0, true);
    EXPECT_EQ(spunte(*c), (std::vector<bool>{true, true}));
}

TEST_F(TestiBaseTest, OnlyTheFileNameMakesAnAttestation)
{
    // The folder's name contains the word, the file's does not. Matching on the full path would
    // wrongly turn this letter into an attestation.
    const QString cartella = QDir(TestiPath).filePath(QStringLiteral("Attestazioni"));
    QDir().mkpath(cartella);
    auto c = composizione(QDir(cartella).filePath(QStringLiteral("Lettera.rtf")));
    EXPECT_TRUE(c->lSceltaSingola);
    EXPECT_EQ(spunte(*c), (std::vector<bool>{true, false}));
}

TEST_F(TestiBaseTest, APracticeWithoutTransferorsCannotCompose)
{
    // Contract type 1 asks for a transferor by name, while type 4 ends the sentence after
    // "soggetto".
    const struct {
        int tipoContratto;
        QString messaggio;
    } casi[] = {{1, kPrimoSoggetto + QStringLiteral(" dante causa.")}, {4, kPrimoSoggetto + u'.'}};
    togliDantiCausa();
    const QString lettera = testo(QStringLiteral("Lettera.rtf"), QStringLiteral("x"));
    const QStringList prima = QDir(p.cArchivioPath).entryList(QDir::Files);
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.tipoContratto);
        edit(p.ClientDataSetDATI, {{"TIPOCONTRATTO", caso.tipoContratto}});
        // Each case gets its own dialog service, so exactly one message can be expected each time.
        platform::ScriptedDialogService s;
        platform::ScopedDialogService guard(s);
        // Set up by hand, because the return value of FormShow is what is being tested.
        auto c = std::make_unique<TComponiTestiBase>();
        c->cFileName = lettera;
        c->fPraticaForm = &p;
        EXPECT_FALSE(c->FormShow());
        EXPECT_FALSE(c->lStampaAbilitata);
        ASSERT_EQ(s.messages().size(), 1);
        EXPECT_EQ(s.messages()[0].message.text, caso.messaggio);
        // Even when called directly, with the button disabled, printing must refuse and write
        // nothing.
        EXPECT_FALSE(c->cxButtonSTAMPAClick());
    }
    EXPECT_EQ(QDir(p.cArchivioPath).entryList(QDir::Files), prima);
}

TEST_F(TestiBaseTest, StampaComposesOnceAndOpensTheDocument)
{
    auto c = composizione(testo(QStringLiteral("Lettera.rtf"), QStringLiteral("$DATI-SOGGETTO$")));
    // A successful print disables the button, so the second call below returns false and opens no
    // second document.
    EXPECT_TRUE(c->cxButtonSTAMPAClick());
    EXPECT_FALSE(c->lStampaAbilitata);
    ASSERT_EQ(opener.files.size(), 1);
    EXPECT_TRUE(letto(opener.files[0]).startsWith(QStringLiteral("- ROSSI MARIA")));
    EXPECT_FALSE(c->cxButtonSTAMPAClick());
    EXPECT_EQ(opener.files.size(), 1);
}

TEST_F(TestiBaseTest, TheAttestationComposesWithoutAnyWindow)
{
    const QString cFile = testo(QStringLiteral("Attestazione di conformità.rtf"),
                                QStringLiteral("$DATI-SOGGETTO$ $DATASTAMPA$"));
    // Both cases expect the same first party: it is chosen when marked as principal, and also when
    // nobody among the transferors is marked as principal or requester by this edit.
    const struct {
        bool committente;
        const char *primo;
    } casi[] = {{true, "- ROSSI MARIA"}, {false, "- ROSSI MARIA"}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.committente);
        p.ClientDataSetSOGGETTI.Locate(QStringLiteral("IDUNICO"), rossi);
        edit(p.ClientDataSetSOGGETTI, {{"COMMITTENTE", caso.committente}, {"RICHIEDENTE", false}});
        QString cResult;
        // No dialog object takes part: the path comes back through cResult and the print date is
        // passed in, so it differs from the dialog's default date.
        ComponiTestoBase(p, cFile, nullptr, cResult, QDate(2026, 1, 1));
        EXPECT_EQ(cResult,
                  QDir(p.cArchivioPath)
                      .filePath(QStringLiteral("2026.01.01. Attestazione di conformità.RTF")));
        const QString composto = letto(cResult);
        EXPECT_TRUE(composto.startsWith(QString::fromUtf8(caso.primo))) << composto.toStdString();
        // The first day of the month is written as an ordinal, "1°", and the month in words.
        EXPECT_TRUE(composto.endsWith(QStringLiteral(" 1° gennaio 2026")));
    }
    // This path only returns the file. Opening it or showing a message would interrupt a caller
    // that works without a window.
    EXPECT_TRUE(opener.files.isEmpty());
    EXPECT_TRUE(script.messages().isEmpty());
}
