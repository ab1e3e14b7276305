/*
 * Loads libpam at run time and fills a table with the four functions the password check needs, all
 * of them or none.
 */
#include "app/shell/PamLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace orrindel {

namespace {

template <class Function> bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

std::optional<PamLibrary> load() {
    void* handle = dlopen("libpam.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    PamLibrary library;
    if (!resolve(handle, "pam_start_confdir", library.start) ||
        !resolve(handle, "pam_authenticate", library.authenticate) ||
        !resolve(handle, "pam_end", library.end) ||
        !resolve(handle, "pam_strerror", library.strerror)) {
        dlclose(handle);
        return std::nullopt;
    }
    // The handle stays open, since the pointers lead into the library and would dangle after a
    // dlclose.
    return library;
}

} // namespace

const PamLibrary* PamLibrary::get() {
    // A failed load is remembered too: later calls return null without another try.
    static const std::optional<PamLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace orrindel
