/*
 * Opens the library with dlopen, resolves its five entry points by name and returns them as a
 * table whose deleter closes the library, so the calls stay valid while any copy of the pointer
 * lives.
 */
#include "camera/AcamDll.h"

#include <dlfcn.h>

#include <cstdio>

#include "ext/acamdll/ACamDll.h"

namespace {

template <typename Fn>
Fn Resolve(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

std::shared_ptr<const AcamCalls> LoadAcamDll(const std::string& libraryPath) {
    // RTLD_NOW resolves all the library's symbols here, so unresolved dependencies fail at load
    // rather than at a call.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::printf("%s:%d %s\n", "LoadAcamDll", __LINE__, dlerror());
        return nullptr;
    }
    const auto initialize = Resolve<ALC_InitializeFn>(handle, "ALC_Initialize");
    const auto configure = Resolve<ALC_ProcConfigureI2CFn>(handle, "ALC_ProcConfigureI2C");
    const auto read = Resolve<ALC_ProcReadFromI2CFn>(handle, "ALC_ProcReadFromI2C");
    const auto write = Resolve<ALC_ProcWriteToI2CFn>(handle, "ALC_ProcWriteToI2C");
    const auto unInitialize = Resolve<ALC_UnInitializeFn>(handle, "ALC_UnInitialize");
    if (!initialize || !configure || !read || !write || !unInitialize) {
        std::printf("%s:%d incomplete library %s\n", "LoadAcamDll", __LINE__, libraryPath.c_str());
        dlclose(handle);
        return nullptr;
    }
    auto* calls = new AcamCalls{initialize, configure, read, write, unInitialize};
    // The table is deleted before the library it points into is closed.
    return std::shared_ptr<const AcamCalls>(calls, [handle](const AcamCalls* table) {
        delete table;
        dlclose(handle);
    });
}
