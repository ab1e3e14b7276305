#include "app/transfer/ProjectExport.h"

#include "core/store/Resolver.h"

#include <openssl/crypto.h>

namespace orrindel::ProjectExport {

Rendering::Rendering(Rendering&& other) noexcept : rendered_(std::move(other.rendered_)) {
    other.wipe();
}

Rendering& Rendering::operator=(Rendering&& other) noexcept {
    if (this != &other) {
        wipe();
        rendered_ = std::move(other.rendered_);
        other.wipe();
    }
    return *this;
}

Rendering::~Rendering() {
    wipe();
}

void Rendering::wipe() {
    if (!rendered_.text.empty())
        OPENSSL_cleanse(rendered_.text.data(), rendered_.text.size());
    rendered_.text.clear();
}

Rendering render(SecretStore& store, const std::string& project, EnvExportKind kind, Date date) {
    std::vector<ResolvedVariable> variables = Resolver(store).projectVariables(project);
    Rendering rendering(
        EnvWriter::render(variables, project, kind, date, EnvWriter::currentTimeZone()));
    for (auto& variable : variables)
        if (!variable.value.empty())
            OPENSSL_cleanse(variable.value.data(), variable.value.size());
    return rendering;
}

ExportPlan planOf(SecretStore& store, const std::string& project, EnvExportKind kind, Date date) {
    return render(store, project, kind, date).plan();
}

} // namespace orrindel::ProjectExport
