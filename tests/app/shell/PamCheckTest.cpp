/*
 * Runs password checks against real PAM modules and compares the verdicts. The fixture writes one
 * small service file per kind of answer into a temporary folder, and the service name given to
 * check() then picks the answer. That path calls checkPassword directly and has its verdict on
 * return. The PasswordChecker test instead gets its verdict through a mailbox, so it has to keep
 * the event loop turning until the callback has run.
 */
#include "app/shell/PamCheck.h"
#include "app/model/Mailbox.h"
#include "app/shell/PasswordChecker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

namespace orrindel::testing {
namespace {

using Outcome = PamVerdict::Outcome;

// PAM for real, with service files in a private folder instead of /etc/pam.d.
class PamCheckTest : public ::testing::Test {
  public:
    PamCheckTest() {
        write("permit", "auth required pam_permit.so\n");
        write("deny", "auth required pam_deny.so\n");
        // A module that breaks: it answers with a system error.
        write("broken", "auth required pam_debug.so auth=system_err\n");
        write("missing-module", "auth required pam_orrindel_no_such_module.so\n");
        // Grants only the right password, which it reads from PAM's conversation.
        const QString script = folder.filePath(QStringLiteral("right-password.sh"));
        // pam_exec with expose_authtok writes the password to the script's standard input with a
        // closing NUL, which tr removes before the comparison. The exit status of the last line is
        // the script's answer.
        writeFile(script, "#!/bin/sh\n"
                          "password=$(tr -d '\\000')\n"
                          "[ \"$password\" = 'correct horse' ]\n");
        ::chmod(script.toLocal8Bit().constData(), 0700);
        write("exec",
              "auth required pam_exec.so expose_authtok quiet " + script.toStdString() + "\n");
    }

    void write(const std::string& service, const std::string& text) {
        writeFile(folder.filePath(QString::fromStdString(service)), text);
    }
    // The assertion leaves only this helper, so after a failed open the caller still goes on. The
    // file is flushed and closed on return, before PAM reads it or the script is run.
    static void writeFile(const QString& path, const std::string& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    PamService service(const std::string& name) const {
        return {name, folder.path().toStdString()};
    }
    PamVerdict check(const std::string& name, const std::string& password = "correct horse") {
        return checkPassword(service(name), currentUserName(), password);
    }

    QTemporaryDir folder;
};

TEST_F(PamCheckTest, APermittingServiceGrants) {
    EXPECT_EQ(check("permit").outcome, Outcome::granted);
}

TEST_F(PamCheckTest, ADenyingServiceDenies) {
    EXPECT_EQ(check("deny").outcome, Outcome::denied);
}

TEST_F(PamCheckTest, AFailingModuleIsAFailureWithItsReason) {
    for (const char* name : {"broken", "missing-module"}) {
        const PamVerdict verdict = check(name);
        EXPECT_EQ(verdict.outcome, Outcome::failed) << name;
        EXPECT_FALSE(verdict.detail.empty()) << name;
    }
}

TEST_F(PamCheckTest, ThePasswordReachesTheModuleThroughTheConversation) {
    EXPECT_EQ(check("exec", "correct horse").outcome, Outcome::granted);
    // A script that exits with an error makes pam_exec report a module error rather than a
    // refusal, so the test asks only that access isn't granted.
    EXPECT_NE(check("exec", "wrong horse").outcome, Outcome::granted);
    EXPECT_NE(check("exec", "").outcome, Outcome::granted);
}

// PAM falls back to the service named other when the requested one has no file. Rewriting that
// file turns the same request from denied to granted, which shows that it decides the outcome and
// is read anew for each check.
TEST_F(PamCheckTest, AServiceWithoutItsOwnFileUsesOther) {
    write("other", "auth required pam_deny.so\n");
    EXPECT_EQ(check("orrindel").outcome, Outcome::denied);
    write("other", "auth required pam_permit.so\n");
    EXPECT_EQ(check("orrindel").outcome, Outcome::granted);
}

TEST_F(PamCheckTest, AnAccountWithoutANameIsNotChecked) {
    // The service itself would permit, so the failure has to come from the empty account name.
    EXPECT_EQ(checkPassword(service("permit"), "", "x").outcome, Outcome::failed);
}

TEST_F(PamCheckTest, TheCurrentUserIsNamed) {
    EXPECT_FALSE(currentUserName().empty());
}

// The check runs on a worker and answers on the main thread; the last copy of the password is
// gone once it has answered.
TEST_F(PamCheckTest, TheCheckerAnswersOnTheMainThread) {
    QObject target;
    auto mailbox = std::make_shared<Mailbox>(&target);
    PasswordChecker checker(service("exec"));
    for (const auto& [password, granted] :
         {std::pair{std::string("correct horse"), true}, {std::string("nope"), false}}) {
        std::string typed = password;
        SharedPassword shared = sharePassword(typed);
        EXPECT_TRUE(typed.empty());
        // Watches the password without keeping it alive. The shared pointer is then moved into the
        // checker, so a reference held by the test can't be what keeps it from expiring.
        std::weak_ptr<const Password> watch = shared;
        std::optional<PamVerdict> verdict;
        checker.check(std::move(shared), mailbox, [&](PamVerdict v) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            verdict = v;
        });
        QDeadlineTimer deadline(60'000);
        // The verdict arrives as an event on this thread, so a plain blocking wait would never see
        // it.
        while (!verdict && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(verdict);
        EXPECT_EQ(verdict->outcome == Outcome::granted, granted) << password;
        EXPECT_TRUE(watch.expired());
    }
    mailbox->close();
}

} // namespace
} // namespace orrindel::testing
