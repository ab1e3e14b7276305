#pragma once

#include "app/shell/ShellModel.h"

namespace orrindel {

// Until the application model is in place: no setup to show, nothing unsaved, and links are
// taken without a preview to open.
class StandInModel : public ShellModel {
  public:
    bool showsOnboarding() const override { return false; }
    bool hasUnsavedInput() const override { return false; }
    void handleImportLink(const std::string&) override {}
    void handleExportLink(const std::string&) override {}
};

} // namespace orrindel
