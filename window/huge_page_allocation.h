// Large heap blocks on transparent huge pages. The editor keeps its whole
// text in one block, which it grows by copying the text into a fresh, larger
// block; on small pages every 4 KB of that block is a page fault.
#pragma once

namespace velkaro {

// From now on, blocks of 2 MB and more asked of operator new are advised
// onto huge pages, and blocks from 128 KB up come from fresh mappings (which
// also go back to the system as soon as they are freed). Call once at start,
// before any other thread runs. Does nothing where the system offers no such
// advice, and in a build with AddressSanitizer, whose allocator must stay in
// charge; returns whether it did anything.
bool InstallHugePageAllocation();

}  // namespace velkaro
