/*
 * Checks how secret names and values reach the clipboard: the text, whether it is concealed, what
 * is announced, and when a copy or its mark goes away. A test fills the in-memory store if it
 * needs secrets, calls loadedModel(), copies through editingArea(), then reads the clipboard,
 * announcer and authenticator the fixture provides. Values pass through the authenticator first
 * and names do not. Time moves only as a test moves it, so the clearing of a value or a mark is
 * checked at exact seconds.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/editing/EditingModel.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class EditingModelCopying : public ModelFixture {
  public:
    // An empty result means the callback has not run. It writes to a local here, so this helper
    // suits only an authenticator that answers at once; a test that holds the answer back keeps
    // its own variable.
    std::optional<bool> copyValue(const SecretSummary& s) {
        std::optional<bool> copied;
        model->editingArea().copyValue(s, [&](bool ok) { copied = ok; });
        return copied;
    }
    // Boot time passes; deadlines due by then run.
    void pass(double seconds) {
        // Time has to move before due deadlines are looked for. The copied mark runs on the
        // scheduler alone, so its test advances that without firing deadlines.
        scheduler->advance(seconds);
        deadlines->fireDue();
    }
};

TEST_F(EditingModelCopying, SeveralNamesGoOnLinesWithoutAMark) {
    addSecret("shared", "B_KEY");
    addSecret("shared", "A_KEY");
    auto& model = loadedModel();
    // B before A shows that the names keep the order given and are not sorted.
    model.editingArea().copyNames({summary("shared/B_KEY"), summary("shared/A_KEY")});
    EXPECT_EQ(clipboard->text(), QStringLiteral("B_KEY\nA_KEY"));
    EXPECT_FALSE(clipboard->concealed());
    EXPECT_EQ(announcer->announcements, (std::vector<std::string>{"Copied"}));
    EXPECT_FALSE(model.editingArea().copiedNameID());

    // An empty selection is no copy: the count stays at the one announcement made above.
    model.editingArea().copyNames({});
    EXPECT_EQ(announcer->announcements.size(), 1u);
}

TEST_F(EditingModelCopying, TheCopiedMarkFollowsTheLatestNameForOneAndAHalfSeconds) {
    addSecret("shared", "A_KEY");
    addSecret("shared", "B_KEY");
    auto& model = loadedModel();
    // The list repaints on each change of the mark: set, moved to B, cleared.
    int markChanges = 0;
    QObject::connect(&model.editingArea(), &EditingModel::copiedNameIDChanged,
                     [&] { ++markChanges; });
    model.editingArea().copyNames({summary("shared/A_KEY")});
    EXPECT_EQ(clipboard->text(), QStringLiteral("A_KEY"));
    EXPECT_EQ(model.editingArea().copiedNameID(), "shared/A_KEY");
    scheduler->advance(1);
    model.editingArea().copyNames({summary("shared/B_KEY")});
    EXPECT_EQ(model.editingArea().copiedNameID(), "shared/B_KEY");
    // This is second 2.4. The first copy's mark would have ended at 1.5; the second copy, made at
    // 1, moved the end to 2.5, which the next 0.1 reaches.
    scheduler->advance(1.4);
    EXPECT_EQ(model.editingArea().copiedNameID(), "shared/B_KEY") << "restarted by the second copy";
    scheduler->advance(0.1);
    EXPECT_FALSE(model.editingArea().copiedNameID());
    EXPECT_EQ(markChanges, 3);
    EXPECT_EQ(announcer->announcements.size(), 2u);
    // Names stay on the clipboard.
    pass(3600);
    EXPECT_EQ(clipboard->text(), QStringLiteral("B_KEY"));
}

TEST_F(EditingModelCopying, AValueIsCopiedConcealedAfterAuthenticationAndClearedAMinuteLater) {
    addSecret("shared", "API_KEY");
    auto& model = loadedModel();
    EXPECT_EQ(copyValue(summary("shared/API_KEY")), true);
    EXPECT_EQ(authenticator->reasons, (std::vector<std::string>{"copy API_KEY"}));
    EXPECT_EQ(clipboard->text(), QStringLiteral("value of API_KEY"));
    EXPECT_TRUE(clipboard->concealed());
    EXPECT_EQ(announcer->announcements, (std::vector<std::string>{"Copied"}));
    pass(60);
    EXPECT_FALSE(clipboard->text());

    // Inside the unlocked window the owner is not asked again.
    EXPECT_EQ(copyValue(summary("shared/API_KEY")), true);
    // The copy a minute ago is gone from the clipboard, yet the unlock still holds: no second
    // reason was recorded.
    EXPECT_EQ(authenticator->reasons.size(), 1u);
    EXPECT_TRUE(model.editingArea().unlocker().isUnlocked());
}

TEST_F(EditingModelCopying, ARefusedAuthenticationCopiesNothing) {
    addSecret("shared", "API_KEY");
    loadedModel();
    clipboard->copyFromOtherProgram(QStringLiteral("theirs"));
    // Equal text alone would not rule out a write that put the same text back, so the generation
    // is compared too.
    const auto generation = clipboard->generation();
    authenticator->answer = false;
    EXPECT_EQ(copyValue(summary("shared/API_KEY")), false);
    EXPECT_EQ(clipboard->text(), QStringLiteral("theirs"));
    EXPECT_EQ(clipboard->generation(), generation);
    EXPECT_TRUE(announcer->announcements.empty());
    EXPECT_EQ(store->calls(), 0) << "the value is not even read";
}

TEST_F(EditingModelCopying, AFileIsNeverCopiedNorIsTheOwnerAsked) {
    memory->addSecret({"shared",
                       "CERT",
                       toBytes("PEM"),
                       {.kind = SecretKind::file, .filename = "c.pem", .byteCount = 3}});
    loadedModel();
    EXPECT_EQ(copyValue(summary("shared/CERT")), false);
    EXPECT_TRUE(authenticator->reasons.empty());
    EXPECT_FALSE(clipboard->text());
}

TEST_F(EditingModelCopying, AValueGoneOrUnreadableIsNotCopied) {
    addSecret("shared", "API_KEY");
    auto& model = loadedModel();
    // Taken before the deletion, so the copy starts from a list entry that is out of date, as
    // after a deletion elsewhere.
    const auto listed = summary("shared/API_KEY");
    memory->deleteSecret("shared", "API_KEY");
    EXPECT_EQ(copyValue(listed), false);
    EXPECT_FALSE(model.alert());

    addSecret("shared", "API_KEY");
    // The last argument limits the failure to one call. Unlike a value that is gone, a store that
    // can't be read raises an alert.
    store->fail(StoreOp::secret, std::make_exception_ptr(StoreError::unavailable("locked")), 1);
    EXPECT_EQ(copyValue(listed), false);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->message, "The keyring isn't available (locked).");
    EXPECT_FALSE(clipboard->text());
}

TEST_F(EditingModelCopying, InvalidUtf8IsCopiedWithReplacementCharacters) {
    // 0xff occurs nowhere in valid UTF-8. That one byte becomes U+FFFD, its neighbours stay, and
    // the copy still counts as done.
    memory->addSecret({"shared", "RAW", Bytes{'a', 0xff, 'b'}, {}});
    loadedModel();
    EXPECT_EQ(copyValue(summary("shared/RAW")), true);
    EXPECT_EQ(clipboard->text(), QStringLiteral("a\uFFFDb"));
}

TEST_F(EditingModelCopying, ALockDuringThePromptCopiesNothing) {
    addSecret("shared", "API_KEY");
    auto& model = loadedModel();
    authenticator->holdAnswers = true;
    std::optional<bool> copied;
    model.editingArea().copyValue(summary("shared/API_KEY"), [&](bool ok) { copied = ok; });
    // The lock comes while the prompt is open, so the yes that follows is too late. The callback
    // still runs, with false, and the caller is not left waiting.
    model.editingArea().unlocker().lock();
    authenticator->finish(true);
    EXPECT_EQ(copied, false);
    EXPECT_FALSE(clipboard->text());
}

TEST_F(EditingModelCopying, TheReplaceableCopyConcealsAndClearsToo) {
    auto& model = loadedModel();
    // The text is handed over directly, without a secret from the store, and gets the same
    // concealment and the same minute.
    model.editingArea().copySecretText()("s3cret");
    EXPECT_TRUE(clipboard->concealed());
    EXPECT_EQ(announcer->announcements, (std::vector<std::string>{"Copied"}));
    pass(60);
    EXPECT_FALSE(clipboard->text());
}

TEST_F(EditingModelCopying, QuittingClearsACopyStillOnTheClipboard) {
    addSecret("shared", "API_KEY");
    auto& model = loadedModel();
    copyValue(summary("shared/API_KEY"));
    // Ten seconds is well short of the minute, so only the call at quit can have cleared the copy.
    pass(10);
    model.editingArea().concealedClipboard().clearConcealedCopyAtQuit();
    EXPECT_FALSE(clipboard->text());
}

} // namespace
} // namespace orrindel::testing
