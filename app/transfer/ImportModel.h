#pragma once

#include "app/model/AppAlert.h"
#include "app/model/ChangeSignal.h"
#include "app/transfer/ImportOutcome.h"
#include "core/files/ImportResult.h"
#include "core/store/Date.h"
#include "core/store/SafeStore.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class Clipboard;
class ImportHost;
class Panels;

// The import of .env keys into a project: the Import sheet the window shows and what it opens
// on, `kelto import` links, and the import itself. Lives on the main thread; each member that
// views follow has its own change signal, emitted when an assignment changed it, followed by
// `changed`.
class ImportModel : public QObject {
    Q_OBJECT

  public:
    // What the application hands the import; the references must outlive the model.
    struct Services {
        ImportHost& host;
        Panels& panels;
        Clipboard& clipboard;
        std::filesystem::path home;
        std::function<Date()> now;
        // Writes over a stored value through Recently Deleted.
        SafeStore safe;
        // The namespace the tool's links must name.
        std::string linkNamespace;
    };

    explicit ImportModel(Services services, QObject* parent = nullptr);
    ~ImportModel() override;

    ImportHost& host() const { return services_.host; }
    Panels& panels() const { return services_.panels; }
    Clipboard& clipboard() const { return services_.clipboard; }
    const std::filesystem::path& home() const { return services_.home; }
    // Nothing else that is open keeps the Import sheet from opening now.
    bool canShowImportSheet() const;

    // The window shows the Import sheet. Opening it picks the selected project, and is refused
    // when the sheet can't open now; closing it forgets the file.
    bool showingImport() const { return showingImport_; }
    void setShowingImport(bool value);
    // The project and the file the sheet opens on.
    const std::string& importProject() const { return importProject_; }
    void setImportProject(std::string value);
    const std::optional<std::filesystem::path>& importFile() const { return importFile_; }
    void setImportFile(std::optional<std::filesystem::path> value);

    // An orrindel://import link from `kelto import`: opens the Import sheet on its project and
    // file, or refuses with an alert, which it also gives back (nothing when the sheet opened).
    std::optional<AppAlert> handleImportLink(const std::string& link);
    // Creates the project when it is missing and may be created, then imports. None when the
    // project neither exists nor could be created (an alert says why). `expectedOverwrites`
    // are the names the preview offered to replace.
    std::optional<ImportOutcome>
    importKeys(const std::vector<ImportEntry>& entries, const std::string& project,
               std::optional<std::set<std::string>> expectedOverwrites = std::nullopt);
    // Writes the keys one at a time; never replaces a file secret, an unreadable secret or a
    // secret the preview didn't offer to replace. A replaced value goes to Recently Deleted.
    ImportOutcome importEntries(const std::vector<ImportEntry>& entries, const std::string& project,
                                std::optional<std::set<std::string>> expectedOverwrites);
    // One sentence per name that was left alone: files, then unreadable, then appeared.
    static std::vector<std::string> importSkippedNotes(const std::vector<std::string>& files,
                                                       const std::vector<std::string>& unreadable,
                                                       const std::vector<std::string>& appeared);

  signals:
    void showingImportChanged();
    void importProjectChanged();
    void importFileChanged();
    // After each of the signals above.
    void changed();

  private:
    template <class T, class Signal> void assign(T& member, T value, Signal signal) {
        assignAndNotify(*this, member, std::move(value), signal);
    }

    void writeEntries(const std::vector<ImportEntry>& entries, const std::string& project,
                      const std::optional<std::set<std::string>>& expectedOverwrites,
                      ImportOutcome& outcome);

    Services services_;
    bool showingImport_ = false;
    std::string importProject_{"shared"};
    std::optional<std::filesystem::path> importFile_;
};

} // namespace orrindel
