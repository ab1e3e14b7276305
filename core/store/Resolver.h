#pragma once

#include "core/store/ResolvedVariable.h"
#include "core/store/SecretStore.h"

#include <string>
#include <vector>

namespace orrindel {

// Which variables a project sees: its own secrets over those of "shared".
class Resolver {
  public:
    explicit Resolver(SecretStore& store) : store_(store) {}

    std::vector<ResolvedVariable> resolve(const std::string& project) const;
    // The project's own secrets only (exports never include "shared").
    std::vector<ResolvedVariable> projectVariables(const std::string& project) const;

  private:
    SecretStore& store_;
};

} // namespace orrindel
