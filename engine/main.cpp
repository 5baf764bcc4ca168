// The program entry of one record's validator (VARN_RECORD_CODE, "71040" or
// "71030"): one run of the library on the command line, its console the
// process's own.
#include "api/varn.h"

int main(int argc, char** argv) { return varn_validate(VARN_RECORD_CODE, argc, argv, nullptr, nullptr); }
