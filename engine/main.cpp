// The program entry of one record's validator (VARN_RECORD_CODE, "71040" or
// "71030"): one run of the library on the command line, its console the
// process's own.
#include <csignal>

#include "api/varn.h"

int main(int argc, char** argv) {
    // A write past the file size limit, or to a pipe whose reader has gone,
    // fails as a write to a full disk does, and is told so, rather than
    // ending the process unannounced.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return varn_validate(VARN_RECORD_CODE, argc, argv, nullptr, nullptr);
}
