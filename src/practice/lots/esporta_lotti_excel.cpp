/*
 * Copies the LOTTI records into a tree in memory and writes it depth first, one sheet row a node.
 * The records are linked through PADRE once all have been read; Riepilogo then walks the roots
 * with one row counter shared by the whole recursion. Each call returns its row, from which the
 * parent builds its sum formula. Column widths come last, because that of the text column depends
 * on the longest line met.
 */
#include "practice/lots/esporta_lotti_excel.h"

#include "practice/document/pratica.h"
#include "practice/lots/aspetto_lotti.h"

#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/file_output.h"
#include "common/global_settings.h"
#include "common/messaggi.h"
#include "common/report_helpers.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/sheet/spreadsheet.h"

#include <QDir>
#include <QFontMetrics>

#include <algorithm>
#include <map>
#include <vector>

namespace
{

enum Colonna { cA, cB, cC, cD, cE };

// The height in points of one line of the sheet's 10-point text.
constexpr double kAltezzaRiga = 12.75;

// The pointers in figli refer to elements of the std::map that owns the nodes, so they hold as
// long as nothing is erased from it. Children follow the order of the map's keys.
struct Nodo {
    int nId = 0, nTipo = 0;
    QString cDescrizione;
    double nValore = 0, nQuota = 0;
    std::vector<const Nodo *> figli; // by IDUNICO
};

// The row texts: parties as the tree list shows them, lots and portions
// as "- " and their first part.
QString testoRiga(const Nodo &n)
{
    const QString cRigaVuota = QStringLiteral("\r\n\r\n");
    QString testo = n.cDescrizione;
    // Breaks are first reduced to a bare \n and then all widened to \r\n, so mixed input ends
    // uniform and no \r is doubled. The blank-line search below and the split into lines in scrivi
    // rely on it.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"));
    // A lot reading "LOTTO 1", a blank line and more text shows "- LOTTO 1"; without a blank line
    // the text is kept whole and gets no dash.
    if ((n.nTipo == nlLotto || n.nTipo == nlPorzione) && testo.contains(cRigaVuota))
        return QStringLiteral("- ") + testo.left(testo.indexOf(cRigaVuota));
    if (n.nTipo == nlLotto || n.nTipo == nlPorzione)
        return testo;
    return DescrizioneNodoLotto(n.nTipo, testo);
}

class Riepilogo
{
public:
    explicit Riepilogo(sheet::TSheet &foglio) : fFoglio(foglio) {}

    void intestazione()
    {
        sheet::CellStyle s = fFoglio.DefaultStyle;
        s.bold = true;
        s.hAlign = sheet::HAlign::Center;
        const char *titoli[] = {"DESCRIZIONE", nullptr, "VALORE", "QUOTA", "CONGUAGLIO"};
        for (int c = cA; c <= cE; ++c) {
            fFoglio.CreateCell(0, c).style = s;
            if (titoli[c])
                fFoglio.SetText(0, c, QLatin1String(titoli[c]));
        }
        fFoglio.AddMergedCells({0, cA, 0, cB});
    }

    // Writes the node and what hangs below it; returns its row.
    int scrivi(const Nodo &n)
    {
        // Leaves the empty row above parties and lots. From the starting fRiga of 1, the first
        // party takes row index 2, its first lot 4 and that lot's first property 5.
        if (n.nTipo == nlSoggetto || n.nTipo == nlLotto)
            ++fRiga;
        const int nRiga = fRiga++;
        sheet::CellStyle s = fFoglio.DefaultStyle;
        s.bold = n.nTipo == nlSoggetto || n.nTipo == nlLotto;
        s.italic = n.nTipo == nlPorzione;
        s.background = QRgb(0xFFFFFF);
        // QColor::rgb sets the alpha byte to FF; the mask drops it, so that the value has the same
        // form as the plain white above.
        if (n.nTipo == nlSoggetto && ColoriAlberoLotti().cxStyleTREELIST.isValid())
            s.background = ColoriAlberoLotti().cxStyleTREELIST.rgb() & 0xFFFFFF;
        const int nColonnaTesto = n.nTipo == nlSoggetto || n.nTipo == nlLotto ? cA : cB;
        for (int c = nColonnaTesto; c <= (n.nTipo == nlSoggetto ? cE : cC); ++c)
            fFoglio.CreateCell(nRiga, c).style = s;
        // Texts stay texts: a name beginning with "=" is no formula.
        const QString testo = testoRiga(n);
        fFoglio.SetText(nRiga, nColonnaTesto, testo);
        if (nColonnaTesto == cA) {
            fFoglio.CreateCell(nRiga, cB).style = s;
            fFoglio.AddMergedCells({nRiga, cA, nRiga, cB});
        }
        // The row fitted to its text: a text of several lines wraps at its
        // line breaks and the row grows to show them all.
        const QStringList linee = testo.split(QStringLiteral("\r\n"));
        // Three lines give 3 * 12.75 = 38.25 points; a row of one line keeps the sheet's own
        // height.
        if (linee.size() > 1) {
            fFoglio.CreateCell(nRiga, nColonnaTesto).style.wrap = true;
            fFoglio.SetRowHeight(nRiga, double(linee.size()) * kAltezzaRiga);
        }
        // Just texts that stand in column B alone count for its width; those of parties and lots
        // spread over the merged A and B.
        if (nColonnaTesto == cB)
            for (const QString &linea : linee)
                fLarghezzaB = std::max(fLarghezzaB, int(linea.size()));
        sheet::CellStyle importo = s;
        importo.hAlign = sheet::HAlign::Right;
        importo.builtinFormat = 4;
        // The stored value stands unless a child enters the sum; in that case the formula written
        // further down replaces it.
        numero(nRiga, cC, n.nValore, importo);
        if (n.nTipo == nlSoggetto) {
            numero(nRiga, cD, n.nQuota, importo);
            // A party on row index 2 gets =C3-D3. It refers to the cell and not to the number, so
            // it still holds once C3 has become a sum.
            fFoglio.SetValueText(nRiga, cE,
                                 QLatin1Char('=') + RiferimentoCella(nRiga, cC) + QLatin1Char('-') +
                                     RiferimentoCella(nRiga, cD));
            fFoglio.CreateCell(nRiga, cE).style = importo;
        }

        // The rows that add up to this one: a lot's own properties, a
        // party's lots.
        const int nSomma = n.nTipo == nlLotto ? nlImmobile : n.nTipo == nlSoggetto ? nlLotto : -1;
        QStringList righe;
        // Every child gets its rows, also one that is not added up: a portion hanging directly
        // from a lot is listed but stays out of the lot's formula.
        for (const Nodo *figlio : n.figli) {
            const int nFiglio = scrivi(*figlio);
            if (figlio->nTipo == nSomma)
                righe << RiferimentoCella(nFiglio, cC);
        }
        // Possible only now, since the children's rows are not known before they are written.
        // Properties on row indexes 5 and 6 give =SUM(C6;C7), a single one =C6.
        if (!righe.isEmpty()) {
            importo.bold = true;
            fFoglio.SetValueText(nRiga, cC,
                                 righe.size() == 1
                                     ? QLatin1Char('=') + righe.front()
                                     : QStringLiteral("=SUM(") + righe.join(u';') + u')');
            fFoglio.CreateCell(nRiga, cC).style = importo;
        }
        return nRiga;
    }

