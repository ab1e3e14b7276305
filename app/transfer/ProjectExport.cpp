#include "app/transfer/ProjectExport.h"

#include "core/store/Resolver.h"
#include "core/tool/RunVariables.h"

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
    // An example lists the names a run of the project's own secrets is given, as kelto's does:
    // one rule leaves out what a run leaves out (a name that isn't a variable name, a value the
    // environment can't carry), whatever the environment.
    if (kind == EnvExportKind::example)
        variables = runVariables(store, project, std::move(variables), {}, {},
                                 NamesShown::variableNamesOnly, [](std::string_view) {})
                        .variables;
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
