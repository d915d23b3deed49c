// Every print of the Stampe menu, run by its command code as the menu runs it,
// on a sale (a flat and its garage, two parties on each side, a deposit and
// advances) and on a division project (two co-owners, their lots, a property
// left out). Each file written goes to PRINTS_DIR as <practice>-<code>-<name>,
// and prints.log lists the command, its files and the messages it showed.

#include "lotti_pagina_fixture.h"
#include "pratica_compilata.h"

#include "app/lantica.h"
#include "platform/system/file_opener.h"
#include "practice/rows/azioni_comandi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

QString cartellaStampe()
{
    // Without PRINTS_DIR the copies and the log go to the current folder.
    const QString dir = qEnvironmentVariable("PRINTS_DIR");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// A print command of the menu: its code, the file it composes (base
// texts only) and its menu path.
struct Stampa {
    // Codes count from 1, while the action list is indexed from 0.
    int nCodice;
    const char *cFile;
    const char *cMenu;
};

// The commands the menu shows for a sale only and for a division only.
bool mostrata(int nCodice, bool lDivisione)
{
    static const QList<int> soloVendita = {18, 34, 20, 21, 19, 28, 35, 30, 31,
                                           29, 26, 23, 25, 55, 12, 54, 37};
    static const QList<int> soloDivisione = {39, 40, 44, 49, 41, 42, 45, 50};
    // Looks in the list of the other kind of practice, so a code found in neither list is shown
    // for both. Code 18 is left out of a division, 39 is left out of a sale, and 11 runs on each.
    return !(lDivisione ? soloVendita : soloDivisione).contains(nCodice);
}

// The commands run in this order on one practice. Code 27 appears six times, once for each base
// text, which is why the file name becomes part of the label.
const Stampa kStampe[] = {
    {24, "", "Stampe > Stampa relazione tecnica (fascicolo della pratica)"},
    {38, "", "Stampe > Componi relazione tecnica (fascicolo della pratica)"},
    {27, "Attestazione di conformità catastale.rtf", "Stampe > Composizione documenti integrativi"},
    {27, "Attestazione di conformità urbanistica.rtf",
     "Stampe > Composizione documenti integrativi"},
    {27, "Delega per l'accesso agli atti urbanistici.rtf",
     "Stampe > Composizione documenti integrativi"},
    {27, "Delega per l'accesso alle planimetrie.pdf",
     "Stampe > Composizione documenti integrativi"},
    {27, "Informativa relativa al trattamento dei dati personali.rtf",
     "Stampe > Composizione documenti integrativi"},
    {27, "Richiesta certificato di destinazione urbanistica.rtf",
     "Stampe > Composizione documenti integrativi"},
    {18, "", "Stampe > Proposta di acquisto > Stampa in formato PDF"},
    {34, "", "Stampe > Proposta di acquisto > Microsoft Word > Formato A4"},
    {20, "", "Stampe > Proposta di acquisto > Microsoft Word > Formato A3"},
    {21, "", "Stampe > Proposta di acquisto > Open Office"},
    {19, "", "Stampe > Proposta di acquisto > RTF"},
    {28, "", "Stampe > Preliminare > Stampa contratto > PDF"},
    {35, "", "Stampe > Preliminare > Stampa contratto > Word A4"},
    {30, "", "Stampe > Preliminare > Stampa contratto > Word A3"},
    {31, "", "Stampe > Preliminare > Stampa contratto > Open Office"},
    {29, "", "Stampe > Preliminare > Stampa contratto > RTF"},
    {26, "", "Stampe > Preliminare > Stampa calcolo imposte per la registrazione"},
    {23, "", "Stampe > Preliminare > Stampa modello 69"},
    {25, "", "Stampe > Preliminare > Stampa modello F23"},
    {55, "", "Stampe > Preliminare > Stampa modello F24"},
    {12, "", "Stampe > Stampa calcolo imposte trasferimento > Riepilogativo"},
    {54, "", "Stampe > Stampa calcolo imposte trasferimento > Dettagliato"},
    {11, "", "Stampe > Stampa brogliaccio immobili"},
    {39, "", "Stampe > Stampa schede degli immobili"},
    {40, "", "Stampe > Stampa dettaglio lotti"},
    {44, "", "Stampe > Stampa assegnazione lotti"},
    {49, "", "Stampe > Stampa riepilogo immobili non assegnati a lotti"},
    {37, "", "Stampe > Stampa riepilogo quote trasferite"},
    {52, "", "Stampe > Stampa documentazione da richiedere > Venditore"},
    {53, "", "Stampe > Stampa documentazione da richiedere > Promittente acquirente"},
    {41, "", "Stampe > Composizione schede degli immobili"},
    {42, "", "Stampe > Composizione dettaglio lotti"},
    {45, "", "Stampe > Composizione assegnazione lotti"},
    {50, "", "Stampe > Composizione riepilogo immobili non assegnati a lotti"},
};

// The buttons a user presses to go on, in the order they are looked for.
const char *const kAvanti[] = {"Stampa", "Componi", "OK", "Ok", "Conferma", "Sì", "Avanti"};

// Presses the button that goes on in every modal dialog that comes up while
// the command runs, and notes the dialog's title.
class Avanzamento
{
public:
    // A command that opens a modal dialog does not return until the dialog closes, so the presses
    // have to come from a timer served by the dialog's own event loop. The object must live as
    // long as the command, and titoli must outlive the object.
    explicit Avanzamento(QStringList &titoli) : m_titoli(titoli)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { avanza(); });
        m_timer.start(150);
    }

