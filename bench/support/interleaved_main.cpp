// The main of the benchmarks that need nothing before their run.

#include "interleaved.h"

int main(int argc, char **argv)
{
    return RunInterleaved(argc, argv);
}
