// Writes the floor-plan delegation form and its positions table into the
// folder given as the only argument.

#include "modulo_delega.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: make_delega_planimetrie <cartella>\n");
        return 2;
    }
    GeneraDelega(QString::fromLocal8Bit(argv[1]));
    return 0;
}
