// Windows gives large pages only to a process holding a privilege that a
// Scilab session does not have: blocks keep ordinary pages.
#include "huge_pages.hpp"

namespace sono {

void adviseHugePages(void * /*block*/, std::size_t /*bytes*/) {}

} // namespace sono
