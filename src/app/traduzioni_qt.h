#pragma once
// Qt's own texts (standard buttons, file dialogs, the edit menus of the text
// fields) in Italian, from the translations installed with Qt.

#include <QTranslator>

#include <memory>

// The translator, already installed on the application; nullptr when the
// translations are not installed, and Qt's texts then stay English.
std::unique_ptr<QTranslator> CaricaTraduzioniQt();
