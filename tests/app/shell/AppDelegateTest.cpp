/*
 * Drives an AppDelegate with a fake model and checks how it takes links, answers quit requests,
 * reopens windows and clears the clipboard at the end. The harness hands the delegate callbacks
 * that write into one shared event list, so a test can read what happened and in which order. The
 * delegate gets its model only through wire(); links that come earlier wait in a queue until
 * drainPendingLinks(). A quit answer may come on a later turn of the event loop, and the tests for
 * that spin the loop until it is there.
 */
#include "app/shell/AppDelegate.h"
#include "tests/app/shell/ShellFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace orrindel;
using namespace orrindel::testing;

namespace {

// The delegate is declared last, so the model and the event list its callbacks reach through
// `this` are made before it and destroyed after it. Because of those captured pointers a harness
// must stay where it was built.
struct DelegateHarness {
    std::shared_ptr<FakeShellModel> model = std::make_shared<FakeShellModel>();
    std::vector<std::string> events; // windows opened, activations, replies, questions
    bool confirm = false;
    // Empty until the delegate answers, which keeps "no answer yet" apart from the answer false.
    std::optional<bool> reply;
    // Counted apart because `reply` holds only the latest answer and would hide a second one.
    int replies = 0;
    AppDelegate delegate{AppDelegate::Setup{
        .confirmQuit =
            [this](ShellModel&) {
                events.push_back("confirm");
                return confirm;
            },
        .reply =
            [this](bool quit) {
                reply = quit;
                ++replies;
            },
        .activate = [this] { events.push_back("activate"); },
        .clearConcealedCopyAtQuit = [this] { events.push_back("clear clipboard"); },
    }};

    void wire(AppDelegate::Backups backups = {}) {
        delegate.wire(model, std::move(backups),
                      [this](const std::string& id) { events.push_back("open " + id); });
    }
};

} // namespace

TEST(AppDelegate, LinksBeforeTheModelWaitAndAreHandledInOrderAfterIt) {
    DelegateHarness h;
    h.delegate.receiveLinks({"orrindel://import?a", "orrindel://export?b"});
    // A second call, so the order has to hold across calls as well as within one list.
    h.delegate.receiveLinks({"orrindel://import?c"});
    EXPECT_TRUE(h.model->handled.empty());
    EXPECT_EQ(h.delegate.pendingLinks().size(), 3u);

    h.wire();
    h.model->onboarding = true;
    h.delegate.drainPendingLinks();
    EXPECT_EQ(h.model->handled,
              (std::vector<std::string>{"import orrindel://import?a", "export orrindel://export?b",
                                        "import orrindel://import?c"}));
    EXPECT_TRUE(h.delegate.pendingLinks().empty());
    // Each of the three links opens its window and then activates the application. All of them
    // open setup although onboarding was set after wire(), so wire() alone hands over nothing; the
    // drain does.
    EXPECT_EQ(h.events, (std::vector<std::string>{"open setup", "activate", "open setup",
                                                  "activate", "open setup", "activate"}));

    h.events.clear();
    h.model->onboarding = false;
    // With a model in place the link is handled within the call and needs no drain.
    h.delegate.receiveLinks({"orrindel://import?d"});
    EXPECT_EQ(h.model->handled.back(), "import orrindel://import?d");
    EXPECT_EQ(h.events, (std::vector<std::string>{"open main", "activate"}));
}

TEST(AppDelegate, EachLinkIsAnsweredOnceHandledAQueuedOneOnlyAfterTheWait) {
    DelegateHarness h;
    std::vector<std::string> answers;
    // Each callback owns a copy of its name but only refers to `answers`, which has to outlive it
    // because a queued link keeps its callback until the drain.
    auto note = [&](std::string name) {
        return [&answers, name](HandOffAnswer answer) {
            switch (answer.kind) {
            case HandOffAnswer::Kind::taken:
                answers.push_back(name + " taken");
                break;
            case HandOffAnswer::Kind::refused:
                answers.push_back(name + " refused: " + answer.reason);
                break;
            case HandOffAnswer::Kind::none:
                answers.push_back(name + " unanswered");
                break;
            }
        };
    };
    h.delegate.receiveLink("orrindel://import?a", note("a"));
    h.delegate.receiveLink("https://import?b", note("b"));
    EXPECT_EQ(answers, std::vector<std::string>{"b unanswered"}) << "not ours: no answer at once";

    h.wire();
    // Set after link a was queued, so a's refusal shows that the model is asked during the drain
    // and not when the link came in.
    h.model->answer = HandOffAnswer::refused("Import can't open right now. Finish setup.");
    h.delegate.drainPendingLinks();
    h.model->answer = HandOffAnswer::taken();
    h.delegate.receiveLink("orrindel://export?c", note("c"));
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "b unanswered", "a refused: Import can't open right now. Finish setup.",
                           "c taken"}));
}

TEST(AppDelegate, OnlyOurSchemeIsKeptAndAnyHostButExportIsAnImport) {
    DelegateHarness h;
    h.wire();
    // Of the nine links four are dropped: the scheme is matched with its case, and "orrindel"
    // lacks the colon. "exports", "Export" and "orrindel:export", which has no host, all miss the
    // exact host "export" and so become imports.
    h.delegate.receiveLinks({"ORRINDEL://import?x", "Orrindel://export", "https://import",
                             "orrindel", "orrindel:", "orrindel://export?p=1", "orrindel://exports",
                             "orrindel://Export", "orrindel:export"});
    EXPECT_EQ(h.model->handled,
              (std::vector<std::string>{"import orrindel:", "export orrindel://export?p=1",
                                        "import orrindel://exports", "import orrindel://Export",
                                        "import orrindel:export"}));
}

