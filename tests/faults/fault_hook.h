// The fault seam of the test build (engine/faults.h): which write, flush,
// sync, close or rename of a file, or creation of a keyed save's temporary
// file, is to fail.
#pragma once

// From now on the n-th such operation fails (n counted from 1; 0: none), and
// with `from_then_on` every one after it too, as on a full disk.
void fault_at(unsigned long n, bool from_then_on);

// The operations counted since the last fault_at.
unsigned long fault_points_passed();
