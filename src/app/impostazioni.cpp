/*
 * Shows and stores the program's general settings, which live in three tables and in the practices
 * folder path. EseguiImpostazioni opens the tables through ImpostazioniDati, then builds the form,
 * whose editors work directly on the fields of those tables. Closing the form in any way runs
 * done, which writes the tables once and applies a changed skin. The folder follows another path:
 * it is kept as text while the dialog is open, and is checked and put into use by the "Chiudi"
 * button alone, before the tables are saved.
 */
#include "app/impostazioni.h"

#include "app/main_form.h"
#include "base/database_error.h"
#include "common/dataset_helpers.h"
#include "common/global_settings.h"
#include "common/maiuscole.h"
#include "common/messaggi.h"
#include "platform/data/field_binder.h"
#include "platform/data/field_editors.h"
#include "platform/system/file_helpers.h"
#include "platform/system/settings.h"
#include "platform/ui/dialog_service.h"
#include "practice/archives/archivi_condivisi.h"
#include "practice/attachments/visualizzatore_immagini.h"
#include "practice/document/menu_documento.h"
#include "practice/fields/combo_ricerca.h"
#include "practice/fields/gestori_form.h"
#include "practice/fields/macro_campo.h"
#include "practice/window/applica_skin.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The greatest width in pixels of a logo made from a JPEG; a narrower picture is not enlarged.
constexpr int kLarghezzaLogo = 500;

const QString kCartellaSoloAmministratore = QStringLiteral(
    "Per cambiare la cartella di salvataggio delle pratiche è necessario eseguire il software "
    "come amministratore");

// The fields the dialog edits, checked when the tables are opened so that a
// table of an older layout fails before any window is shown.
const QStringList kCampiINTESTAZIONE = {"RAGIONESOCIALE",
                                        "LSEDELEG",
                                        "PSEDELEG",
                                        "CAPSEDELEG",
                                        "ISEDELEG",
                                        "NCIVICOSEDELEG",
                                        "CODFIS",
                                        "PIVA",
                                        "NUMTEL",
                                        "EMAIL",
                                        "FAX",
                                        "SITOWEB",
                                        "TITOLAREPRIVACY",
                                        "TIPODOCCCF",
                                        "NUMDOCCCF",
                                        "DATADOCCCF",
                                        "AUTDOCCCF",
                                        "TITOLOPROFESSIONALE",
                                        "NOME",
                                        "LDINAS",
                                        "PDINAS",
                                        "DDINAS",
                                        "LDIRES",
                                        "PDIRES",
                                        "CAPDIRES",
                                        "IDIRES",
                                        "NCIVICODIRES",
                                        "ALBO",
                                        "NUMEROALBO",
                                        "DATAALBO",
                                        "SESSO",
                                        "FIGURA"};
const QStringList kCampiAUTOUPDATE = {"FREQUENZA"};
const QStringList kCampiOPZIONI = {"STAMPAEUROESTESO", "INDICAEE", "ARRIMMEURO", "USESKIN",
                                   "TIPOWP"};

// Loads one settings table from the system folder and looks up each field the dialog needs. The
// lookups are made just for their failure, so their results are dropped. Closing first lets the
// same dataset be loaded again.
void apriTabella(TClientDataSet &tabella, const QString &cNome, const QStringList &campi)
{
    tabella.Close();
    tabella.Name = cNome;
    tabella.LoadFromFile(
        platform::resolveCaseInsensitive(SystemPath, cNome + QStringLiteral(".CDS")));
    tabella.Open();
    for (const QString &campo : campi)
        tabella.FieldByName(campo);
}

// The table is closed once written, so a second call finds it inactive and does nothing. Values
// needed from it must therefore be read before this call.
void salvaTabella(TClientDataSet &tabella)
{
    if (!tabella.Active())
        return;
    DataSetAttivo(&tabella);
    SalvaDataSet(tabella);
    tabella.Close();
}

// Edit is called only when the record is not already being edited or inserted, so a change begun
// in another field of the same record simply goes on.
void modificaRecord(TDataSet &tabella)
{
    if (tabella.State() != dsEdit && tabella.State() != dsInsert)
        tabella.Edit();
}

} // namespace

