#pragma once

#include <security/pam_appl.h>

namespace orrindel {

// The PAM calls of the password check, from libpam loaded when a password is first checked:
// most runs of the application never check one, and PAM (with the audit and capability
// libraries it brings) would otherwise be loaded and relocated at every start.
struct PamLibrary {
    decltype(&pam_start_confdir) start = nullptr;
    decltype(&pam_authenticate) authenticate = nullptr;
    decltype(&pam_end) end = nullptr;
    decltype(&pam_strerror) strerror = nullptr;

    // Loaded once for the process and kept; null where libpam or one of its calls is missing.
    // Safe from any thread.
    static const PamLibrary* get();
};

} // namespace orrindel
