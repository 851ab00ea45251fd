// The numeric columns of the library's tables: one host block per column,
// one element per device or host API. A column that could not be allocated
// stays null: filling skips it and releasing it does nothing. The caller's
// source tag and line go to the host's allocator with each block.
#ifndef SONO_TABLE_COLUMN_HPP
#define SONO_TABLE_COLUMN_HPP

#include "host_block.hpp"
#include "sonohost.h"

namespace sono {

template <typename T>
void releaseColumn(T *&column, const char *source, int line = __builtin_LINE())
{
    if (column != nullptr) {
        MyHeapFree(column, source, line);
        column = nullptr;
    }
}

// A column being filled; released on scope exit unless handed over.
template <typename T>
class NumericColumn {
public:
    using Block = T *;

    NumericColumn(int count, const char *source, int line = __builtin_LINE())
        : values_(hostAllocArray<T>(count, source, line)), source_(source), line_(line)
    {
    }
    ~NumericColumn() { releaseColumn(values_, source_, line_); }
    NumericColumn(const NumericColumn &) = delete;
    NumericColumn &operator=(const NumericColumn &) = delete;

    bool alive() const { return values_ != nullptr; }
    void set(int i, T value)
    {
        if (values_ != nullptr) {
            values_[i] = value;
        }
    }
    T *release()
    {
        T *values = values_;
        values_ = nullptr;
        return values;
    }

private:
    T *values_;
    const char *source_;
    int line_;
};

} // namespace sono

#endif
