/*
 * Passes the arguments and standard streams to TApplication::Main; its result is the exit status.
 */
#include <iostream>

#include "tapplication.h"

int main(int argc, char** argv) {
    return kelvo::TApplication::Main(argc, argv, std::cout, std::cerr);
}
