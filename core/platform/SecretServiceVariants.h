#pragma once

#include "core/platform/GLibPointers.h"
#include "core/platform/ItemAttributes.h"
#include "core/platform/SecretServiceItem.h"

#include <map>
#include <string>

namespace orrindel::SecretServiceVariants {

// "a{ss}"
VariantPtr attributes(const AttributeMap& attributes);
// "ay"
VariantPtr bytes(const KeychainBytes& bytes);
// The secret "(oayays)" of a "plain" session: the exact bytes, typed as raw bytes.
VariantPtr secret(const std::string& session, const KeychainBytes& value);

// Fills the attributes from the "(v)" answer of Properties.Get of "Attributes".
void readAttributes(GVariant* reply, SecretServiceItem& item);
// Fills attributes, label and dates from the "(a{sv})" answer of Properties.GetAll.
void readProperties(GVariant* reply, SecretServiceItem& item);
// The values in the "(a{o(oayays)})" answer of GetSecrets, by item path.
std::map<std::string, KeychainBytes> readSecrets(GVariant* reply);

} // namespace orrindel::SecretServiceVariants
