#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace orrindel {

// The system clipboard (never the selection). Who owns what is on it is told by the generation:
// it grows on every change, ours or another program's, so a value we wrote is still ours while
// the generation is the one our write gave.
class Clipboard {
  public:
    virtual ~Clipboard() = default;

    // Plain text; a concealed value also carries the password managers' hints, so clipboard
    // histories leave it out. Returns the generation of this write.
    virtual std::uint64_t setText(const QString& text, bool concealed) = 0;
    virtual std::optional<QString> text() const = 0;
    virtual std::uint64_t generation() const = 0;
    virtual void clear() = 0;
};

} // namespace orrindel
