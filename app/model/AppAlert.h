#pragma once

#include <QUuid>

#include <string>

namespace orrindel {

// One alert a window shows. Every alert gets a new id, so showing the same texts again is
// still a new alert.
struct AppAlert {
    QUuid id;
    std::string title;
    std::string message;

    static AppAlert make(std::string title, std::string message) {
        return {QUuid::createUuid(), std::move(title), std::move(message)};
    }

    friend bool operator==(const AppAlert&, const AppAlert&) = default;
};

} // namespace orrindel
