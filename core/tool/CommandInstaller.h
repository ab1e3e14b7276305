#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orrindel {

enum class CommandLinkStatus { installed, needsRepair, occupied, notInstalled };

// Makes and checks the `kelto` link in the user's ~/.local/bin that leads to the running
// executable, never replacing anything it cannot prove to be its own link.
namespace CommandInstaller {

using Path = std::filesystem::path;

class InstallError : public std::runtime_error {
  public:
    enum class Case { occupied, foreignLink };
    static InstallError occupied(const std::string& link);
    static InstallError foreignLink(const std::string& link, const std::string& destination);

    Case kind() const { return case_; }
    const std::string& link() const { return link_; }
    const std::string& destination() const { return destination_; }
    friend bool operator==(const InstallError& a, const InstallError& b) {
        return a.case_ == b.case_ && a.link_ == b.link_ && a.destination_ == b.destination_;
    }

  private:
    InstallError(Case c, std::string link, std::string destination, const std::string& message)
        : std::runtime_error(message), case_(c), link_(std::move(link)),
          destination_(std::move(destination)) {}
    Case case_;
    std::string link_;
    std::string destination_;
};

// How the path of the application's executable ends in any copy of it.
inline constexpr std::string_view executableSuffix = "/orrindel";

using ReplaceStep = std::function<void(const Path& temporary, const Path& link)>;

Path install(const Path& executable, const Path& folder,
             const std::optional<std::string>& storedDestination);

// The steps of install with the temporary link's name and the replace step given.
Path installSteps(const Path& executable, const Path& folder,
                  const std::optional<std::string>& storedDestination,
                  const std::string& temporaryName, const ReplaceStep& replace);

CommandLinkStatus linkStatus(const Path& folder, const Path& executable,
                             const std::optional<std::string>& storedDestination);

// rename(2) of the temporary link over the link; throws std::system_error.
void replaceLink(const Path& temporary, const Path& link);

// The link leads into a copy of the application that no longer exists.
bool isStaleAppLink(const Path& link, const std::string& destination);

} // namespace CommandInstaller
} // namespace orrindel
