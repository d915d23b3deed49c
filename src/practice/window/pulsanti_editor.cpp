/*
 * Carries out the button clicks and double clicks of the practice window's editors on the current
 * rows of the practice's datasets. A typical handler fetches a registered dialog or calculation,
 * gives up quietly if there is none or the dataset has no rows, and only then asks, putting the
 * dataset in edit once the answer is known. The rest finds captions for long texts, tells whether
 * a valuation cell may be edited, and closes navigation groups on low screens.
 */
#include "practice/window/pulsanti_editor.h"

#include "common/messaggi.h"
#include "common/testi_composti.h"
#include "practice/document/pratica.h"
#include "practice/fields/routine_griglia.h"
#include "practice/hooks/calcoli_pratica.h"
#include "practice/hooks/dialoghi_pratica.h"
#include "practice/rows/operazioni_righe.h"
#include "practice/texts/genera_testo_immobili.h"
#include "practice/window/morvel_editor.h"

#include <utility>

namespace
{

constexpr int kDivisione = 4;
constexpr int kAltezzaSchermoPiccolo = 768;

const QString kProposta = QStringLiteral("Proposta di acquisto");
const QString kPreliminare = QStringLiteral("Preliminare compravendita");
const QString kDocumenti = QStringLiteral("Gestione documenti");

struct TestoLungo {
    const char *campo;
    const char *caption;
};

// Keys are table and field joined by a dot; the captions hold accented letters, hence the UTF-8
// conversion in CaptionTestoLungo.
const TestoLungo kTestiLunghi[] = {
    {"DATI.IMMOBILIDESCRIZIONECONFINI", "Descrizione e confini dell'immobile"},
    {"DATI.IMMOBILIIMPIANTI", "Descrizione impianti tecnologici"},
    {"DATI.IMMOBILIPARTICOMUNI", "Descrizione parti comuni"},
    {"DATI.IMMOBILISTATO", "Stato di conservazione e manutenzione"},
    {"DOCFOTO.NOTE", "Descrizione fotografia"},
    {"DATI.ATTESTAZIONEURBANISTICATESTO", "Attestazione di conformità urbanistica"},
    {"SOGGETTI.LEGALI", "Legali rappresentanti"},
    {"ATTI.NOTE2", "Annotazioni"},
    {"SOGGETTI.NOTE", "Note da stampare"},
    {"IMMOBILI.DESCRIZIONE", "Descrizione"},
    {"IMMOBILI.NOTE", "Note"},
};

TField *campo(const TDataSet &dataSet, const char *nome)
{
    return dataSet.FieldByName(QLatin1String(nome));
}

bool divisione(const TPratica &pratica)
{
    return campo(pratica.ClientDataSetDATI, "TIPOCONTRATTO")->AsInteger() == kDivisione;
}

// Active is tested first, so a closed dataset counts as having no rows and is not asked whether it
// is empty.
bool haRighe(TDataSet &dataSet)
{
    return dataSet.Active() && !dataSet.IsEmpty();
}

// The municipality of the property: its own in a division project, the
// practice's otherwise.
const TDataSet &ubicazione(const TPratica &pratica)
{
    return divisione(pratica) ? static_cast<const TDataSet &>(pratica.ClientDataSetIMMOBILI)
                              : pratica.ClientDataSetDATI;
}

} // namespace

void cxDBButtonEditVALOREDICHIARATOPropertiesButtonClick(TPratica &pratica)
{
    const auto &calcolatore = DialoghiPraticaRegistrati().EseguiCalcoloValoreOMI;
    if (!calcolatore || !haRighe(pratica.ClientDataSetIMMOBILI))
        return;
    // Both the municipality and the cadastral category must be filled in; the first one missing
    // stops the work with its message, before the calculator is called.
    if (campo(ubicazione(pratica), "COMUNE")->AsString().isEmpty()) {
        Messaggio(QStringLiteral(
            "Per proseguire è necessario specificare il comune di ubicazione dell'immobile"));
        return;
    }
    if (campo(pratica.ClientDataSetIMMOBILI, "CATEGORIA")->AsString().isEmpty()) {
        Messaggio(QStringLiteral(
            "Per proseguire è necessario specificare la categoria catastale dell'immobile"));
        return;
    }
    calcolatore(pratica);
}

