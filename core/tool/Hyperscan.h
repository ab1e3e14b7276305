#pragma once

#include <hs/hs.h>

#include <memory>

namespace orrindel {

// The hyperscan library, opened when a run first needs it rather than linked:
// loading it takes milliseconds that a run without heavy output should not spend.
class Hyperscan {
  public:
    // Null when the library is not installed or does not run on this processor.
    static std::shared_ptr<const Hyperscan> load();

    ~Hyperscan();
    Hyperscan(const Hyperscan&) = delete;
    Hyperscan& operator=(const Hyperscan&) = delete;

    decltype(&::hs_compile_lit_multi) compileLiterals = nullptr;
    decltype(&::hs_free_compile_error) freeCompileError = nullptr;
    decltype(&::hs_free_database) freeDatabase = nullptr;
    decltype(&::hs_alloc_scratch) allocScratch = nullptr;
    decltype(&::hs_free_scratch) freeScratch = nullptr;
    decltype(&::hs_open_stream) openStream = nullptr;
    decltype(&::hs_scan_stream) scanStream = nullptr;
    decltype(&::hs_reset_stream) resetStream = nullptr;
    decltype(&::hs_close_stream) closeStream = nullptr;

  private:
    explicit Hyperscan(void* handle) : handle_(handle) {}
    void* handle_;
};

} // namespace orrindel
