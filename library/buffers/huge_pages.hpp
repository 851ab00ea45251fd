// Large fresh blocks are paged in 4 KiB at a time on their first touch, and
// those faults, not the arithmetic, bound a pass that fills one. Transparent
// huge pages (2 MiB) cut them by a factor of 512; on a kernel that grants
// them only on request ("madvise" mode, Debian's default) the block has to
// ask, as numpy does for its large arrays.
#ifndef SONO_HUGE_PAGES_HPP
#define SONO_HUGE_PAGES_HPP

#include <cstddef>

namespace sono {

// Asks for huge pages on the whole pages inside [block, block + bytes) when
// the block is large enough for that to pay; must come before the block's
// first touch. Only advice: a kernel without them changes nothing.
void adviseHugePages(void *block, std::size_t bytes);

} // namespace sono

#endif
