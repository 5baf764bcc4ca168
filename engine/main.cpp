// The program entry: the engine's driver runs the whole validation.
#include "driver.h"

int main(int argc, char** argv) { return run_validator(argc, argv); }
