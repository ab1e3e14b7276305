/*
 * Wraps Hyperscan's streaming search for many literals at once. compile builds an immutable
 * database, and each Stream opened on it carries its own match state and scratch space, so scan
 * can be fed a text piece by piece. Ownership runs one way: a stream holds its database and the
 * database holds the library, so each is still there when the other is freed.
 */
#include "core/tool/LiteralDatabase.h"

#include <algorithm>
#include <climits>

namespace orrindel {
namespace {

int collect(unsigned int id, unsigned long long, unsigned long long to, unsigned int,
            void* context) {
    // `to` is the offset just past the match, counted from the start of the stream and not of the
    // piece.
    static_cast<std::vector<LiteralDatabase::Match>*>(context)->push_back(
        LiteralDatabase::Match{to, id});
    // Anything but 0 would stop the scan.
    return 0;
}

} // namespace

std::shared_ptr<const LiteralDatabase>
LiteralDatabase::compile(std::shared_ptr<const Hyperscan> library,
                         const std::vector<Literal>& literals) {
    // The library counts and numbers literals with unsigned ints, hence the upper bound.
    if (!library || literals.empty() || literals.size() > UINT_MAX)
        return nullptr;
    std::vector<const char*> expressions;
    std::vector<unsigned> flags, ids;
    std::vector<std::size_t> lengths;
    for (std::size_t k = 0; k < literals.size(); ++k) {
        expressions.push_back(literals[k].bytes.data());
        // Lengths are passed along, so a literal may hold NUL bytes.
        lengths.push_back(literals[k].bytes.size());
        flags.push_back(literals[k].caseless ? HS_FLAG_CASELESS : 0);
        ids.push_back(static_cast<unsigned>(k));
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    hs_error_t result = library->compileLiterals(
        expressions.data(), flags.data(), ids.data(), lengths.data(),
        static_cast<unsigned>(literals.size()), HS_MODE_STREAM, nullptr, &database, &error);
    // The message belongs to the library and is freed whether or not it is of use.
    if (error)
        library->freeCompileError(error);
    if (result != HS_SUCCESS || !database)
        return nullptr;
    return std::shared_ptr<const LiteralDatabase>(
        new LiteralDatabase(std::move(library), database));
}

LiteralDatabase::~LiteralDatabase() {
    library_->freeDatabase(database_);
}

std::unique_ptr<LiteralDatabase::Stream>
LiteralDatabase::Stream::open(std::shared_ptr<const LiteralDatabase> database) {
    const Hyperscan& library = *database->library_;
    hs_scratch_t* scratch = nullptr;
    if (library.allocScratch(database->database_, &scratch) != HS_SUCCESS)
        return nullptr;
    hs_stream_t* stream = nullptr;
    if (library.openStream(database->database_, 0, &stream) != HS_SUCCESS) {
        // No Stream exists yet to free the scratch space in its destructor.
        library.freeScratch(scratch);
        return nullptr;
    }
    return std::unique_ptr<Stream>(new Stream(std::move(database), stream, scratch));
}

LiteralDatabase::Stream::~Stream() {
    const Hyperscan& library = *database_->library_;
    // Closing takes the scratch space, so that is freed after it. Without a callback, closing
    // reports no matches.
    library.closeStream(stream_, scratch_, nullptr, nullptr);
    library.freeScratch(scratch_);
}

bool LiteralDatabase::Stream::scan(std::string_view bytes, std::vector<Match>& matches) {
    const Hyperscan& library = *database_->library_;
    // scanStream takes an unsigned length, so larger input goes in parts of 1 GiB: 2.5 GiB takes
    // three calls. The stream's state carries over, and a literal across a boundary is still
    // found.
    constexpr std::size_t largest = std::size_t{1} << 30;
    while (!bytes.empty()) {
        std::size_t size = std::min(bytes.size(), largest);
        if (library.scanStream(stream_, bytes.data(), static_cast<unsigned>(size), 0, scratch_,
                               collect, &matches) != HS_SUCCESS)
            return false;
        bytes.remove_prefix(size);
    }
    return true;
}

bool LiteralDatabase::Stream::reset() {
    // Offsets start from 0 again, and a literal begun before the reset can't be completed after
    // it.
    const Hyperscan& library = *database_->library_;
    return library.resetStream(stream_, 0, scratch_, nullptr, nullptr) == HS_SUCCESS;
}

} // namespace orrindel
