/*
 * Turns the dialog's boxes into the choices for a copy from another practice. One table, kBox,
 * ties each box to its caption, group, items, default and target member; the constructor builds
 * Caselle from it and Scelte() walks it again to fill a ScelteCopiaPratica. A division project
 * hides some boxes and links others, so that a change of the properties passes on to the valuation
 * and from there to the lots. esegui() then hands the chosen file and the choices to
 * CopiaDatiDaPratica().
 */
#include "imports/copies/copia_pratica_dialogo.h"

#include "common/global_settings.h"
#include "practice/document/pratica.h"

#include <QFileInfo>

namespace
{

// These values go into Caselle as group numbers, and the constructor fills aGruppi and
// aGruppiVisibili in the same order; keep all three in step.
enum Gruppo { DettagliTrasferimento, FascicoloPratica, PropostaAcquisto, Preliminare };

using Accesso = int &(*)(ScelteCopiaPratica &);

struct Box {
    const char *cNome;
    const char *cDidascalia;
    Gruppo nGruppo;
    QStringList (*voci)();
    int nDefault;
    // Gives a reference to the member to fill. It is a function because an element of aSezioni
    // cannot be reached by a plain pointer to an int member.
    Accesso scelta;
};

// Item positions match SceltaSezione: 0 leaves, 1 overwrites, 2 adds.
QStringList vociImmobili()
{
    // The overwrite item of the properties ends with a blank, as it always has.
    return {QStringLiteral("NON COPIARE I DATI"), QStringLiteral("SOVRASCRIVI I DATI "),
            QStringLiteral("AGGIUNGI I DATI")};
}

// With only two items, index 1 means add here, whereas in vociImmobili() it means overwrite.
QStringList vociAggiungi()
{
    return {QStringLiteral("NON COPIARE I DATI"), QStringLiteral("AGGIUNGI I DATI")};
}

QStringList vociTesto()
{
    return {QStringLiteral("NON COPIARE IL TESTO"), QStringLiteral("SOVRASCRIVI IL TESTO")};
}

#define SEZIONE(n) [](ScelteCopiaPratica &s) -> int & { return s.aSezioni[n]; }
#define SCELTA(m) [](ScelteCopiaPratica &s) -> int & { return s.m; }

// The number given to SEZIONE follows the order of SezioniCopiaPratica(); with a wrong one, a box
// would govern another section.
const Box kBox[] = {
    {"cxComboBoxDATI", "Dati generali:", DettagliTrasferimento, VociDati, 1, SCELTA(nDati)},
    {"cxComboBoxDANTI", "Danti causa:", DettagliTrasferimento, VociDatiAggiungi, 1, SCELTA(nDanti)},
    {"cxComboBoxAVENTI", "Aventi causa:", DettagliTrasferimento, VociDatiAggiungi, 1,
     SCELTA(nAventi)},
    {"cxComboBoxIMMOBILI", "Immobili:", DettagliTrasferimento, vociImmobili, 1, SCELTA(nImmobili)},
    {"cxComboBoxVALUTAZIONE", "Valutazione immobili:", DettagliTrasferimento, vociAggiungi, 1,
     SCELTA(nValutazione)},
    {"cxComboBoxLOTTI", "Lotti:", DettagliTrasferimento, vociAggiungi, 1, SCELTA(nLotti)},
    {"cxComboBoxSITUAZIONEIPO", "Situazione ipo-catastale:", FascicoloPratica, VociSezione, 1,
     SEZIONE(0)},
    {"cxComboBoxSITUAZIONEURB", "Situazione urbanistica:", FascicoloPratica, VociSezione, 1,
     SEZIONE(1)},
    {"cxComboBoxATTOPROV", "Atti di provenienza:", FascicoloPratica, VociSezione, 1, SEZIONE(2)},
    {"cxComboBoxCERTIFICAZIONI", "Certificazioni:", FascicoloPratica, VociSezione, 1, SEZIONE(3)},
    {"cxComboBoxSOPRALLUOGHI", "Sopralluoghi:", FascicoloPratica, VociSezione, 1, SEZIONE(4)},
    {"cxComboBoxALTRADOCUMENTAZIONE", "Altra documentazione:", FascicoloPratica, VociSezione, 1,
     SEZIONE(5)},
    {"cxComboBoxDOCFOTO", "Documentazione fotografica:", FascicoloPratica, VociSezione, 1,
     SEZIONE(6)},
    {"cxComboBoxSERVITU", "Servitù:", FascicoloPratica, VociSezione, 1, SEZIONE(7)},
    {"cxComboBoxVINCOLI", "Vincoli:", FascicoloPratica, VociSezione, 1, SEZIONE(8)},
    {"cxComboBoxDICHIARAZIONEPARTI", "Dichiarazione delle parti:", FascicoloPratica, VociSezione, 1,
     SEZIONE(9)},
    {"cxComboBoxPADATI", "Dati generali:", PropostaAcquisto, VociDati, 1, SCELTA(nPropostaDati)},
    {"cxComboBoxPATESTO", "Testo documento:", PropostaAcquisto, vociTesto, 0,
     SCELTA(nPropostaTesto)},
    {"cxComboBoxPCDATI", "Dati generali:", Preliminare, VociDati, 1, SCELTA(nPreliminareDati)},
    {"cxComboBoxPCTESTO", "Testo documento:", Preliminare, vociTesto, 0, SCELTA(nPreliminareTesto)},
};

#undef SEZIONE
#undef SCELTA

} // namespace

