#pragma once

#include <string>

namespace orrindel {

// What the sheets ask of the application around them: whether a sheet may open now, which
// depends on the other areas, and the project a new secret goes to by default.
class SheetsHost {
  public:
    virtual ~SheetsHost() = default;

    virtual bool canShowNewProjectSheet() const = 0;
    virtual bool canShowAddSecretSheet() const = 0;
    // The selected project, else "shared".
    virtual std::string addSecretProjectDefault() const = 0;
};

} // namespace orrindel
