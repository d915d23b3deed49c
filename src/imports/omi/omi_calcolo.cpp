/*
 * Computes the normal value of a property from the OMI quotations of its zone, keeping minimum,
 * maximum, K, coefficient and result in the property record, where the window reads them.
 * Inizializza must run first, because it chooses the records through which the other methods reach
 * their fields. A change of semester or zone drops the loaded quotations, and cxButtonPRELEVAClick
 * loads new ones and opens the calculation. From then on a changed calculation field leads to
 * FieldOMIChange, which looks for a quotation, stores its figures and has the value computed. The
 * field handlers are detached during those writes, which would otherwise set them off again.
 */
#include "imports/omi/omi_calcolo.h"

#include "common/clessidra.h"
#include "common/formato_italiano.h"
#include "common/global_settings.h"
#include "imports/omi/omi_pagine.h"
#include "platform/system/file_helpers.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/document/crea_archivi.h"
#include "practice/document/pratica.h"
#include "practice/fields/gestori_form.h"
#include "practice/fields/macro_campo.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace
{

// With this TIPOCONTRATTO the municipality is read from the property record instead of
// ClientDataSetDATI.
constexpr int kDivisione = 4;
// SemestriOmi compares with a strict "greater than", so this file itself is left out while
// ZONE2013.02.CDS is accepted.
const QString kPrimoSemestreEscluso = QStringLiteral("ZONE2013.01.CDS");

// The calculator's handlers detached while one of them writes, so that its
// own writes start no further handling; attached again however it ends.
class EventiSospesi
{
public:
    // Guards must not be nested: the destructor attaches the handlers whatever their state was
    // before, so an inner guard would end the suspension of the outer one too early.
    explicit EventiSospesi(TCalcoloValoreOMI &calcolo) : fCalcolo(calcolo)
    {
        fCalcolo.ScollegaEventiCampi();
    }
    ~EventiSospesi() { fCalcolo.CollegaEventiCampi(); }
    EventiSospesi(const EventiSospesi &) = delete;
    EventiSospesi &operator=(const EventiSospesi &) = delete;

private:
    TCalcoloValoreOMI &fCalcolo;
};

// A change to these fields makes the loaded quotations stale, while a change to those of the
// second list calls for a new calculation. Fields that are results, such as OMIVALORE and
// OMIFATTOREK, are in neither list.
const char *const kCampiSemestre[] = {"OMICODICEZONA", "OMISEMESTRE"};
const char *const kCampiCalcolo[] = {"OMITIPOLOGIA", "OMINUOVACOSTRUZIONE", "OMISTATO",
                                     "OMIVALMIN",    "OMIVALMAX",           "OMIPIANO",
                                     "OMISUPMQ"};

// The code of an equivalence search's answer (factor, CR LF, code).
QString codiceEquivalente(const QString &cRisposta)
{
    // Takes what follows the first separator: "1.2", CR LF, "08" gives "08", and an answer that
    // ends at the separator gives an empty string.
    return cRisposta.section(QStringLiteral("\r\n"), 1);
}

QString testoFattore(double f)
{
    // The shortest form that reads back as the same double, so 1.2 does not become a long run of
    // digits. QString::number writes a point whatever the locale, hence the replacement.
    return QString::number(f, 'g', QLocale::FloatingPointShortest)
        .replace(u'.', SeparatoreDecimale);
}

} // namespace

QString DescrizioneSemestreOmi(const QString &cFile)
{
    // Works by position: in "ZONE2014.02.CDS" the year is at 4 to 7 and the semester at 9 and 10.
    // The conversion to int drops the leading zero of "02".
    return QString::number(cFile.mid(9, 2).toInt()) + QStringLiteral("° semestre ") +
           QString::number(cFile.mid(4, 4).toInt());
}

