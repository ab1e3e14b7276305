#include "core/platform/SecretServiceVariants.h"

namespace orrindel::SecretServiceVariants {

namespace {

KeychainBytes bytesOf(GVariant* array) {
    gsize length = 0;
    const auto* data = static_cast<const std::uint8_t*>(
        g_variant_get_fixed_array(array, &length, sizeof(std::uint8_t)));
    return data ? KeychainBytes(data, data + length) : KeychainBytes{};
}

void addAttributes(GVariant* map, SecretServiceItem& item) {
    if (!g_variant_is_of_type(map, G_VARIANT_TYPE("a{ss}")))
        return;
    GVariantIter pairs;
    g_variant_iter_init(&pairs, map);
    const gchar* key = nullptr;
    const gchar* value = nullptr;
    while (g_variant_iter_next(&pairs, "{&s&s}", &key, &value))
        item.attributes[key] = value;
}

} // namespace

VariantPtr attributes(const AttributeMap& attributes) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
    for (const auto& [key, value] : attributes)
        g_variant_builder_add(&builder, "{ss}", key.c_str(), value.c_str());
    return ownVariant(g_variant_builder_end(&builder));
}

VariantPtr bytes(const KeychainBytes& bytes) {
    static const std::uint8_t none = 0;
    return ownVariant(g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE,
                                                bytes.empty() ? &none : bytes.data(), bytes.size(),
                                                sizeof(std::uint8_t)));
}

VariantPtr secret(const std::string& session, const KeychainBytes& value) {
    auto parameters = SecretServiceVariants::bytes({});
    auto data = SecretServiceVariants::bytes(value);
    return ownVariant(g_variant_new("(o@ay@ays)", session.c_str(), parameters.get(), data.get(),
                                    "application/octet-stream"));
}

void readAttributes(GVariant* reply, SecretServiceItem& item) {
    GVariant* raw = nullptr;
    g_variant_get(reply, "(v)", &raw);
    VariantPtr value(raw);
    addAttributes(raw, item);
}

void readProperties(GVariant* reply, SecretServiceItem& item) {
    VariantPtr properties(g_variant_get_child_value(reply, 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, properties.get());
    const gchar* key = nullptr;
    GVariant* raw = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &key, &raw)) {
        VariantPtr value(raw);
        std::string name = key;
        if (name == "Attributes") {
            addAttributes(raw, item);
        } else if (name == "Label" && g_variant_is_of_type(raw, G_VARIANT_TYPE_STRING)) {
            item.label = g_variant_get_string(raw, nullptr);
        } else if (name == "Created" && g_variant_is_of_type(raw, G_VARIANT_TYPE_UINT64)) {
            item.created = static_cast<double>(g_variant_get_uint64(raw));
        } else if (name == "Modified" && g_variant_is_of_type(raw, G_VARIANT_TYPE_UINT64)) {
            item.modified = static_cast<double>(g_variant_get_uint64(raw));
        }
    }
}

std::map<std::string, KeychainBytes> readSecrets(GVariant* reply) {
    std::map<std::string, KeychainBytes> values;
    VariantPtr secrets(g_variant_get_child_value(reply, 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, secrets.get());
    const gchar* path = nullptr;
    GVariant* raw = nullptr;
    while (g_variant_iter_next(&iter, "{&o@(oayays)}", &path, &raw)) {
        VariantPtr secret(raw);
        VariantPtr value(g_variant_get_child_value(raw, 2));
        // Whatever content type the value was stored with, it is taken as its bytes.
        values[path] = bytesOf(value.get());
    }
    return values;
}

} // namespace orrindel::SecretServiceVariants
