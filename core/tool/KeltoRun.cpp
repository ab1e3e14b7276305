/*
 * Runs a command with a project's secrets in its environment. runCommand holds the run lock and
 * the signal capture around runBody, which resolves the secrets, checks the required names and
 * finds the program, all before launch makes a run folder. launch builds the child's environment,
 * and start runs the command directly or through a capture and sees to the folder's removal. A
 * signal that cuts the keyring reads short is returned as 128 plus its number.
 */
#include "core/store/Resolver.h"
#include "core/tool/CapturePlan.h"
#include "core/tool/CaptureRun.h"
#include "core/tool/CommandLookup.h"
#include "core/tool/Kelto.h"
#include "core/tool/RunVariables.h"
#include "core/tool/SecretsTooLarge.h"
#include "core/tool/SignalCapture.h"
#include "core/tool/Spawn.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace orrindel {
namespace {

// Gives "" when the working directory can't be read, for instance because it was removed.
std::string processDirectoryPath() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The pointer leads into `variables`, so it holds only while that vector lives unchanged. Null
// when no name matches.
const ResolvedVariable* variableNamed(const std::vector<ResolvedVariable>& variables,
                                      std::string_view name) {
    for (const auto& variable : variables) {
        if (variable.name == name)
            return &variable;
    }
    return nullptr;
}

// Collects every missing name before it throws, so one message tells them all: with A, B and C
// required and only B resolved, it says "A, C" and "Add them", with status 3.
void checkRequired(const std::string& project, const std::vector<std::string>& require,
                   const std::vector<ResolvedVariable>& variables) {
    std::vector<std::string> missing;
    for (const auto& name : require) {
        bool present = std::any_of(variables.begin(), variables.end(),
                                   [&](const ResolvedVariable& v) { return v.name == name; });
        if (!present)
            missing.push_back(name);
    }
    if (missing.empty())
        return;
    std::string list;
    for (const auto& name : missing)
        list += (list.empty() ? "" : ", ") + name;
    throw KeltoError(project + " is missing " + list + ". Add " +
                         (missing.size() == 1 ? "it" : "them") + " in Orrindel.",
                     3);
}

// `environment` is a copy to build on. A secret replaces an inherited variable of its name; one
// with an entry in `run.paths` is given as that path instead of its value.
Environment childEnvironment(Environment environment,
                             const std::vector<ResolvedVariable>& variables,
                             const MaterializedRun& run) {
    for (const auto& variable : variables) {
        auto path = run.paths.find(variable.name);
        environment[variable.name] =
            path != run.paths.end() ? path->second : environmentText(variable.value);
    }
    return environment;
}

// Without a plan the command's output reaches the tool's own descriptors unchanged; with one
// the capture runs it and removes the run folder as soon as no output can arrive any more.
int start(const Kelto& kelto, const MaterializedRun& run, const Environment& environment,
          const std::string& path, const std::vector<std::string>& command, SignalCapture& signals,
          std::optional<CapturePlan> plan) {
    // True only when it is known that SIGPIPE wasn't ignored at the start; an unknown state counts
    // as false here and leaves a plan's own setting as it is.
    bool defaultPipeSignal = kelto.pipeIgnoredAtStart.has_value() && !*kelto.pipeIgnoredAtStart;
    if (plan) {
        if (kelto.pipeIgnoredAtStart)
            plan->defaultPipeSignal = !*kelto.pipeIgnoredAtStart;
        // The lambda holds its own copy of `run`, so the cleanup doesn't depend on the caller's
        // object.
        plan->cleanup = [run] { run.remove(); };
        return CaptureRun::run(path, command, environment, signals, std::move(*plan));
    }
    int status = 0;
    try {
        status = runDirect(path, command, environment, signals, defaultPipeSignal);
    } catch (...) {
        // The folder goes before the error travels on, since launch may turn that error into
        // another one.
        run.remove();
        throw;
    }
    run.remove();
    return status;
}

// Makes the run folder and starts the command in the environment `inherited` and the secrets
// make. When the kernel refuses them as too large together and the secrets are what made them
// so, says that instead.
int launch(const Kelto& kelto, const std::string& project, const Environment& inherited,
           const std::vector<ResolvedVariable>& variables, const std::string& path,
           const std::vector<std::string>& command, SignalCapture& signals,
           std::optional<CapturePlan> plan) {
    // Must come before childEnvironment, which takes the paths of the file secrets from it.
    MaterializedRun run = kelto.materializer.materialize(variables, getpid());
    Environment environment = childEnvironment(inherited, variables, run);
    try {
        return start(kelto, run, environment, path, command, signals, std::move(plan));
    } catch (const TooLargeToStart&) {
        // Built on an empty environment, this holds the secrets alone, so that their share can be
        // weighed against the inherited variables.
        auto why = secretsTooLarge(project, childEnvironment({}, variables, run), inherited, path,
                                   command);
        if (!why)
            throw;
        throw KeltoError("can't start " + command.front() + ": " + *why, 126);
    }
}

// While it is set, a wait for the keyring ends as soon as a watched signal arrives.
class StoreInterruption {
  public:
    StoreInterruption(SecretStore& store, int descriptor) : store_(store) {
        store_.setInterruption(descriptor);
    }
    // Takes the descriptor back on every way out of the scope, also when a read throws. A copy
    // would do so too early, hence no copying.
    ~StoreInterruption() { store_.setInterruption(-1); }
    StoreInterruption(const StoreInterruption&) = delete;
    StoreInterruption& operator=(const StoreInterruption&) = delete;