std::vector<VoceSemestreOmi> SemestriOmi()
{
    // The folder's name may be in another case on disk, which matters on case-sensitive file
    // systems.
    const QString cartella = platform::resolveCaseInsensitive(SystemPath, QStringLiteral("OMI"));
    QStringList nomi;
    // Names are compared in upper case but kept as found on disk, since they are used later to
    // open the files.
    for (const QString &nome : QDir(cartella).entryList(QDir::Files))
        if (nome.toUpper().startsWith(QLatin1String("ZONE")) &&
            nome.toUpper().endsWith(QLatin1String(".CDS")) &&
            nome.toUpper() > kPrimoSemestreEscluso)
            nomi << nome;
    // Year and semester have a fixed width in the name, so descending text order is newest first.
    // SemestreIniziale and caricaZoneComune rely on that order.
    std::sort(nomi.begin(), nomi.end(),
              [](const QString &a, const QString &b) { return a.toUpper() > b.toUpper(); });
    std::vector<VoceSemestreOmi> voci;
    for (const QString &nome : nomi)
        voci.push_back({nome, DescrizioneSemestreOmi(nome)});
    return voci;
}

double ValoreUnitario(bool lResidenziale, double nMin, double nMax, double nK)
{
    // With 1000, 1400 and K 0.25 a residential category gives 1000 + 400 * 0.25 = 1100; the others
    // ignore K and give 1200.
    return lResidenziale ? nMin + (nMax - nMin) * nK : (nMin + nMax) / 2;
}

double ValoreTotale(double nUnitario, double nSuperficie, bool lNuova, const QString &cStato)
{
    const double valore = nUnitario * nSuperficie;
    // For example 1200 per unit on an area of 80 gives 96000, and 124800 for a new building in
    // state "NORMALE".
    return lNuova && cStato.toUpper() == QLatin1String("NORMALE") ? valore * 1.3 : valore;
}

PassiValoreOmi PassiValoreNormale(const TDataSet &immobile)
{
    // Nothing is written to the record here, so the reports can call this without starting a
    // calculation.
    const auto numero = [&](const char *nome) {
        return immobile.FieldByName(QLatin1String(nome))->AsFloat();
    };
    PassiValoreOmi p;
    const QString piano = immobile.FieldByName(QStringLiteral("OMIPIANO"))->AsString();
    p.residenziale =
        CategoriaResidenziale(immobile.FieldByName(QStringLiteral("CATEGORIA"))->AsString());
    p.min = numero("OMIVALMIN");
    p.max = numero("OMIVALMAX");
    p.superficie = numero("OMISUPMQ");
    // k1 and k2 are worked out again from area and floor to show the steps; the value below
    // depends on the stored K, not on these two.
    p.k1 = CoefficienteSuperficie(p.superficie);
    p.k2 = CoefficientePiano(piano);
    p.k = numero("OMIFATTOREK");
    p.unitario = ValoreUnitario(p.residenziale, p.min, p.max, p.k);
    const double coefficiente = numero("OMICOEFFCORRETTIVO");
    p.coefficiente = coefficiente > 0 ? coefficiente : 1;
    p.corretto = p.unitario * p.coefficiente;
    const QString stato = immobile.FieldByName(QStringLiteral("OMISTATO"))->AsString();
    p.nuovaCostruzione = immobile.FieldByName(QStringLiteral("OMINUOVACOSTRUZIONE"))->AsBoolean() &&
                         stato.toUpper() == QLatin1String("NORMALE");
    // The unit value passed on is the corrected one, so the coefficient is already in it and the
    // 1.3 comes on top.
    p.valore = ValoreTotale(p.corretto, p.superficie, p.nuovaCostruzione, stato);
    return p;
}

TCalcoloValoreOMI::TCalcoloValoreOMI(TPratica *pratica) : fPraticaForm(pratica)
{
    ClientDataSetDATI_TEMP.Name = QStringLiteral("ClientDataSetDATI_TEMP");
    ClientDataSetIMMOBILI_TEMP.Name = QStringLiteral("ClientDataSetIMMOBILI_TEMP");
}

