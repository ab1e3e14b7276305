/*
 * Turns a block change into a file edit plan by giving FileEdit::plan a function that computes the
 * new bytes from the current ones.
 */
#include "core/files/MarkedBlockPlan.h"

#include "core/files/FileEdit.h"

namespace orrindel::MarkedBlock {

FileEditPlan plan(const std::filesystem::path& file, const std::string& action,
                  const Markers& markers, const std::string& block,
                  const std::optional<Markers>& anchor) {
    return FileEdit::plan(file, action, markers, [&](const std::optional<Bytes>& current) {
        return apply(current, markers, file, anchor, block);
    });
}

} // namespace orrindel::MarkedBlock
