/*
 * Packs attributes and secrets into D-Bus messages and unpacks the keyring's answers into items
 * and value maps. sd-bus handles a message strictly in order, so each reader has to consume its
 * value completely, even one it has no use for, before the next can be read. A property of an
 * unexpected type is skipped and its field left as it was, which isn't an error. Results are
 * stored as they are read, so a reader that returns false may have filled part of its output.
 */
#include "core/platform/SecretServiceVariants.h"

namespace orrindel::SecretServiceVariants {

namespace {

// Reads "a{ss}" into the item's attributes.
bool addAttributes(sd_bus_message* message, SecretServiceItem& item) {
    if (sd_bus_message_enter_container(message, 'a', "{ss}") < 0)
        return false;
    const char* key = nullptr;
    const char* value = nullptr;
    int r = 0;
    // The read gives a positive number for each entry, 0 at the end of the array and a negative
    // one on error, so only 0 counts as a complete read. The strings belong to the message and are
    // copied into the map.
    while ((r = sd_bus_message_read(message, "{ss}", &key, &value)) > 0)
        item.attributes[key] = value;
    return r == 0 && sd_bus_message_exit_container(message) >= 0;
}

bool readBytes(sd_bus_message* message, KeychainBytes& bytes) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_array(message, 'y', &data, &size) < 0)
        return false;
    const auto* begin = static_cast<const std::uint8_t*>(data);
    // The array lies in the message's memory, so its bytes are copied. Null data gives an empty
    // value.
    bytes.assign(begin, begin + (data ? size : 0));
    return true;
}

// Reads a property value "v" holding `type`, or skips it when it holds something else.
template <typename T> bool readVariant(sd_bus_message* message, const char* type, T& value) {
    // After a skip the result is still true and `value` is untouched, so callers have to find out
    // for themselves whether anything was read.
    if (sd_bus_message_verify_type(message, 'v', type) <= 0)
        return sd_bus_message_skip(message, "v") >= 0;
    return sd_bus_message_read(message, "v", type, &value) >= 0;
}

} // namespace

int appendAttributes(sd_bus_message* message, const AttributeMap& attributes) {
    int r = sd_bus_message_open_container(message, 'a', "{ss}");
    // The loop ends at the first failed append, and that error is returned with the array left
    // open.
    for (auto it = attributes.begin(); r >= 0 && it != attributes.end(); ++it)
        r = sd_bus_message_append(message, "{ss}", it->first.c_str(), it->second.c_str());
    return r < 0 ? r : sd_bus_message_close_container(message);
}

int appendSecret(sd_bus_message* message, const std::string& session, const KeychainBytes& value) {
    int r = sd_bus_message_open_container(message, 'r', "oayays");
    if (r >= 0)
        r = sd_bus_message_append(message, "o", session.c_str());
    // The second field holds the parameters of an encrypted transfer; a plain session has none,
    // but the empty array must still be there to complete the struct.
    if (r >= 0)
        r = sd_bus_message_append_array(message, 'y', nullptr, 0);
    if (r >= 0)
        r = sd_bus_message_append_array(message, 'y', value.data(), value.size());
    if (r >= 0)
        r = sd_bus_message_append(message, "s", "application/octet-stream");
    return r < 0 ? r : sd_bus_message_close_container(message);
}

bool readAttributes(sd_bus_message* reply, SecretServiceItem& item) {
    if (sd_bus_message_verify_type(reply, 'v', "a{ss}") <= 0)
        return sd_bus_message_skip(reply, "v") >= 0;
    return sd_bus_message_enter_container(reply, 'v', "a{ss}") >= 0 && addAttributes(reply, item) &&
           sd_bus_message_exit_container(reply) >= 0;
}

bool readDate(sd_bus_message* reply, std::optional<double>& seconds) {
    std::uint64_t read = 0;
    // Has to be asked before `readVariant`, which moves past the value either way.
    bool present = sd_bus_message_verify_type(reply, 'v', "t") > 0;
    if (!readVariant(reply, "t", read))
        return false;
    if (present)
        seconds = static_cast<double>(read);
    return true;
}

bool readProperties(sd_bus_message* reply, SecretServiceItem& item) {
    if (sd_bus_message_enter_container(reply, 'a', "{sv}") < 0)
        return false;
    int r = 0;
    while ((r = sd_bus_message_enter_container(reply, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(reply, "s", &key) < 0)
            return false;
        std::string name = key;
        bool read = true;
        if (name == "Attributes") {
            read = readAttributes(reply, item);
        } else if (name == "Label") {
            const char* label = nullptr;
            // `label` stays null when the variant held something other than a string, and the
            // item's label is then left alone.
            read = readVariant(reply, "s", label);
            if (label)
                item.label = label;
        } else if (name == "Created" || name == "Modified") {
            read = readDate(reply, name == "Created" ? item.created : item.modified);
        } else {
            // Unknown properties are skipped rather than ignored, because an entry can't be left
            // while part of it is unread.
            read = sd_bus_message_skip(reply, "v") >= 0;
        }
        if (!read || sd_bus_message_exit_container(reply) < 0)
            return false;
    }
    return r == 0 && sd_bus_message_exit_container(reply) >= 0;
}

bool readSecrets(sd_bus_message* reply, std::map<std::string, KeychainBytes>& values) {
    if (sd_bus_message_enter_container(reply, 'a', "{o(oayays)}") < 0)
        return false;
    int r = 0;
    while ((r = sd_bus_message_enter_container(reply, 'e', "o(oayays)")) > 0) {
        const char* path = nullptr;
        if (sd_bus_message_read(reply, "o", &path) < 0 ||
            sd_bus_message_enter_container(reply, 'r', "oayays") < 0 ||
            sd_bus_message_skip(reply, "oay") < 0)
            return false;
        // Whatever content type the value was stored with, it is taken as its bytes.
        KeychainBytes value;
        // The two exits leave the struct first and then the dictionary entry around it.
        if (!readBytes(reply, value) || sd_bus_message_skip(reply, "s") < 0 ||
            sd_bus_message_exit_container(reply) < 0 || sd_bus_message_exit_container(reply) < 0)
            return false;
        values[path] = std::move(value);
    }
    return r == 0 && sd_bus_message_exit_container(reply) >= 0;
}

} // namespace orrindel::SecretServiceVariants
