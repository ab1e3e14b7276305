/*
 * Adds one id to a set held by the model and takes it out again, by reading the whole set,
 * changing the copy and storing it back. The kind picks which set is read and written, so both
 * switches must cover the same kinds.
 */
#include "app/common/SheetMarker.h"

namespace orrindel {

SheetMarker::SheetMarker(SheetsModel& sheets, Kind kind, QObject* sheet)
    : QObject(sheet), model_(&sheets), kind_(kind) {
    // An overDetail sheet is marked at once; the typed input kinds wait for a setPresent call.
    setPresent(kind == Kind::overDetail);
}

SheetMarker::~SheetMarker() {
    setPresent(false);
}

std::set<QUuid> SheetMarker::current() const {
    switch (kind_) {
    case Kind::overDetail:
        return model_->sheetsOverDetail();
    case Kind::typedInput:
        return model_->typedInputSheets();
    case Kind::settingsTypedInput:
        return model_->settingsTypedInputSheets();
    }
    return {};
}

void SheetMarker::store(std::set<QUuid> ids) {
    switch (kind_) {
    case Kind::overDetail:
        model_->setSheetsOverDetail(std::move(ids));
        break;
    case Kind::typedInput:
        model_->setTypedInputSheets(std::move(ids));
        break;
    case Kind::settingsTypedInput:
        model_->setSettingsTypedInputSheets(std::move(ids));
        break;
    }
}

void SheetMarker::setPresent(bool present) {
    // The model reads as null if it went first.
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
