/*
 * Carries one restore from the chosen file to its outcome. open() hands the file, the password and
 * the model's store to the controller, whose answer fills the snapshot, the comparison and a
 * default selection. restore() then passes those three to the model and keeps either the outcome
 * or the error. Both answers come through callbacks that hold the session weakly and compare
 * generation_, which reset() raises. State changes are announced through changed(), after the
 * fields are set.
 */
#include "app/backups/BackupRestoreSession.h"

#include "app/backups/BackupController.h"
#include "app/backups/BackupRestoreTarget.h"

#include <QPointer>

#include <algorithm>

namespace orrindel {

using Status = BackupComparison::Status;

BackupRestoreSession::BackupRestoreSession(QObject* parent) : QObject(parent) {}

BackupRestoreSession::~BackupRestoreSession() {
    wipePassword();
}

void BackupRestoreSession::wipePassword() {
    std::fill(password_.begin(), password_.end(), '\0');
    password_.clear();
}

void BackupRestoreSession::setFile(std::optional<std::filesystem::path> file) {
    file_ = std::move(file);
    emit changed();
}

void BackupRestoreSession::setPassword(std::string password) {
    wipePassword();
    password_ = std::move(password);
    emit changed();
}

void BackupRestoreSession::setSelected(const Item& item, bool selected) {
    // The test covers unticking as well, so an unselectable item neither enters nor leaves the
    // selection, and no signal is sent for it.
    if (!isSelectable(item))
        return;
    if (selected)
        selection_.insert(item.id);
    else
        selection_.erase(item.id);
    emit changed();
}

void BackupRestoreSession::open(BackupController& backups, BackupRestoreTarget& model) {
    if (!file_)
        return;
    // Results of an earlier opening go before the request starts, so the step falls back to file
    // and password while the controller works. selection_ is left alone here and is replaced only
    // when the opening succeeds.
    error_.reset();
    outcome_.reset();
    snapshot_.reset();
    comparison_.reset();
    emit changed();
    const int generation = generation_;
    backups.openBackup(*file_, password_, model.sharedStore(),
                       [session = QPointer<BackupRestoreSession>(this),
                        generation](Result<BackupController::OpenedBackup> result) {
                           // The null test must come first, because the generation is read through
                           // the session. QPointer turns null once the session is destroyed.
                           if (!session || session->generation_ != generation)
                               return;
                           if (!result.ok()) {
                               session->error_ = errorMessage(result.error());
                               emit session->changed();
                               return;
                           }
                           auto& opened = result.get();
                           // The password is given up only after the file has opened; the failure
                           // branch above returns with it still in place for another try.
                           session->wipePassword();
                           session->snapshot_ = std::move(opened.snapshot);
                           session->comparison_ = std::move(opened.comparison);
                           // Read from the session's own comparison, because the answer's copy has
                           // just been moved from.
                           session->selection_ = defaultSelection(
                               session->comparison_->secrets, session->comparison_->trashEntries);
                           emit session->changed();
                       });
}

void BackupRestoreSession::restore(BackupRestoreTarget& model) {
    if (!snapshot_ || !comparison_)
        return;
    error_.reset();
    emit changed();
    const int generation = generation_;
    // The model takes all three by value, so the session keeps its own and a failed restore can be
    // started again with the same selection.
    model.restoreFromBackup(*snapshot_, *comparison_, selection_,
                            [session = QPointer<BackupRestoreSession>(this),
                             generation](Result<BackupRestore::Outcome> result) {
                                if (!session || session->generation_ != generation)
                                    return;
                                if (result.ok())
                                    session->outcome_ = std::move(result.get());
                                else
                                    session->error_ = errorMessage(result.error());
                                emit session->changed();
                            });
}

void BackupRestoreSession::reset() {
    // Raised so that a late answer can't refill the emptied session: a request started at
    // generation 3 finds 4 here and is dropped.
    ++generation_;
    wipePassword();
    file_.reset();
    snapshot_.reset();
    comparison_.reset();
    selection_.clear();
    error_.reset();
    outcome_.reset();
    emit changed();
}

// A missing item can be selected from either list, but a differing one only if it is among the
// secrets. The status alone doesn't tell the lists apart, so the item itself is looked up; a
// differing entry of Recently Deleted gives false.
bool BackupRestoreSession::isSelectable(const Item& item) const {
    switch (item.status) {
    case Status::missingHere:
        return true;
    case Status::sameAsNow:
        return false;
    case Status::differentFromNow:
        return comparison_ && std::find(comparison_->secrets.begin(), comparison_->secrets.end(),
                                        item) != comparison_->secrets.end();
    }
    return false;
}

std::string BackupRestoreSession::label(const std::string& id) const {
    if (!comparison_)
        return id;
    // Gives a pointer into the comparison's own list, valid only while comparison_ stays
    // unchanged, or null when the id isn't there.
    const auto named = [&id](const std::vector<Item>& list) -> const Item* {
        auto it = std::find_if(list.begin(), list.end(),
                               [&id](const Item& item) { return item.id == id; });
        return it == list.end() ? nullptr : &*it;
    };
    const auto itemLabel = [](const Item& item) {
        return item.isMarker ? "project " + item.project : item.project + " / " + item.name;
    };
    if (const Item* secret = named(comparison_->secrets))
        return itemLabel(*secret);
    // A secret and its copy in Recently Deleted share project and name; this says which is which.
    if (const Item* entry = named(comparison_->trashEntries))
        return "Recently Deleted: " + itemLabel(*entry);
    return id;
}

// Differing items are left out even when they are selectable, so they need an explicit tick. With
// secret a missing, secret b different and deleted entry c missing, the result is a and c.
std::set<std::string>
BackupRestoreSession::defaultSelection(const std::vector<Item>& secrets,
                                       const std::vector<Item>& trashEntries) {
    std::set<std::string> selection;
    for (const auto* list : {&secrets, &trashEntries})
        for (const Item& item : *list)
            if (item.status == Status::missingHere)
                selection.insert(item.id);
    return selection;
}

} // namespace orrindel
