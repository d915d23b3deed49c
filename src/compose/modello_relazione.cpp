/*
 * Collects the report's blocks in order and runs the chapters that produce them.
 * ComponiModelloRelazione calls the registered chapters by position, handing each the same model
 * to append to and the same context to number from. The context's chapter number, attachment
 * letter and counter change with each use, so the order of the calls decides the printed numbers.
 * Every block carries a Resa mask, by which Testo picks those of one rendering.
 */
#include "compose/modello_relazione.h"

#include "platform/data/dataset.h"

#include <algorithm>

void ModelloRelazione::AggiungiTitolo(TitoloRelazione titolo, Resa resa)
{
    fElementi.push_back({std::move(titolo), resa});
}

void ModelloRelazione::AggiungiTitolo(const QString &cTitolo, Resa resa)
{
    AggiungiTitolo(TitoloRelazione{cTitolo}, resa);
}

void ModelloRelazione::AggiungiParagrafo(const QString &cTesto, double nRientroMM, Resa resa)
{
    AggiungiParagrafo(ParagrafoRelazione{cTesto, nRientroMM}, resa);
}

void ModelloRelazione::AggiungiParagrafo(ParagrafoRelazione paragrafo, Resa resa)
{
    fElementi.push_back({std::move(paragrafo), resa});
}

void ModelloRelazione::AggiungiSottoTitolo(const QString &cTesto, double nRientroMM, Resa resa)
{
    AggiungiParagrafo(ParagrafoRelazione{cTesto, nRientroMM, true}, resa);
}

// Equal counts share one block for both renderings, while different ones give a block each: (1, 2)
// adds one line for the PDF and two for the document. Counts of zero or less add nothing.
void ModelloRelazione::AggiungiRigheVuote(int nPDF, int nDocumento)
{
    if (nPDF == nDocumento) {
        if (nPDF > 0)
            fElementi.push_back({RigheVuoteRelazione{nPDF}, Resa::Entrambe});
        return;
    }
    if (nPDF > 0)
        fElementi.push_back({RigheVuoteRelazione{nPDF}, Resa::PDF});
    if (nDocumento > 0)
        fElementi.push_back({RigheVuoteRelazione{nDocumento}, Resa::Documento});
}

void ModelloRelazione::AggiungiSaltoPagina(Resa resa)
{
    fElementi.push_back({SaltoPaginaRelazione{}, resa});
}

void ModelloRelazione::AggiungiControlloPagina(ControlloPaginaRelazione controllo)
{
    fElementi.push_back({controllo, Resa::PDF});
}

void ModelloRelazione::AggiungiTabella(TabellaRelazione tabella, Resa resa)
{
    fElementi.push_back({std::move(tabella), resa});
}

void ModelloRelazione::AggiungiFileRTF(const QString &cFile, Resa resa)
{
    fElementi.push_back({FileRTFRelazione{cFile}, resa});
}

void ModelloRelazione::AggiungiImmagine(ImmagineRelazione immagine, Resa resa)
{
    fElementi.push_back({std::move(immagine), resa});
}

namespace
{

// Visitor that appends one block's text to the caller's string. It needs an overload for each
// alternative of BloccoRelazione, or std::visit does not compile.
struct TestoBlocco {
    QString &cResult;
    void operator()(const TitoloRelazione &t) const
    {
        if (t.lNuovaPagina)
            cResult += u'\f';
        cResult += t.cTitolo + u'\n';
    }
    void operator()(const ParagrafoRelazione &p) const { cResult += p.cTesto + u'\n'; }
    void operator()(const RigheVuoteRelazione &r) const { cResult += QString(r.nRighe, u'\n'); }
    void operator()(const SaltoPaginaRelazione &) const { cResult += u'\f'; }
    void operator()(const ControlloPaginaRelazione &) const {}
    void operator()(const TabellaRelazione &t) const
    {
        for (const RigaTabella &r : t.righe)
            cResult += r.celle.join(u'\t') + u'\n';
    }
    void operator()(const FileRTFRelazione &f) const
    {
        cResult += u'[' + f.cFile + QStringLiteral("]\n");
    }
    void operator()(const ImmagineRelazione &) const {}
};

} // namespace

QString ModelloRelazione::Testo(Resa resa) const
{
    QString cResult;
    // VaIn tests bits: Entrambe is 3, so it matches both PDF (1) and Documento (2).
    for (const ElementoRelazione &e : fElementi)
        if (e.VaIn(resa))
            std::visit(TestoBlocco{cResult}, e.blocco);
    return cResult;
}

