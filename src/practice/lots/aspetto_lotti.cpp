/*
 * Turns a lots node into what is shown: a shortened description, the balancing amount, and the
 * font, colour and size for tree cells and chart boxes. The result depends on the node's kind, and
 * the red marking on its depth too. The background colours are state shared by the whole program:
 * they have to be set before cells are drawn, or the default ones apply.
 */
#include "practice/lots/aspetto_lotti.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/grid_column.h"
#include "platform/orgchart/org_chart.h"

#include <cmath>

namespace
{

TColoriAlberoLotti gColori;

const QString kRiga = QStringLiteral("\r\n");
const QString kRigaVuota = QStringLiteral("\r\n\r\n");

// The labels are written with CR LF; a bare LF counts as one too.
QString conRitorni(QString testo)
{
    // To LF first, then back: replacing LF directly would turn an existing CR LF into CR CR LF.
    testo.replace(kRiga, QStringLiteral("\n"));
    testo.replace(QLatin1Char('\n'), kRiga);
    return testo;
}

QString primaDellaRigaVuota(const QString &testo)
{
    const qsizetype at = testo.indexOf(kRigaVuota);
    return at < 0 ? testo : testo.left(at);
}

} // namespace

void ImpostaColoriAlberoLotti(const TColoriAlberoLotti &colori)
{
    gColori = colori;
}

const TColoriAlberoLotti &ColoriAlberoLotti()
{
    return gColori;
}

QString DescrizioneNodoLotto(int nTipo, const QString &cDescrizione)
{
    const QString testo = conRitorni(cDescrizione);
    switch (nTipo) {
    case nlSoggetto:
        // Only a text with a blank line is cut and joined: "A", "B", blank, "C" on four lines
        // gives "A B"; without one the breaks stay.
        if (!testo.contains(kRigaVuota))
            return testo;
        return primaDellaRigaVuota(testo).replace(kRiga, QStringLiteral(" "));
    case nlImmobile: {
        const qsizetype first = testo.indexOf(kRiga);
        if (first < 0)
            return testo;
        const qsizetype next = testo.indexOf(kRiga, first + kRiga.size());
        // The second line runs to the next break, or to the end with -1; later lines are dropped.
        const QString dopo =
            testo.mid(first + kRiga.size(), next < 0 ? -1 : next - first - kRiga.size());
        return testo.left(first) + QStringLiteral(" - ") + dopo;
    }
    default:
        return primaDellaRigaVuota(testo);
    }
}

QString ConguaglioNodoLotto(int nTipo, double nValore, double nQuota)
{
    if (nTipo != nlSoggetto)
        return {};
    // Negative when the party receives less than its share: 1000 - 1200 = -200.
    const double differenza = nValore - nQuota;
    return groupedDecimalText(qint64(std::llround(differenza * 10000)), 2);
}

QString ConguaglioNodoLotto(const TDataSet &lotti)
{
    auto valore = [&](const char *campo) {
        const TField *f = lotti.FieldByName(QLatin1String(campo));
        return f->IsNull() ? 0.0 : f->AsFloat();
    };
    return ConguaglioNodoLotto(lotti.FieldByName(QStringLiteral("TIPO"))->AsInteger(),
                               valore("VALORE"), valore("QUOTA"));
}

TAspettoCellaLotto AspettoCellaLotto(int nTipo, int nLivello)
{
    TAspettoCellaLotto a;
    switch (nTipo) {
    case nlSoggetto:
        a.lGrassetto = true;
        a.sfondo = gColori.cxStyleTREELIST;
        break;
    case nlLotto:
        a.lGrassetto = true;
        break;
    case nlImmobile:
        a.sfondo = gColori.cxStyleTREELISTEVEN;
        // Depth 0 means the property lies in no lot; the same holds for a portion at depth 1,
        // whose property is at the top.
        a.lRosso = nLivello == 0;
        break;
    case nlPorzione:
        a.sfondo = gColori.cxStyleTREELISTODD;
        a.lRosso = nLivello <= 1;
        break;
    }
    return a;
}

void dxDbOrgChartLOTTISetFont(int nTipo, int nLivello, OrgChartNodeStyle &style)
{
    switch (nTipo) {
    case nlSoggetto:
        style.size = QSize(150, 72);
        style.font.setBold(true);
        break;
    case nlLotto:
        // Only the width is set, so the height stays as the caller passed it.
        style.size.setWidth(130);
        break;
    case nlImmobile:
        style.size.setWidth(105);
        if (nLivello == 0)
            style.textColour = Qt::red;
        break;
    case nlPorzione:
        style.size.setWidth(90);
        style.font.setItalic(true);
        if (nLivello <= 1)
            style.textColour = Qt::red;
        break;
    }
}
