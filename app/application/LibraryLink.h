#pragma once

#include "app/loading/LibraryHost.h"

namespace orrindel {

class AppModel;

// What loading asks of the application: the selection it keeps valid, the alert, Recently
// Deleted's rows, and what follows each load: the setup decision, and the backup key read again
// once the store answers again.
class LibraryLink final : public LibraryHost {
  public:
    explicit LibraryLink(AppModel& app) : app_(app) {}

    std::optional<SecretSummary> unsavedEdit() const override;
    void keepSelectionValid(const std::optional<SecretSummary>& editing) override;
    const std::optional<AppAlert>& alert() const override;
    void setAlert(std::optional<AppAlert> value) override;
    void showError(std::exception_ptr error) override;
    void trashEntriesInPlaceFound(std::set<std::string> ids) override;
    void trashEntriesAssigned() override;
    void loadFinished(LoadResult outcome) override;

  private:
    AppModel& app_;
    bool lastFailed_ = false;
};

} // namespace orrindel