void cxDBButtonEditZONAURBANISTICAPropertiesButtonClick(TPratica &pratica)
{
    const auto &zone = DialoghiPraticaRegistrati().EseguiTabellaZoneUrbanistiche;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    if (!zone || !haRighe(immobili))
        return;
    // A negative id means that no municipality was found, and the zone table cannot be opened
    // without one.
    const int comune = IdComuneImmobile(pratica);
    if (comune < 0) {
        Messaggio(QStringLiteral("Per proseguire è necessario inserire il comune in cui è sito "
                                 "l'immobile"));
        return;
    }
    const TDataSet &luogo = ubicazione(pratica);
    const QString titolo = campo(luogo, "COMUNE")->AsString() + QStringLiteral(" (") +
                           campo(luogo, "PROVINCIA")->AsString() + u')';
    // An IDZONA below 1 means no zone chosen yet and is passed as -1: 0 becomes -1, while 7 stays
    // 7.
    const int attuale = campo(immobili, "IDZONA")->AsInteger();
    const QString scelta = zone(comune, titolo, attuale < 1 ? -1 : attuale);
    immobili.Edit();
    // The answer is the id, then §, then the text: "12§Zona B" stores 12 in IDZONA and "Zona B" in
    // ZONATESTO. The split is at the first §, so a later one stays in the text. An empty answer,
    // or one without §, resets the id to 0 and clears the text.
    const qsizetype separatore = scelta.indexOf(u'§');
    if (scelta.isEmpty() || separatore < 0) {
        campo(immobili, "IDZONA")->SetAsInteger(0);
        campo(immobili, "ZONATESTO")->Clear();
    } else {
        campo(immobili, "IDZONA")->SetAsInteger(scelta.left(separatore).toInt());
        campo(immobili, "ZONATESTO")->SetAsString(scelta.mid(separatore + 1));
    }
    immobili.Post();
}

void cxDBButtonEditETAPropertiesButtonClick(TPratica &pratica)
{
    const auto &calcolaEta = CalcoliPraticaRegistrati().EseguiCalcolaEta;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    if (!calcolaEta || !haRighe(immobili))
        return;
    const int eta =
        calcolaEta(campo(pratica.ClientDataSetDATI, "TIPOCONTRATTO")->AsInteger(), nullptr);
    // Zero or a negative age is no result, and the row is not even put in edit.
    if (eta <= 0)
        return;
    // The row is left in edit with the new age; unlike the zone and the GRAFFATI list, it is not
    // posted here.
    immobili.Edit();
    campo(immobili, "ETA")->SetAsInteger(eta);
}

void cxDBButtonEditGRAFFATIPropertiesButtonClick(TPratica &pratica)
{
    const auto &graffate = DialoghiPraticaRegistrati().EseguiParticelleGraffate;
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    if (!graffate || !haRighe(immobili))
        return;
    // The dialog receives the stored list and changes it in place; if it returns false the row
    // stays untouched.
    QString elenco = campo(immobili, "GRAFFATI")->AsString();
    if (!graffate(elenco))
        return;
    immobili.Edit();
    campo(immobili, "GRAFFATI")->SetAsString(elenco);
    // The readable text is derived from the list just stored, so the two fields must be written
    // together or they would disagree.
    campo(immobili, "GRAFFATITESTO")->SetAsString(DescrizioneGraffati(elenco));
    immobili.Post();
}

void cxDBButtonEditTIPODOCCCFPropertiesButtonClick(TPratica &pratica)
{
    const auto &documento = DialoghiPraticaRegistrati().EseguiEstremiDocumento;
    TClientDataSet &soggetti = pratica.ClientDataSetSOGGETTI;
    if (!documento || !haRighe(soggetti))
        return;
    TField *tipo = campo(soggetti, "TIPODOCCCF");
    // The field's display handler is taken off while the dialog works on the row, so that reading
    // the field's text does not go through it. It must be put back on both ways out, hence the
    // catch that restores it and rethrows.
    auto testo = std::exchange(tipo->OnGetText, {});
    try {
        documento(soggetti);
    } catch (...) {
        tipo->OnGetText = std::move(testo);
        throw;
    }
    tipo->OnGetText = std::move(testo);
}

