#pragma once

#include "core/files/EnvWriter.h"
#include "core/files/ExportPlan.h"
#include "core/store/Date.h"
#include "core/store/SecretStore.h"

#include <string>

namespace orrindel::ProjectExport {

// A project's own variables rendered as .env text. The text holds values, so it is wiped when
// this goes away; it can be moved but not copied.
class Rendering {
  public:
    Rendering() = default;
    explicit Rendering(EnvWriter::Rendered rendered) : rendered_(std::move(rendered)) {}
    Rendering(Rendering&& other) noexcept;
    Rendering& operator=(Rendering&& other) noexcept;
    Rendering(const Rendering&) = delete;
    Rendering& operator=(const Rendering&) = delete;
    ~Rendering();

    const std::string& text() const { return rendered_.text; }
    const ExportPlan& plan() const { return rendered_.plan; }

  private:
    void wipe();
    EnvWriter::Rendered rendered_;
};

// Reads the project's own variables ("shared" is not included) and renders them for this
// computer's time zone. Throws the store's error.
Rendering render(SecretStore& store, const std::string& project, EnvExportKind kind, Date date);

// Only what the rendering would hold, not its text.
ExportPlan planOf(SecretStore& store, const std::string& project, EnvExportKind kind, Date date);

} // namespace orrindel::ProjectExport