// Turns a picture file into the BMP bytes stored in the logo field. The extension picks the path:
// a BMP is kept byte for byte, a JPEG is redrawn at a limited width, and anything else gives an
// empty array. Empty is also the answer for a file that cannot be read or decoded, so callers need
// just that one test.
QByteArray LogoDaFile(const QString &cFile)
{
    const QString cEstensione = QFileInfo(cFile).suffix().toUpper();
    if (cEstensione == QLatin1String("BMP")) {
        // The bitmap is stored as it is, once it is known to be one.
        QFile file(cFile);
        // A file that does not open gives empty bytes, which decode to a null image and so end in
        // the same empty result as a damaged bitmap.
        const QByteArray bitmap = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return QImage::fromData(bitmap, "BMP").isNull() ? QByteArray() : bitmap;
    }
    if (cEstensione != QLatin1String("JPG") && cEstensione != QLatin1String("JPEG"))
        return {};
    const QImage immagine(cFile);
    if (immagine.isNull() || immagine.width() <= 0)
        return {};
    // A picture of 1200 x 300 becomes 500 wide and 300 * 500 / 1200 = 125 high; one of 200 x 80
    // keeps its size. The height is worked out in double so that the division is rounded rather
    // than cut.
    const int nLarghezza = std::min(immagine.width(), kLarghezzaLogo);
    const int nAltezza = qRound(double(immagine.height()) * nLarghezza / immagine.width());
    QImage bitmap(nLarghezza, nAltezza, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is painted white before the picture is drawn over
    // it.
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the bitmap is saved, so that all drawing is
        // finished when its pixels are read.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bitmap.rect(), immagine);
    }
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes must be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.save(&buffer, "BMP");
    return bytes;
}

ImpostazioniDati::ImpostazioniDati(FinestreImpostazioni finestre) : m_finestre(std::move(finestre))
{
}

// Must succeed before a form is built on this object, because the editors take their fields from
// the open tables. An error in any of the three leaves by exception. The folder starts equal to
// DataPath, which Chiudi reads as "not changed", and the cleared flag lets Salva run again.
void ImpostazioniDati::Apri()
{
    apriTabella(ClientDataSetINTESTAZIONE, QStringLiteral("INTESTAZIONE"), kCampiINTESTAZIONE);
    apriTabella(ClientDataSetAUTOUPDATE, QStringLiteral("AUTOUPDATE"), kCampiAUTOUPDATE);
    apriTabella(ClientDataSetOPZIONI, QStringLiteral("OPZIONI"), kCampiOPZIONI);
    cCartellaPratiche = DataPath;
    m_salvato = false;
}

void ImpostazioniDati::SfogliaCartella()
{
    if (!Amministratore) {
        Messaggio(kCartellaSoloAmministratore);
        return;
    }
    platform::FileRequest request;
    request.title = QStringLiteral("Cartella di salvataggio delle pratiche");
    // The dialog starts from the folder now in the edit box, even if not yet applied, and from
    // DataPath when the box is empty.
    request.folder = cCartellaPratiche.isEmpty() ? DataPath : cCartellaPratiche;
    const QString cScelta = platform::dialogs().chooseFolder(request);
    // Cancelling gives an empty string and leaves the previous choice in place. The chosen folder
    // is still just text here; Chiudi puts it into use.
    if (!cScelta.isEmpty())
        cCartellaPratiche = QDir::toNativeSeparators(cScelta);
}

// Asks for a picture and puts it in the logo field. Each early return comes before the record is
// touched, so a cancelled choice, a wrong format or an unreadable picture leaves the present logo
// as it was.
void ImpostazioniDati::InserisciImmagine()
{
    platform::FileRequest request;
    request.title = QStringLiteral("Inserisci immagine");
    // Qt separates the masks of a filter with spaces; ".jpeg" is a JPEG too.
    request.filters = {QStringLiteral("File immagine (*.jpg *.jpeg *.bmp)")};
    const QString cFile = platform::dialogs().openFile(request);
    if (cFile.isEmpty() || !QFileInfo::exists(cFile))
        return;
    // The filter of a file dialog does not bind the user, who may type another name, so the
    // extension is tested again. This also separates a wrong format from a damaged picture, which
    // LogoDaFile answers in the same way.
    const QString cEstensione = QFileInfo(cFile).suffix().toUpper();
    if (!QStringList{QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("BMP")}.contains(
            cEstensione)) {
        Messaggio(QStringLiteral("Formato dell'immagine non accettato: il logo può essere "
                                 "un file JPG o BMP.\r\n") +
                  cFile);
        return;
    }
    const QByteArray logo = LogoDaFile(cFile);
    if (logo.isEmpty()) {
        MessaggioErrore(QStringLiteral("Impossibile leggere l'immagine ") + cFile);
        return;
    }
    // The change is posted at once, together with any edit already pending in the same record. It
    // reaches the file when Salva runs.
    modificaRecord(ClientDataSetINTESTAZIONE);
    ClientDataSetINTESTAZIONE.FieldByName(QStringLiteral("FIGURA"))->SetAsBytes(logo);
    ClientDataSetINTESTAZIONE.Post();
}

