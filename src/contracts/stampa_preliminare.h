#pragma once
// The contract of one kind (1 purchase proposal, 2 preliminary contract)
// printed from the practice's article tree: the print settings of the kind,
// the placeholders of the articles resolved against the practice, and the
// stamp-paper PDF whose page count of a preliminary contract goes back to
// the practice for the stamp duty.

#include "contracts/foglio_bollo.h"
#include "platform/data/client_dataset.h"

#include <QString>
#include <QStringList>

class QTextDocument;
class TPratica;

namespace report
{
class TBaseReport;
}

class TStampaPreliminare
{
public:
    TStampaPreliminare(TPratica &pratica, int nFormatoStampa, int nTipo);

    TPratica *fPraticaForm;
    int nFormatoStampa; // 1 PDF, 2 RTF, 3 DOC A3, 4 ODT, 5 DOC A4
    int nTipo;          // 1 purchase proposal, 2 preliminary contract
    int nLineaCorrente = 1;
    int nTotalePaginePDF = 0;
    // The print settings of the kind, written back when printing, and the
    // program's options, only read; "PDF/A" of the dialog is lStampaPDFA.
    TClientDataSet ClientDataSetPARAMETRI;
    TClientDataSet ClientDataSetOPZIONI;
    bool lStampaPDFA = false;

    // Points the practice at the tree of the kind and loads the settings.
    void FormShow();
    QString Caption() const;
    QString CaptionPulsante() const;
    // Writes the settings back and produces the document.
    void cxButtonSTAMPAClick();
    void StampaContratto();
    // The editable formats: RTF, DOC on the A3 stamp sheet or on A4, ODT.
    void ComponiContratto();
    // The file written by the last print.
    QString FileStampato() const { return fFileStampato; }

    // The placeholders resolved until nothing changes (at most 64 passes).
    // In RTF mode the text is an article's RTF source and the values go in
    // escaped; in plain mode it is one placeholder and the value is text.
    // In RTF mode, first, a payment clause without its amount (no deposit,
    // no advance) is left out, and the provenance paragraph with its lead-in
    // when the practice has no deeds; an article that opens with an amount
    // of nothing, or that was the deeds' list alone, is left out whole:
    // false, cResult empty and the article counter unchanged.
    bool SostituisciSegnaposto(const QString &cTesto, int &nArticolo, QString &cResult, bool lRTF);
    // The 49 fixed names, then "$NOME$" of each of the contract's own free
    // variables.
    QStringList ElencoSegnaposto() const;
    // The printable nodes of the tree composed into the document, each
    // resolved in its RTF as the PDF resolves it (the values keep their
    // weights): the heading's title bold and centred, its text centred, the
    // articles' texts. The practice's tree keeps its texts.
    void ComponiDocumentoRichEdit(QTextDocument &documento);
    // The placeholders left in the composed text, told to the user before
    // the document opens.
    void AvvisaSegnapostoIrrisolti(const QString &cTesto) const;
    // The print font on the current node's stored text, posted.
    void ImpostaCarattereStampa();

    QString FontName() const;
    int FontSize() const;
    bool Parametro(const char *campo) const;

private:
    // The output's full name with the extension, an existing file replaced.
    QString fileUscita(const QString &cEstensione) const;
    // The office template of the format in the model folder of the kind.
    QString modelloUfficio() const;
    void componiRTF(QTextDocument &documento);
    void componiDOC(QTextDocument &documento);
    void componiODT(QTextDocument &documento);
    QString valoreSegnaposto(int nSegnaposto, int &nArticolo, bool lRTF, bool &lSostituisci);
    QString testoInModo(const QString &cTesto, bool lRTF) const;
    QString importo(double nImporto, bool lRTF) const;
    QString inLettere(double nImporto, bool lRTF) const;
    QString mezzoPagamento(int n) const;
    QString dato(const char *campo) const;
    QString dataInLettere(const char *campo) const;
    bool opzione(const char *campo) const;
    QString sostituisciVariabili(QString cTesto, bool lRTF) const;
    // The kind's composition variable holds the user's own words, not the
    // example a new practice carries.
    bool composizioneScritta() const;
    // The deposit and advance placeholders of the text whose amount is 0.
    QStringList clausoleSenzaImporto(const QString &cTesto);
    void stampaPDF(const QString &cFile);
    void aggiornaNumeroPagine();
    // 0 for odd pages and every page without alternate lines, 1 for even
    // pages with them.
    int latoPagina() const;
    void nuovaPagina(report::TBaseReport &report);
    void stampaAlbero(report::TBaseReport &report);
    void stampaTitolo(report::TBaseReport &report, const QString &cTitolo);
    void stampaRTF(report::TBaseReport &report, const QString &cRTF, bool lCentrato);
    // The next line; past the last one the page is full, and the next page
    // starts only when there is another line to print.
    void avanzaRiga();

    QString fFileStampato;
    // The text of the last PDF, as its nodes were resolved.
    QString fTestoComposto;
    bool fPaginaPiena = false;
};

// Shows the print dialog of the kind in the format; the number of PDF
// pages made (0 when cancelled or for the other formats).
int EseguiStampaPreliminare(TPratica &pratica, int nFormatoStampa, int nTipo);