TCalcoloValoreOMI::~TCalcoloValoreOMI()
{
    // The handlers capture this object, and the practice's record can outlive it. Left attached,
    // they would be called on a destroyed calculator.
    ScollegaEventiCampi();
}

TField *TCalcoloValoreOMI::campo(const char *nome) const
{
    return DataSourceIMMOBILE->FieldByName(QLatin1String(nome));
}

QString TCalcoloValoreOMI::testo(const char *nome) const
{
    return campo(nome)->AsString();
}

QString TCalcoloValoreOMI::codiceZona() const
{
    return testo("OMICODICEZONA");
}

void TCalcoloValoreOMI::aggiorna()
{
    if (OnAggiorna)
        OnAggiorna();
}

void TCalcoloValoreOMI::Inizializza()
{
    // With a practice the calculator works directly on its records; without one it builds
    // temporary records and lets the user choose municipality and category.
    if (fPraticaForm) {
        TPratica &p = *fPraticaForm;
        const bool divisione =
            p.ClientDataSetDATI.FieldByName(QStringLiteral("TIPOCONTRATTO"))->AsInteger() ==
            kDivisione;
        // The cast gives both branches of the conditional a common pointer type.
        DataSourceCOMUNE =
            divisione ? static_cast<TDataSet *>(&p.ClientDataSetIMMOBILI) : &p.ClientDataSetDATI;
        DataSourceIMMOBILE = &p.ClientDataSetIMMOBILI;
        GruppoZonaAbilitato = true;
    } else {
        CreaArchivioDati(&ClientDataSetDATI_TEMP, {});
        CreaArchivioImmobili(&ClientDataSetIMMOBILI_TEMP, {});
        // These two handlers belong to the temporary records alone and stay attached during a
        // calculation, as ScollegaEventiCampi does not touch them.
        ClientDataSetDATI_TEMP.FieldByName(QStringLiteral("COMUNE"))->OnChange = [this](TField &f) {
            FieldCOMUNEChange(f);
        };
        ClientDataSetIMMOBILI_TEMP.FieldByName(QStringLiteral("CATEGORIA"))->OnChange =
            [this](TField &f) { FieldCATEGORIAChange(f); };
        for (int i = 0; i < ClientDataSetIMMOBILI_TEMP.FieldCount(); ++i) {
            TField *f = ClientDataSetIMMOBILI_TEMP.Fields(i);
            if (f->DataType() == ftBCD)
                f->OnGetText = [](TField &field, QString &text, bool display) {
                    TestoNumeroCampo(field, text, display);
                };
        }
        DataSourceCOMUNE = &ClientDataSetDATI_TEMP;
        DataSourceIMMOBILE = &ClientDataSetIMMOBILI_TEMP;
        ComuneModificabile = true;
        CaricaZoneVisibile = true;
    }
    // The order matters from here on: the handlers need DataSourceIMMOBILE, the scan of the zones
    // needs Semestri, and the last call replaces the zones left by that scan with those of the
    // semester stored in the record.
    CollegaEventiCampi();
    Semestri = SemestriOmi();
    caricaZoneComune();
    FieldSEMESTREChange(*campo("OMISEMESTRE"));
}

void TCalcoloValoreOMI::caricaZoneComune()
{
    const QString comune = DataSourceCOMUNE->FieldByName(QStringLiteral("COMUNE"))->AsString();
    const QString provincia =
        DataSourceCOMUNE->FieldByName(QStringLiteral("PROVINCIA"))->AsString();
    // Cleared first, so that a municipality without zones does not inherit the semester found for
    // the previous one.
    fSemestreConZone.clear();
    // The loop goes on after the first match, so CaricaZoneComune is called for every semester.
    // Since the list runs from the newest, the isEmpty test below keeps the newest one that has
    // zones.
    for (const VoceSemestreOmi &s : Semestri) {
        const QString file = FileZoneOmi(s.valore);
        omi.CaricaZoneComune(file, comune, provincia);
        // The zones are those of this semester only when its file loaded.
        TClientDataSet &zone = omi.ClientDataSetZONE;
        if (fSemestreConZone.isEmpty() && zone.Active() && zone.FileName == file &&
            zone.RecordCount() > 0)
            fSemestreConZone = s.valore;
    }
}

