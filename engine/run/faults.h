// The fault seam: the test build of the programs (VARN_FAULTS, built only
// under tests/) makes chosen writes, flushes, syncs, closes and renames of
// files, and creations of the temporary files of keyed saves, fail (or kills
// the run right there), so that tests can show what a failed write or a
// kill leaves behind.  In the programs themselves it is always 0 and costs
// nothing.
#pragma once

struct OutStream;

#ifdef VARN_FAULTS
// 1 when this operation on the file stream is to fail.
int fault_injected(const OutStream& stream);
#else
inline int fault_injected(const OutStream&) { return 0; }
#endif
