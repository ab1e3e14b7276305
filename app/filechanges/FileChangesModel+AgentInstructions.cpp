/*
 * Offers to add the instructions to the agents found under a home folder, and copies a prompt for
 * other agents. Both actions first refuse while a file change is open. Adding only plans the edits
 * and hands them over for review as one request, in which each agent becomes either an edit or a
 * line of text.
 */
#include "app/filechanges/FileChangesModel.h"

#include "app/filechanges/FileChangesHost.h"
#include "app/filechanges/FileEditVerb.h"
#include "app/model/Clipboard.h"
#include "core/files/AgentInstructions.h"

namespace orrindel {

void FileChangesModel::addAgentInstructions(std::optional<std::filesystem::path> home) {
    // A folder given by the caller takes the place of the application's home, for the search for
    // agents.
    const std::filesystem::path folder = home.value_or(services_.home);
    if (refuseWhileFileChangeOpen("Add to My Agents Automatically"))
        return;
    const auto agents = AgentInstructions::agents(folder);
    if (agents.empty()) {
        services_.host.setAlert(
            AppAlert::make("No supported agents found",
                           "Orrindel can add its instructions to Claude Code, Codex, Gemini "
                           "CLI and Antigravity. For other agents, use Setup > Copy Setup "
                           "Prompt for Other Agents."));
        return;
    }
    FileReviewRequest request{.inSettings = false, .title = "Agent instructions"};
    for (const auto& agent : agents) {
        // The try is inside the loop, so an agent whose file can't be planned becomes a "failed"
        // line and the others are still offered.
        try {
            FileEditPlan plan = AgentInstructions::plan(agent.file);
            if (plan.isUnchanged()) {
                request.lines.push_back(agent.name + ": already up to date");
                continue;
            }
            // The verb is read from the plan here because the plan is moved into the edit just
            // below.
            const std::string confirm =
                fileEditVerb(plan) == "updated" ? "Update Instructions" : "Add Instructions";
            request.edits.push_back(PendingFileEdit{.id = QUuid::createUuid(),
                                                    .plan = std::move(plan),
                                                    .title = agent.name,
                                                    .confirmTitle = confirm});
        } catch (const std::exception& error) {
            request.lines.push_back(agent.name + ": failed (" + error.what() + ")");
        }
    }
    // Noted before the request is moved away. When each agent is up to date or failed there is
    // nothing to confirm, so the summary with their lines is shown at once.
    const bool nothingToReview = request.edits.empty();
    openFileReview(std::move(request));
    if (nothingToReview)
        showFileEditSummary();
}

bool FileChangesModel::copySetupPrompt() {
    // The refusal comes before the clipboard is touched, so false means that its content was left
    // alone. True means that the prompt was handed to the clipboard.
    if (refuseWhileFileChangeOpen("Copy Setup Prompt for Other Agents"))
        return false;
    // A prompt, not a secret: plain text that stays on the clipboard.
    services_.clipboard.clear();
    services_.clipboard.setText(QString::fromStdString(AgentInstructions::setupPrompt()), false);
    services_.host.setAlert(
        AppAlert::make("Setup prompt copied",
                       "Paste it into Cursor, Windsurf, Warp or any other agent's chat. The "
                       "agent adds the Orrindel section to its own rules."));
    return true;
}

} // namespace orrindel
