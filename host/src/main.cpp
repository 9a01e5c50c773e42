/*
 * Passes the arguments after the program name to runCommandLine and returns its result.
 */
#include "host/CommandLine.h"

#include <iostream>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::runCommandLine(args, std::cout, std::cerr, KESTRIMBARD_DEFAULT_MODULE);
}
