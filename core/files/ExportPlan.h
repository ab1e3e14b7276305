#pragma once

#include "core/store/SecretKind.h"

#include <string>
#include <vector>

namespace orrindel {

enum class EnvExportKind {
    values,  // an export of the values
    example, // names only, every value empty
};

// A name the written file defines.
struct ExportedKey {
    std::string name;
    SecretKind kind = SecretKind::text; // file only for a file secret listed in an example

    friend bool operator==(const ExportedKey&, const ExportedKey&) = default;
};

// A variable the written file leaves out, and why.
struct ExportOmission {
    enum class Reason {
        fileSecret,  // file secrets are never written as values
        unsafeValue, // not UTF-8 text, or no quoting reads back the same
        dollarSign,  // tools that load .env files would expand it
    };

    std::string name;
    Reason reason = Reason::unsafeValue;

    friend bool operator==(const ExportOmission&, const ExportOmission&) = default;
};

// What an export writes, without values or text: compared before writing with the plan that was
// shown to the user.
struct ExportPlan {
    std::string project;
    EnvExportKind kind = EnvExportKind::values;
    std::vector<ExportedKey> keys;         // in the order of the variables
    std::vector<ExportOmission> omissions; // in the order of the variables; none for examples

    friend bool operator==(const ExportPlan&, const ExportPlan&) = default;
};

} // namespace orrindel
