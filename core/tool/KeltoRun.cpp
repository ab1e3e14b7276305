#include "core/platform/Utf8.h"
#include "core/store/Resolver.h"
#include "core/tool/CapturePlan.h"
#include "core/tool/CaptureRun.h"
#include "core/tool/CommandLookup.h"
#include "core/tool/Kelto.h"
#include "core/tool/LeftOutNames.h"
#include "core/tool/SignalCapture.h"
#include "core/tool/Spawn.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace orrindel {
namespace {

std::string processDirectoryPath() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string valueText(const Bytes& value) {
    return lossyUtf8(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

// A value the environment can't carry would stop the whole run; it alone is left out, as names
// that aren't variable names are. A file secret reaches the command as a path.
std::vector<ResolvedVariable> withCarriedValues(std::vector<ResolvedVariable> variables,
                                                const std::function<void(std::string_view)>& err) {
    std::vector<std::pair<std::string, Uncarried>> leftOut;
    std::erase_if(variables, [&](const ResolvedVariable& variable) {
        if (variable.metadata.kind == SecretKind::file)
            return false;
        auto why = uncarried(variable.name, valueText(variable.value));
        if (why)
            leftOut.emplace_back(variable.name, *why);
        return why.has_value();
    });
    if (!leftOut.empty())
        err(uncarriedNotice(leftOut));
    return variables;
}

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

const ResolvedVariable* variableNamed(const std::vector<ResolvedVariable>& variables,
                                      std::string_view name) {
    for (const auto& variable : variables) {
        if (variable.name == name)
            return &variable;
    }
    return nullptr;
}

Environment childEnvironment(Environment environment,
                             const std::vector<ResolvedVariable>& variables,
                             const MaterializedRun& run) {
    for (const auto& variable : variables) {
        auto path = run.paths.find(variable.name);
        environment[variable.name] =
            path != run.paths.end() ? path->second : valueText(variable.value);
    }
    return environment;
}

// Without a plan the command's output reaches the tool's own descriptors unchanged; with one
// the capture runs it and removes the run folder as soon as no output can arrive any more.
int launch(const Kelto& kelto, const std::vector<ResolvedVariable>& variables,
           const std::string& path, const std::vector<std::string>& command, SignalCapture& signals,
           std::optional<CapturePlan> plan) {
    MaterializedRun run = kelto.materializer.materialize(variables, getpid());
    Environment environment = childEnvironment(kelto.environment, variables, run);
    bool defaultPipeSignal = kelto.pipeIgnoredAtStart.has_value() && !*kelto.pipeIgnoredAtStart;
    if (plan) {
        if (kelto.pipeIgnoredAtStart)
            plan->defaultPipeSignal = !*kelto.pipeIgnoredAtStart;
        plan->cleanup = [run] { run.remove(); };
        return CaptureRun::run(path, command, environment, signals, std::move(*plan));
    }
    int status = 0;
    try {
        status = runDirect(path, command, environment, signals, defaultPipeSignal);
    } catch (...) {
        run.remove();
        throw;
    }
    run.remove();
    return status;
}

// While it is set, a wait for the keyring ends as soon as a watched signal arrives.
class StoreInterruption {
  public:
    StoreInterruption(SecretStore& store, int descriptor) : store_(store) {
        store_.setInterruption(descriptor);
    }
    ~StoreInterruption() { store_.setInterruption(-1); }
    StoreInterruption(const StoreInterruption&) = delete;
    StoreInterruption& operator=(const StoreInterruption&) = delete;

  private:
    SecretStore& store_;
};

} // namespace

int Kelto::runCommand(const invocation::Run& run) {
    std::lock_guard lock(runLock());
    SignalCapture signals;
    int status = runBody(run, signals);
    signals.restore();
    return status;
}

int Kelto::runBody(const invocation::Run& run, SignalCapture& signals) {
    materializer.sweepStaleRuns(processIsAlive);
    // A signal ends the run before the command starts, also while the keyring is slow to answer.
    std::vector<ResolvedVariable> variables;
    try {
        StoreInterruption interruption(store, signals.signalDescriptor());
        variables =
            withCarriedValues(withValidNames(Resolver(store).resolve(run.project), err), err);
    } catch (const StoreError&) {
        if (auto signal = signals.pendingSignal())
            return 128 + signal->number;
        throw;
    }
    checkRequired(run.project, run.require, variables);

    const ResolvedVariable* pathVariable = variableNamed(variables, "PATH");
    if (pathVariable && pathVariable->metadata.kind == SecretKind::file)
        throw KeltoError("PATH can't be a file secret", 1);
    std::string searchPath;
    if (pathVariable) {
        searchPath = valueText(pathVariable->value);
    } else if (auto inherited = environment.find("PATH"); inherited != environment.end()) {
        searchPath = inherited->second;
    }

    const std::string& word = run.command.front();
    auto found = findCommand(word, searchPath, processDirectoryPath());
    if (std::holds_alternative<lookup::NotExecutable>(found))
        throw KeltoError("permission denied: " + word, 126);
    if (std::holds_alternative<lookup::NotFound>(found))
        throw KeltoError("command not found: " + word, 127);
    auto plan = makeCapturePlan(variables, run.noMask, environment,
                                {0, outputFDs.stdoutFD, outputFDs.stderrFD});
    return launch(*this, variables, std::get<lookup::Found>(found).path, run.command, signals,
                  std::move(plan));
}

} // namespace orrindel