    int larghezzaB() const { return fLarghezzaB; }

private:
    void numero(int nRiga, int nColonna, double nValore, const sheet::CellStyle &s)
    {
        fFoglio.SetNumber(nRiga, nColonna, nValore);
        fFoglio.CreateCell(nRiga, nColonna).style = s;
    }

    sheet::TSheet &fFoglio;
    // The next free row, counted from 0; row 0 belongs to the headings.
    int fRiga = 1;
    int fLarghezzaB = 0;
};

} // namespace

// The letters count in base 26 without a zero, hence the c - 1 in both places. Column 25 gives Z;
// column 26 starts with c = 27, yields A, goes on with c = 1 and yields A again, so AA.
QString RiferimentoCella(int nRiga, int nColonna)
{
    QString lettere;
    for (int c = nColonna + 1; c > 0; c = (c - 1) / 26)
        lettere.prepend(QChar(u'A' + (c - 1) % 26));
    return lettere + QString::number(nRiga + 1);
}

void EsportaRiepilogoLotti(TDataSet &lotti, sheet::TSheet &foglio)
{
    foglio.Caption = QStringLiteral("Brogliaccio immobili");
    // The default style is set before Riepilogo runs, because its cell styles start as copies of
    // it.
    foglio.DefaultStyle.fontSize = 10;
    foglio.DefaultStyle.fontColour = 0;
    DataSetAttivo(&lotti);

    std::map<int, Nodo> nodi;
    // Parents are kept aside and linked after the loop, since a child's record may come before its
    // parent's.
    std::map<int, int> padri;
    for (int r = 0; r < lotti.RecordCount(); ++r)
        lotti.withRecordAt(r, [&] {
            Nodo n;
            n.nId = lotti.FieldByName(QStringLiteral("IDUNICO"))->AsInteger();
            n.nTipo = lotti.FieldByName(QStringLiteral("TIPO"))->AsInteger();
            n.cDescrizione = lotti.FieldByName(QStringLiteral("DESCRIZIONE"))->AsString();
            n.nValore = lotti.FieldByName(QStringLiteral("VALORE"))->AsFloat();
            n.nQuota = lotti.FieldByName(QStringLiteral("QUOTA"))->AsFloat();
            padri[n.nId] = lotti.FieldByName(QStringLiteral("PADRE"))->AsInteger();
            nodi[n.nId] = std::move(n);
        });
    Nodo radice;
    for (auto &[id, n] : nodi) {
        // A node whose parent is missing, or itself, is read at the top.
        const auto padre = nodi.find(padri[id]);
        (padre == nodi.end() || padre->first == id ? radice : padre->second).figli.push_back(&n);
    }

    Riepilogo riepilogo(foglio);
    riepilogo.intestazione();
    for (const Nodo *n : radice.figli)
        riepilogo.scrivi(*n);
    foglio.SetColumnWidthPixels(cA, 30);
    // About 1.1 width units a character plus 2, and at least 10: a longest line of 40 characters
    // gives 46.
    foglio.SetColumnWidth(cB, std::max(10.0, riepilogo.larghezzaB() * 1.1 + 2));
    for (int c : {cC, cD, cE})
        foglio.SetColumnWidthPixels(c, 100);
}

QString EseguiEsportaLottiExcel(TPratica &pratica)
{
    sheet::TSpreadSheet documento;
    QString cFile;
    {
        Clessidra clessidra;
        EsportaRiepilogoLotti(pratica.ClientDataSetLOTTI, documento.Sheet(0));
        cFile = VerificaRegistroDocumenti(
            QDir(TempPath).filePath(QStringLiteral("Vista riepilogativa lotti")),
            QStringLiteral("XLSX"), true);
    }
    return ScriviEApriFoglio(documento, cFile) ? cFile : QString();
}
