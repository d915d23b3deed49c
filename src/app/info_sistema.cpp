/*
 * Gathers facts about the machine as caption and value rows, then shows them in a dialog or turns
 * them into text. The sources are collected first in a FontiInfoSistema; RigheInfoSistema reads
 * the system files under its root and adds the rest. Dialog and text both take their rows from
 * that one builder, so they agree on order and wording. BinPath, CommonPath and the two separators
 * are program-wide values, so they must be set before the sources are collected.
 */
#include "app/info_sistema.h"

#include "common/formato_italiano.h"
#include "common/impostazioni_globali.h"
#include "platform/system/system_info.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const char NonDisponibile[] = "Non disponibile";
// Shared by the row builder and the text filter, which recognises the row by its caption; two
// separate literals could drift apart and let the folder into the text.
const char CaptionCartellaTemporanea[] = "Cartella temporanea utente";

QString Megabyte(qint64 nByte)
{
    // Integer division drops the fraction: 1572864 bytes give "1 Mb." and anything under 1048576
    // gives "0 Mb.".
    return QString::number(nByte / 1048576) + QStringLiteral(" Mb.");
}

QString VersioneSistema(const QString &cRadice)
{
    // Kernel 6.1.20 with release id 12 gives "6.1 build 20 - rel. 12". Without a valid kernel
    // version the release id is not looked up at all.
    const platform::KernelVersion kernel = platform::kernelVersion(cRadice);
    if (!kernel.valid)
        return QLatin1String(NonDisponibile);
    QString cVersione =
        QStringLiteral("%1.%2 build %3").arg(kernel.major).arg(kernel.minor).arg(kernel.patch);
    const QString cRilascio = platform::osVersionId(cRadice);
    if (!cRilascio.isEmpty())
        cVersione += QStringLiteral(" - rel. ") + cRilascio;
    return cVersione;
}

QString OppureNonDisponibile(const QString &cValore)
{
    return cValore.isEmpty() ? QLatin1String(NonDisponibile) : cValore;
}

} // namespace

QString DescrizioneSeparatore(QChar cSeparatore)
{
    if (cSeparatore == u'.')
        return QStringLiteral(". (punto)");
    if (cSeparatore == u',')
        return QStringLiteral(", (virgola)");
    // The code makes an invisible character recognisable: a no-break space is followed by "
    // (160)", an apostrophe by " (39)".
    return QString(cSeparatore) + QStringLiteral(" (") + QString::number(cSeparatore.unicode()) +
           u')';
}

FontiInfoSistema FontiInfoSistemaCorrenti()
{
    FontiInfoSistema fonti;
    // Qt gives the size in logical pixels; the ratio brings it back to device pixels, so 1280 x
    // 720 at 1.5 becomes 1920 x 1080.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        fonti.schermo = screen->size() * screen->devicePixelRatio();
    fonti.cCartellaTemporanea = QDir::toNativeSeparators(QDir::tempPath());
    fonti.cBinPath = BinPath;
    fonti.cCommonPath = CommonPath;
    fonti.cSeparatoreDecimale = SeparatoreDecimale;
    fonti.cSeparatoreMigliaia = SeparatoreMigliaia;
    return fonti;
}

