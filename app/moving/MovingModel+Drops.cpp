/*
 * Turns drops inside the windows into a new order of secrets or projects, and adds tags. A drag's
 * payload is recorded with its boot time; dropSecret and dropProject ask the host whether changes
 * are allowed, read the payload by its prefix, use up the record and then look the item up in the
 * current list. A secret's new place goes through reorderSecret, which works out positions, to
 * applyManualOrder, which writes them inside the host's perform; a project's is handed to the
 * host. addTag writes to the store without consulting the drag record.
 */
#include "app/moving/MovingModel.h"

#include "app/model/AppClock.h"
#include "app/model/ShownText.h"
#include "app/moving/DragPayload.h"
#include "app/moving/MovingHost.h"
#include "core/store/Ordering.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreError.h"
#include "core/store/TagRule.h"

#include <algorithm>

namespace orrindel {

namespace {

// How long after its start a drag of this application may still be dropped.
constexpr double dragLifetime = 60.0;

std::optional<std::string> payloadValue(const std::string& payload, std::string_view prefix) {
    if (!payload.starts_with(prefix))
        return std::nullopt;
    return payload.substr(prefix.size());
}

} // namespace

std::string MovingModel::secretDragPayload(const SecretSummary& summary) {
    return DragPayload::forSecrets({summary.id()});
}

std::string MovingModel::projectDragPayload(const std::string& project) {
    return DragPayload::forProject(project);
}

void MovingModel::recordDrag(std::string payload) {
    dragRecorder_.record(std::move(payload), clock_.bootTime());
}

bool MovingModel::takeRecentDrag(const std::string& payload) {
    // With a start at 100.0, a drop at 160.0 is accepted and one at 160.5 is refused.
    const auto started = dragRecorder_.take(payload);
    // A drag taken too late is used up all the same.
    return started && clock_.bootTime() - *started <= dragLifetime;
}

bool MovingModel::dropSecret(const std::vector<std::string>& dropped, int destination) {
    const auto visible = host_.listedSecrets();
    if (host_.refuseWhilePaused() || !host_.listTakesManualOrder() || dropped.empty())
        return false;
    // Only the single-secret prefix is taken, so a drag of several secrets can't be dropped into
    // the order. The prefix is tested before takeRecentDrag because that call uses up the record;
    // a payload of the wrong kind leaves it in place.
    const auto id = payloadValue(dropped.front(), DragPayload::secretPrefix);
    if (!id || !takeRecentDrag(dropped.front()))
        return false;
    const auto found = std::find_if(visible.begin(), visible.end(),
                                    [&](const SecretSummary& s) { return s.id() == *id; });
    if (found == visible.end())
        return false;
    const int index = static_cast<int>(found - visible.begin());
    // Destinations are gaps between rows: for the row at 2, gap 2 lies just above it and gap 3
    // just below, so both leave it where it is.
    if (destination == index || destination == index + 1)
        return false;
    reorderSecret(index, destination);
    return true;
}

bool MovingModel::dropProject(const std::vector<std::string>& dropped, int destination) {
    if (host_.refuseWhilePaused() || dropped.empty())
        return false;
    const auto name = payloadValue(dropped.front(), DragPayload::projectPrefix);
    if (!name || !takeRecentDrag(dropped.front()))
        return false;
    const auto& projects = host_.projects();
    const auto found = std::find(projects.begin(), projects.end(), *name);
    if (found == projects.end())
        return false;
    const int index = static_cast<int>(found - projects.begin());
    // "shared" stays first: neither it nor a project dropped above it moves.
    if (index == 0 || destination == index || destination == index + 1 ||
        (index == 1 && destination == 0))
        return false;
    host_.reorderProjects(index, destination);
    return true;
}

void MovingModel::reorderSecret(int from, int destination) {
    const auto& selected = host_.selectedProject();
    if (host_.changesArePaused() || !host_.listTakesManualOrder() || !selected)
        return;
    const auto visible = host_.listedSecrets();
    // A negative destination is refused here, while one past the end is clamped below to
    // names.size(), the gap after the last row.
    if (from < 0 || static_cast<std::size_t>(from) >= visible.size() || destination < 0)
        return;
    std::vector<std::string> names;
    std::map<std::string, SecretSummary> byName;
    Ordering::PositionMap positions;
    for (const auto& summary : visible) {
        names.push_back(summary.name);
        byName.emplace(summary.name, summary);
        if (summary.metadata.position)
            positions[summary.name] = *summary.metadata.position;
    }
    const auto moved =
        Ordering::moveManually(names, positions, static_cast<std::size_t>(from),
                               std::min(static_cast<std::size_t>(destination), names.size()));
    // A copy, because selected refers to the host's own value; the order must go to the project
    // selected now, even if the selection changes while perform runs.
    const std::string project = *selected;
    host_.perform([&] { applyManualOrder(project, moved, byName); });
}

void MovingModel::applyManualOrder(const std::string& project,
                                   const Ordering::PositionMap& positions,
                                   const std::map<std::string, SecretSummary>& summaries) {
    // A fresh listing is checked along with the summaries, since a secret may have become
    // read-only after the list was loaded. All names are checked before the first write, so one
    // read-only secret leaves the whole order untouched.
    std::map<std::string, bool> readOnly;
    for (const auto& listed : host_.store().listSecrets(project))
        readOnly[listed.name] = listed.isReadOnly;
    std::vector<std::string> blocked;
    for (const auto& [name, position] : positions) {
        const auto summary = summaries.find(name);
        if (readOnly[name] || (summary != summaries.end() && summary->second.isReadOnly))
            blocked.push_back(name);
    }
    if (!blocked.empty()) {
        std::sort(blocked.begin(), blocked.end());
        std::string names;
        for (const auto& name : blocked)
            names += (names.empty() ? "" : ", ") + shownText(name);
        host_.setAlert(
            AppAlert::make("Couldn't be changed",
                           names + " couldn't be read, so Orrindel left the order as it was."));
        return;
    }
    for (const auto& [name, position] : positions) {
        auto secret = host_.store().secret(project, name);
        // The secret is gone since the list was loaded; the others still get their positions.
        if (!secret)
            continue;
        SecretMetadata metadata = secret->metadata;
        metadata.position = position;
        // Dates already stored win, and the summary fills in only missing ones. The clock isn't
        // read, so reordering doesn't count as a modification.
        if (const auto summary = summaries.find(name); summary != summaries.end()) {
            if (!metadata.added)
                metadata.added = summary->second.added;
            if (!metadata.modified)
                metadata.modified = summary->second.modified;
        }
        host_.store().updateMetadata(project, name, metadata);
    }
}

void MovingModel::addTag(const std::string& tag, const std::vector<SecretSummary>& summaries) {
    if (summaries.empty() || host_.refuseWhilePaused())
        return;
    host_.perform([&] {
        for (const auto& summary : summaries) {
            auto secret = host_.store().secret(summary.project, summary.name);
            // Unlike in applyManualOrder, a missing secret ends the loop; those before it keep the
            // new tag.
            if (!secret)
                throw StoreError::secretNotFound(summary.name);
            auto tags = secret->metadata.tags.value_or(std::vector<std::string>{});
            // Nothing is written for a secret that has the tag, so its modified date stays.
            if (std::find(tags.begin(), tags.end(), tag) != tags.end())
                continue;
            tags.push_back(tag);
            SecretMetadata metadata = secret->metadata;
            metadata.tags = TagRule::normalizeTags(tags);
            if (!metadata.added)
                metadata.added = summary.added;
            metadata.modified = clock_.now();
            host_.store().updateMetadata(summary.project, summary.name, metadata);
        }
    });
}

} // namespace orrindel
