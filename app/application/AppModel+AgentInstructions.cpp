/*
 * Offers the instructions to agents in two ways: edits to the files of the agents found in a home
 * folder, and a prompt on the clipboard for the rest. For the first, each agent's file is planned
 * on its own, and the plans and result lines go to openFileReview as one request; no file is
 * written here. Both ways give up early when refuseWhileFileChangeOpen refuses them.
 */
#include "app/application/AppModel.h"

#include "app/application/OpenFileReview.h"
#include "app/filechanges/FileEditVerb.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/files/AgentInstructions.h"

namespace orrindel {

void AppModel::addAgentInstructions(std::optional<std::filesystem::path> home) {
    const std::filesystem::path folder = home.value_or(home_);
    if (refuseWhileFileChangeOpen("Add to My Agents Automatically"))
        return;
    const auto agents = AgentInstructions::agents(folder);
    // With no agent found there is nothing to plan, so an alert points to the prompt instead.
    if (agents.empty()) {
        setAlert(AppAlert::make("No supported agents found",
                                "Orrindel can add its instructions to Claude Code, Codex, Gemini "
                                "CLI and Antigravity. For other agents, use Setup > Copy Setup "
                                "Prompt for Other Agents."));
        return;
    }
    FileReviewRequest request{.inSettings = false, .title = "Agent instructions"};
    // The try is inside the loop: a file that can't be planned becomes a "failed" line, and the
    // agents after it still get their turn.
    for (const auto& agent : agents) {
        try {
            FileEditPlan plan = AgentInstructions::plan(agent.file);
            // An unchanged plan needs no confirmation, so it is told as a line and not as an edit.
            if (plan.isUnchanged()) {
                request.lines.push_back(agent.name + ": already up to date");
                continue;
            }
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
    // Read before the request is moved into openFileReview, since its edits can't be relied on
    // afterwards.
    const bool nothingToReview = request.edits.empty();
    openFileReview(*this, std::move(request));
    if (nothingToReview)
        showFileEditSummary();
}

void AppModel::copySetupPrompt(bool markCopied) {
    if (refuseWhileFileChangeOpen("Copy Setup Prompt for Other Agents"))
        return;
    // A prompt, not a secret: plain text that stays on the clipboard.
    if (clipboard_) {
        clipboard_->clear();
        clipboard_->setText(QString::fromStdString(AgentInstructions::setupPrompt()), false);
    }
    if (markCopied)
        onboardingArea_->setOnboardingSetupPromptCopied(true);
    setAlert(AppAlert::make("Setup prompt copied",
                            "Paste it into Cursor, Windsurf, Warp or any other agent's chat. The "
                            "agent adds the Orrindel section to its own rules."));
}

} // namespace orrindel