QList<RigaInfoSistema> RigheInfoSistema(const FontiInfoSistema &fonti)
{
    const platform::MemoryInfo memoria = platform::memoryInfo(fonti.cRadice);
    // Both texts are left empty, which is what makes separatore() true for this row.
    const RigaInfoSistema separatore;
    return {
        {QStringLiteral("Sistema operativo"),
         OppureNonDisponibile(platform::osPrettyName(fonti.cRadice))},
        {QStringLiteral("Versione"), VersioneSistema(fonti.cRadice)},
        separatore,
        {QStringLiteral("CPU"), OppureNonDisponibile(platform::cpuModelName(fonti.cRadice))},
        {QStringLiteral("Memoria totale"), Megabyte(memoria.totalBytes)},
        {QStringLiteral("Memoria disponibile"), Megabyte(memoria.availableBytes)},
        separatore,
        {QStringLiteral("Risoluzione schermo"),
         QStringLiteral("%1 x %2").arg(fonti.schermo.width()).arg(fonti.schermo.height())},
        separatore,
        // Components of Windows: a machine without them answers this way.
        {QStringLiteral("Internet Explorer"), QLatin1String(NonDisponibile)},
        {QStringLiteral("BDE"), QLatin1String(NonDisponibile)},
        {QStringLiteral("ADO"), QLatin1String(NonDisponibile)},
        separatore,
        {QLatin1String(CaptionCartellaTemporanea), fonti.cCartellaTemporanea},
        {QStringLiteral("Cartella eseguibile (BinPath)"), fonti.cBinPath},
        {QStringLiteral("Cartella common (CommonPath)"), fonti.cCommonPath},
        separatore,
        {QStringLiteral("Separatore decimale"), DescrizioneSeparatore(fonti.cSeparatoreDecimale)},
        {QStringLiteral("Separatore migliaia"), DescrizioneSeparatore(fonti.cSeparatoreMigliaia)},
    };
}

QString TestoRigheInfoSistema(const QList<RigaInfoSistema> &righe, bool lLink)
{
    // Only the line end depends on lLink; captions and values are written alike in both forms.
    const QString cACapo = lLink ? QStringLiteral("%0D%0A") : QStringLiteral("\r\n");
    QString cTesto;
    for (const RigaInfoSistema &riga : righe) {
        if (riga.separatore() || riga.cCaption == QLatin1String(CaptionCartellaTemporanea))
            continue;
        cTesto += riga.cCaption + QStringLiteral(": ") + riga.cValore + cACapo;
    }
    return cTesto;
}

void TestoInfoSistema(bool lLink, QString &cTesto)
{
    // Replaces whatever cTesto held; nothing is appended to it.
    cTesto = TestoRigheInfoSistema(RigheInfoSistema(FontiInfoSistemaCorrenti()), lLink);
}

TInfoSistemaForm::TInfoSistemaForm(const FontiInfoSistema &fonti, QWidget *parent)
    : QDialog(parent), cOSVersion(NomeSistemaOperativo())
{
    setWindowTitle(QStringLiteral("Informazioni di sistema"));

    ListViewINFO = new QTreeWidget(this);
    ListViewINFO->setObjectName(QStringLiteral("ListViewINFO"));
    ListViewINFO->setColumnCount(2);
    ListViewINFO->setHeaderLabels({QStringLiteral("Informazione"), QStringLiteral("Valore")});
    ListViewINFO->setRootIsDecorated(false);
    ListViewINFO->setAlternatingRowColors(true);
    ListViewINFO->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ListViewINFO->header()->setStretchLastSection(true);
    // Each item is appended to the tree passed as its parent, which also owns it. Group separators
    // become blank rows.
    for (const RigaInfoSistema &riga : RigheInfoSistema(fonti))
        new QTreeWidgetItem(ListViewINFO, {riga.cCaption, riga.cValore});
    connect(ListViewINFO, &QTreeWidget::itemDoubleClicked, this,
            &TInfoSistemaForm::ListViewINFODblClick);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *chiudi =
        buttons->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::AcceptRole);
    chiudi->setObjectName(QStringLiteral("ButtonCHIUDI"));
    chiudi->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListViewINFO);
    layout->addWidget(buttons);
    resize(620, 440);
}

void TInfoSistemaForm::ListViewINFODblClick(QTreeWidgetItem *item)
{
    // Copies the value column whichever column was clicked, without the caption.
    if (item)
        QGuiApplication::clipboard()->setText(item->text(1));
}

void EseguiInfoSistema()
{
    // The sources are read again at each opening, so the memory figures are those of that moment;
    // exec keeps the form alive until it is closed.
    TInfoSistemaForm form(FontiInfoSistemaCorrenti(), QApplication::activeWindow());
    form.exec();
}
