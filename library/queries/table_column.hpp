// The numeric columns of the library's snapshot tables: one host block per
// column, one element per device or host API. A column that could not be
// allocated stays null: filling skips it and releasing it does nothing.
#ifndef SONO_TABLE_COLUMN_HPP
#define SONO_TABLE_COLUMN_HPP

#include "host_block.hpp"
#include "sonohost.h"

namespace sono {

template <typename T>
T *newColumn(int count, const char *source)
{
    return hostAllocArray<T>(count, source, __LINE__);
}

template <typename T>
void setElement(T *column, int i, T value)
{
    if (column != nullptr) {
        column[i] = value;
    }
}

template <typename T>
void releaseColumn(T *&column, const char *source)
{
    if (column != nullptr) {
        MyHeapFree(column, source, __LINE__);
        column = nullptr;
    }
}

} // namespace sono

#endif