void ImpostazioniDati::EliminaImmagine()
{
    modificaRecord(ClientDataSetINTESTAZIONE);
    // Clearing makes the field null; its bytes then read as empty, so the preview goes blank and
    // VisualizzaImmagine has nothing to show.
    ClientDataSetINTESTAZIONE.FieldByName(QStringLiteral("FIGURA"))->Clear();
    ClientDataSetINTESTAZIONE.Post();
}

void ImpostazioniDati::VisualizzaImmagine()
{
    const QByteArray logo =
        ClientDataSetINTESTAZIONE.FieldByName(QStringLiteral("FIGURA"))->AsBytes();
    // The viewer is a callback that may not be set; without one, or without a logo, the request is
    // silently ignored.
    if (logo.isEmpty() || !m_finestre.VisualizzaImmagine)
        return;
    m_finestre.VisualizzaImmagine(QImage::fromData(logo));
}

// Puts the folder typed or chosen into use. It does nothing for a user who is not an
// administrator, even if the text was edited by hand, or when the folder is unchanged. The order
// matters: the folder must exist before the stored setting, DataPath and the file dialogs are
// pointed at it.
void ImpostazioniDati::Chiudi()
{
    // Two folders that differ only in letter case are two folders here.
    if (!Amministratore || cCartellaPratiche == DataPath)
        return;
    // The practices go into a folder that is there: one that is not is
    // created, and a folder that cannot be made leaves the old one in use.
    const QString cCartella = QDir::fromNativeSeparators(cCartellaPratiche.trimmed());
    // A text made of spaces is empty once trimmed and is refused. Otherwise an existing folder is
    // accepted as it is, and mkpath creates a missing one together with its missing parents.
    if (cCartella.isEmpty() || (!QFileInfo(cCartella).isDir() && !QDir().mkpath(cCartella))) {
        Messaggio(QStringLiteral("Impossibile creare la cartella di salvataggio delle pratiche "
                                 "\"%1\": le pratiche restano nella cartella \"%2\".")
                      .arg(cCartellaPratiche, QDir::toNativeSeparators(DataPath)));
        // The text goes back to the folder in use, so that a further call finds no change and does
        // not repeat the message.
        cCartellaPratiche = DataPath;
        return;
    }
    const QString cChiave = QLatin1String(platform::registry::ProgramKey);
    platform::Settings settings;
    // The path is stored only if the program's key is already there; without it nothing is
    // written, while DataPath below changes all the same for the running program.
    if (settings.keyExists(cChiave))
        settings.writeString(cChiave, QLatin1String(platform::registry::DataPath),
                             cCartellaPratiche);
    DataPath = cCartellaPratiche;
    if (m_finestre.ImpostaCartellaDialoghi)
        m_finestre.ImpostaCartellaDialoghi(cCartellaPratiche);
}

// Writes the three tables and closes them. The flag is set before any work, so a second closing of
// the window does not write again until Apri has reset it.
void ImpostazioniDati::Salva()
{
    if (m_salvato)
        return;
    m_salvato = true;
    salvaTabella(ClientDataSetINTESTAZIONE);
    salvaTabella(ClientDataSetAUTOUPDATE);
    // The skin choice is read while the table is still open, since salvaTabella closes it below.
    // UseSkin changes before the callback, which takes no argument and so can learn the new choice
    // only from shared state.
    if (ClientDataSetOPZIONI.Active()) {
        DataSetAttivo(&ClientDataSetOPZIONI);
        const bool lUseSkin =
            ClientDataSetOPZIONI.FieldByName(QStringLiteral("USESKIN"))->AsBoolean();
        if (lUseSkin != UseSkin) {
            UseSkin = lUseSkin;
            if (m_finestre.ApplicaSkin)
                m_finestre.ApplicaSkin();
        }
    }
    salvaTabella(ClientDataSetOPZIONI);
}

