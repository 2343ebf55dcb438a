#include "shell/run/entry.h"

int main(int argc, char** argv) { return shell::run::shell_main(argc, argv); }
