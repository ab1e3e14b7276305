/*
 * Carries out copy and cut itself when the node is a ConcealedTextEdit, and gives back the verdict
 * of textRequests::range for any other node. Both functions judge the offsets before they touch
 * the editor.
 */
#include "app/accessibility/AtspiConcealedCopies.h"

#include "app/accessibility/AtspiTextRequests.h"
#include "app/editor/ConcealedTextEdit.h"

#include <QAccessibleInterface>

namespace orrindel::concealedCopies {

namespace {

ConcealedTextEdit* concealedEditor(const AtspiCall& call) {
    return qobject_cast<ConcealedTextEdit*>(call.node.object());
}

} // namespace

AtspiVerdict copy(const AtspiCall& call) {
    const AtspiVerdict offsets = textRequests::range(call);
    ConcealedTextEdit* editor = concealedEditor(call);
    // PassOn means the offsets were accepted. Any other verdict goes back to the client as it is,
    // even for a concealed editor, so copyRange gets accepted offsets only.
    if (!editor || !std::holds_alternative<atspi::PassOn>(offsets))
        return offsets;
    editor->copyRange(call.intAt(0), call.intAt(1));
    // Qt's bridge answers true, whatever its introspection says.
    return atspi::Answer{{true}};
}

AtspiVerdict cut(const AtspiCall& call) {
    const AtspiVerdict offsets = textRequests::range(call);
    ConcealedTextEdit* editor = concealedEditor(call);
    if (!editor || !std::holds_alternative<atspi::PassOn>(offsets))
        return offsets;
    editor->cutRange(call.intAt(0), call.intAt(1));
    return atspi::Answer{{true}};
}

} // namespace orrindel::concealedCopies
