/*
 * Builds requests to the keyring and interprets what it holds for a query. propertyCall only
 * describes a call for the connection to send later, while unlockItems sends its own and sees the
 * resulting prompt through. canMatch and identity work on local data alone, without asking the
 * keyring.
 */
#include "core/platform/SecretServiceCalls.h"

#include "core/platform/ItemAttributes.h"
#include "core/platform/SecretServiceErrors.h"

namespace orrindel::secretservicecalls {

DBusCall propertyCall(const std::string& path, const char* interface, const char* name) {
    return {path, propertiesInterface, "Get",
            [interface, name](sd_bus_message* m) {
                return sd_bus_message_append(m, "ss", interface, name);
            },
            "v"};
}

KeychainStatus unlockItems(SecretServiceConnection& connection,
                           const std::vector<std::string>& paths, const KeychainPrompts& prompts) {
    auto reply = connection.call({secretServicePath, serviceInterface, "Unlock",
                                  [&paths](sd_bus_message* m) {
                                      int r = sd_bus_message_open_container(m, 'a', "o");
                                      // `r` carries the first negative result past the remaining
                                      // steps, back to the connection.
                                      for (std::size_t i = 0; r >= 0 && i < paths.size(); ++i)
                                          r = sd_bus_message_append(m, "o", paths[i].c_str());
                                      return r < 0 ? r : sd_bus_message_close_container(m);
                                  },
                                  "aoo"});
    if (!reply.status.ok())
        return reply.status;
    // The answer lists the items unlocked at once, which are skipped, then the prompt's path; "/"
    // means that nothing is left to confirm.
    const char* prompt = nullptr;
    if (sd_bus_message_skip(reply.value.get(), "ao") < 0 ||
        sd_bus_message_read(reply.value.get(), "o", &prompt) < 0)
        return SecretServiceErrors::unexpectedReply("a request to unlock items");
    return connection.completePrompt(prompt, prompts);
}

// A field the query leaves out passes; one that is present must be storable.
bool canMatch(const KeychainQuery& query) {
    return (!query.service || ItemAttributes::isStorableText(*query.service)) &&
           (!query.account || ItemAttributes::isStorableText(*query.account));
}

std::optional<KeychainItem> identity(const SecretServiceItem& item) {
    auto service = item.attributes.find("service");
    if (service == item.attributes.end())
        return std::nullopt;
    // Another program may leave the account out: such an item has no name, as one whose account
    // is empty, and is listed as unreadable like it.
    auto account = item.attributes.find("account");
    // A service "mail" without an account gives "mail" and an empty string.
    KeychainItem found{service->second,
                       account == item.attributes.end() ? std::string() : account->second};
    found.generic = ItemAttributes::generic(item.attributes);
    return found;
}

} // namespace orrindel::secretservicecalls
