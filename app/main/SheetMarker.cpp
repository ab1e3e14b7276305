/*
 * Keeps this marker's id in one of two sets on the model, picked by its kind, while its sheet
 * counts as present; the destructor takes the id out again.
 */
#include "app/main/SheetMarker.h"

namespace orrindel {

SheetMarker::SheetMarker(AppModel& model, Kind kind, QObject* sheet)
    : QObject(sheet), model_(&model), kind_(kind) {
    setPresent(kind == Kind::overDetail);
}

SheetMarker::~SheetMarker() {
    setPresent(false);
}

std::set<QUuid> SheetMarker::current() const {
    return kind_ == Kind::overDetail ? model_->sheetsOverDetail() : model_->typedInputSheets();
}

void SheetMarker::store(std::set<QUuid> ids) {
    if (kind_ == Kind::overDetail)
        model_->setSheetsOverDetail(std::move(ids));
    else
        model_->setTypedInputSheets(std::move(ids));
}

void SheetMarker::setPresent(bool present) {
    // A repeated call ends here, so the model's set is read and stored only when the state
    // changes.
    if (!model_ || present == present_)
        return;
    present_ = present;
    auto ids = current();
    if (present)
        ids.insert(id_);
    else
        ids.erase(id_);
    store(std::move(ids));
}

} // namespace orrindel
