/*
 * Copies a project's values to the clipboard as .env lines, and writes its example file; neither
 * uses the export session in pendingExport_. Copying plans first, asks for fresh authentication,
 * then renders again and copies only if the plan is unchanged. The example is written at once
 * unless a file is there or git tracks the name; then a pending replacement is set, and
 * replaceExample writes it once confirmed. Success is reported through the export notice.
 */
#include "app/transfer/ExportModel.h"

#include "app/transfer/ExportHost.h"

#include "app/model/ConcealedClipboard.h"
#include "app/model/ShownText.h"
#include "app/transfer/ExportTexts.h"
#include "app/transfer/ProjectExport.h"
#include "core/files/GitIgnoreCheck.h"

#include <QPointer>

#include <cmath>

namespace orrindel {

namespace {

const char* const kCouldNotCopy = "Couldn't copy as .env";

} // namespace

void ExportModel::copyExportAsEnv(const std::string& project, std::function<void(bool)> done) {
    auto answer = [&done](bool copied) {
        if (done)
            done(copied);
    };
    // The flag is shared with approveExport, so a copy is refused, without a notice, while either
    // flow waits for its authentication.
    if (exportApproving_) {
        answer(false);
        return;
    }
    ExportPlan shown;
    try {
        shown = ProjectExport::planOf(services_.host.store(), project, EnvExportKind::values,
                                      services_.now());
    } catch (const std::exception& error) {
        setExportNotice(AppAlert::make(kCouldNotCopy, shownErrorMessage(error)));
        answer(false);
        return;
    }
    setExportApproving(true);
    const std::string reason =
        "copy " + ExportTexts::keyCount(shown) + " from " + project + " as .env lines";
    // The answer may come after this model is gone, so the callback holds a QPointer and its own
    // copies of project and plan. done is moved into it, so the outer answer, which refers to
    // done, must not be used from here on.
    services_.authenticateFresh(reason, [model = QPointer<ExportModel>(this), project, shown,
                                         done = std::move(done)](bool granted) {
        auto answer = [&done](bool copied) {
            if (done)
                done(copied);
        };
        if (!model) {
            answer(false);
            return;
        }
        // Cleared before the outcome is looked at, so a refusal or a later error can't leave
        // further approvals blocked.
        model->setExportApproving(false);
        if (!granted) {
            answer(false);
            return;
        }
        ProjectExport::Rendering rendering;
        try {
            rendering = ProjectExport::render(model->services_.host.store(), project,
                                              EnvExportKind::values, model->services_.now());
        } catch (const std::exception& error) {
            model->setExportNotice(AppAlert::make(kCouldNotCopy, shownErrorMessage(error)));
            answer(false);
            return;
        }
        // The prompt named the key count of the first plan. If the store or the time has since
        // given another plan, the approval doesn't cover it and nothing reaches the clipboard.
        if (rendering.plan() != shown) {
            model->setExportNotice(AppAlert::make(
                kCouldNotCopy,
                "Nothing was copied: the keys changed while you were approving. Try again."));
            answer(false);
            return;
        }
        model->services_.copySecretText(rendering.text());
        const auto& plan = rendering.plan();
        // With two omissions the notice goes on ", 2 left out" after ".env lines"; with none it
        // adds nothing.
        const std::string omitted =
            plan.omissions.empty() ? ""
                                   : ", " + std::to_string(plan.omissions.size()) + " left out";
        const auto seconds = static_cast<long>(std::lround(ConcealedClipboard::clearDelay));
        model->setExportNotice(AppAlert::make(
            "Copied as .env", "Copied " + ExportTexts::keyCount(plan) + " from " + project +
                                  " as .env lines" + omitted + ". The clipboard clears in " +
                                  std::to_string(seconds) + " seconds."));
        answer(true);
    });
}

// done runs when the request has been dealt with, also after an error or when a replacement only
// waits for confirmation, so it doesn't tell that a file was written.
void ExportModel::exportExample(const std::string& project, const std::filesystem::path& file,
                                std::function<void()> done) {
    auto finish = [&done] {
        if (done)
            done();
    };
    EnvDestination destination;
    try {
        destination = EnvFileWriter::destination(file);
    } catch (const std::exception& error) {
        services_.host.showError(error);
        finish();
        return;
    }
    if (destination.existing) {
        setPendingExampleReplace(PendingExampleReplace{project, std::move(destination)});
        finish();
        return;
    }
    // Shared by the background step that fills it and the finishing step that reads it. When git
    // can't answer it stays unknown, and the example is then written without asking.
    auto status = std::make_shared<GitStatus>(GitStatus::unknown);
    runExportWork(
        [status, target = destination.fileURL(), runner = services_.gitRunner] {
            try {
                *status = GitIgnoreCheck::status(target, runner);
            } catch (const std::exception&) {
                *status = GitStatus::unknown;
            }
        },
        [this, status, project, destination, done = std::move(done)] {
            // Git has a file of that name although it isn't there: it may have been deleted
            // by mistake, so ask before writing a new one.
            if (*status == GitStatus::tracked) {
                setPendingExampleReplace(PendingExampleReplace{project, destination});
            } else {
                try {
                    writeExample(project, destination);
                } catch (const std::exception& error) {
                    services_.host.showError(error);
                }
            }
            if (done)
                done();
        });
}

void ExportModel::writeExample(const std::string& project, const EnvDestination& destination) {
    const ProjectExport::Rendering rendering = ProjectExport::render(
        services_.host.store(), project, EnvExportKind::example, services_.now());
    // The flag is true only if a file was there when destination was looked up. Mode 0644 lets
    // other users read the example, unlike the 0600 that finishApproval uses for values.
    EnvFileWriter::write(rendering.text(), destination, destination.existing.has_value(), 0644,
                         services_.trashFile);
    setExportNotice(AppAlert::make("Exported " + shownText(destination.name),
                                   "Wrote " + shownText(destination.name) + " with " +
                                       ExportTexts::keyCount(rendering.plan()) + "."));
}

void ExportModel::replaceExample(PendingExampleReplace confirmed) {
    // Only the question that was confirmed is closed; a different one set meanwhile stays pending.
    if (pendingExampleReplace_ == confirmed)
        setPendingExampleReplace(std::nullopt);
    try {
        writeExample(confirmed.project, confirmed.destination);
    } catch (const std::exception& error) {
        services_.host.showError(error);
    }
}

} // namespace orrindel
