#pragma once

#include "core/store/Bytes.h"
#include "core/store/SecretMetadata.h"

#include <string>

namespace orrindel {

// A secret with its value: the UTF-8 text of a text secret, or a file's content.
struct Secret {
    std::string project;
    std::string name;
    Bytes value;
    SecretMetadata metadata;

    std::string id() const { return project + "/" + name; }

    friend bool operator==(const Secret&, const Secret&) = default;
};

} // namespace orrindel
