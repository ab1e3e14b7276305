#include "core/tool/Hyperscan.h"

#include <dlfcn.h>
#include <string_view>

namespace orrindel {
namespace {

template <typename Function> bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

// Hyperscan's own releases. The vectorscan fork installs a library of the same name and calls,
// but its x86 builds miss literal matches (5.4.9 misses "aa" in some text that also holds
// "abacbaacb" and "cab"), and a missed match is a secret shown: the automaton masks instead.
bool trustedVersion(const char* version) {
    std::string_view text = version ? version : "";
    for (std::string_view release : {"5.4.0 ", "5.4.1 ", "5.4.2 "})
        if (text.substr(0, release.size()) == release && text.size() > release.size())
            return true;
    return false;
}

} // namespace

std::shared_ptr<const Hyperscan> Hyperscan::load() {
    void* handle = dlopen("libhs.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    std::shared_ptr<Hyperscan> library(new Hyperscan(handle));
    decltype(&::hs_valid_platform) validPlatform = nullptr;
    decltype(&::hs_version) version = nullptr;
    bool complete = resolve(handle, "hs_valid_platform", validPlatform) &&
                    resolve(handle, "hs_version", version) &&
                    resolve(handle, "hs_compile_lit_multi", library->compileLiterals) &&
                    resolve(handle, "hs_free_compile_error", library->freeCompileError) &&
                    resolve(handle, "hs_free_database", library->freeDatabase) &&
                    resolve(handle, "hs_alloc_scratch", library->allocScratch) &&
                    resolve(handle, "hs_free_scratch", library->freeScratch) &&
                    resolve(handle, "hs_open_stream", library->openStream) &&
                    resolve(handle, "hs_scan_stream", library->scanStream) &&
                    resolve(handle, "hs_reset_stream", library->resetStream) &&
                    resolve(handle, "hs_close_stream", library->closeStream);
    if (!complete || !trustedVersion(version()) || validPlatform() != HS_SUCCESS)
        return nullptr;
    return library;
}

Hyperscan::~Hyperscan() {
    dlclose(handle_);
}

} // namespace orrindel