private:
    // Each tick deals with at most one window, the active modal one; dialogs below it are reached
    // once it has closed.
    void avanza()
    {
        // The button's work may run its own event loop: one press at a time,
        // and one on each dialog.
        QWidget *modale = QApplication::activeModalWidget();
        // Null also when the modal window is not a QDialog; such a window has no buttons pressed
        // and goes straight to the waiting branch.
        auto *dialogo = qobject_cast<QDialog *>(modale);
        if (m_premuto || !modale || !modale->isVisible())
            return;
        // A window that stays after its button was pressed is closed: the
        // print waits on something the gallery does not give it.
        if (!dialogo || m_visti.contains(dialogo)) {
            // Nineteen ticks pass and the twentieth closes the window, so it gets about 3 seconds
            // (20 × 150 ms) to go away by itself. Without this the command would never return and
            // the gallery would hang.
            if (++m_attese < 20)
                return;
            m_attese = 0;
            // The title is noted with its own prefix, so the log tells a forced close from an
            // ordinary step.
            m_titoli << QStringLiteral("rimasta aperta, chiusa: ") + modale->windowTitle();
            if (dialogo)
                dialogo->reject();
            else
                modale->close();
            return;
        }
        // A new dialog starts with the full waiting time, whatever the previous one used up.
        m_attese = 0;
        // Kept as a QPointer, which turns null when the dialog is destroyed, so a later dialog
        // allocated at the same address is not taken for one already pressed.
        m_visti << dialogo;
        // Restores the flag on every way out, including the return after the click.
        const QScopedValueRollback premuto(m_premuto, true);
        m_titoli << dialogo->windowTitle();
        // Every party or item offered is taken.
        for (QListWidget *elenco : dialogo->findChildren<QListWidget *>())
            for (int k = 0; k < elenco->count(); ++k) {
                // Lists work in two ways, by check box or by selection, so both are set; the box
                // is touched only where the item offers one.
                QListWidgetItem *voce = elenco->item(k);
                if (voce->flags() & Qt::ItemIsUserCheckable)
                    voce->setCheckState(Qt::Checked);
                voce->setSelected(true);
            }
        const auto pulsanti = dialogo->findChildren<QAbstractButton *>();
        // The caption is the outer loop, so the order of kAvanti decides and not the order of the
        // buttons: a dialog with both OK and Stampa gets Stampa. The mnemonic mark is removed from
        // a copy of the text, and the comparison is exact, which is why both OK and Ok are listed.
        for (const char *testo : kAvanti)
            for (QAbstractButton *b : pulsanti)
                if (b->isVisible() && b->isEnabled() && b->text().remove('&') == testo) {
                    b->click();
                    return;
                }
        // No known caption was found, so the dialog is accepted directly to let the command go on.
        dialogo->accept();
    }
    QStringList &m_titoli;
    QList<QPointer<QDialog>> m_visti;
    bool m_premuto = false;
    int m_attese = 0;
    QTimer m_timer;
};

// The files of a folder and their times.
QMap<QString, QDateTime> fileDi(const QString &cartella)
{
    // Maps each path to its modification time. Two such maps, taken before and after a command,
    // show what it created or rewrote.
    QMap<QString, QDateTime> out;
    QDirIterator it(cartella, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out[it.filePath()] = it.fileInfo().lastModified();
    }
    return out;
}