QString TCalcoloValoreOMI::SemestreIniziale() const
{
    if (!fSemestreConZone.isEmpty())
        return fSemestreConZone;
    return Semestri.empty() ? QString() : Semestri.front().valore;
}

void TCalcoloValoreOMI::CollegaEventiCampi()
{
    // Each handler captures this object, which is why attaching and detaching must go through the
    // same two lists.
    for (const char *nome : kCampiSemestre)
        campo(nome)->OnChange = [this](TField &f) { FieldSEMESTREChange(f); };
    for (const char *nome : kCampiCalcolo)
        campo(nome)->OnChange = [this](TField &f) { FieldOMIChange(f); };
}

void TCalcoloValoreOMI::ScollegaEventiCampi()
{
    // Also reached from the destructor, when Inizializza may not have run or the record may
    // already be closed; there are no fields to detach from then.
    if (!DataSourceIMMOBILE || !DataSourceIMMOBILE->Active())
        return;
    for (const char *nome : kCampiSemestre)
        campo(nome)->OnChange = nullptr;
    for (const char *nome : kCampiCalcolo)
        campo(nome)->OnChange = nullptr;
}

void TCalcoloValoreOMI::caricaZoneSemestre(const QString &cSemestre)
{
    TClientDataSet &zone = omi.ClientDataSetZONE;
    // Closed before the file is looked for, so a missing file leaves no zones at all rather than
    // those of another semester.
    zone.Close();
    const QString file = FileZoneOmi(cSemestre);
    if (!QFileInfo::exists(file))
        return;
    zone.LoadFromFile(file);
    zone.IndexDefs.Clear();
    // CODICECOMUNE must stay the first field of the index, because the range set below selects on
    // it alone.
    zone.IndexDefs.Add(QStringLiteral("PrimaryIndex"),
                       QStringLiteral("CODICECOMUNE;CODICE;IDUNICO"), ixPrimary | ixUnique);
    zone.SetIndexName(QStringLiteral("PrimaryIndex"));
    zone.Open();
    const QVariant codice = archiviCondivisi().ClientDataSetCOMUNI.Lookup(
        QStringLiteral("COMUNE"),
        DataSourceCOMUNE->FieldByName(QStringLiteral("COMUNE"))->AsString(),
        QStringLiteral("CODICE"));
    // The range needs the municipality's code, while the record holds its name; it is set when the
    // archive gives a code for that name.
    if (codice.isValid() && !codice.isNull())
        zone.SetRange({codice.toString()}, {codice.toString()});
}

void TCalcoloValoreOMI::FieldSEMESTREChange(TField &sender)
{
    const EventiSospesi sospesi(*this);
    GruppoCalcoloAbilitato = false;
    StampaAbilitata = false;
    Avviso.clear();
    // The quotations were loaded for the previous zone and semester. Closing them and disabling
    // the group makes the user load them again before any calculation.
    omi.ClientDataSetVALORI.Close();
    // A change of zone also arrives here, but the zones in memory are still right then, so they
    // are reloaded just for a semester.
    if (sender.FieldName() == QLatin1String("OMISEMESTRE") && !sender.AsString().isEmpty())
        caricaZoneSemestre(sender.AsString());
    aggiorna();
}

void TCalcoloValoreOMI::FieldCOMUNEChange(TField &sender)
{
    // Comes before the check made by FieldCATEGORIAChange, which wants the province as well as the
    // municipality.
    TrovaProvincia(QStringLiteral("COMUNE;PROVINCIA"), *sender.DataSet());
    GruppoZonaAbilitato = false;
    GruppoCalcoloAbilitato = false;
    // The handler ignores its argument; the field is passed to satisfy the signature. It also
    // refreshes the window.
    FieldCATEGORIAChange(*campo("CATEGORIA"));
}

