#pragma once

#include <QObject>

#include <functional>

namespace orrindel {

class AppModel;

// Calls `follow`, in `receiver`'s context, after every change of the application model and of
// the parts most views draw from: loading, selection, sheets, import, export, deletion and setup.
// A view that also follows file changes or moves connects those itself.
void followModel(AppModel& model, QObject* receiver, const std::function<void()>& follow);

} // namespace orrindel