namespace
{

// Builds the editors of one page over the dataset it edits.
class Pagina
{
public:
    // The object keeps a reference to the table and a pointer to the layout, and owns neither. It
    // is needed only while a page is being built; the widgets it makes go on without it.
    Pagina(TDataSet &tabella, QFormLayout *form) : m_tabella(tabella), m_form(form) {}

    // Adds a text box bound to a field. The optional macro is passed on as the editor's hint, and
    // lMaiuscolo turns what the user types into capitals at each keystroke.
    QLineEdit *testo(const QString &cCaption, const char *campo, bool lMaiuscolo = false,
                     const QString &cMacro = {})
    {
        auto *edit = new QLineEdit;
        lega(edit, campo, cMacro);
        if (lMaiuscolo)
            QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &cTesto) {
                // setText moves the cursor to the end, so its position is kept and restored;
                // otherwise a letter typed in the middle of a word would throw the user to its
                // end. setText does not emit textEdited, so the handler does not call itself.
                const int nCursore = edit->cursorPosition();
                edit->setText(Maiuscolo(cTesto));
                edit->setCursorPosition(nCursore);
            });
        riga(cCaption, edit);
        return edit;
    }

    // A date, or none, typed as on the practice pages.
    NullableDateEdit *data(const QString &cCaption, const char *campo)
    {
        auto *edit = new NullableDateEdit;
        lega(edit, campo);
        riga(cCaption, edit);
        return edit;
    }

    // A municipality chosen from the look-up copy, or typed freely.
    LookupComboBox *comune(const QString &cCaption, const char *campo, const QString &cMacro)
    {
        auto *combo = new LookupComboBox;
        combo->setLookupTable(archiviCondivisi().ClientDataSetCOMUNIFORLOOKUP,
                              QStringLiteral("COMUNE"));
        lega(combo, campo, cMacro);
        // The lambda takes the table's address instead of this, because the Pagina is a local
        // object that is gone by the time the user picks an item.
        TDataSet *tabella = &m_tabella;
        QObject::connect(combo, &QComboBox::activated, combo,
                         [tabella] { DataSetAttivo(tabella); });
        riga(cCaption, combo);
        return combo;
    }

    // Unlike scelta, this binds the field through FieldBinder and gives the items no separate
    // stored values. With lTestoLibero the items are suggestions and other text may be typed;
    // without it the user is held to the list.
    QComboBox *lista(const QString &cCaption, const char *campo, const QStringList &voci,
                     bool lTestoLibero = true)
    {
        auto *combo = new QComboBox;
        combo->setEditable(lTestoLibero);
        combo->addItems(voci);
        lega(combo, campo);
        riga(cCaption, combo);
        return combo;
    }

    // A fixed choice whose items stand for the values stored.
    QComboBox *scelta(const QString &cCaption, const char *campo,
                      const QList<std::pair<QString, QVariant>> &voci)
    {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("Edit") + QLatin1String(campo));
        for (const auto &[cVoce, valore] : voci)
            combo->addItem(cVoce, valore);
        TField *field = m_tabella.FieldByName(QLatin1String(campo));
        // A stored value that is not among the items gives index -1: the box shows no choice and
        // the field keeps its value until the user picks one.
        combo->setCurrentIndex(combo->findData(field->AsVariant()));
        TDataSet *tabella = &m_tabella;
        // QComboBox emits activated for the user's choices and not for setCurrentIndex, so showing
        // the stored value does not put the record into editing.
        QObject::connect(combo, &QComboBox::activated, combo, [combo, field, tabella](int nVoce) {
            modificaRecord(*tabella);
            field->SetAsVariant(combo->itemData(nVoce));
        });
        riga(cCaption, combo);
        return combo;
    }

    QCheckBox *spunta(const QString &cCaption, const char *campo)
    {
        auto *check = new QCheckBox(cCaption);
        lega(check, campo);
        // The check box carries its own caption, so it takes the whole row.
        m_form->addRow(check);
        return check;
    }

    void riga(const QString &cCaption, QWidget *editor)
    {
        if (cCaption.isEmpty())
            m_form->addRow(editor);
        else
            m_form->addRow(cCaption, editor);
    }

    QFormLayout *form() const { return m_form; }
    // Sends the rows added from now on to another layout, such as that of a group box, while the
    // table stays the same. A caller that wants to come back must keep the earlier form().
    void usa(QFormLayout *form) { m_form = form; }

