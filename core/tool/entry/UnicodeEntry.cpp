// The tool's Unicode library: the functions that need ICU, for the run library to load on
// first use.
#include "core/store/Unicode.h"
#include "core/tool/entry/UnicodeFunctions.h"

extern "C" __attribute__((visibility("default"))) const orrindel::unicode::Functions*
orrindel_unicode_functions() {
    namespace u = orrindel::unicode;
    static const u::Functions functions{
        &u::graphemes,      &u::graphemeCount,         &u::upper,
        &u::lower,          &u::isWhitespaceOrNewline, &u::isInvisible,
        &u::trimWhitespace, &u::nfcOfValidUtf8};
    return &functions;
}
