#pragma once

#include "core/platform/HandOffAnswer.h"

#include <string>

namespace orrindel {

// What the application delegate reads of the application model and hands to it.
class ShellModel {
  public:
    virtual ~ShellModel() = default;

    // The guided setup is shown: the setup window, not the main window, is the one to bring up.
    virtual bool showsOnboarding() const = 0;
    // Unsaved edits or typed input anywhere, which a quit asks about first.
    virtual bool hasUnsavedInput() const = 0;
    // Each opens its preview, or refuses the link with the model's own alert; the answer for the
    // tool says which, a refusal in the alert's words.
    virtual HandOffAnswer handleImportLink(const std::string& link) = 0;
    virtual HandOffAnswer handleExportLink(const std::string& link) = 0;
};

} // namespace orrindel
