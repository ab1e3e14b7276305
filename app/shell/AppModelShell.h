#pragma once

#include "app/shell/ShellModel.h"

#include <QPointer>

namespace orrindel {

class AppModel;

// The application model as the delegate sees it. The model is held weakly: once it has gone,
// it has nothing unsaved and takes no link.
class AppModelShell : public ShellModel {
  public:
    explicit AppModelShell(AppModel& model);

    bool showsOnboarding() const override;
    bool hasUnsavedInput() const override;
    HandOffAnswer handleImportLink(const std::string& link) override;
    HandOffAnswer handleExportLink(const std::string& link) override;

  private:
    QPointer<AppModel> model_;
};

} // namespace orrindel
