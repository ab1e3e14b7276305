#pragma once

#include "core/store/Bytes.h"
#include "core/store/SecretMetadata.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// What the secret editor asks to save for one secret.
struct SecretEdit {
    // The name it is to have.
    std::string name;
    // The value as the editor showed it when revealed; present only when the user replaced a
    // revealed value, so a change made elsewhere since can be noticed.
    std::optional<std::string> revealedText;
    // The value to store; absent keeps the stored value.
    std::optional<Bytes> newValue;
    // Present when the new value comes from a file: its kind, filename and byte count are taken.
    std::optional<SecretMetadata> fileMetadata;
    // Absent keeps the tags.
    std::optional<std::vector<std::string>> tags;
    // Outer absent: unchanged; inner absent: no explicit choice.
    std::optional<std::optional<bool>> hideInAgentOutput;
    // An empty note is stored as none; blanks are kept as typed.
    std::string note;

    friend bool operator==(const SecretEdit&, const SecretEdit&) = default;
};

} // namespace orrindel
