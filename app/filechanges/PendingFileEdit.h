#pragma once

#include "core/files/FileEditPlan.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace orrindel {

// A proposed change to one of the user's files, waiting for the user's review.
struct PendingFileEdit {
    // New for every queued edit and again for every re-planned one.
    QUuid id;
    FileEditPlan plan;
    // Names the change in result lines.
    std::string title;
    // The review sheet's confirm button.
    std::string confirmTitle;
    std::optional<std::string> skipNote;
    std::optional<std::string> doneNote;
    // A sentence of the review's intro that this edit makes untrue once it is made: the summary
    // leaves it out then.
    std::optional<std::string> untrueOnceDone;
    // Plans the same change afresh after an earlier edit of the queue wrote the same file; may
    // throw.
    std::function<FileEditPlan()> replan;

    // The operation `replan` is not compared.
    friend bool operator==(const PendingFileEdit& a, const PendingFileEdit& b) {
        return a.id == b.id && a.plan == b.plan && a.title == b.title &&
               a.confirmTitle == b.confirmTitle && a.skipNote == b.skipNote &&
               a.doneNote == b.doneNote && a.untrueOnceDone == b.untrueOnceDone &&
               static_cast<bool>(a.replan) == static_cast<bool>(b.replan);
    }
};

// What a window's review sheet shows: one pending edit, or the running PATH check.
struct FileReviewItem {
    struct CheckingPath {
        friend bool operator==(const CheckingPath&, const CheckingPath&) = default;
    };
    std::variant<PendingFileEdit, CheckingPath> value;

    // The edit's id as an upper-case UUID, or "checking-path".
    std::string identity() const {
        if (auto edit = std::get_if<PendingFileEdit>(&value))
            return edit->id.toString(QUuid::WithoutBraces).toUpper().toStdString();
        return "checking-path";
    }
    friend bool operator==(const FileReviewItem&, const FileReviewItem&) = default;
};

} // namespace orrindel
