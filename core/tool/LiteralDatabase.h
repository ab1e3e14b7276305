#pragma once

#include "core/tool/Hyperscan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel {

// A set of byte strings compiled for hyperscan's streaming mode, which finds every occurrence
// of every one of them, across the boundaries of the pieces a stream arrives in.
class LiteralDatabase {
  public:
    struct Literal {
        std::string_view bytes;
        // ASCII letters match in either case.
        bool caseless = false;
    };
    struct Match {
        // Offset just past the match's last byte, counted from the start of the stream.
        std::uint64_t end;
        // The literal's index in the compiled list.
        std::uint32_t id;
    };

    // Null where the library refuses the set (an empty literal among them, for one).
    static std::shared_ptr<const LiteralDatabase> compile(std::shared_ptr<const Hyperscan> library,
                                                          const std::vector<Literal>& literals);

    ~LiteralDatabase();
    LiteralDatabase(const LiteralDatabase&) = delete;
    LiteralDatabase& operator=(const LiteralDatabase&) = delete;

    // One stream's scanning state; used by one thread at a time.
    class Stream {
      public:
        // Null when the library cannot allocate the stream.
        static std::unique_ptr<Stream> open(std::shared_ptr<const LiteralDatabase> database);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        // Appends every match that ends in `bytes`, in no particular order. False on a failure
        // of the library; the stream is then of no further use.
        bool scan(std::string_view bytes, std::vector<Match>& matches);
        // Starts again at offset 0, forgetting matches in progress.
        bool reset();

      private:
        Stream(std::shared_ptr<const LiteralDatabase> database, hs_stream_t* stream,
               hs_scratch_t* scratch)
            : database_(std::move(database)), stream_(stream), scratch_(scratch) {}
        std::shared_ptr<const LiteralDatabase> database_;
        hs_stream_t* stream_;
        hs_scratch_t* scratch_;
    };

  private:
    LiteralDatabase(std::shared_ptr<const Hyperscan> library, hs_database_t* database)
        : library_(std::move(library)), database_(database) {}
    std::shared_ptr<const Hyperscan> library_;
    hs_database_t* database_;
};

} // namespace orrindel
