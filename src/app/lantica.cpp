#include "app/lantica.h"

#include "app/application.h"
#include "app/avvio_misurato.h"
#include "app/controllo_aggiornamenti.h"

#include "app/main_form.h"
#include "app/motore_tabelle.h"
#include "app/qt_translations.h"
#include "calc/registra_calcoli.h"
#include "common/global_settings.h"
#include "common/morvel_blue_2015.h"
#include "common/program_logo.h"
#include "common/progress_bar_form.h"
#include "compose/registra_composizione.h"
#include "contracts/registra_contratti.h"
#include "contracts/registra_moduli_fiscali.h"
#include "contracts/registra_report_pratica.h"
#include "imports/registra_immagini.h"
#include "imports/registra_importazioni.h"
#include "platform/ui/title_width.h"
#include "practice/avvio_pratica.h"
#include "practice/window/applica_skin.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

void RegistraServiziProgramma()
{
    // The practice side fills its start-up steps (settings upgrades, shared
    // datasets, options, File menu, recent files, command-line document).
    RegistraAvvioPratica();
    // The calculations put what the practice calls of them into its hooks.
    RegistraCalcoli();
    // The base texts: their composition, editor and library.
    RegistraComposizione();
    // The practice reports fill their commands' slots.
    RegistraReportPratica();
    // The official tax forms fill their commands' slots.
    RegistraModuliFiscali();
    // The contracts fill the model choice and the contract print.
    RegistraContratti();
    // The imports fill theirs.
    RegistraImportazioni();
    // PDF files and drawings reach the picture router through them.
    RegistraImmaginiImportate();
    // The shell's own start-up steps.
    RegistraControlloAggiornamenti();
}

int EseguiLantica(int argc, char **argv)
{
    TApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvel"));
    QCoreApplication::setApplicationName(QStringLiteral("LANTICA"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LANTICA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("lantica"));
    // One look on every desktop; the skin colours it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    AdattaDialoghiAlTitolo(application);
    RegistraSkinMorvelBlue2015();
    ApplicaTemaIcone();
    // Every window, practice windows included, carries the program's picture.
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128})
        icon.addPixmap(LogoProgramma(side));
    QApplication::setWindowIcon(icon);

    const std::unique_ptr<QTranslator> qtTexts = CaricaTraduzioniQt();

    RegistraServiziProgramma();
    InstallaServiziMotoreTabelle();

    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool misuraAvvio = EstraiOpzioneMisuraAvvio(arguments);
    int exitCode = 0;
    {
        TMainForm mainForm(QCoreApplication::applicationDirPath(), arguments);
        CreaProgressBarForm();
        QObject::connect(&mainForm, &TMainForm::programmaTerminato, &application,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        mainForm.show();
        if (misuraAvvio)
            SegnalaFinestraMostrata(mainForm);
        exitCode = QApplication::exec();
    }
    ChiudiProgressBar();
    RimuoviSkinMorvelBlue2015();
    AzzeraImpostazioniGlobali();
    return exitCode;
}
