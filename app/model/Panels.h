#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// One open or save panel as its caller prepares it.
struct PanelRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    std::filesystem::path startFolder;
    // The confirm button's label; empty: the panel's own.
    std::string prompt;
    bool chooseFiles = true;
    bool chooseFolders = false;
    bool canCreateFolders = false;
    bool showHiddenFiles = false;
    // Only files whose name ends in "." and one of these; empty: any file.
    std::vector<std::string> extensions;
    // A save panel's proposed file name.
    std::string fileName;
    // What the panel asks for, shown as its title; empty: the panel's own.
    std::string message;

    friend bool operator==(const PanelRequest&, const PanelRequest&) = default;
};

// The open and save panels. A panel is shown over the window the user works in, or as a window
// of its own when there is none; the rest of the application keeps running while it is up.
// `done` runs once, on the main thread, with the chosen location, or none when the panel was
// cancelled or closed.
class Panels {
  public:
    using Done = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~Panels() = default;
    virtual void run(const PanelRequest& request, Done done) = 0;

    void runOpenPanel(PanelRequest request, Done done);
    void runSavePanel(PanelRequest request, Done done);
    // One backup file, starting in `folder`.
    void chooseBackupFile(const std::filesystem::path& folder, Done done);
    // A folder; the panel opens in the parent of `current`, so it is listed and can be chosen.
    void chooseFolder(const std::filesystem::path& current, Done done);
};

} // namespace orrindel
