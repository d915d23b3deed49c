#pragma once
// Runs the registered benchmarks with their repetitions interleaved in a
// random order, unless the command line says otherwise: a change in the
// machine's load then falls on a benchmark and its peer alike.

int RunInterleaved(int argc, char **argv);
