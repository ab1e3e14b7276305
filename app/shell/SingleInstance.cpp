/*
 * Lets one process per namespace hold the lock file and listen on the socket, and has a later one
 * pass its start on. begin() alternates between trying the lock and sending "reopen" to whoever
 * holds it, until one of them works or the time runs out. The lock is taken before the socket, so
 * the process that listens is the one that holds the claim.
 */
#include "app/shell/SingleInstance.h"

#include "app/shell/LinkListener.h"
#include "core/platform/AppHandOff.h"
#include "core/platform/PrivateFolder.h"
#include "core/tool/HandOffRequest.h"

#include <thread>

namespace orrindel {

HandOffPlace HandOffPlace::of(const Environment& environment) {
    return {runtimeFolder(environment), handOffNamespace(environment)};
}

std::filesystem::path HandOffPlace::socket() const {
    return AppHandOff{.socketFolder = folder.string(), .namespaceName = namespaceName}.socketPath();
}

std::filesystem::path HandOffPlace::lockFile() const {
    return folder / (namespaceName + ".lock");
}

namespace {

// Expects a lock already held. It is taken by value, so when listening fails it is destroyed on
// return instead of travelling on with the failure.
SingleInstance::Outcome claim(const HandOffPlace& place, InstanceLock lock) {
    std::string error;
    UniqueFd socket = listenAt(place.socket(), error);
    if (!socket)
        return SingleInstance::Failed{error};
    return SingleInstance::Claimed{std::move(lock), std::move(socket), place.socket()};
}

} // namespace

SingleInstance::Outcome SingleInstance::begin(const Environment& environment,
                                              const std::string& executable,
                                              std::chrono::milliseconds timeLimit) {
    HandOffPlace place = HandOffPlace::of(environment);
    if (auto problem = ensurePrivateFolder(place.folder))
        return Failed{*problem};
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (true) {
        InstanceLock lock = InstanceLock::tryClaim(place.lockFile());
        // An error on the lock ends the start at once; a lock merely held elsewhere leads on to
        // the hand-off.
        if (lock.error())
            return Failed{*lock.error()};
        if (lock.held())
            return claim(place, std::move(lock));
        // Rounded up, so 0.4 ms left still gives the hand-off 1 ms. At least one lock attempt is
        // made, even with a limit of zero.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0))
            break;
        // The hand-off gets just the time that is left, and must not start an application: if the
        // peer is gone, this process claims the lock itself on a later round.
        AppHandOff handOff{.socketFolder = place.folder.string(),
                           .namespaceName = place.namespaceName,
                           .executable = executable,
                           .timeLimit = left,
                           .startWhenAbsent = false};
        if (handOff.send(std::string(reopenRequest)))
            return HandedOver{};
        // The running one ended meanwhile (its claim goes with it) or answers nobody: look again.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Failed{"Orrindel is already running in this namespace but didn't answer."};
}

} // namespace orrindel
