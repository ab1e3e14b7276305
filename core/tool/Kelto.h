#pragma once

#include "core/platform/HandOffAnswer.h"
#include "core/store/ResolvedVariable.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreError.h"
#include "core/tool/Environment.h"
#include "core/tool/FileMaterializer.h"
#include "core/tool/HandOffRequest.h"
#include "core/tool/KeltoError.h"
#include "core/tool/KeltoInvocation.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel {

class SignalCapture;
struct ExportTarget;

// The descriptors the child's output would reach.
struct OutputFDs {
    int stdoutFD = 1;
    int stderrFD = 2;
};

// The whole command-line tool, with everything it needs from the outside world.
struct Kelto {
    using Writer = std::function<void(std::string_view)>;
    // Moves a file to the Trash, recorded as coming from the second path.
    using Trash = std::function<std::filesystem::path(const std::filesystem::path&,
                                                      const std::filesystem::path&)>;

    Kelto(SecretStore& store, Environment environment, FileMaterializer materializer, Writer out,
          Writer err);

    SecretStore& store;
    Environment environment;
    FileMaterializer materializer;
    Writer out;
    Writer err;
    OutputFDs outputFDs;
    // Hand the request to the application and give its answer.
    std::function<HandOffAnswer(const ImportRequest&)> openImport;
    std::function<HandOffAnswer(const ExportRequest&)> openExport;
    Trash trash;
    std::filesystem::path currentDirectory;
    // The items that reads of projects' secrets left out, as the store told of them (see
    // SecretStore::setUnreadableNotice), since a run or a listing last cleared them.
    std::shared_ptr<std::vector<UnreadableItem>> unreadableLeftOut =
        std::make_shared<std::vector<UnreadableItem>>();
    // Whether SIGPIPE was ignored when the process started. The command starts with that
    // disposition, although the keyring libraries ignore SIGPIPE in the whole process meanwhile.
    // Absent: the command starts with the disposition in force when it is started.
    std::optional<bool> pipeIgnoredAtStart;

    // Never fails: every error is written to `err` and becomes the exit status.
    int run(const std::vector<std::string>& arguments);
    // Runs `body` the same way: every error is written to `err` and becomes the exit status.
    int reportingErrors(const std::function<int()>& body);
    int report(const KeltoError& error) const;

    struct Failure {
        std::string message;
        int exitCode;
    };
    Failure storeFailure(const StoreError& error) const;
    // The report of a keyring that can't be read (status 4).
    static Failure keyringUnavailable(const std::string& detail);

    void listProjects(bool json) const;
    void listVariables(const std::string& project, bool json) const;

    int runCommand(const invocation::Run& run);
    int runBody(const invocation::Run& run, SignalCapture& capture);

    int importEnv(const std::vector<std::string>& arguments) const;
    int exportEnv(const std::vector<std::string>& arguments, bool example, bool replace) const;

  private:
    int writeExample(const ExportTarget& target, bool replace) const;
    int perform(const KeltoInvocation& invocation);
};

} // namespace orrindel
