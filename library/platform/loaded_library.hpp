// A library that is already part of the process (PortAudio links alsa-lib and
// libjack), found without loading anything new: dlopen with RTLD_NOLOAD only
// hands out a reference to a library that is loaded, never maps one.
#ifndef SONO_LOADED_LIBRARY_HPP
#define SONO_LOADED_LIBRARY_HPP

#include <dlfcn.h>

namespace sono {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const char *soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_NOLOAD)) {}
    ~LoadedLibrary()
    {
        if (handle_ != nullptr) {
            (void)dlclose(handle_);
        }
    }
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    // The address of `name` in this library, or nullptr.
    void *symbol(const char *name) const { return handle_ == nullptr ? nullptr : dlsym(handle_, name); }

    // A function of this library as type F, or nullptr.
    template <typename F>
    F function(const char *name) const
    {
        // POSIX guarantees that a dlsym result converts to a function pointer.
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void *handle_;
};

} // namespace sono

#endif
