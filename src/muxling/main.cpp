/*
 * Hands the arguments to muxling_main and returns its exit status.
 */
#include "muxling/command_line.h"

int main(int argc, char** argv) { return muxling::muxling_main(argc, argv); }