private:
    // Names the editor after its field, as in "EditCODFIS", and binds the two. The binder is a
    // child of the editor and is deleted with it, so nobody else has to keep it. The field belongs
    // to the table, which must stay open while the editor is in use.
    void lega(QWidget *editor, const char *campo, const QString &cMacro = {})
    {
        editor->setObjectName(QStringLiteral("Edit") + QLatin1String(campo));
        new FieldBinder(editor, m_tabella.FieldByName(QLatin1String(campo)), editor);
        if (!cMacro.isEmpty())
            ImpostaHint(editor, cMacro);
    }

    TDataSet &m_tabella;
    QFormLayout *m_form;
};

// Given a parent, the layout installs itself on that widget, so no setLayout is needed. The growth
// policy lets the editors widen with the window.
QFormLayout *nuovoForm(QWidget *parent)
{
    auto *form = new QFormLayout(parent);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// Adds a titled box as one row of the page and returns the layout inside it, ready to be passed to
// usa.
QFormLayout *gruppo(QFormLayout *pagina, const QString &cTitolo)
{
    auto *box = new QGroupBox(cTitolo);
    pagina->addRow(box);
    return nuovoForm(box);
}

QWidget *paginaIntestazione(TDataSet &t)
{
    auto *page = new QWidget;
    Pagina p(t, nuovoForm(page));
    p.testo(QStringLiteral("Ragione sociale:"), "RAGIONESOCIALE");
    // The parts of the macro after the first are names of fields of this same table, so they must
    // change together with the field names if those ever do.
    p.comune(QStringLiteral("Sede legale in:"), "LSEDELEG",
             QStringLiteral("TROVAPROVINCIA;LSEDELEG;PSEDELEG"));
    p.testo(QStringLiteral("Provincia:"), "PSEDELEG", true,
            QStringLiteral("TROVACAP;LSEDELEG;CAPSEDELEG"));
    p.testo(QStringLiteral("C.A.P.:"), "CAPSEDELEG", true);
    p.testo(QStringLiteral("Indirizzo:"), "ISEDELEG");
    p.testo(QStringLiteral("Num. civico:"), "NCIVICOSEDELEG");
    p.testo(QStringLiteral("Codice fiscale:"), "CODFIS", true);
    p.testo(QStringLiteral("Partita IVA:"), "PIVA", true);
    p.testo(QStringLiteral("Telefono:"), "NUMTEL");
    p.testo(QStringLiteral("e-mail:"), "EMAIL");
    p.testo(QStringLiteral("Fax:"), "FAX");
    p.testo(QStringLiteral("Sito WEB:"), "SITOWEB");
    p.testo(QStringLiteral("Titolare trattamento dati personali:"), "TITOLAREPRIVACY");
    // The rows that follow go into the group. The page's own layout is not kept, because nothing
    // is added below the box.
    p.usa(gruppo(p.form(), QStringLiteral("Estremi documento identificativo")));
    p.lista(QStringLiteral("Tipo documento:"), "TIPODOCCCF",
            {QStringLiteral("Carta d'identità"), QStringLiteral("Passaporto"),
             QStringLiteral("Patente auto")});
    p.testo(QStringLiteral("Numero:"), "NUMDOCCCF", true);
    p.data(QStringLiteral("Data di rilascio:"), "DATADOCCCF");
    p.testo(QStringLiteral("Rilasciato da:"), "AUTDOCCCF");
    return page;
}

QWidget *paginaProfessionista(TDataSet &t)
{
    auto *page = new QWidget;
    Pagina p(t, nuovoForm(page));
    p.lista(QStringLiteral("Titolo professionale:"), "TITOLOPROFESSIONALE",
            {QStringLiteral("Agente Immobiliare"), QStringLiteral("Architetto"),
             QStringLiteral("Dottore Agronomo"), QStringLiteral("Geometra"),
             QStringLiteral("Ingegnere"), QStringLiteral("Perito Agrario"),
             QStringLiteral("Perito Edile"), QStringLiteral("Perito Industriale")});
    p.testo(QStringLiteral("Nominativo:"), "NOME");
    p.comune(QStringLiteral("Luogo di nascita:"), "LDINAS",
             QStringLiteral("TROVAPROVINCIA;LDINAS;PDINAS"));
    p.testo(QStringLiteral("Provincia:"), "PDINAS", true);
    p.data(QStringLiteral("Data di nascita:"), "DDINAS");
    p.comune(QStringLiteral("Luogo di residenza:"), "LDIRES",
             QStringLiteral("TROVAPROVINCIA;LDIRES;PDIRES"));
    p.testo(QStringLiteral("Provincia:"), "PDIRES", true,
            QStringLiteral("TROVACAP;LDIRES;CAPDIRES"));
    p.testo(QStringLiteral("C.A.P.:"), "CAPDIRES", true);
    p.testo(QStringLiteral("Indirizzo di residenza:"), "IDIRES");
    p.testo(QStringLiteral("Num. civico:"), "NCIVICODIRES");
    // The page's layout is kept here and given back to usa after the group; without that the
    // "Sesso" list would end up inside the box of the professional register.
    QFormLayout *pagina = p.form();
    p.usa(gruppo(pagina, QStringLiteral("Dati di iscrizione all'albo professionale:")));
    p.lista(QStringLiteral("Tipologia:"), "ALBO",
            {QStringLiteral("Albo dei Geometri della Provincia di"),
             QStringLiteral("Albo dei Periti Industriali della Provincia di"),
             QStringLiteral("Ordine degli Architetti della Provincia di"),
             QStringLiteral("Ordine degli Ingegneri della Provincia di"),
             QStringLiteral("Ordine dei Dottori Agronomi e Forestali della Provincia di"),
             QStringLiteral("Sezione degli Agenti Immobiliari del REA presso la Camera di "
                            "Commercio di"),
             QStringLiteral("Sezione degli Agenti Immobiliari del Registro delle Imprese di")});
    p.testo(QStringLiteral("Numero:"), "NUMEROALBO");
    p.data(QStringLiteral("Data:"), "DATAALBO");
    p.usa(pagina);
    // The last argument closes the list: just the two words shown can be chosen, while the other
    // lists of this page accept free text.
    p.lista(QStringLiteral("Sesso:"), "SESSO",
            {QStringLiteral("MASCHILE"), QStringLiteral("FEMMINILE")}, false);
    return page;
}

// Covers three of the fields of OPZIONI; the skin and the word processor are edited on the last
// page, over the same dataset and thus the same record.
QWidget *paginaOpzioni(TDataSet &t)
{
    auto *page = new QWidget;
    Pagina p(t, nuovoForm(page));
    p.spunta(QStringLiteral("Utilizza sempre dicitura estesa \"Euro\" in luogo di \"€\""),
             "STAMPAEUROESTESO");
    p.spunta(QStringLiteral("Stampa la dicitura \"EE\" per gli stati esteri"), "INDICAEE");
    p.spunta(QStringLiteral("Arrotondamento all'euro del valore catastale degli immobili"),
             "ARRIMMEURO");
    return page;
}

} // namespace