void TCalcoloValoreOMI::FieldCATEGORIAChange(TField &)
{
    const auto pieno = [](TDataSet &d, const char *nome) {
        return !d.FieldByName(QLatin1String(nome))->AsString().isEmpty();
    };
    CaricaZoneAbilitato = pieno(*DataSourceCOMUNE, "COMUNE") &&
                          pieno(*DataSourceCOMUNE, "PROVINCIA") &&
                          pieno(*DataSourceIMMOBILE, "CATEGORIA");
    aggiorna();
}

void TCalcoloValoreOMI::cxButtonPRELEVAZONEClick()
{
    {
        const Clessidra clessidra;
        caricaZoneComune();
    }
    GruppoZonaAbilitato = true;
    // Municipality and category are locked from now on, so the zones in memory keep matching the
    // record.
    CaricaZoneAbilitato = false;
    ComuneModificabile = false;
    if (!Semestri.empty()) {
        DataSourceIMMOBILE->Edit();
        // The handlers are attached here, so this write leads to FieldSEMESTREChange, which loads
        // the zones of the chosen semester.
        campo("OMISEMESTRE")->SetAsString(SemestreIniziale());
        DataSourceIMMOBILE->Post();
    }
    aggiorna();
}

void TCalcoloValoreOMI::cxButtonPRELEVAClick()
{
    {
        const Clessidra clessidra;
        omi.PrelevaValori(testo("OMISEMESTRE"), codiceZona());
    }
    TClientDataSet &valori = omi.ClientDataSetVALORI;
    // A zone without quotations leaves both the calculation and the print menu disabled.
    GruppoCalcoloAbilitato = valori.Active() && !valori.IsEmpty();
    StampaAbilitata = GruppoCalcoloAbilitato;
    // The zone field stands for "nothing in particular changed": typology and coefficient are
    // written again, the state is kept, and TrovaOttimo is not tried.
    if (GruppoCalcoloAbilitato)
        FieldOMIChange(*campo("OMICODICEZONA"));
    aggiorna();
}

// The quotations of the zone are scanned in index order; each test below
// names the rows it wants.
namespace
{

struct RigaValore {
    QString tipologia, stato;
    double min = 0, max = 0;
};

// Returns a copy of the first row accepted, so the caller may go on using it after the cursor
// moves. The scan itself moves the cursor of the table.
template <typename Test>
std::optional<RigaValore> cercaValore(TClientDataSet &valori, const QString &cZona, Test test)
{
    if (!valori.Active())
        return std::nullopt;
    for (valori.First(); !valori.Eof(); valori.Next()) {
        RigaValore r{valori.FieldByName(QStringLiteral("IDTIPOLOGIA"))->AsString(),
                     valori.FieldByName(QStringLiteral("STATO"))->AsString(),
                     valori.FieldByName(QStringLiteral("MIN"))->AsFloat(),
                     valori.FieldByName(QStringLiteral("MAX"))->AsFloat()};
        // The zone is checked before the test, so a test that collects rows sees those of the zone
        // alone.
        if (valori.FieldByName(QStringLiteral("IDZONA"))->AsString() == cZona && test(r))
            return r;
    }
    return std::nullopt;
}

} // namespace

bool TCalcoloValoreOMI::haQuotazione(const QString &cCodice, const QString &cStato)
{
    // Typology and state must match exactly, case included.
    return cercaValore(
               omi.ClientDataSetVALORI, codiceZona(),
               [&](const RigaValore &r) { return r.tipologia == cCodice && r.stato == cStato; })
        .has_value();
}

double TCalcoloValoreOMI::valoreMinimo(const QString &cCodice)
{
    // Takes the first row of the typology in any state. The 0 of a missing one is what
    // TipologiaEquivalente reads as not quoted.
    const auto r = cercaValore(omi.ClientDataSetVALORI, codiceZona(),
                               [&](const RigaValore &r) { return r.tipologia == cCodice; });
    return r ? r->min : 0;
}

