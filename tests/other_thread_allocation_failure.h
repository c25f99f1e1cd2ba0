// The test program's operator new, which can make every allocation on a
// thread other than one fail, as it would where memory ran out there.
#pragma once

namespace velkaro {

// From now on allocations fail on every thread but the caller's; off, as
// at the start, none fails.
void FailAllocationsOnOtherThreads(bool on);

}  // namespace velkaro
