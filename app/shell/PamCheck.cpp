/*
 * Asks PAM whether a password is right for a user and sorts the result into granted, denied or
 * failed. checkPassword opens a PAM transaction through PamLibrary's function pointers; during
 * authenticate PAM calls back into converse, which returns a fresh copy of the password for each
 * hidden prompt. The handle, status and conversation data belong to one call.
 */
#include "app/shell/PamCheck.h"

#include "app/shell/PamLibrary.h"

#include <openssl/crypto.h>
#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace orrindel {
namespace {

struct Conversation {
    std::string_view password;
};

// A malloc'd copy of the password for PAM, which frees it (after wiping) itself.
char* copyForPam(std::string_view password) {
    // One byte more than the view, which needn't end in a null: an 8-byte password takes 9.
    auto* copy = static_cast<char*>(std::malloc(password.size() + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, password.data(), password.size());
    copy[password.size()] = '\0';
    return copy;
}

// Wipes and frees a reply array that PAM won't receive. It works on a half-filled one too, since
// calloc left the unanswered entries null.
void dropReplies(pam_response* replies, int count) {
    for (int i = 0; i < count; ++i) {
        if (char* text = replies[i].resp) {
            OPENSSL_cleanse(text, std::strlen(text));
            std::free(text);
        }
    }
    std::free(replies);
}

// Answers every hidden prompt with the password and lets messages pass. A prompt that wants
// visible input (a one-time code, a user name) can't be answered from the dialog.
int converse(int count, const pam_message** messages, pam_response** out, void* data) {
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    const auto* conversation = static_cast<const Conversation*>(data);
    auto* replies = static_cast<pam_response*>(std::calloc(count, sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            replies[i].resp = copyForPam(conversation->password);
            if (!replies[i].resp) {
                dropReplies(replies, count);
                return PAM_BUF_ERR;
            }
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            break;
        default:
            dropReplies(replies, count);
            return PAM_CONV_ERR;
        }
    }
    *out = replies;
    return PAM_SUCCESS;
}

// Holds a pointer to the status, so pam_end gets the value at destruction, the one authenticate
// returned, and not the earlier one from start.
struct PamEnd {
    const PamLibrary* pam;
    int* status;
    void operator()(pam_handle_t* handle) const { pam->end(handle, *status); }
};

// Tells a refused user or password from a check that broke down: PAM_AUTH_ERR becomes denied,
// while a code not listed, such as PAM_SYSTEM_ERR, becomes failed.
bool isRefusal(int status) {
    switch (status) {
    case PAM_AUTH_ERR:
    case PAM_USER_UNKNOWN:
    case PAM_MAXTRIES:
    case PAM_CRED_INSUFFICIENT:
    case PAM_PERM_DENIED:
        return true;
    default:
        return false;
    }
}

} // namespace

PamVerdict checkPassword(const PamService& service, const std::string& user,
                         std::string_view password) {
    if (user.empty())
        return {PamVerdict::Outcome::failed, "this account has no name"};
    const PamLibrary* pam = PamLibrary::get();
    if (!pam)
        return {PamVerdict::Outcome::failed, "PAM couldn't be loaded"};
    Conversation conversation{password};
    const pam_conv conv{converse, &conversation};
    pam_handle_t* raw = nullptr;
    int status = pam->start(service.name.c_str(), user.c_str(), &conv,
                            service.confdir ? service.confdir->c_str() : nullptr, &raw);
    if (status != PAM_SUCCESS || !raw) {
        std::string detail = raw ? pam->strerror(raw, status) : "PAM couldn't be started";
        if (raw)
            pam->end(raw, status);
        return {PamVerdict::Outcome::failed, detail};
    }
    // Declared after status and conversation, so it is destroyed before them: PamEnd still reads
    // the status through its pointer.
    std::unique_ptr<pam_handle_t, PamEnd> handle(raw, PamEnd{pam, &status});
    status = pam->authenticate(handle.get(), 0);
    if (status == PAM_SUCCESS)
        return {PamVerdict::Outcome::granted, {}};
    return {isRefusal(status) ? PamVerdict::Outcome::denied : PamVerdict::Outcome::failed,
            pam->strerror(handle.get(), status)};
}

std::string currentUserName() {
    // The entry's strings lie in this buffer, so the name is returned as a copy. The lookup can
    // return 0 with found null, when the user id has no entry.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    return found->pw_name;
}

} // namespace orrindel