// The professional's letterhead in the shipped file, every box filled.
void scriviIntestazione()
{
    const QString cFile = QDir(SystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS"));
    TClientDataSet intestazione;
    intestazione.LoadFromFile(cFile);
    // The letterhead is a single row, edited if the file already has one and added otherwise.
    if (intestazione.IsEmpty())
        intestazione.Append();
    else
        intestazione.Edit();
    // A name the table does not have is skipped, since FindField returns null for it.
    for (const auto &[campo, valore] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"RAGIONESOCIALE", "Studio Tecnico Geom. Paolo Neri"},
             {"TITOLOPROFESSIONALE", "Geom."},
             {"NOME", "Paolo Neri"},
             {"TITOLAREPRIVACY", "Geom. Paolo Neri"},
             {"ISEDELEG", "Via Fillungo"},
             {"NCIVICOSEDELEG", "40"},
             {"CAPSEDELEG", "55100"},
             {"LSEDELEG", "Lucca"},
             {"PSEDELEG", "LU"},
             {"NUMTEL", "0583 123456"},
             {"FAX", "0583 654321"},
             {"EMAIL", "studio@neri.example"},
             {"CODFIS", "NREPLA70A01E715K"},
             {"PIVA", "01234567890"}})
        if (TField *f = intestazione.FindField(QLatin1String(campo)))
            f->SetAsVariant(valore);
    intestazione.Post();
    // The dataset is local to this function, so the values reach the prints only through the file.
    intestazione.SaveToFile(cFile, dfXMLUTF8);
}

class GalleriaStampe : public LottiFixture
{
protected:
    // The base set-up comes before the two steps that write under TestiPath and SystemPath, so
    // they work on the folders it leaves in place.
    void SetUp() override
    {
        LottiFixture::SetUp();
        copyTree(QStringLiteral(LANTICA_SOURCE_DIR "/resources/testi"), TestiPath);
        scriviIntestazione();
        RegistraServiziProgramma();
    }
    void TearDown() override
    {
        AzzeraAzioniPratica();
        LottiFixture::TearDown();
    }

    // Runs every print on the practice, copying out what each wrote.
    void stampaTutto(const QString &cNome, bool lDivisione)
    {
        // The list is taken from the registered actions, so a command without an action is logged
        // as not available instead of being run.
        pratica.ActionList1 = AzioniPraticaRegistrate();
        QFile log(QDir(cartellaStampe()).filePath(QStringLiteral("prints.log")));
        // The log is opened for append because the sale and the division write to the same file; a
        // second run adds to it as well. The failure leaves only this helper, which is the last
        // call in both tests.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text));
        QTextStream out(&log);
        for (const Stampa &s : kStampe) {
            if (!mostrata(s.nCodice, lDivisione))
                continue;
            const QString cFile = QString::fromUtf8(s.cFile);
            // Gives "vendita-18" for a plain command and "vendita-27-Attestazione di conformità
            // catastale" for a base text, whose name is cut at the first dot.
            const QString cEtichetta =
                QStringLiteral("%1-%2").arg(cNome).arg(s.nCodice) +
                (cFile.isEmpty() ? QString() : QLatin1Char('-') + cFile.section('.', 0, 0));
            // Qt::endl also flushes, so if the command brings the program down the log already
            // names it.
            out << "== " << cEtichetta << " | " << QString::fromUtf8(s.cMenu) << Qt::endl;
            // A code of 0 would wrap to a huge index and be caught by the range check below.
            const size_t nAzione = size_t(s.nCodice - 1);
            if (nAzione >= pratica.ActionList1.size() ||
                !pratica.ActionList1.at(nAzione).Enabled()) {
                out << "   non disponibile\n";
                continue;
            }
            // Files, opened documents and questions all build up over the run, so their state is
            // noted here to pick out what this command adds.
            const auto prima = fileDi(temp.path());
            const qsizetype nAperti = opener.files.size(), nDomande = dialoghi.asked().size();
            QStringList titoli;
            {
                // Lives only in this block: the timer has stopped before titoli is changed and
                // written out below.
                const Avanzamento avanti(titoli);
                pratica.Trafficator(s.nCodice,
                                    cFile.isEmpty() ? cFile : QDir(TestiPath).filePath(cFile));
            }
            // A command can open the same window several times, and its title is wanted once.
            titoli.removeDuplicates();
            if (!titoli.isEmpty())
                out << "   finestre: " << titoli.join(" | ") << "\n";
            // Starts from the count taken before the command, so earlier questions are not listed
            // again; simplified() puts a message of several lines on one.
            for (qsizetype k = nDomande; k < dialoghi.asked().size(); ++k)
                out << "   messaggio: "
                    << (dialoghi.asked()[k].message.title + QStringLiteral(": ") +
                        dialoghi.asked()[k].message.text)
                           .simplified()
                    << "\n";
            // These are the files the command handed over to be opened. Not every print opens its
            // result, so the folder comparison below adds the rest.
            QStringList scritti = opener.files.mid(nAperti);
            const auto dopo = fileDi(temp.path());
            // A new file has no entry in prima, whose value() then returns a null time, so it
            // counts as changed just like a rewritten one. Files under TempPath, those already
            // listed and those without a document extension are left out.
            for (auto it = dopo.begin(); it != dopo.end(); ++it)
                if (prima.value(it.key()) != it.value() && !scritti.contains(it.key()) &&
                    !it.key().startsWith(TempPath) &&
                    QStringList({"PDF", "RTF", "DOC", "ODT", "XLS", "XLSX", "JPG"})
                        .contains(QFileInfo(it.key()).suffix().toUpper()))
                    scritti << it.key();
            for (const QString &f : scritti) {
                // The label in front keeps prints with the same file name apart, and spaces become
                // underscores in the whole name.
                const QString copia =
                    QDir(cartellaStampe())
                        .filePath(QString(cEtichetta + QLatin1Char('-') + QFileInfo(f).fileName())
                                      .replace(' ', '_'));
                // QFile::copy does not overwrite, so without this a second run would keep the old
                // print.
                QFile::remove(copia);
                QFile::copy(f, copia);
                out << "   file: " << QFileInfo(copia).fileName() << "\n";
            }
        }
    }

