/*
 * Takes the command-line words to one invocation and hands that to the method or text that answers
 * it, giving back the exit status.
 */
#include "core/tool/Kelto.h"
#include "core/tool/KeltoParser.h"
#include "core/tool/ShellCompletion.h"
#include "core/tool/Usage.h"

namespace orrindel {
namespace {

// Joins one lambda per alternative into a single visitor. With no generic fallback among them, an
// invocation type without a lambda of its own fails to compile.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// Parsing happens inside the lambda, so a usage error from the parser reaches reportingErrors just
// as a failing command does.
int Kelto::run(const std::vector<std::string>& arguments) {
    return reportingErrors([&] { return perform(KeltoParser::parse(arguments)); });
}

int Kelto::perform(const KeltoInvocation& invocation) {
    return std::visit(
        Overloaded{
            [&](const invocation::ListProjects& list) {
                listProjects(list.json);
                return 0;
            },
            [&](const invocation::ListVariables& list) {
                listVariables(list.project, list.json);
                return 0;
            },
            [&](const invocation::Completion& completion) {
                out(ShellCompletion::script(completion.shell));
                return 0;
            },
            [&](const invocation::Run& run) { return runCommand(run); },
            [&](const invocation::ImportEnv& import) { return importEnv(import.arguments); },
            [&](const invocation::ExportEnv& exportEnv) {
                // `this->` is needed: the lambda's parameter hides the method of the same name.
                return this->exportEnv(exportEnv.arguments, exportEnv.example, exportEnv.replace);
            },
            [&](const invocation::Help&) {
                out(keltoUsage);
                return 0;
            },
        },
        invocation);
}

} // namespace orrindel
