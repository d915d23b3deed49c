// The lots page of a division among four co-owners, at 1024 x 768, in both
// views and both orientations of the chart. With LANTICA_SCREENSHOTS set to
// a folder the pictures are written there to be looked at.

#include "lotti_pagina_fixture.h"
#include "nuova_pratica.h"

#include "platform/orgchart/org_chart.h"
#include "practice/lots/albero_lotti.h"
#include "practice/lots/aspetto_lotti.h"
#include "practice/lots/pagina_lotti.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>

#include <gtest/gtest.h>

namespace
{

// Builds a whole division through nodo() so the pictures show each kind of node: 0 for a party, 1
// for a lot, 2 for a property and 3 for a portion.
class PaginaLottiImmagini : public LottiFixture
{
protected:
    void SetUp() override
    {
        // Skips LottiFixture::SetUp on purpose: the practice is created on the next line and
        // filled by the loops below.
        PracticeSandbox::SetUp();
        NuovaPratica(pratica, folder(QStringLiteral("w")));
        ImpostaColoriAlberoLotti(
            {QColor(0xdc, 0xe6, 0xf2), QColor(0xf7, 0xf7, 0xf7), QColor(0xee, 0xf3, 0xf8)});
        const char *soci[] = {"ROSSI\r\nMARIO", "VERDI\r\nANNA", "BIANCHI\r\nLUCA",
                              "IMMOBILIARE SERCHIO S.R.L."};
        int nImmobile = 0;
        // The second argument of nodo() is the number returned for the row above, 0 at the top.
        // The label's balance is value less share: 250000 - 237500 = 12500.
        for (int s = 0; s < 4; ++s) {
            const int socio = nodo(0, 0,
                                   QString::fromUtf8(soci[s]) +
                                       "\r\n\r\nValore: € 250.000,00\r\nConguaglio: € 12.500,00",
                                   250000, 237500, s + 1);
            // Two lots for the first party and one for each other party make five lots, so ten
            // properties numbered 401 to 410.
            for (int l = 0; l < (s == 0 ? 2 : 1); ++l) {
                const int lotto = nodo(
                    1, socio, QStringLiteral("LOTTO %1\r\n\r\nValore: € 125.000,00").arg(s + l + 1),
                    125000);
                for (int i = 0; i < 2; ++i) {
                    ++nImmobile;
                    const int immobile =
                        nodo(2, lotto,
                             QStringLiteral("LUCCA (LU)\r\nCF, fgl. 12, num. %1, sub. 3, cat. A/2"
                                            "\r\n\r\nValore: € 62.500,00")
                                 .arg(400 + nImmobile),
                             62500, 0, nImmobile);
                    // Only the first property of each lot gets a portion, so the chart has
                    // properties both with and without children.
                    if (i == 0)
                        nodo(3, immobile, "Porzione 1\r\n\r\nValore: € 31.250,00", 31250, 0, 0,
                             nImmobile);
                }
            }
        }
        // Properties hung from 0 belong to no lot; the two portions of 20000 make up the 40000 of
        // each.
        for (int k = 0; k < 2; ++k) {
            const int libero =
                nodo(2, 0, QStringLiteral("PISA (PI)\r\nCT, fgl. 3, num. %1").arg(20 + k), 40000, 0,
                     20 + k);
            nodo(3, libero, "Porzione 1\r\n\r\nValore: € 20.000,00", 20000, 0, 0, 20 + k);
            nodo(3, libero, "Porzione 2\r\n\r\nValore: € 20.000,00", 20000, 0, 0, 20 + k);
        }
        pratica.ClientDataSetLOTTI.First();
        pagina = std::make_unique<PaginaLotti>(pratica);
        pagina->resize(1024, 768);
        pagina->show();
        pagina->collega();
    }
    void TearDown() override
    {
        // The page was built on pratica, so it goes before the base class takes the practice down.
        pagina.reset();
        ImpostaColoriAlberoLotti({});
        LottiFixture::TearDown();
    }

    void scatta(const char *nome)
    {
        // Lets pending layout and painting finish, or the grab could show the state before the
        // click.
        QCoreApplication::processEvents();
        const QImage shot = pagina->grab().toImage();
        // A grab is measured in device pixels: at a ratio of 2 the picture is 2048 x 1536.
        EXPECT_EQ(shot.size(), QSize(1024, 768) * shot.devicePixelRatio());
        const QString folder = qEnvironmentVariable("LANTICA_SCREENSHOTS");
        if (!folder.isEmpty())
            shot.save(QDir(folder).filePath(QLatin1String(nome) + QStringLiteral(".png")));
    }

    std::unique_ptr<PaginaLotti> pagina;
};

TEST_F(PaginaLottiImmagini, EveryViewOfTheDivision)
{
    OrgChart *chart = pagina->dxDbOrgChartLOTTI();
    scatta("lotti-grafico");
    const QImage whole = chart->picture();
    if (!qEnvironmentVariable("LANTICA_SCREENSHOTS").isEmpty())
        whole.save(QDir(qEnvironmentVariable("LANTICA_SCREENSHOTS")).filePath("lotti-intero.png"));
    // The chart has to be wider than the page, or fitting it to the view would prove nothing.
    EXPECT_GT(chart->chartRect().width(), 1024);

    pagina->cxCheckBoxZOOM()->click();
    scatta("lotti-globale");
    // The chart's rectangle is in scene coordinates and must be mapped to the viewport; one pixel
    // of slack on each side absorbs rounding.
    const QRect shown = chart->mapFromScene(chart->chartRect()).boundingRect();
    EXPECT_TRUE(chart->viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown));

    // The orientation changes while the fit is still on, then the fit goes off, so both horizontal
    // pictures come from one sequence of clicks.
    pagina->cxCheckBoxVISTAORIZZONTALE()->click();
    scatta("lotti-orizzontale-globale");
    pagina->cxCheckBoxZOOM()->click();
    scatta("lotti-orizzontale");

    pagina->cxCheckBoxRIEPILOGO()->click();
    scatta("lotti-riepilogo");
    EXPECT_FALSE(pagina->cxDBTreeListLOTTI()->treeModel()->rowCount() == 0);
}

} // namespace
