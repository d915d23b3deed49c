/*
 * Reads a RUVEL or RUVELX file into working tables and copies the chosen rows into a practice.
 * EseguiImportaRuvel picks the reader by extension, reports errors and warnings, then hands the
 * importer to the form. ImportaDati appends the parties first, noting the number the practice
 * gives each one, then the properties, whose shares are rewritten with those numbers. Rows already
 * posted stay if a later one fails.
 */
#include "imports/successions/importa_ruvel.h"

#include "imports/successions/importa_ruvel_form.h"
#include "imports/successions/ruvel_modello4.h"
#include "imports/successions/ruvel_telematico.h"

#include "common/clessidra.h"
#include "common/dataset_helpers.h"
#include "common/messaggi.h"
#include "practice/document/pratica.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/shares/quote.h"
#include "practice/window/pagine_pratica.h"

#include <QFile>
#include <QFileInfo>

#include <map>

namespace
{

const QString kNessunDato =
    QStringLiteral("Il file selezionato non contiene dati relativi a soggetti ed immobili");

TField *campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QLatin1String(nome));
}

// The row is posted even when a later step fails: what was appended stays.
void posta(TDataSet &d)
{
    if (d.State() == dsEdit || d.State() == dsInsert)
        d.Post();
}

} // namespace

// Both readers call this first, because they write into the tables it creates. The share option
// and the base number are set before the tables are made.
void TImportaRuvel::preparaLettura()
{
    Tabelle.lImportaQuote = lImportaQuote;
    Tabelle.nBaseNumerazione = 0;
    // Without a practice, or when shares are not imported, the base stays 0. With shares, a
    // practice whose next number is 7 gives base 6.
    if (fPraticaForm) {
        TClientDataSet &soggetti = fPraticaForm->ClientDataSetSOGGETTI;
        DataSetAttivo(&soggetti);
        // The first party imported takes the number the practice gives next.
        if (lImportaQuote)
            Tabelle.nBaseNumerazione = int(soggetti.NextAutoIncValue()) - 1;
    }
    Tabelle.CreaTabelleImportazione();
}

bool TImportaRuvel::LeggiModello4()
{
    const Clessidra clessidra;
    preparaLettura();
    QFile file(cFileName);
    // A file that cannot be opened is turned into the reading error that EseguiImportaRuvel
    // catches and shows.
    if (!file.open(QIODevice::ReadOnly))
        throw ErroreLetturaRuvel(PrefissoLetturaImpossibile + file.errorString());
    LeggiRigheModello4(file.readAll(), Tabelle);
    return Tabelle.Trovati();
}

bool TImportaRuvel::LeggiModelloTelematico()
{
    const Clessidra clessidra;
    preparaLettura();
    LeggiArchivioTelematico(cFileName, Tabelle);
    return Tabelle.Trovati();
}

void TImportaRuvel::NascondiRinunciatari(bool lNascondi)
{
    TClientDataSet &soggetti = Tabelle.ClientDataSetSOGGETTI;
    // The filter acts on the same dataset that ImportaDati walks, so rows hidden here are also
    // passed over by the import, even when marked for it.
    soggetti.SetFilter(lNascondi ? QStringLiteral("TIPOSOGGETTO<>'2'") : QString());
    soggetti.SetFiltered(lNascondi);
}

void TImportaRuvel::CambiaTipo()
{
    TClientDataSet &soggetti = Tabelle.ClientDataSetSOGGETTI;
    // In a TDataSet, Edit on an empty set starts a new row, so without this test a blank party
    // would be added.
    if (soggetti.IsEmpty())
        return;
    TField *tipo = campo(soggetti, "TIPO");
    soggetti.Edit();
    // "2" becomes "1", and anything else, a blank included, becomes "2".
    tipo->SetAsString(tipo->AsString() == QLatin1String("2") ? QStringLiteral("1")
                                                             : QStringLiteral("2"));
    soggetti.Post();
}

