#pragma once

#include <cstddef>
#include <optional>

#include <sys/types.h>

namespace orrindel::testing {

// How much of what the process wrote into its local sockets the other ends have not read yet, in
// bytes as the kernel counts them (with their buffers): 0 once all is read; nothing when that can't
// be told (the process is gone or not ours to look at).
std::optional<std::size_t> unreadWrites(pid_t process);

} // namespace orrindel::testing
