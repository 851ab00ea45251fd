// A column of heap copies of names, filled element by element. A copy that
// cannot be made drops the whole column (a string matrix needs a string in
// every element), and so does a column that is never handed over. The
// caller's source tag and line go to the host's allocator with each block.
#ifndef SONO_NAME_COLUMN_HPP
#define SONO_NAME_COLUMN_HPP

#include "host_block.hpp"
#include "sonohost.h"

namespace sono {

// Releases the first `count` names and the array, and nulls the pointer.
inline void releaseNames(char **&names, int count, const char *source, int line = __builtin_LINE())
{
    if (names == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        MyHeapFree(names[i], source, line);
    }
    MyHeapFree(names, source, line);
    names = nullptr;
}

class NameColumn {
public:
    using Block = char **;

    NameColumn(int count, const char *source, int line = __builtin_LINE())
        : names_(hostAllocArray<char *>(count, source, line)), source_(source), line_(line)
    {
    }
    ~NameColumn() { releaseNames(names_, filled_, source_, line_); }
    NameColumn(const NameColumn &) = delete;
    NameColumn &operator=(const NameColumn &) = delete;

    bool alive() const { return names_ != nullptr; }
    // Element i, set in ascending order; a null name reads "error".
    void set(int i, const char *name)
    {
        if (names_ == nullptr) {
            return;
        }
        names_[i] = strdup_windows(name != nullptr ? name : "error");
        if (names_[i] == nullptr) {
            releaseNames(names_, i, source_, line_);
            return;
        }
        filled_ = i + 1;
    }

    char **release()
    {
        char **names = names_;
        names_ = nullptr;
        return names;
    }

private:
    char **names_;
    int filled_ = 0;
    const char *source_;
    int line_;
};

} // namespace sono

#endif