std::vector<ColonnaTabella> ColonneImporti()
{
    // The label column gets 180 - 37 = 143 mm, the amount column 30 mm.
    return {{kLarghezzaStampaMM - 37, 8500, Allineamento::Sinistra, 0},
            {30, 1700, Allineamento::Destra, 5}};
}

ContestoRelazione::ContestoRelazione(TPratica &pratica, TDataSet &opzioni,
                                     TClientDataSet &lottiStampa, const QDate &dDataStampa,
                                     QStringList &slAllegati)
    : pratica(pratica), opzioni(opzioni), lottiStampa(lottiStampa), dDataStampa(dDataStampa),
      slAllegati(slAllegati)
{
}

bool ContestoRelazione::Opzione(const char *cNome) const
{
    // A field missing from the options counts as switched off.
    const TField *f = opzioni.FindField(QLatin1String(cNome));
    return f && f->AsBoolean();
}

QString ContestoRelazione::TitoloCapitolo(const QString &cTesto)
{
    // Each call uses up a number, so a chapter should call this only when it prints its heading,
    // and once.
    return QString::number(nCapitolo++) + QStringLiteral(". ") + cTesto;
}

QString ContestoRelazione::RiferimentoAllegato(const QStringList &slFile)
{
    // Without attachments the letter, the counter and the file list all stay as they are.
    if (!lAllegati)
        return {};
    // A counter at 1 marks the first attachment of a chapter. From '@' and 1 the references run
    // A.1, A.2; after RiavviaContatoreAllegati the next is B.1. Without that restart the chapter
    // goes on under the previous letter.
    if (nContatoreAllegati == 1)
        cLetteraAllegati = QChar(cLetteraAllegati.unicode() + 1);
    const QString cRiferimento = QStringLiteral(" (Allegato ") + cLetteraAllegati + u'.' +
                                 QString::number(nContatoreAllegati++) + u')';
    // All files of the row share the one number just given.
    slAllegati << slFile;
    return cRiferimento;
}

QString ContestoRelazione::AllegatoSoggetto(const QString &cFile)
{
    // Only the initial '@' is raised, to 'A'; a counter at 1 does not advance the letter here,
    // unlike in RiferimentoAllegato. lAllegati is not consulted either, so the caller decides
    // whether the file is attached.
    if (cLetteraAllegati == u'@')
        cLetteraAllegati = u'A';
    slAllegati << cFile;
    return QStringLiteral("allegato ") + cLetteraAllegati + u'.' +
           QString::number(nContatoreAllegati++);
}

namespace
{

struct CapitoloRegistrato {
    int nPosizione;
    CapitoloRelazione capitolo;
};

// The static local is built at the first call, so chapters can register even during static
// initialisation, whatever the order of the source files.
std::vector<CapitoloRegistrato> &registro()
{
    static std::vector<CapitoloRegistrato> capitoli;
    return capitoli;
}

} // namespace

void RegistraCapitoloRelazione(int nPosizione, CapitoloRelazione capitolo)
{
    auto &r = registro();
    // The registry stays sorted with one entry per position, and lower_bound finds the first entry
    // not below nPosizione. With 100 and 300 present, 200 goes in before 300, while a second 300
    // replaces the function in place.
    const auto posto =
        std::lower_bound(r.begin(), r.end(), nPosizione,
                         [](const CapitoloRegistrato &c, int n) { return c.nPosizione < n; });
    if (posto != r.end() && posto->nPosizione == nPosizione)
        posto->capitolo = std::move(capitolo);
    else
        r.insert(posto, {nPosizione, std::move(capitolo)});
}

void CancellaCapitoliRelazione()
{
    registro().clear();
}

int NumeroCapitoliRelazione()
{
    return int(registro().size());
}

void ComponiModelloRelazione(ModelloRelazione &modello, ContestoRelazione &contesto,
                             const std::function<void()> &onCapitolo)
{
    // A chapter must not register or clear chapters while it runs: that would change the vector
    // this loop is walking.
    for (const CapitoloRegistrato &c : registro()) {
        // Calling an empty std::function throws, hence the test.
        if (onCapitolo)
            onCapitolo();
        c.capitolo(modello, contesto);
    }
}
