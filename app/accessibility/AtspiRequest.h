#pragma once

#include <QString>
#include <QVariantList>

#include <variant>

class QAccessibleInterface;

namespace orrindel {

// A request of an accessibility client as it came over the bus: the interface and method it
// names, the signature of its arguments and the arguments.
struct AtspiRequest {
    QString interface;
    QString member;
    QString signature;
    QVariantList arguments;
};

namespace atspi {

// Qt's bridge may answer the request as it is.
struct PassOn {
    bool operator==(const PassOn&) const = default;
};

// The request is answered with these values instead.
struct Answer {
    QVariantList values;
    bool operator==(const Answer&) const = default;
};

// Qt's bridge takes the request but sends no answer: it is handed on, and then answered with these
// values.
struct PassOnAndAnswer {
    QVariantList values;
    bool operator==(const PassOnAndAnswer&) const = default;
};

// The request is answered with this error: `name` is the bus's name for it, `message` says what
// was wrong with the request.
struct Refusal {
    QString name;
    QString message;
    bool operator==(const Refusal&) const = default;
};

// A refusal with the bus's error of this name (InvalidArgs, UnknownMethod, ...).
Refusal refusal(QLatin1StringView error, const QString& message);

} // namespace atspi

using AtspiVerdict =
    std::variant<atspi::PassOn, atspi::PassOnAndAnswer, atspi::Answer, atspi::Refusal>;

// A request to one node, as the rules read it: its arguments come in the types its signature
// names (the rules check the signature before they read one).
struct AtspiCall {
    QAccessibleInterface& node;
    // The application's own path.
    bool isRoot;
    const AtspiRequest& request;
    // This application's name on the bus.
    const QString& busName;

    int intAt(int index) const { return request.arguments.at(index).toInt(); }
    uint uintAt(int index) const { return request.arguments.at(index).toUInt(); }
    QString stringAt(int index) const { return request.arguments.at(index).toString(); }
};

} // namespace orrindel
