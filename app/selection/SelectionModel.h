#pragma once

#include "app/model/ChangeSignal.h"
#include "app/model/Navigation.h"
#include "app/model/SidebarItem.h"
#include "core/store/SecretSummary.h"

#include <QObject>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class LibraryModel;
class SelectionHost;

// What the windows show selected, and the search: the sidebar's project, tag or Recently Deleted,
// the list's tag filter and selected secrets, the search text, and a navigation that waits while
// the secret editor holds unsaved changes. Reads the loaded data from the library. Lives on the
// main thread; each member has its own change signal, emitted when an assignment changed it,
// followed by `changed`. A setter stores the value, notifies, then runs the rules attached to
// its member, which run on every assignment, also of an equal value.
class SelectionModel : public QObject {
    Q_OBJECT

  public:
    // The host and the library must outlive the model.
    SelectionModel(SelectionHost& host, LibraryModel& library, QObject* parent = nullptr);
    ~SelectionModel() override;

    // --- Selection (SelectionModel.cpp) --------------------------------------------------
    const std::optional<std::string>& selectedProject() const { return selectedProject_; }
    // Selecting a project leaves a tag and Recently Deleted; another project clears the tag
    // filter and, outside a search, the selected secrets.
    void setSelectedProject(std::optional<std::string> value);
    const std::optional<std::string>& selectedTag() const { return selectedTag_; }
    void setSelectedTag(std::optional<std::string> value);
    // The tag the list of the selected project is narrowed to.
    const std::optional<std::string>& tagFilter() const { return tagFilter_; }
    void setTagFilter(std::optional<std::string> value);
    bool showsRecentlyDeleted() const { return showsRecentlyDeleted_; }
    void setShowsRecentlyDeleted(bool value);
    const std::set<std::string>& selectedSecretIDs() const { return selectedSecretIDs_; }
    void setSelectedSecretIDs(std::set<std::string> value);
    // The project selected before Recently Deleted, to return to after a search.
    const std::optional<std::string>& projectBeforeRecentlyDeleted() const {
        return projectBeforeRecentlyDeleted_;
    }
    void setProjectBeforeRecentlyDeleted(std::optional<std::string> value);

    std::optional<SidebarItem> sidebarSelection() const;
    void setSidebarSelection(std::optional<SidebarItem> item);
    // The secret the detail pane shows.
    std::optional<SecretSummary> selectedSummary() const;

    // Keeps the selection valid for what the library just loaded; `editing` is the secret the
    // editor held unsaved changes for before the load (`unsavedEdit`).
    void keepValidAfterLoad(const std::optional<SecretSummary>& editing);
    std::optional<SecretSummary> unsavedEdit() const;

    // --- Unsaved changes and navigation (SelectionModel.cpp) -------------------------------
    bool detailHasUnsavedChanges() const { return detailHasUnsavedChanges_; }
    void setDetailHasUnsavedChanges(bool value);
    // The navigation that waits for the user's answer about unsaved changes.
    const std::optional<Navigation>& pendingNavigation() const { return pendingNavigation_; }
    void setPendingNavigation(std::optional<Navigation> value);
    // Counts the discards of the editor's changes; the editor drops its draft at each.
    int discardGeneration() const { return discardGeneration_; }
    void setDiscardGeneration(int value);
    // Counts the closes of the window; the editor hides a revealed value at each.
    int windowCloseGeneration() const { return windowCloseGeneration_; }
    void setWindowCloseGeneration(int value);

    void requestNavigation(const Navigation& destination);
    void discardChangesAndNavigate(const Navigation& destination);
    void discardOrphanedEdit();

    // --- Search, filtering and sorting (SelectionModel+Search.cpp) -------------------------
    const std::string& search() const { return search_; }
    // Typing a search leaves Recently Deleted; clearing it returns to a project.
    void setSearch(std::string value);
    // The search field without spaces and tabs at both ends.
    std::string searchText() const;
    bool isFiltering() const;
    std::vector<SecretSummary> visibleSummaries() const;
    bool canReorderSecrets() const;
    std::vector<SecretSummary> selectedSummaries() const;
    void trimSelectionToVisible();

  signals:
    void selectedProjectChanged();
    void selectedTagChanged();
    void tagFilterChanged();
    void showsRecentlyDeletedChanged();
    void selectedSecretIDsChanged();
    void searchChanged();
    void projectBeforeRecentlyDeletedChanged();
    void pendingNavigationChanged();
    void detailHasUnsavedChangesChanged();
    void discardGenerationChanged();
    void windowCloseGenerationChanged();
    // After each of the signals above.
    void changed();

  private:
    template <class T, class Signal> void assign(T& member, T value, Signal signal) {
        assignAndNotify(*this, member, std::move(value), signal);
    }

    void applyNavigation(const Navigation& destination);
    void returnToProjectAfterSearch();
    void keepSecretsAfterLoad(const std::optional<SecretSummary>& editing);

    SelectionHost& host_;
    LibraryModel& library_;
    std::optional<std::string> selectedProject_{"shared"};
    std::optional<std::string> selectedTag_;
    std::optional<std::string> tagFilter_;
    bool showsRecentlyDeleted_ = false;
    std::set<std::string> selectedSecretIDs_;
    std::string search_;
    std::optional<std::string> projectBeforeRecentlyDeleted_;
    std::optional<Navigation> pendingNavigation_;
    bool detailHasUnsavedChanges_ = false;
    int discardGeneration_ = 0;
    int windowCloseGeneration_ = 0;
};

} // namespace orrindel
