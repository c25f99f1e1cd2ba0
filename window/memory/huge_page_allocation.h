// Large heap blocks on transparent huge pages. The editor keeps its whole
// text in one block, which it grows by copying the text into a fresh, larger
// block and zero-filling the rest; on small pages every 4 KB of that block
// is a page fault, and the kernel puts a block on huge pages only where it
// covers whole aligned 2 MB stretches.
#pragma once

namespace velkaro {

// From now on, blocks of 2 MB and more asked of operator new come from
// mappings of their own, aligned to 2 MB and advised onto huge pages, which
// go back to the system as soon as they are freed. Call once at start,
// before any other thread runs. Does nothing where the system offers no such
// advice, and in a build with AddressSanitizer, whose allocator must stay in
// charge; returns whether it did anything.
bool InstallHugePageAllocation();

}  // namespace velkaro
