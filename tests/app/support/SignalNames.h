#pragma once

#include <QObject>

#include <string>
#include <utility>
#include <vector>

namespace orrindel::testing {

// Appends a watched signal's name to `names` each time the model emits it, so a test can check
// which members a change signalled, and in what order.
template <class Model>
void recordSignalNames(const Model& model,
                       const std::vector<std::pair<std::string, void (Model::*)()>>& watched,
                       std::vector<std::string>& names) {
    for (const auto& [name, signal] : watched)
        QObject::connect(&model, signal, [&names, name = name] { names.push_back(name); });
}

} // namespace orrindel::testing
