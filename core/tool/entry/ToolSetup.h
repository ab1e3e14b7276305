#pragma once

// How both of the tool's libraries set it up: on the keyring store, writing to the standard
// descriptors, with the failures of setting it up reported like the tool's own.
#include "core/platform/PrivateFolder.h"
#include "core/store/KeychainStore.h"
#include "core/tool/CheckedOutput.h"
#include "core/tool/Kelto.h"
#include "core/tool/Report.h"
#include "core/tool/WriteAll.h"

#include <csignal>
#include <functional>
#include <string_view>

extern char** environ;

namespace orrindel {

struct ToolContext {
    Kelto& kelto;
    const std::vector<std::string>& arguments;
    const std::string& temporaryFolder;
};

inline int withTool(int argc, char** argv, unsigned closedAtStart,
                    const std::function<int(ToolContext)>& body) {
    try {
        // Read first, before anything in the process can change it.
        struct sigaction pipeAtStart {};
        sigaction(SIGPIPE, nullptr, &pipeAtStart);
        std::vector<std::string> arguments(argv + 1, argv + argc);
        Environment environment = environmentFrom(environ);
        auto store = KeychainStore::make(environment);
        std::string temporary = runtimeFolder(environment).string();
        if (auto notice = runtimeFolderNotice(environment))
            writeAll(2, toolLine(*notice));
        CheckedOutput output = CheckedOutput::standardOutput(closedAtStart);
        Kelto kelto(
            *store, environment, FileMaterializer(temporary),
            [&output](std::string_view text) { output.write(text); },
            [](std::string_view text) { writeAll(2, text); });
        // A closed output stays closed for the masking decision, though /dev/null holds its
        // number.
        kelto.outputFDs = {(closedAtStart & 2u) ? -1 : 1, (closedAtStart & 4u) ? -1 : 2};
        kelto.pipeIgnoredAtStart =
            pipeAtStart.sa_handler == SIG_IGN && (pipeAtStart.sa_flags & SA_SIGINFO) == 0;
        int status = body({kelto, arguments, temporary});
        return output.finish(status);
    } catch (const StoreError& error) {
        auto failure = error.kind() == StoreError::Case::unavailable
                           ? Kelto::keyringUnavailable(error.text())
                           : Kelto::Failure{error.message(), 1};
        writeAll(2, toolLine(failure.message));
        return failure.exitCode;
    } catch (const std::exception& error) {
        writeAll(2, toolLine(error.what()));
        return 1;
    }
}

} // namespace orrindel