TCopyDatidaDocQV1::TCopyDatidaDocQV1(TPratica &pratica)
    : DialogoDocumento(pratica), fDivisione(ImportaInDivisione(pratica))
{
    aGruppi = {QStringLiteral("Dettagli trasferimento"), QStringLiteral("Fascicolo pratica"),
               QStringLiteral("Proposta di acquisto"),
               QStringLiteral("Preliminare di compravendita")};
    aGruppiVisibili = {true, true, !fDivisione, !fDivisione};
    for (const Box &b : kBox)
        Caselle.push_back({QLatin1String(b.cNome), QString::fromUtf8(b.cDidascalia), int(b.nGruppo),
                           b.voci(), b.nDefault});
    // The handlers are not run here: with properties, valuation and transferors all starting at 1,
    // they would leave valuation and lots at 1, which is already their default.
    if (fDivisione) {
        Casella(Caselle, QStringLiteral("cxComboBoxAVENTI")).lVisibile = false;
        Casella(Caselle, QStringLiteral("cxComboBoxDANTI")).cDidascalia =
            QStringLiteral("Soggetti:");
    } else {
        Casella(Caselle, QStringLiteral("cxComboBoxVALUTAZIONE")).lVisibile = false;
        Casella(Caselle, QStringLiteral("cxComboBoxLOTTI")).lVisibile = false;
    }
}

platform::FileRequest TCopyDatidaDocQV1::richiestaFile() const
{
    platform::FileRequest request;
    request.folder = QFileInfo(DataPath).isDir() ? DataPath : QString();
    request.filters = {QStringLiteral("Lantica (*.QV1)")};
    request.defaultSuffix = QStringLiteral("QV1");
    return request;
}

void TCopyDatidaDocQV1::SceltaCambiata(const QString &cNome, int nIndice)
{
    // The base stores the new index first, because the handlers read it back through indice().
    DialogoDocumento::SceltaCambiata(cNome, nIndice);
    if (cNome == QLatin1String("cxComboBoxIMMOBILI"))
        cxComboBoxIMMOBILIPropertiesEditValueChanged();
    if (cNome == QLatin1String("cxComboBoxVALUTAZIONE") ||
        cNome == QLatin1String("cxComboBoxDANTI"))
        cxComboBoxVALUTAZIONEPropertiesEditValueChanged();
}

// Each change of the properties box resets the valuation in a division project: going from 1 to 2
// puts it back to 1 even if it had been set to 0, and going to 0 disables it at 0.
void TCopyDatidaDocQV1::cxComboBoxIMMOBILIPropertiesEditValueChanged()
{
    if (!fDivisione)
        return;
    CasellaScelta &valutazione = Casella(Caselle, QStringLiteral("cxComboBoxVALUTAZIONE"));
    valutazione.lAbilitato = indice("cxComboBoxIMMOBILI") > 0;
    valutazione.nIndice = valutazione.lAbilitato ? 1 : 0;
    // The valuation index was set directly, not through SceltaCambiata(), so the lots have to be
    // updated by an explicit call.
    cxComboBoxVALUTAZIONEPropertiesEditValueChanged();
}

void TCopyDatidaDocQV1::cxComboBoxVALUTAZIONEPropertiesEditValueChanged()
{
    if (!fDivisione)
        return;
    CasellaScelta &lotti = Casella(Caselle, QStringLiteral("cxComboBoxLOTTI"));
    // Lots need all three: with properties 2, valuation 1 and transferors 0, the box is disabled
    // at index 0.
    lotti.lAbilitato = indice("cxComboBoxIMMOBILI") > 0 && indice("cxComboBoxVALUTAZIONE") > 0 &&
                       indice("cxComboBoxDANTI") > 0;
    lotti.nIndice = lotti.lAbilitato ? 1 : 0;
}

ScelteCopiaPratica TCopyDatidaDocQV1::Scelte() const
{
    ScelteCopiaPratica scelte;
    for (const Box &b : kBox)
        b.scelta(scelte) = indice(b.cNome);
    return scelte;
}

bool TCopyDatidaDocQV1::esegui(QString &cErrore)
{
    return CopiaDatiDaPratica(fPraticaForm, cPathDocumento, Scelte(), cErrore);
}
