#pragma once

#include "core/tool/LiteralDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace orrindel {

// Compiles a run's literals into a LiteralDatabase on a thread of its own, so that masking goes
// on with the automaton in the meantime: opening the library and compiling a thousand literals
// take tens of milliseconds. The thread keeps what it needs alive by itself and ends on its own.
class LiteralCompilation {
  public:
    struct Literal {
        std::string bytes;
        bool caseless = false;
    };

    // Literal k is reported with id k.
    explicit LiteralCompilation(std::vector<Literal> literals);

    // Starts the compilation unless it has started already.
    void start();
    bool started() const;
    // The database once compiled; null before that, and for good when it failed.
    std::shared_ptr<const LiteralDatabase> ready() const;
    bool failed() const;
    // Compiles on the calling thread unless it has started, and waits for the result.
    std::shared_ptr<const LiteralDatabase> wait();

  private:
    struct Job;
    std::shared_ptr<Job> job_;
};

} // namespace orrindel