// Builds the four pages on tables that must already be open. The form keeps a reference to dati,
// and so do many of its lambdas, so dati has to outlive it. The first two pages edit the same
// INTESTAZIONE record, which is why a post made for the logo also takes in what was changed on
// them.
TImpostazioniForm::TImpostazioniForm(ImpostazioniDati &dati, QWidget *parent)
    : QDialog(parent), m_dati(dati)
{
    setWindowTitle(QStringLiteral("Impostazioni generali"));
    cxPageControl1 = new QTabWidget;
    cxPageControl1->addTab(paginaIntestazione(dati.ClientDataSetINTESTAZIONE),
                           QStringLiteral("Intestazione"));
    cxPageControl1->addTab(paginaProfessionista(dati.ClientDataSetINTESTAZIONE),
                           QStringLiteral("Dati professionista"));
    cxPageControl1->addTab(paginaOpzioni(dati.ClientDataSetOPZIONI),
                           QStringLiteral("Opzioni di calcolo e stampa"));

    // "Altre preferenze": the logo, the update frequency, the folder, the
    // skin and the word processor, over three tables.
    auto *altre = new QWidget;
    auto *form = nuovoForm(altre);
    auto *boxLogo = new QGroupBox(QStringLiteral("Logo"));
    auto *logoLayout = new QHBoxLayout(boxLogo);
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("cxDBImageFIGURA"));
    logo->setFixedSize(250, 90);
    logo->setAlignment(Qt::AlignCenter);
    logo->setFrameShape(QFrame::StyledPanel);
    // Reads the field again at each call, so the preview shows the record and not the file last
    // chosen. A stored logo of 500 x 125 is limited by the width of the label and shown 250 wide
    // and about 62 high; a null image gives an empty pixmap, which clears the label.
    const auto mostraLogo = [logo, &dati] {
        const QImage immagine = QImage::fromData(
            dati.ClientDataSetINTESTAZIONE.FieldByName(QStringLiteral("FIGURA"))->AsBytes());
        logo->setPixmap(immagine.isNull()
                            ? QPixmap()
                            : QPixmap::fromImage(immagine.scaled(logo->size(), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation)));
    };
    mostraLogo();
    logoLayout->addWidget(logo, 0, Qt::AlignTop);
    auto *pulsantiLogo = new QVBoxLayout;
    // Makes one logo button and ties it to its action. The outer lambda may capture by reference
    // because it is called only inside this constructor; the inner one lives as long as the button
    // and so holds copies of the action and of mostraLogo.
    const auto pulsante = [&](const QString &cHint, QStyle::StandardPixmap icona, auto azione) {
        auto *button = new QToolButton;
        button->setIcon(style()->standardIcon(icona));
        button->setToolTip(cHint);
        button->setAccessibleName(cHint);
        // A tool button normally takes the focus from the Tab key alone; with this it takes it on
        // a click too, so the editor in use loses it before the action runs.
        button->setFocusPolicy(Qt::StrongFocus);
        connect(button, &QToolButton::clicked, this, [azione, mostraLogo] {
            azione();
            // The preview is refreshed after each action, even one that was cancelled, so the
            // actions need not report whether they changed anything.
            mostraLogo();
        });
        pulsantiLogo->addWidget(button);
    };
    pulsante(QStringLiteral("Inserisci immagine"), QStyle::SP_DialogOpenButton,
             [&dati] { dati.InserisciImmagine(); });
    pulsante(QStringLiteral("Elimina immagine"), QStyle::SP_TrashIcon,
             [&dati] { dati.EliminaImmagine(); });
    pulsante(QStringLiteral("Visualizza immagine"), QStyle::SP_FileDialogContentsView,
             [&dati] { dati.VisualizzaImmagine(); });
    pulsantiLogo->addStretch(1);
    logoLayout->addLayout(pulsantiLogo);
    logoLayout->addStretch(1);
    boxLogo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    form->addRow(boxLogo);

    // This page mixes tables: a second Pagina over the same layout adds its rows below the logo,
    // but bound to AUTOUPDATE.
    Pagina aggiornamento(dati.ClientDataSetAUTOUPDATE, form);
    // The values are days, as the start-up check reads them: it asks for more than 0 before
    // counting, so "Mai" turns the check off.
    aggiornamento.scelta(QStringLiteral("Frequenza aggiornamento del programma:"), "FREQUENZA",
                         {{QStringLiteral("Mai"), 0},
                          {QStringLiteral("Settimanale"), 7},
                          {QStringLiteral("Mensile"), 30},
                          {QStringLiteral("Trimestrale"), 90}});

    cxButtonEditCARTELLA = new QLineEdit(dati.cCartellaPratiche);
    cxButtonEditCARTELLA->setObjectName(QStringLiteral("cxButtonEditCARTELLA"));
    // textChanged also fires for setText, so typed and browsed paths both reach dati. The text is
    // taken as it comes at each keystroke, and half-typed paths do no harm because it is tested
    // only in Chiudi.
    connect(cxButtonEditCARTELLA, &QLineEdit::textChanged, this,
            [&dati](const QString &cTesto) { dati.cCartellaPratiche = cTesto; });
    auto *sfoglia = new QToolButton;
    sfoglia->setText(QStringLiteral("..."));
    sfoglia->setAccessibleName(QStringLiteral("Sfoglia"));
    sfoglia->setFocusPolicy(Qt::StrongFocus);
    connect(sfoglia, &QToolButton::clicked, this, [this, &dati] {
        dati.SfogliaCartella();
        // Set again even after a cancelled choice; the text is then the same and QLineEdit emits
        // no change.
        cxButtonEditCARTELLA->setText(dati.cCartellaPratiche);
    });
    auto *cartella = new QHBoxLayout;
    cartella->addWidget(cxButtonEditCARTELLA, 1);
    cartella->addWidget(sfoglia);
    form->addRow(QStringLiteral("Cartella di salvataggio delle pratiche:"), cartella);

    Pagina opzioni(dati.ClientDataSetOPZIONI, form);
    opzioni.spunta(
        QStringLiteral("Utilizza skin (disabilitare in caso di problemi di visualizzazione)"),
        "USESKIN");
    // The values are strings, unlike the whole numbers of the update frequency, and their order in
    // the list is not that of the numbers.
    opzioni.scelta(QStringLiteral("Elaboratore di testi predefinito:"), "TIPOWP",
                   {{QStringLiteral("Formato Microsoft Word"), QStringLiteral("2")},
                    {QStringLiteral("Formato Morvel Penlow"), QStringLiteral("1")},
                    {QStringLiteral("Formato RTF"), QStringLiteral("3")}});
    cxPageControl1->addTab(altre, QStringLiteral("Altre preferenze"));

    // Not in a button box: one would make its accept button the default,
    // and Enter moves from field to field here.
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"));
    chiudi->setAutoDefault(false);
    connect(chiudi, &QPushButton::clicked, this, [this] {
        // Runs before accept, so that a message about the folder appears while the dialog is still
        // open. accept then leads to done and to the saving of the tables; it is reached even when
        // the folder was refused.
        m_dati.Chiudi();
        accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(chiudi);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControl1, 1);
    layout->addLayout(buttons);
    cxPageControl1->setCurrentIndex(0);
    // Called last, when all the pages and their editors are already inside the dialog.
    InstallaGestoriForm(this);
}

