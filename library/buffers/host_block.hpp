// Ownership of blocks from the host's tracked heap inside the library.
#ifndef SONO_HOST_BLOCK_HPP
#define SONO_HOST_BLOCK_HPP

#include "huge_pages.hpp"
#include "sonohost.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sono {

// Allocates `count` elements of T from the host's heap, tagged with the
// caller's source name and line. A negative count, or one whose byte count
// would not fit a size_t (checked before the product is formed, so that it
// cannot wrap into a small block), gives null. A large block asks for huge
// pages before anyone touches it (huge_pages.hpp).
template <typename T>
T *hostAllocArray(std::int64_t count, const char *source, int line)
{
    if (count < 0 || static_cast<std::uint64_t>(count) > SIZE_MAX / sizeof(T)) {
        return nullptr;
    }
    const auto bytes = static_cast<std::uint64_t>(count) * sizeof(T);
    void *const block = MyHeapAlloc(static_cast<std::size_t>(bytes), source, line);
    if (block != nullptr) {
        adviseHugePages(block, static_cast<std::size_t>(bytes));
    }
    return static_cast<T *>(block);
}

// Releases a host block on scope exit unless ownership is given away. The
// release is tagged with the source and line of the code that took the
// block over (by default, the line that constructs the holder).
template <typename T>
class HostBlock {
public:
    HostBlock(T *block, const char *source, int line = __builtin_LINE())
        : block_(block), source_(source), line_(line)
    {
    }
    ~HostBlock()
    {
        if (block_ != nullptr) {
            MyHeapFree(block_, source_, line_);
        }
    }
    HostBlock(const HostBlock &) = delete;
    HostBlock &operator=(const HostBlock &) = delete;
    HostBlock(HostBlock &&other) noexcept
        : block_(other.release()), source_(other.source_), line_(other.line_)
    {
    }
    HostBlock &operator=(HostBlock &&other) noexcept
    {
        if (this != &other) {
            reset(other.release());
            source_ = other.source_;
            line_ = other.line_;
        }
        return *this;
    }

    T *get() const { return block_; }
    T *release()
    {
        T *block = block_;
        block_ = nullptr;
        return block;
    }
    void reset(T *block = nullptr)
    {
        if (block_ != nullptr) {
            MyHeapFree(block_, source_, line_);
        }
        block_ = block;
    }
    explicit operator bool() const { return block_ != nullptr; }

private:
    T *block_;
    const char *source_;
    int line_;
};

} // namespace sono

#endif