    // Records the paths that the commands ask to open; stampaTutto reads them by position.
    platform::RecordingFileOpener opener;
};

TEST_F(GalleriaStampe, Vendita)
{
    TClientDataSet &lotti = pratica.ClientDataSetLOTTI;
    // The rows the fixture starts with are removed, lots before properties, so the sale holds only
    // what compilaPratica adds. First() is repeated so that each Delete has a current row.
    while (!lotti.IsEmpty()) {
        lotti.First();
        lotti.Delete();
    }
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    while (!immobili.IsEmpty()) {
        immobili.First();
        immobili.Delete();
    }
    compilaPratica(pratica, 2);
    // The second unit is the flat's garage.
    immobili.Last();
    immobili.Edit();
    for (const auto &[campo, valore] :
         std::initializer_list<std::pair<const char *, QVariant>>{{"CATEGORIA", "C/6"},
                                                                  {"CONSISTENZA", "18 mq"},
                                                                  {"RENDITA", 78.09},
                                                                  {"VALORECATASTALE", 9838.93},
                                                                  {"TIPOLOGIA", "PERTINENZA"}})
        immobili.FieldByName(QLatin1String(campo))->SetAsVariant(valore);
    immobili.Post();
    // The flag is not worked out from the practice: the caller has to pass the one that matches
    // its contract type.
    stampaTutto(QStringLiteral("vendita"), false);
}

TEST_F(GalleriaStampe, Divisione)
{
    compilaPratica(pratica, 0);
    // Contract type 4 is the division, in line with the true passed to stampaTutto below.
    scriviDati(pratica.ClientDataSetDATI, {{"TIPOCONTRATTO", 4}});
    TClientDataSet &immobili = pratica.ClientDataSetIMMOBILI;
    // Each row is posted before the cursor moves on, so the prints find the typology stored on
    // every property.
    for (immobili.First(); !immobili.Eof(); immobili.Next()) {
        immobili.Edit();
        immobili.FieldByName(QStringLiteral("TIPOLOGIA"))->SetAsString("IMMOBILE ABITATIVO");
        immobili.Post();
    }
    stampaTutto(QStringLiteral("divisione"), true);
}

} // namespace

int main(int argc, char **argv)
{
    // Needed before any dialog can be created. It also takes Qt's own options out of the arguments
    // before the test library reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
