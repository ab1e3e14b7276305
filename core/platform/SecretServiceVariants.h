#pragma once

#include "core/platform/ItemAttributes.h"
#include "core/platform/SecretServiceItem.h"

#include <map>
#include <string>
#include <systemd/sd-bus.h>

// Writing and reading the Secret Service's values in D-Bus messages. The writers append to a
// message and return a negative errno on failure; the readers read from the message's current
// position and return false when it does not hold what they expect.
namespace orrindel::SecretServiceVariants {

// "a{ss}"
int appendAttributes(sd_bus_message* message, const AttributeMap& attributes);
// The secret "(oayays)" of a "plain" session: the exact bytes, typed as raw bytes.
int appendSecret(sd_bus_message* message, const std::string& session, const KeychainBytes& value);

// Fills the attributes from the "v" answer of Properties.Get of "Attributes".
bool readAttributes(sd_bus_message* reply, SecretServiceItem& item);
// Fills attributes, label and dates from the "a{sv}" answer of Properties.GetAll.
bool readProperties(sd_bus_message* reply, SecretServiceItem& item);
// A date, in seconds since 1970, from the "v" answer of Properties.Get of "Created" or
// "Modified"; left absent when the answer holds no "t".
bool readDate(sd_bus_message* reply, std::optional<double>& seconds);
// The values in the "a{o(oayays)}" answer of GetSecrets, by item path.
bool readSecrets(sd_bus_message* reply, std::map<std::string, KeychainBytes>& values);

} // namespace orrindel::SecretServiceVariants