void TImportaRuvel::ImportaDati()
{
    if (!fPraticaForm)
        return;
    // Asked only when shares are imported, since the answer is used only in that branch, and
    // before updates are suspended and controls disabled. No is the default button.
    const bool lValoreStimato =
        lImportaQuote &&
        DomandaSiNo(
            QStringLiteral("Attribuire agli immobili il valore catastale come valore stimato?"),
            platform::Button::No);
    TPratica &pratica = *fPraticaForm;
    TClientDataSet &soggettiPratica = pratica.ClientDataSetSOGGETTI;
    TClientDataSet &immobiliPratica = pratica.ClientDataSetIMMOBILI;
    TClientDataSet &soggetti = Tabelle.ClientDataSetSOGGETTI;
    TClientDataSet &immobili = Tabelle.ClientDataSetIMMOBILI;

    const Clessidra clessidra;
    // The objects from here to c4 last until the method ends and are destroyed in reverse order,
    // also when an exception leaves it. Their order of declaration is therefore part of the logic.
    const AggiornamentoSospeso sospeso(pratica);
    GestoriCampiStaccati gestori;
    gestori.stacca(immobiliPratica, QStringLiteral("CATASTO"));
    gestori.stacca(immobiliPratica, QStringLiteral("CALVALORECATASTALE"));
    const ScorrimentoFinale finale(immobiliPratica);
    const EventoStaccato scorrimento(immobiliPratica.AfterScroll);
    const ControlliDisabilitati c1(soggettiPratica), c2(immobiliPratica), c3(soggetti),
        c4(immobili);

    // The wizard's party numbers and the numbers the practice gave them.
    std::map<int, int> numeri;
    for (soggetti.First(); !soggetti.Eof(); soggetti.Next()) {
        if (!campo(soggetti, "IMPORT")->AsBoolean())
            continue;
        try {
            CopiaRecord(soggetti, soggettiPratica, true, false);
            // These assignments follow CopiaRecord so that they replace whatever the copy put in
            // the same fields.
            campo(soggettiPratica, "TIPO")->SetAsInteger(campo(soggetti, "TIPO")->AsInteger());
            campo(soggettiPratica, "NATURA")->SetAsString(QStringLiteral("PERSONA FISICA"));
            campo(soggettiPratica, "NAZIONEDIRES")->SetAsString(QStringLiteral("italiana"));
            // The number the post gives the row, read before: a list that
            // shows one side only leaves the row when it is of the other.
            const int nNumero = int(soggettiPratica.NextAutoIncValue());
            soggettiPratica.Post();
            // Noted only after the post has succeeded, so the map holds no party that is missing
            // from the practice. If the wizard's parties are 7, 8 and 9, 8 is not marked and the
            // practice goes on from 7, the map is 7 to 7 and 9 to 8.
            numeri[campo(soggetti, "IDUNICO")->AsInteger()] = nNumero;
        } catch (...) {
            // Only the row in progress is given up; the exception then goes on to the caller and
            // ends the import.
            soggettiPratica.Cancel();
            throw;
        }
    }

    // The properties come after all the parties because QuotePerPratica needs the complete map of
    // numbers.
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        if (!campo(immobili, "IMPORT")->AsBoolean())
            continue;
        try {
            CopiaRecord(immobili, immobiliPratica, true, false);
            if (!lImportaQuote) {
                // Without imported shares the coded field is emptied and the text gets the fixed
                // wording, so the two do not disagree.
                campo(immobiliPratica, "QUOTE")->Clear();
                campo(immobiliPratica, "QUOTETESTO")->SetAsString(PartiUguali);
            } else {
                QString cQuote, cTesto;
                Tabelle.QuotePerPratica(campo(immobili, "QUOTE")->AsString(), numeri, cQuote,
                                        cTesto);
                campo(immobiliPratica, "QUOTE")->SetAsString(cQuote);
                campo(immobiliPratica, "QUOTETESTO")->SetAsString(cTesto);
                if (lValoreStimato)
                    campo(immobiliPratica, "VALORESTIMATO")
                        ->SetAsVariant(campo(immobili, "VALORECATASTALE")->AsVariant());
            }
            posta(immobiliPratica);
            // The order field is filled from IDUNICO only once the row has been posted.
            QVariant valore;
            CopiaCampo(immobiliPratica, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"),
                       valore);
        } catch (...) {
            immobiliPratica.Cancel();
            throw;
        }
    }
}

void EseguiImportaRuvel(TPratica &pratica, const QString &cFile)
{
    TImportaRuvel importa;
    importa.fPraticaForm = &pratica;
    importa.cFileName = cFile;
    // Must be set before reading, since preparaLettura passes it on to the tables.
    importa.lImportaQuote = TipoContratto(pratica) == 4;
    // Upper case makes "atto.ruvel" and "ATTO.RUVEL" alike, and only the part after the last dot
    // counts. Any other extension reads nothing and ends in the message that no data was found.
    const QString estensione = QFileInfo(cFile).suffix().toUpper();
    bool lTrovati = false;
    try {
        if (estensione == QLatin1String("RUVEL"))
            lTrovati = importa.LeggiModello4();
        else if (estensione == QLatin1String("RUVELX"))
            lTrovati = importa.LeggiModelloTelematico();
    } catch (const ErroreLetturaRuvel &e) {
        MessaggioErrore(e.messaggio());
        return;
    }
    if (!lTrovati) {
        Messaggio(kNessunDato);
        return;
    }
    // Warnings are shown but do not stop the import: the form opens afterwards all the same.
    if (const QStringList avvisi = importa.Tabelle.Avvisi(); !avvisi.isEmpty())
        MessaggioPulsanti(avvisi.join(u'\n'), platform::MessageKind::Warning,
                          {platform::Button::OK}, QString(), {}, {});
    EseguiImportaRuvelForm(importa);
}