TEST(AppDelegate, AModelThatHasGoneIsLikeNoModel) {
    DelegateHarness h;
    h.wire();
    // The delegate must not keep the model alive by itself. Once the harness lets go, a link is
    // queued again, reopening returns true as it does before wiring, and quitting is agreed to
    // without a question.
    h.model.reset();
    h.delegate.receiveLinks({"orrindel://import?a"});
    EXPECT_EQ(h.delegate.pendingLinks().size(), 1u);
    EXPECT_TRUE(h.delegate.reopenWindow());
    h.delegate.requestQuit();
    EXPECT_EQ(h.reply, true);
}

TEST(AppDelegate, QuitEndsAtOnceUnlessSomethingIsUnsaved) {
    DelegateHarness h;
    EXPECT_EQ(h.delegate.terminationDecision(), AppDelegate::Termination::now); // not wired
    h.wire();
    EXPECT_EQ(h.delegate.terminationDecision(), AppDelegate::Termination::now);
    h.delegate.requestQuit();
    // Read without turning the event loop, so the answer has to come from within requestQuit().
    EXPECT_EQ(h.reply, true);
    EXPECT_TRUE(h.events.empty()) << "nothing was asked";
}

TEST(AppDelegate, QuitWithUnsavedInputAsksOnALaterTurnAndFollowsTheAnswer) {
    // A fresh harness for each answer, so the events and the reply count start from nothing.
    for (bool discard : {false, true}) {
        DelegateHarness h;
        h.wire();
        h.model->unsaved = true;
        h.confirm = discard;
        h.delegate.requestQuit();
        EXPECT_FALSE(h.reply) << "the answer comes later";
        h.delegate.requestQuit(); // a second request while one waits is not a second answer
        ASSERT_TRUE(spinUntil([&] { return h.reply.has_value(); }));
        // One more turn gives a stray second answer the chance to arrive before the replies are
        // counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(*h.reply, discard);
        EXPECT_EQ(h.replies, 1);
        EXPECT_EQ(h.events, std::vector<std::string>{"confirm"});
    }
}

TEST(AppDelegate, UnsavedInputGoneByTheAnswerQuitsWithoutAsking) {
    DelegateHarness h;
    h.wire();
    h.model->unsaved = true;
    // Asking for the decision also sets the later answer going: no requestQuit() follows, yet a
    // reply arrives.
    EXPECT_EQ(h.delegate.terminationDecision(), AppDelegate::Termination::later);
    // Unsaved input is looked at again when the answer is due. `confirm` is false here, so a
    // question would have turned the reply into false.
    h.model->unsaved = false;
    ASSERT_TRUE(spinUntil([&] { return h.reply.has_value(); }));
    EXPECT_EQ(*h.reply, true);
    EXPECT_TRUE(h.events.empty());
}

TEST(AppDelegate, QuitDuringABackupTurnOnWaitsForItsEnd) {
    DelegateHarness h;
    bool turningOn = true;
    // Keeps the callback the delegate leaves with turnOnFinished, so the test chooses the moment
    // the turn-on ends.
    std::function<void()> resume;
    h.wire(AppDelegate::Backups{
        .isTurningOn = [&] { return turningOn; },
        .turnOnFinished = [&](std::function<void()> r) { resume = std::move(r); },
    });
    h.delegate.requestQuit();
    // Would run an answer already waiting in the event loop; the reply staying empty shows the
    // delegate waits for `resume`.
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.reply) << "still turning on";
    ASSERT_TRUE(resume);

    turningOn = false;
    // Nothing was unsaved when quitting was requested. The question asked afterwards shows the
    // decision is made on the state at the end of the turn-on, not at the request.
    h.model->unsaved = true;
    h.confirm = false;
    resume();
    EXPECT_FALSE(h.reply) << "the answer is a separate, later piece of work";
    ASSERT_TRUE(spinUntil([&] { return h.reply.has_value(); }));
    EXPECT_EQ(*h.reply, false);
    EXPECT_EQ(h.events, std::vector<std::string>{"confirm"});
}

TEST(AppDelegate, ReopenBringsUpTheWantedWindowOnceWired) {
    DelegateHarness h;
    // True means the delegate opened nothing itself; once wired it opens the window and returns
    // false.
    EXPECT_TRUE(h.delegate.reopenWindow());
    EXPECT_TRUE(h.events.empty());
    h.wire();
    EXPECT_FALSE(h.delegate.reopenWindow());
    h.model->onboarding = true;
    EXPECT_FALSE(h.delegate.reopenWindow());
    EXPECT_EQ(h.events, (std::vector<std::string>{"open main", "open setup"}));
}

TEST(AppDelegate, TheEndClearsOurClipboardValue) {
    DelegateHarness h;
    // Called without wire(), so the clearing can't depend on a model.
    h.delegate.willTerminate();
    EXPECT_EQ(h.events, std::vector<std::string>{"clear clipboard"});
}
