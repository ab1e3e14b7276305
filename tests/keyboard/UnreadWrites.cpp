#include "tests/keyboard/UnreadWrites.h"

#include "core/platform/UniqueFd.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orrindel::testing {

namespace {

// The inodes of the process's sockets, as its descriptors name them ("socket:[1234]").
std::optional<std::set<std::uint64_t>> socketsOf(pid_t process) {
    std::set<std::uint64_t> inodes;
    std::error_code error;
    const std::filesystem::path folder = "/proc/" + std::to_string(process) + "/fd";
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry->path(), unreadable);
        constexpr std::string_view kSocket = "socket:[";
        if (!unreadable && target.starts_with(kSocket))
            inodes.insert(std::stoull(target.substr(kSocket.size())));
    }
    if (error)
        return std::nullopt;
    return inodes;
}

} // namespace

std::optional<std::size_t> unreadWrites(pid_t process) {
    const auto inodes = socketsOf(process);
    if (!inodes)
        return std::nullopt;
    if (inodes->empty())
        return 0;
    const UniqueFd diag(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!diag)
        return std::nullopt;
    // Every local socket of the machine with its queues: for a connected one, the write queue is
    // what it sent that its peer has yet to read.
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof(ask);
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = ~0U;
    ask.request.udiag_show = UDIAG_SHOW_RQLEN;
    if (send(diag.get(), &ask, sizeof(ask), 0) != static_cast<ssize_t>(sizeof(ask)))
        return std::nullopt;
    std::size_t unread = 0;
    alignas(nlmsghdr) std::array<char, 32768> buffer;
    for (;;) {
        const ssize_t got = recv(diag.get(), buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        auto length = static_cast<unsigned>(got);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_type == NLMSG_DONE)
                return unread;
            if (message->nlmsg_type == NLMSG_ERROR)
                return std::nullopt;
            const auto* socket = static_cast<const unix_diag_msg*>(NLMSG_DATA(message));
            if (!inodes->contains(socket->udiag_ino))
                continue;
            auto rest = static_cast<unsigned>(message->nlmsg_len - NLMSG_LENGTH(sizeof(*socket)));
            for (auto* attribute = reinterpret_cast<rtattr*>(
                     static_cast<char*>(NLMSG_DATA(message)) + sizeof(*socket));
                 RTA_OK(attribute, rest); attribute = RTA_NEXT(attribute, rest)) {
                // A listening socket's queues are connections waiting to be taken.
                if (attribute->rta_type == UNIX_DIAG_RQLEN && socket->udiag_state != TCP_LISTEN)
                    unread +=
                        static_cast<const unix_diag_rqlen*>(RTA_DATA(attribute))->udiag_wqueue;
            }
        }
    }
}

} // namespace orrindel::testing