// The comparison ignores case; an unlisted field gives an empty string.
QString CaptionTestoLungo(const QString &cTabellaCampo)
{
    for (const TestoLungo &t : kTestiLunghi)
        if (cTabellaCampo.compare(QLatin1String(t.campo), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.caption);
    return {};
}

void ModificaTestoLungo(TDataSet &dataSet, const QString &cCampo, const QString &cCaption,
                        bool lEditabile)
{
    const auto &editor = DialoghiPraticaRegistrati().EseguiMorvelEditor;
    if (!editor || !haRighe(dataSet))
        return;
    TField *field = dataSet.FieldByName(cCampo);
    // Editing needs the caller's consent and neither the dataset nor the field read-only.
    // Otherwise the editor still opens to show the text.
    lEditabile = lEditabile && !dataSet.ReadOnly && !field->ReadOnly;
    QString testo = field->AsString();
    // The text is written back only if the editor confirms and editing was allowed, so a confirmed
    // read-only view changes nothing.
    if (editor(cCaption, testo, lEditabile) && lEditabile)
        ScriviTestoLungo(*field, testo);
}

void cxDBBlobEditNOTE2PropertiesButtonClick(TPratica &pratica)
{
    MenuItemGENERATESTODAIMMOBILIClick(pratica, &pratica.ClientDataSetATTI);
}

void cxGridRIEPILOGOACCONTIDBTableView1DblClick(TPratica &pratica)
{
    TClientDataSet &acconti = pratica.ClientDataSetACCONTI;
    if (!haRighe(acconti))
        return;
    // The double click flips the flag and leaves the row in edit, without posting it.
    acconti.Edit();
    TField *soggetto = campo(acconti, "SOGGETTOREGISTRO");
    soggetto->SetAsBoolean(!soggetto->AsBoolean());
}

void cxGridVALUTAZIONEIMMOBILIDBTableView1Column1PropertiesButtonClick(TPratica &pratica)
{
    // The append is given only the practice, so the page is set in Vista before the call; it stays
    // set afterwards.
    pratica.Vista.cPagina = QStringLiteral("cxTabSheetVALUTAZIONEIMMOBILI");
    ActionAppendiExecute(pratica);
}

// True lets the cell be edited: when there is no property row, or when the current property has no
// detail rows in DETTAGLIOVALUTAZIONE.
bool cxGridVALUTAZIONEIMMOBILIDBTableView1Editing(TPratica &pratica)
{
    if (!haRighe(pratica.ClientDataSetIMMOBILI))
        return true;
    TClientDataSet righe;
    // The search runs on a clone with its own index and range, so the original dataset keeps its
    // current row and order. The index comes before SetRange, which works on the index fields;
    // equal bounds keep just the rows of this property.
    righe.CloneCursor(&pratica.ClientDataSetDETTAGLIOVALUTAZIONE, true);
    righe.SetIndexFieldNames(QStringLiteral("IDIMMOBILE"));
    const int id = campo(pratica.ClientDataSetIMMOBILI, "IDUNICO")->AsInteger();
    righe.SetRange({id}, {id});
    return righe.IsEmpty();
}

// Only a group that was closed when pressed makes the others close, and only up to a height of 768
// included. At 768, pressing the closed "Proposta di acquisto" returns the other two names; at
// 769, or for a group outside the three, the list is empty.
QStringList GruppiDaChiudere(const QString &cGruppo, bool lChiuso, int nAltezzaSchermo)
{
    if (!lChiuso || nAltezzaSchermo > kAltezzaSchermoPiccolo)
        return {};
    const QStringList gruppi{kProposta, kPreliminare, kDocumenti};
    if (!gruppi.contains(cGruppo))
        return {};
    QStringList altri = gruppi;
    altri.removeAll(cGruppo);
    return altri;
}

void dxNavBar1GroupPress(TPratica &pratica, const QString &cGruppo, bool lChiuso)
{
    // The closing callback is optional; without it the press has no effect on the other groups.
    if (!pratica.Vista.ChiudiGruppo)
        return;
    for (const QString &gruppo : GruppiDaChiudere(cGruppo, lChiuso, pratica.Vista.nAltezzaSchermo))
        pratica.Vista.ChiudiGruppo(gruppo);
}
