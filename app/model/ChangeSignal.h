#pragma once

#include <QObject>

#include <utility>

namespace orrindel {

// Stores the value in the member of an area model; when it differs from what was there,
// emits the member's own change signal, then the model's `changed`. Gives whether it did.
template <class Model, class T, class Signal>
bool assignAndNotify(Model& model, T& member, T value, Signal signal) {
    const bool differs = !(member == value);
    member = std::move(value);
    if (!differs)
        return false;
    emit(model.*signal)();
    emit model.changed();
    return true;
}

} // namespace orrindel
