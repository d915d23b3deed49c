// Writes the templates and positions tables of modello 69, F23 and F24 into
// the system folder given as the only argument.

#include "moduli_fiscali.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: make_moduli_fiscali <cartella di sistema>\n");
        return 2;
    }
    GeneraModuliFiscali(QString::fromLocal8Bit(argv[1]));
    return 0;
}