  private:
    SecretStore& store_;
};

} // namespace

int Kelto::runCommand(const invocation::Run& run) {
    // Taken before the signals are captured and, as the first local, released last: runs in one
    // process never overlap in their signal handling.
    std::lock_guard lock(runLock());
    SignalCapture signals;
    int status = runBody(run, signals);
    signals.restore();
    return status;
}

int Kelto::runBody(const invocation::Run& run, SignalCapture& signals) {
    materializer.sweepStaleRuns(processIsAlive);
    RunVariables given;
    unreadableLeftOut->clear();
    // A signal ends the run before the command starts, also while the keyring is slow to answer.
    try {
        // Lives only for the reads in this block; it is gone before the handler below runs and
        // before the command starts.
        StoreInterruption interruption(store, signals.signalDescriptor());
        auto resolved = Resolver(store).resolve(run.project);
        given = runVariables(store, run.project, std::move(resolved), *unreadableLeftOut,
                             environment, NamesShown::variableNamesOnly, err);
    } catch (const StoreError&) {
        // A pending signal explains the failed read, so the run ends as a shell would report it:
        // SIGINT, number 2, gives 130. Without one the store's error stands.
        if (auto signal = signals.pendingSignal())
            return 128 + signal->number;
        throw;
    }
    const std::vector<ResolvedVariable>& variables = given.variables;
    checkRequired(run.project, run.require, variables);
    Environment inherited = environment;
    // Without this, the command would get the caller's value for a name that the run is to leave
    // unset.
    for (const auto& name : given.unset)
        inherited.erase(name);

    // As a file secret, PATH would hold the path of one file rather than a list of directories to
    // search.
    const ResolvedVariable* pathVariable = variableNamed(variables, "PATH");
    if (pathVariable && pathVariable->metadata.kind == SecretKind::file)
        throw KeltoError("PATH can't be a file secret", 1);
    // The program is looked up in the PATH the command itself will get: the secret's if there is
    // one, else the inherited one, else "".
    std::string searchPath;
    if (pathVariable) {
        searchPath = environmentText(pathVariable->value);
    } else if (auto found = inherited.find("PATH"); found != inherited.end()) {
        searchPath = found->second;
    }

    // `run.command` must hold at least one word here.
    const std::string& word = run.command.front();
    auto found = findCommand(word, searchPath, processDirectoryPath());
    // 126 and 127 are the shell's statuses for a command that can't be executed and one that isn't
    // found.
    if (std::holds_alternative<lookup::NotExecutable>(found))
        throw KeltoError("permission denied: " + word, 126);
    if (std::holds_alternative<lookup::NotFound>(found))
        throw KeltoError("command not found: " + word, 127);
    // Made before launch, so that an error here leaves no run folder behind. No plan means the
    // command runs without a capture.
    auto plan = makeCapturePlan(variables, run.noMask, environment,
                                {0, outputFDs.stdoutFD, outputFDs.stderrFD});
    return launch(*this, run.project, inherited, variables, std::get<lookup::Found>(found).path,
                  run.command, signals, std::move(plan));
}

} // namespace orrindel