void TCalcoloValoreOMI::riempiEquivalenze()
{
    // The values belong to one zone, so they must be refreshed before each equivalence search.
    for (TOmi &t : Omi)
        t.Valore = valoreMinimo(t.cIDTipo);
}

void TCalcoloValoreOMI::cxDBComboBoxOMITIPOLOGIAPropertiesInitPopup()
{
    const QString categoria = testo("CATEGORIA");
    const int classe = ClasseCategoriaOmi(categoria);
    ElencoTipologie.clear();
    for (const QString &codice : TipologieCategoriaOmi(categoria)) {
        // With a negative class there is no equivalence to look for, so the typology is offered
        // without checking that it is quoted.
        if (classe < 0 || cercaValore(omi.ClientDataSetVALORI, codiceZona(),
                                      [&](const RigaValore &r) { return r.tipologia == codice; })) {
            ElencoTipologie << DescrizioneTipologiaOmi(codice);
            continue;
        }
        riempiEquivalenze();
        const QString equivalente = codiceEquivalente(TipologiaEquivalente(classe));
        if (!equivalente.isEmpty())
            ElencoTipologie << DescrizioneTipologiaOmi(equivalente);
    }
}

void TCalcoloValoreOMI::cxDBComboBoxOMITIPOLOGIAPropertiesCloseUp(const QString &cVecchio)
{
    // The field still holds its old value, so its own handler has not run for this drop-down; the
    // calculation is started here instead.
    if (testo("OMITIPOLOGIA") == cVecchio)
        FieldOMIChange(*campo("OMITIPOLOGIA"));
}

void TCalcoloValoreOMI::cxDBComboBoxOMISTATOPropertiesInitPopup()
{
    CaricaStati(CodiceTipologiaEsatto(testo("OMITIPOLOGIA")));
}

QString TCalcoloValoreOMI::CaricaStati(const QString &cCodice)
{
    ElencoStati.clear();
    std::vector<QString> stati;
    const QString zona = codiceZona();
    // The test returns false for every row on purpose, which makes the scan run to the end while
    // it collects the states.
    cercaValore(omi.ClientDataSetVALORI, zona, [&](const RigaValore &r) {
        if (r.tipologia == cCodice)
            stati.push_back(r.stato);
        return false;
    });
    for (const QString &s : stati)
        if (!ElencoStati.contains(s, Qt::CaseInsensitive))
            ElencoStati << s;
    // Gives the editor something to choose; the state returned below is still empty in this case.
    if (stati.empty())
        ElencoStati << QStringLiteral("NORMALE");
    // The second letter tells a state written in capitals. "NORMALE" then "Ottimo" returns the
    // first, "Ottimo" then "NORMALE" returns the second row, and "Ottimo" alone returns an empty
    // string.
    if (!stati.empty() && !stati[0].isEmpty() && stati[0].size() > 1 && stati[0][1] >= u'A' &&
        stati[0][1] <= u'Z')
        return stati[0];
    return stati.size() > 1 ? stati[1] : QString();
}

QString TCalcoloValoreOMI::TipologiaEquivalente(int c)
{
    double f = 1;
    QString codice;
    const auto posizione = [this](int p) -> const TOmi & { return Omi[size_t(p - 1)]; };
    const auto prendi = [&](int i) {
        f = FattoreEquivalenzaOmi(Omi, c, i);
        codice = posizione(i).cIDTipo;
    };
    // When the class has a value of its own nothing is searched, and the answer is factor 1 with
    // an empty code.
    if (posizione(c).Valore == 0) {
        // Higher positions are tried before lower ones, nearest first: from class 2 with only 1
        // and 4 quoted, 4 is taken. A code once found stops both loops.
        for (int i = c + 1; i <= 5 && codice.isEmpty(); ++i)
            if (posizione(i).Valore != 0)
                prendi(i);
        for (int i = c - 1; i >= 1 && codice.isEmpty(); --i)
            if (posizione(i).Valore != 0)
                prendi(i);
    }
    return testoFattore(f) + QStringLiteral("\r\n") + codice;
}

