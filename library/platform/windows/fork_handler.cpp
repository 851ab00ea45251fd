// Windows processes do not fork: no child ever inherits the parent's state.
#include "fork_handler.hpp"

namespace sono {

bool runInForkedChild(void (* /*handler*/)()) { return true; }

} // namespace sono
