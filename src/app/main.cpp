// Entry point: hands the command line to the program runner.
#include "app/Program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
