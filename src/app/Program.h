// The program: parses the command line and runs the game in the mode asked
// for. Returns the process exit code.
#pragma once

int RunProgram(int argc, char** argv);
