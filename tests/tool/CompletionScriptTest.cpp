#include "KeltoProcess.h"

#include "core/tool/ShellCompletion.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;

namespace {

// A folder with the completion scripts and a stand-in kelto that lists two projects and, for
// web, two variables.
struct CompletionFolder {
    TemporaryFolder t;

    CompletionFolder() {
        fs::create_directory(t.path / "bin");
        std::ofstream(t.path / "bin" / "kelto") << "#!/bin/sh\n"
                                                   "if [ \"$1\" = list ] && [ -z \"$2\" ]; then "
                                                   "printf 'shared  0\\nweb     2\\n'; exit 0; fi\n"
                                                   "if [ \"$1\" = list ] && [ \"$2\" = web ]; then "
                                                   "printf 'API_KEY  text\\nDB_URL   text  "
                                                   "(shared)\\n'; exit 0; fi\n"
                                                   "echo 'kelto: no project' >&2; exit 2\n";
        fs::permissions(t.path / "bin" / "kelto", fs::perms::owner_all);
        for (Shell shell : allShells)
            std::ofstream(t.path / ("kelto." + std::string(shellName(shell))))
                << ShellCompletion::script(shell);
    }

    // Runs the driver text with the shell; standard output and error come back separately.
    std::pair<std::string, std::string> run(const std::string& shell, const std::string& driver) {
        fs::path script = t.path / "driver";
        std::ofstream(script) << driver;
        std::string folder = t.path.string();
        // env -i drops the tester's environment, and the home and configuration variables point
        // into the folder, so personal startup files can't change the output. The folder's bin
        // comes first in PATH, ahead of a kelto that may be installed.
        std::string command = "cd '" + folder + "' && env -i HOME='" + folder + "' ZDOTDIR='" +
                              folder + "' XDG_CONFIG_HOME='" + folder + "/config' PATH='" + folder +
                              "/bin:/usr/bin:/bin' " + shell + " driver > out 2> err";
        // The status is that of the driver's last command, so a driver has to end with one that
        // succeeds.
        int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << readWhole(t.path / "err");
        return {readWhole(t.path / "out"), readWhole(t.path / "err")};
    }
};

// Goes by the exit status of `command -v` alone; its output is thrown away.
bool hasShell(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TEST(CompletionScript, BashLoadsAndCompletesByPosition) {
    CompletionFolder f;
    // show sets the variables bash fills in on Tab, with the cursor on the last word: `kelto web
    // --require A,` is four words, so COMP_CWORD is 3. The lone `=` is there because bash splits
    // words at that sign. Command names after `--` depend on the machine, so that case only asks
    // whether `true` is among them.
    auto [out, err] = f.run("bash --norc --noprofile", R"(source ./kelto.bash
complete -p kelto
show() { COMP_WORDS=("$@"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); COMPREPLY=(); _kelto 2>/dev/null; echo "${COMPREPLY[*]}"; }
show kelto ''
show kelto list ''
show kelto completion ''
show kelto web --require A,
show kelto web --require = D
show kelto web --no-mask -
show kelto web -- tru | grep -qw true && echo has-true
show kelto export --example --r
show kelto web npm ''
)");
    EXPECT_EQ(err, "");
    // The empty last line means that no candidates are offered after `npm`; with `-o default` bash
    // then falls back to file names.
    EXPECT_EQ(out, "complete -o default -F _kelto kelto\n"
                   "list completion import export shared web\n"
                   "--json shared web\n"
                   "zsh bash fish\n"
                   "A,API_KEY A,DB_URL\n"
                   "DB_URL\n"
                   "--require --no-mask --\n"
                   "has-true\n"
                   "--replace\n"
                   "\n");
}

TEST(CompletionScript, ZshLoadsAndRegistersTheFunction) {
    if (!hasShell("zsh"))
        GTEST_SKIP() << "zsh is not installed";
    CompletionFolder f;
    // The driver doesn't call compinit itself, so the entry in _comps has to come from sourcing
    // the script.
    auto [out, err] = f.run("zsh -f", "source ./kelto.zsh\nprint -r -- ${_comps[kelto]}\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "_kelto\n");
}

TEST(CompletionScript, FishLoadsAndCompletesByPosition) {
    if (!hasShell("fish"))
        GTEST_SKIP() << "fish is not installed";
    CompletionFolder f;
    // fish prints each candidate with a tab and a description, which the replacement cuts off
    // before the names are joined into one line. The last case has a single candidate, for which
    // `string join` returns 1, so the closing `true` keeps the driver's status at 0.
    auto [out, err] = f.run("fish --no-config", R"(source ./kelto.fish
for line in 'kelto ' 'kelto list ' 'kelto completion ' 'kelto web --require A,' 'kelto web --' 'kelto export --example --r'
    complete -C "$line" | string replace -r '\t.*' '' | string join ' '
end
true
)");
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "completion export import list shared web\n"
                   "shared web\n"
                   "bash fish zsh\n"
                   "A,API_KEY A,DB_URL\n"
                   "--no-mask --require\n"
                   "--replace\n");
}

TEST(CompletionScript, ZshCompletesByPosition) {
    if (!hasShell("zsh"))
        GTEST_SKIP() << "zsh is not installed";
    CompletionFolder f;
    // The completion builtins only exist inside a completion widget; stand-ins show their calls.
    auto [out, err] = f.run("zsh -f", R"(compdef() { }
source ./kelto.zsh
compadd() { print -r -- "compadd $*" }
compset() { print -r -- "compset $*" }
_files() { print -r -- "_files" }
_normal() { print -r -- "_normal ${words[*]} CURRENT=$CURRENT" }
show() { words=("$@"); CURRENT=${#words}; print -r -- "> $*"; _kelto }
show kelto ''
show kelto list ''
show kelto completion ''
show kelto web --require A,
show kelto web --require=A,
show kelto web --no-mask -
show kelto web --no-mask npm ru
show kelto web -- -x
show kelto export --example ''
show kelto import web ''
)");
    EXPECT_EQ(err, "");
    // Lines starting with `>` echo the input, and those below are the calls it led to. For `kelto
    // web --no-mask npm ru` the five words are cut down to `npm ru` and CURRENT goes from 5 to 2,
    // so zsh completes npm as if it had been typed alone. The compset calls mark off the text
    // before the last comma, which is why the names follow without the `A,` that bash needs.
    EXPECT_EQ(out, "> kelto \n"
                   "compadd -- list completion import export shared web\n"
                   "> kelto list \n"
                   "compadd -- --json shared web\n"
                   "> kelto completion \n"
                   "compadd -- zsh bash fish\n"
                   "> kelto web --require A,\n"
                   "compset -P --require=\n"
                   "compset -P *,\n"
                   "compadd -q -S , -- API_KEY DB_URL\n"
                   "> kelto web --require=A,\n"
                   "compset -P --require=\n"
                   "compset -P *,\n"
                   "compadd -q -S , -- API_KEY DB_URL\n"
                   "> kelto web --no-mask -\n"
                   "compadd -- --require --no-mask --\n"
                   "> kelto web --no-mask npm ru\n"
                   "_normal npm ru CURRENT=2\n"
                   "> kelto web -- -x\n"
                   "_normal -x CURRENT=1\n"
                   "> kelto export --example \n"
                   "compadd -- shared web\n"
                   "compadd -- --example\n"
                   "compadd -- --replace\n"
                   "_files\n"
                   "> kelto import web \n"
                   "_files\n");
}