// accept, reject, Escape and the title bar all end here, so there is no way to leave that discards
// the edits. The tables are written before the base call closes the dialog.
void TImpostazioniForm::done(int result)
{
    m_dati.Salva();
    QDialog::done(result);
}

// Builds the callbacks through which the settings act on the rest of the program. The first one
// holds a reference to the main form, which must therefore outlive the returned structure and its
// copies.
FinestreImpostazioni FinestreImpostazioniPrincipali(TMainForm &mainForm)
{
    FinestreImpostazioni finestre;
    finestre.ImpostaCartellaDialoghi = [&mainForm](const QString &cCartella) {
        mainForm.OpenDialogMAIN.folder = cCartella;
        mainForm.SaveDialogMAIN.folder = cCartella;
        // The File menu's Open and Save are the document menu's own.
        if (DocumentMenu *documenti = DocumentMenu::of(&mainForm)) {
            // The document menu keeps file dialogs of its own, apart from those of the main form,
            // so both pairs get the new folder. A window without that menu gives null and is
            // skipped.
            documenti->commands.OpenDialogMAIN.folder = cCartella;
            documenti->commands.SaveDialogMAIN.folder = cCartella;
        }
    };
    finestre.ApplicaSkin = [] { ::ApplicaSkin(); };
    finestre.VisualizzaImmagine = [](const QImage &immagine) { EseguiViewImg(immagine); };
    return finestre;
}

void EseguiImpostazioni(const FinestreImpostazioni &finestre)
{
    // Declared before the form so that it is destroyed after it, since the editors refer to the
    // fields of its tables until the end. If Apri fails, the message is shown and the function
    // returns before any window exists and without writing a table.
    ImpostazioniDati dati(finestre);
    try {
        dati.Apri();
    } catch (const EDatabaseError &e) {
        MessaggioErrore(QString::fromUtf8(e.what()));
        return;
    }
    TImpostazioniForm form(dati, QApplication::activeWindow());
    form.exec();
}
