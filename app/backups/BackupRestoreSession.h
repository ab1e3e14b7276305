#pragma once

#include "core/backup/BackupComparison.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupSnapshot.h"

#include <QObject>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class BackupRestoreTarget;
class BackupController;

// One restore from a backup file, from the moment its sheet opens until it closes: the chosen
// file and typed password, the opened snapshot compared with the store, the selection, the
// last failure and the outcome. Its step follows from the fields: an outcome, else a
// comparison, else the file and the password. It reads no files and no store itself: the
// controller opens, the model restores. Main thread only.
class BackupRestoreSession : public QObject {
    Q_OBJECT
  public:
    using Item = BackupComparison::Item;

    explicit BackupRestoreSession(QObject* parent = nullptr);
    ~BackupRestoreSession() override;

    const std::optional<std::filesystem::path>& file() const { return file_; }
    void setFile(std::optional<std::filesystem::path> file);
    const std::string& password() const { return password_; }
    void setPassword(std::string password);
    const std::optional<BackupSnapshot>& snapshot() const { return snapshot_; }
    const std::optional<BackupComparison>& comparison() const { return comparison_; }
    const std::set<std::string>& selection() const { return selection_; }
    // Ticks or unticks one item; an item that can't be selected stays as it is.
    void setSelected(const Item& item, bool selected);
    const std::optional<std::string>& error() const { return error_; }
    const std::optional<BackupRestore::Outcome>& outcome() const { return outcome_; }

    // Opens the file with the password and compares it with the model's store; on failure
    // the file, the password and the selection stay for another try.
    void open(BackupController& backups, BackupRestoreTarget& model);
    // Restores the selection through the model; on failure everything but the error stays.
    void restore(BackupRestoreTarget& model);
    // Empties every field, the password first.
    void reset();

    bool isSelectable(const Item& item) const;
    // The line naming an id in the outcome: "project p" for a settings record, "p / NAME" for
    // any other item, each after "Recently Deleted: " for an entry of Recently Deleted, and the
    // id itself when the comparison does not know it.
    std::string label(const std::string& id) const;
    // The missing items, secrets first, then Recently Deleted entries.
    static std::set<std::string> defaultSelection(const std::vector<Item>& secrets,
                                                  const std::vector<Item>& trashEntries);

  signals:
    void changed();

  private:
    void wipePassword();

    std::optional<std::filesystem::path> file_;
    std::string password_;
    std::optional<BackupSnapshot> snapshot_;
    std::optional<BackupComparison> comparison_;
    std::set<std::string> selection_;
    std::optional<std::string> error_;
    std::optional<BackupRestore::Outcome> outcome_;
    // Answers of an open or a restore that started before a reset are dropped.
    int generation_ = 0;
};

} // namespace orrindel