double TCalcoloValoreOMI::FattoreTipologia(const QString &cCategoria, const QString &cCodice) const
{
    const int classe = ClasseCategoriaOmi(cCategoria);
    const int posizione = PosizioneEquivalenzaOmi(Omi, cCodice);
    // Position 0 means that the code is not in the equivalence table.
    if (classe < 1 || posizione == 0 || TipologieCategoriaOmi(cCategoria).contains(cCodice))
        return 1;
    return FattoreEquivalenzaOmi(Omi, classe, posizione);
}

bool TCalcoloValoreOMI::ApplicaTipologia(const QString &cCampo)
{
    const QString categoria = testo("CATEGORIA");
    const QString codice = CodiceTipologiaEsatto(testo("OMITIPOLOGIA"));
    const int d = ClasseTipologia(codice);
    QString s = testo("OMISTATO");
    // An empty state is replaced by the default one for the search; AssegnaQuotazione writes it to
    // the record just when the typology is what changed.
    if (s.isEmpty())
        s = CaricaStati(codice);
    ElencoTipologie.clear();
    QString usato;
    // A typology of class -1 has no place in the equivalence search. It goes on even when not
    // quoted, because AssegnaQuotazione has its own substitutes for some of these codes.
    if (haQuotazione(codice, s) || d == -1) {
        usato = codice;
    } else {
        riempiEquivalenze();
        usato = codiceEquivalente(TipologiaEquivalente(d));
        // Also empty when position d has a value itself: the search looks at any state, whereas
        // the test above asked for this one.
        if (usato.isEmpty())
            return false;
        if (s.isEmpty())
            s = CaricaStati(usato);
    }
    ElencoTipologie << DescrizioneTipologiaOmi(usato);
    // The record may already hold an equivalent found by an earlier search
    // or chosen in the list: its factor is the category's all the same.
    const double c = CoefficienteCategoria(categoria) * FattoreTipologia(categoria, usato);
    return AssegnaQuotazione(cCampo, usato, false, c, s);
}

bool TCalcoloValoreOMI::AssegnaQuotazione(const QString &cCampo, const QString &cCodice,
                                          bool lRipiego, double x, const QString &cStato)
{
    const auto riga = cercaValore(omi.ClientDataSetVALORI, codiceZona(), [&](const RigaValore &r) {
        return r.tipologia == cCodice && r.stato == cStato;
    });
    if (riga) {
        DataSourceIMMOBILE->Edit();
        // A change of state must not disturb the typology and its coefficient, so just minimum and
        // maximum are replaced.
        if (cCampo != QLatin1String("OMISTATO")) {
            // A substitute lends its figures and its coefficient, but the record keeps the
            // typology it had.
            if (!lRipiego)
                campo("OMITIPOLOGIA")->SetAsString(DescrizioneTipologiaOmi(cCodice));
            campo("OMICOEFFCORRETTIVO")->SetAsFloat(x);
        }
        if (cCampo == QLatin1String("OMITIPOLOGIA"))
            campo("OMISTATO")->SetAsString(cStato);
        campo("OMIVALMIN")->SetAsFloat(riga->min);
        campo("OMIVALMAX")->SetAsFloat(riga->max);
        DataSourceIMMOBILE->Post();
        return true;
    }
    // Stopping at a substitute keeps the recursion one level deep; otherwise "07" and "08" would
    // call each other without end.
    if (cStato.isEmpty() || lRipiego)
        return false;
    // Parking typologies borrow from each other, each with its own factor.
    std::vector<std::pair<const char *, double>> prove;
    // With x = 1, "07" tries "08" at 1.2 and then "09" at 1.44, while "09" tries "08" at about
    // 0.83 and then "07" at about 0.69.
    if (cCodice == QLatin1String("07"))
        prove = {{"08", x * 1.2}, {"09", x * 1.2 * 1.2}};
    else if (cCodice == QLatin1String("08"))
        prove = {{"07", x / 1.2}, {"09", x * 1.2}};
    else if (cCodice == QLatin1String("09"))
        prove = {{"08", x / 1.2}, {"07", x / 1.2 / 1.2}};
    else if (cCodice == QLatin1String("15"))
        prove = {{"07", x}};
    // The search ends at the first substitute that is quoted, so the order of the list is the
    // order of preference.
    return std::any_of(prove.begin(), prove.end(), [&](const auto &prova) {
        return AssegnaQuotazione(cCampo, QLatin1String(prova.first), true, prova.second, cStato);
    });
}

