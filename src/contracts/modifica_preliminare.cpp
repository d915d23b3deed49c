/*
 * Edits one contract model as a tree of rows held in a client dataset, with no window of its own.
 * FormShow must succeed first: it resolves the file name and loads the rows that the other
 * operations work on. New articles go through nuovoArticolo, which hangs them from the heading,
 * while their place among the others is kept in ORDINE. Both ways of saving end in salvaIn, and
 * EseguiModificaPreliminare ties loading and the modal window together.
 */
#include "contracts/modifica_preliminare.h"

#include "base/database_error.h"
#include "common/dataset_helpers.h"
#include "common/menu_cartelle.h"
#include "common/messaggi.h"
#include "contracts/modelli_contratto.h"
#include "contracts/modifica_preliminare_form.h"
#include "platform/system/file_helpers.h"
#include "platform/ui/dialog_service.h"
#include "practice/fields/protezioni_dataset.h"
#include "practice/fields/routine_griglia.h"

#include <QDir>
#include <QFileInfo>

namespace
{

constexpr int kIntestazione = 1; // IDUNICO of the tree's root, every article's PADRE
constexpr int kArticolo = 1;     // TIPONODO of an article

} // namespace

TModificaPreliminare::TModificaPreliminare(const QString &cFileName) : cFileName(cFileName)
{
    ClientDataSetPRELIMINARE.Name = QStringLiteral("ClientDataSetPRELIMINARE");
}

