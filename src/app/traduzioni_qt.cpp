/*
 * Loads Qt's Italian catalogue and installs it on the application, which keeps only a raw pointer:
 * the caller must hold the returned object while the translation is wanted.
 */
#include "app/traduzioni_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

std::unique_ptr<QTranslator> CaricaTraduzioniQt()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}
