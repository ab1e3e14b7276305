#pragma once

#include "core/platform/KeychainPrompts.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace orrindel {

// The window the keyring's prompts belong to, so that the desktop shows them above it: the X11
// id of the application's window that last had the focus. Read on the threads that call the
// keyring; "" before any window had the focus, and on a display that is not X11.
class PromptWindow {
  public:
    // Follows the focus from now on; call once the QGuiApplication exists.
    void follow();
    std::string id() const;

    // Prompts shown above the followed window.
    static KeychainPrompts promptsAbove(std::shared_ptr<PromptWindow> window);

  private:
    std::atomic<std::uint64_t> id_{0};
};

} // namespace orrindel