void TCalcoloValoreOMI::TrovaOttimo()
{
    if (!campo("OMINUOVACOSTRUZIONE")->AsBoolean())
        return;
    const QString codice = CodiceTipologiaEsatto(testo("OMITIPOLOGIA"));
    if (codice.isEmpty())
        return;
    const auto riga = cercaValore(omi.ClientDataSetVALORI, codiceZona(), [&](const RigaValore &r) {
        return r.tipologia == codice &&
               r.stato.compare(QLatin1String("OTTIMO"), Qt::CaseInsensitive) == 0;
    });
    if (!riga)
        return;
    DataSourceIMMOBILE->Edit();
    // The state is written as the table spells it, because AssegnaQuotazione compares it exactly.
    campo("OMISTATO")->SetAsString(riga->stato);
    DataSourceIMMOBILE->Post();
    // Passing OMISTATO keeps typology and coefficient as they are, so the 0 given as coefficient
    // is not stored.
    AssegnaQuotazione(QStringLiteral("OMISTATO"), codice, false, 0, riga->stato);
}

void TCalcoloValoreOMI::FieldOMIChange(TField &sender)
{
    const EventiSospesi sospesi(*this);
    if (testo("OMITIPOLOGIA").isEmpty() || testo("OMISTATO").isEmpty()) {
        aggiorna();
        return;
    }
    const QString nome = sender.FieldName();
    // Must come before the value is computed, since it stores the minimum, maximum and coefficient
    // that the computation reads.
    if (!ApplicaTipologia(nome)) {
        SenzaQuotazione();
        aggiorna();
        return;
    }
    Avviso.clear();
    if (nome == QLatin1String("OMINUOVACOSTRUZIONE"))
        TrovaOttimo();
    CalcolaValoreNormale();
    aggiorna();
}

void TCalcoloValoreOMI::SenzaQuotazione()
{
    // Runs with the handlers detached by FieldOMIChange; emptying OMIVALMIN would otherwise start
    // another calculation.
    DataSourceIMMOBILE->Edit();
    for (const char *nome : {"OMIVALMIN", "OMIVALMAX", "OMIVALORE"})
        campo(nome)->Clear();
    DataSourceIMMOBILE->Post();
    Avviso = QStringLiteral("La zona non ha quotazioni OMI per la tipologia e lo stato scelti: "
                            "il valore normale non è calcolato.");
}

void TCalcoloValoreOMI::CalcolaValoreNormale()
{
    const QString categoria = testo("CATEGORIA");
    const QString piano = testo("OMIPIANO");
    // The floor is required except for category "C/6"; without it the method returns and leaves
    // the record untouched.
    if (piano.isEmpty() && categoria != QLatin1String("C/6"))
        return;
    DataSourceIMMOBILE->Edit();
    // K has to be in the record before the next step, because PassiValoreNormale reads the stored
    // one. Other categories use the average and need no K.
    if (CategoriaResidenziale(categoria))
        campo("OMIFATTOREK")->SetAsFloat(FattoreK(campo("OMISUPMQ")->AsFloat(), piano));
    campo("OMIVALORE")->SetAsFloat(PassiValoreNormale(*DataSourceIMMOBILE).valore);
    DataSourceIMMOBILE->Post();
}

void TCalcoloValoreOMI::Conferma()
{
    nResult = campo("OMIVALORE")->AsFloat();
}