// The resolved path replaces cFileName, so that the caption, the kind and a later save all refer
// to the file that was actually read.
bool TModificaPreliminare::FormShow()
{
    const QFileInfo info(cFileName);
    cFileName = platform::resolveCaseInsensitive(info.path(), info.fileName());
    TClientDataSet &albero = ClientDataSetPRELIMINARE;
    try {
        ApriAlberoContratto(albero, cFileName);
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QStringLiteral("Il modello \"%1\" non può essere letto: %2")
                            .arg(QDir::toNativeSeparators(cFileName), QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

// Cutting four characters removes the extension: "VENDITA.XML" gives "Modifica contratto
// [VENDITA]". The name must therefore end in a dot and three letters.
QString TModificaPreliminare::Caption() const
{
    return QStringLiteral("Modifica contratto [") + QFileInfo(cFileName).fileName().chopped(4) +
           u']';
}

// Canonical paths are compared, so a link or a relative spelling of the folder still matches. Only
// the folder of kind 1 is tested; a model from anywhere else counts as kind 2.
int TModificaPreliminare::Tipo() const
{
    const QString cartella = QFileInfo(QFileInfo(cFileName).absolutePath()).canonicalFilePath();
    return cartella == QFileInfo(CartellaModelli(1)).canonicalFilePath() ? 1 : 2;
}

// The empty test comes first because an empty tree has no row to read. Duplicating and deleting
// both ask this, which keeps the heading out of their reach.
bool TModificaPreliminare::SuArticolo()
{
    TClientDataSet &albero = ClientDataSetPRELIMINARE;
    return !albero.IsEmpty() &&
           albero.FieldByName(QStringLiteral("TIPONODO"))->AsInteger() == kArticolo;
}

// Adds and posts one article. An nOrdine of 0 means that the caller settles the position
// afterwards, so ORDINE is not written here.
void TModificaPreliminare::nuovoArticolo(int nOrdine)
{
    TClientDataSet &albero = ClientDataSetPRELIMINARE;
    albero.Append();
    albero.FieldByName(QStringLiteral("PADRE"))->SetAsInteger(kIntestazione);
    albero.FieldByName(QStringLiteral("TIPONODO"))->SetAsInteger(kArticolo);
    // A new article is printed; a model of before the field has none.
    if (TField *stampa = albero.FindField(QStringLiteral("DASTAMPARE")))
        stampa->SetAsBoolean(true);
    if (nOrdine > 0)
        albero.FieldByName(QStringLiteral("ORDINE"))->SetAsInteger(nOrdine);
    albero.Post();
}

// The article is posted without an ORDINE, and only then does CopiaCampo run on the new row,
// pairing IDUNICO with ORDINE.
void TModificaPreliminare::AppendiClick()
{
    const ControlliDisabilitati controlli(ClientDataSetPRELIMINARE);
    DataSetAttivo(&ClientDataSetPRELIMINARE);
    nuovoArticolo(0);
    QVariant id;
    CopiaCampo(ClientDataSetPRELIMINARE, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), id);
}

void TModificaPreliminare::InserisciClick()
{
    // With no row selected there is no position to insert at, so the article is appended instead.
    if (ClientDataSetPRELIMINARE.IsEmpty()) {
        AppendiClick();
        return;
    }
    const ControlliDisabilitati controlli(ClientDataSetPRELIMINARE);
    // The argument is evaluated before nuovoArticolo appends its row, so SpostaOrdine still finds
    // the cursor on the selected article.
    nuovoArticolo(SpostaOrdine(ClientDataSetPRELIMINARE, QStringLiteral("ORDINE"), 1));
}

void TModificaPreliminare::DuplicaClick()
{
    if (!SuArticolo())
        return;
    const ControlliDisabilitati controlli(ClientDataSetPRELIMINARE);
    DataSetAttivo(&ClientDataSetPRELIMINARE);
    CopiaDataSet(ClientDataSetPRELIMINARE);
}

void TModificaPreliminare::EliminaClick()
{
    // The row is tested before the question, so the user is never asked about the heading.
    if (!SuArticolo() ||
        !DomandaSiNo(QStringLiteral("Eliminare l'articolo selezionato?"), platform::Button::No))
        return;
    const ControlliDisabilitati controlli(ClientDataSetPRELIMINARE);
    ClientDataSetPRELIMINARE.Delete();
}

void TModificaPreliminare::SpostaClick(bool lSu)
{
    if (ClientDataSetPRELIMINARE.IsEmpty())
        return;
    const ControlliDisabilitati controlli(ClientDataSetPRELIMINARE);
    DataSetAttivo(&ClientDataSetPRELIMINARE);
    ScambiaOrdine(ClientDataSetPRELIMINARE, lSu, QStringLiteral("IDUNICO"),
                  QStringLiteral("ORDINE"), QStringLiteral("PADRE"));
    ClientDataSetPRELIMINARE.MergeChangeLog();
}

// Shared by both saves; the caller chooses the path and has already checked it. A database error
// is shown here, so callers only need to pass the false on.
bool TModificaPreliminare::salvaIn(const QString &cFile)
{
    TClientDataSet &albero = ClientDataSetPRELIMINARE;
    try {
        DataSetAttivo(&albero);
        albero.MergeChangeLog();
        // The packet is written beside the file and renamed into place.
        albero.SaveToFile(cFile, dfBinary);
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TModificaPreliminare::SalvaClick()
{
    return salvaIn(cFileName);
}

bool TModificaPreliminare::Modificato() const
{
    const TClientDataSet &albero = ClientDataSetPRELIMINARE;
    // The state tests catch an edit begun but not yet posted, which the change count does not
    // include.
    return albero.State() == dsEdit || albero.State() == dsInsert || albero.ChangeCount() > 0;
}

bool TModificaPreliminare::SalvaConNomeClick()
{
    const std::optional<QString> risposta = platform::dialogs().inputText(
        {QStringLiteral("Salva con nome"), QStringLiteral("Nome del modello:"), QString(), false});
    // A cancelled dialog and a name of blanks both become an empty string and end quietly. "
    // Vendita " becomes "Vendita" and is saved as "Vendita.XML".
    const QString cNome = risposta.value_or(QString()).trimmed();
    if (cNome.isEmpty())
        return false;
    if (const QString motivo = NomeModelloNonValido(cNome); !motivo.isEmpty()) {
        Messaggio(motivo);
        return false;
    }
    // The copy stays in the library of its own kind.
    const int nTipo = Tipo();
    const QString cartella = CartellaModelli(nTipo);
    const QString cFile = cNome + QStringLiteral(".XML");
    // The test ignores case, so an existing "vendita.xml" also blocks "Vendita.XML". It must
    // precede the write, as salvaIn does not ask before writing.
    if (platform::existsCaseInsensitive(cartella, cFile)) {
        Messaggio(QStringLiteral("Modello di ") + NomeTipoContratto(nTipo) +
                  QStringLiteral(" già esistente. Impossibile proseguire"));
        return false;
    }
    if (!salvaIn(QDir(cartella).filePath(cFile)))
        return false;
    // The menu is refreshed only once the new file exists. cFileName is left alone, since the
    // window closes after this.
    AggiornaMenuCartella(cartella);
    return true;
}

void EseguiModificaPreliminare(const QString &cFileName)
{
    // Declared before the form, so it is destroyed after it: the form and its binders hold
    // references into this object.
    TModificaPreliminare modifica(cFileName);
    if (!modifica.FormShow())
        return;
    TModificaPreliminareForm form(modifica);
    form.exec();
}
