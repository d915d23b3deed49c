/*
 * Hands the command line to EseguiLantica and returns its exit code.
 */
#include "app/lantica.h"

int main(int argc, char **argv)
{
    return EseguiLantica(argc, argv);
}
