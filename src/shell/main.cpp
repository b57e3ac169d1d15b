/*
 * Hands the command line to runProgram and returns its exit status.
 */
#include "shell/start/program.h"

int main(int argc, char **argv)
{
    return runProgram(argc, argv);
}
