#pragma once

#include "core/tool/Environment.h"
#include "core/tool/KeltoError.h"
#include "core/tool/RunSignals.h"

#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrindel {

class SignalCapture;

// The kernel refused to start the command (E2BIG) because its arguments and its environment are
// too large together, while no one variable is too large on its own: "can't start …" (126).
class TooLargeToStart : public KeltoError {
  public:
    using KeltoError::KeltoError;
};

// The tool is in the terminal's foreground process group and the terminal sends signals (ISIG).
bool runsInForeground();

// posix_spawn with an empty signal mask and default dispositions for the terminal signals; a
// child that is not in the foreground leads a new process group. Throws KeltoError "can't start
// …" (126), TooLargeToStart when that is why.
pid_t spawnCommand(const std::string& path, const std::vector<std::string>& arguments,
                   const Environment& environment, bool foreground,
                   const posix_spawn_file_actions_t* fileActions, bool defaultPipeSignal);

// Passes a watched signal on to the child: in the foreground the terminal already sent its Ctrl-C
// and Ctrl-\ to it, so every other one goes, to the child alone, and so do SIGINT and SIGQUIT
// when a process sent them to the tool; otherwise every one goes to the child's whole process
// group.
void forwardSignal(const ReceivedSignal& signal, pid_t child, bool foreground);

// The raw wait status; throws KeltoError "lost track of …" (1).
int waitForExit(pid_t pid, const std::string& commandWord);

// The child's exit code, or 128 plus the signal that ended it.
int exitStatus(int waitStatus);

// Spawns the command with the caller's own descriptors, forwards watched signals while it runs
// and returns its exit status; a signal that came before the start ends the run without a child.
// `defaultPipeSignal`: the command gets SIGPIPE at its default disposition rather than this
// process's.
int runDirect(const std::string& path, const std::vector<std::string>& arguments,
              const Environment& environment, SignalCapture& signals,
              bool defaultPipeSignal = false);

} // namespace orrindel
