/*
 * Holds the completion scripts of three shells as text, and gives out a script by shell, an rc
 * line that evaluates it, or fish's script between markers. The scripts run "kelto list" at
 * completion time and keep the first column, so project and variable names aren't fixed here. Each
 * parses the command line for itself by the same rule: a subcommand or project first, then kelto's
 * options up to "--" or the first other word, then the wrapped command. A new option therefore has
 * to be added to all three.
 */
#include "core/tool/ShellCompletion.h"

namespace orrindel::ShellCompletion {
namespace {

// The raw string needs its named delimiter, as the script contains a parenthesis followed by a
// quote. Words count from 1, so options start at 3. In "kelto p --require A," the cursor is on
// word 4 and --require moves i to 5: i past CURRENT means that its value is being completed, and
// compset sets "A," aside so that names match what follows. In "kelto p -- git st" i ends at 4;
// shifting 3 words away leaves "git st" with CURRENT 2, which _normal completes as if typed alone.
constexpr std::string_view zshScript = R"ZSH(#compdef kelto
# Tab completion for kelto: subcommands, projects, options, --require names and the command.
(( $+functions[compdef] )) || { autoload -Uz compinit && compinit -i }

_kelto() {
  local -a names
  if (( CURRENT == 2 )); then
    names=(${(f)"$(kelto list 2>/dev/null | awk '{print $1}')"})
    compadd -- list completion import export $names
    return
  fi
  case ${words[2]} in
    list)
      names=(${(f)"$(kelto list 2>/dev/null | awk '{print $1}')"})
      compadd -- --json $names
      return
      ;;
    completion)
      compadd -- zsh bash fish
      return
      ;;
    import|export)
      # Project names only for the first positional; the second is a file.
      local j positional=0
      for (( j = 3; j < CURRENT; j++ )); do
        [[ ${words[j]} != -* ]] && positional=1
      done
      if (( ! positional )); then
        names=(${(f)"$(kelto list 2>/dev/null | awk '{print $1}')"})
        compadd -- $names
      fi
      if [[ ${words[2]} == export ]]; then
        compadd -- --example
        (( ${words[(I)--example]} )) && compadd -- --replace
      fi
      _files
      return
      ;;
  esac
  # kelto's own options only count right after the project, before the command.
  local i=3 dashdash=0
  while (( i < CURRENT )); do
    case ${words[i]} in
      --no-mask|--require=*) (( i++ )) ;;
      --require) (( i += 2 )) ;;
      --) dashdash=1; (( i++ )); break ;;
      *) break ;;
    esac
  done
  if (( i > CURRENT )) || { (( i == CURRENT && ! dashdash )) && [[ ${words[CURRENT]} == --require=* ]] }; then
    names=(${(f)"$(kelto list ${words[2]} 2>/dev/null | awk '{print $1}')"})
    compset -P '--require='
    compset -P '*,'
    compadd -q -S , -- $names
  elif (( i == CURRENT && ! dashdash )) && [[ ${words[CURRENT]} == -* ]]; then
    compadd -- --require --no-mask --
  else
    shift $(( i - 1 )) words
    (( CURRENT -= i - 1 ))
    _normal
  fi
}

compdef _kelto kelto
)ZSH";

// Words count from 0, so options start at 2. For "--require=A,B" after a project, the words are
// --require at 2, = at 3 and A,B at 4, so value is 4. Bash replaces the whole word, so each match
// is returned with the "A," prefix put back. With the cursor still on the =, value is one further
// and cur is emptied to offer every name. compopt is tested for first, as bash 3.2 lacks it. $1
// stays unquoted in _kelto_names so that no argument passes none, not an empty one.
constexpr std::string_view bashScript = R"BASH(# Tab completion for kelto (bash 3.2 and later).
_kelto_names() {
    kelto list $1 2>/dev/null | awk '{print $1}'
}

_kelto() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=( $(compgen -W "list completion import export $(_kelto_names)" -- "$cur") )
        return 0
    fi
    local sub=${COMP_WORDS[1]}
    case $sub in
        list)
            COMPREPLY=( $(compgen -W "--json $(_kelto_names)" -- "$cur") )
            return 0
            ;;
        completion)
            COMPREPLY=( $(compgen -W "zsh bash fish" -- "$cur") )
            return 0
            ;;
        import|export)
            if [ "$sub" = export ] && [ "${cur#-}" != "$cur" ]; then
                local opts=--example word
                for word in "${COMP_WORDS[@]}"; do
                    [ "$word" = --example ] && opts="--example --replace"
                done
                COMPREPLY=( $(compgen -W "$opts" -- "$cur") )
                return 0
            fi
            local j=2 positional=0
            while [ $j -lt $COMP_CWORD ]; do
                case ${COMP_WORDS[j]} in -*) ;; *) positional=1 ;; esac
                j=$((j + 1))
            done
            if [ $positional -eq 0 ]; then
                COMPREPLY=( $(compgen -W "$(_kelto_names)" -- "$cur") )
            fi
            COMPREPLY=( "${COMPREPLY[@]}" $(compgen -f -- "$cur") )
            return 0
            ;;
    esac
    # bash splits --require=A,B into --require, = and A,B; the value is the word after the =.
    local i=2 value=-1 dashdash=0
    while [ $i -lt $COMP_CWORD ]; do
        case ${COMP_WORDS[i]} in
            --require)
                if [ "${COMP_WORDS[i+1]}" = "=" ]; then
                    value=$((i + 2))
                    i=$((i + 3))
                else
                    value=$((i + 1))
                    i=$((i + 2))
                fi
                ;;
            --no-mask) i=$((i + 1)) ;;
            --) dashdash=1; i=$((i + 1)); break ;;
            *) break ;;
        esac
    done
    if [ $value -eq $COMP_CWORD ] || { [ $value -eq $((COMP_CWORD + 1)) ] && [ "$cur" = "=" ]; }; then
        [ "$cur" = "=" ] && cur=
        local prefix= last=$cur name
        case $cur in *,*) prefix=${cur%,*},; last=${cur##*,} ;; esac
        for name in $(_kelto_names "${COMP_WORDS[1]}"); do
            case $name in "$last"*) COMPREPLY[${#COMPREPLY[@]}]=$prefix$name ;; esac
        done
        type compopt >/dev/null 2>&1 && compopt -o nospace
        return 0
    fi
    if [ $i -eq $COMP_CWORD ]; then
        if [ $dashdash -eq 0 ] && [ "${cur#-}" != "$cur" ]; then
            COMPREPLY=( $(compgen -W "--require --no-mask --" -- "$cur") )
        else
            COMPREPLY=( $(compgen -c -- "$cur") )
        fi
    fi
    return 0
}

complete -o default -F _kelto kelto
)BASH";

// The tokens read with -opc stop before the word being completed, so their count plus 1 is its
// position. After "kelto p --require" that is 4 while the command would start at 5, so neither the
// option nor the command condition holds and the value isn't taken for either.
// __kelto_complete_command escapes the tokens again, because the joined line is parsed anew. File
// names are turned off for kelto as a whole, then allowed again with -F for import and export.
constexpr std::string_view fishScript = R"FISH(# Tab completion for kelto.
function __kelto_projects
    kelto list 2>/dev/null | string replace -r '\s.*' ''
end

function __kelto_vars
    set -l tokens (commandline -opc)
    kelto list $tokens[2] 2>/dev/null | string replace -r '\s.*' ''
end

# Where the wrapped command starts: kelto's own options come right after the project.
function __kelto_command_start
    set -l tokens (commandline -opc)
    set -l i 3
    while test $i -le (count $tokens)
        switch $tokens[$i]
            case --no-mask '--require=*'
                set i (math $i + 1)
            case --require
                set i (math $i + 2)
            case --
                set i (math $i + 1)
                break
            case '*'
                break
        end
    end
    echo $i
end

function __kelto_in_options
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 2; or return 1
    if test (count $tokens) -ge 3
        contains -- -- $tokens[3..-1]; and return 1
    end
    test (math (count $tokens) + 1) -eq (__kelto_command_start)
end

function __kelto_sub
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 2; and contains -- $tokens[2] $argv
end

function __kelto_at_project
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 2; or return 1
    test (count $tokens) -ge 3; or return 0
    for token in $tokens[3..-1]
        string match -q -- '-*' $token; or return 1
    end
    return 0
end

function __kelto_seen_example
    contains -- --example (commandline -opc)
end

function __kelto_in_command
    set -l tokens (commandline -opc)
    test (math (count $tokens) + 1) -ge (__kelto_command_start)
end

function __kelto_complete_command
    set -l tokens (commandline -opc)
    set -l start (__kelto_command_start)
    set -l line
    if test $start -le (count $tokens)
        for token in $tokens[$start..-1]
            set -a line (string escape -- $token)
        end
    end
    set -a line (commandline -ct)
    complete --do-complete=(string join ' ' -- $line)
end

complete -c kelto -f
complete -c kelto -n '__fish_is_nth_token 1' -a 'list completion import export (__kelto_projects)'
complete -c kelto -n '__kelto_sub completion' -a 'zsh bash fish'
complete -c kelto -n '__kelto_sub list' -l json -a '(__kelto_projects)'
complete -c kelto -n '__kelto_sub list' -a '(__kelto_projects)'
complete -c kelto -n '__kelto_sub import export; and __kelto_at_project' -a '(__kelto_projects)'
complete -c kelto -n '__kelto_sub import export' -F
complete -c kelto -n '__kelto_sub export' -l example
complete -c kelto -n '__kelto_sub export; and __kelto_seen_example' -l replace
complete -c kelto -n '__fish_is_nth_token 2; and not __kelto_sub list completion import export' -l require -x -a '(__fish_complete_list , __kelto_vars)'
complete -c kelto -n '__kelto_in_options; and not __kelto_sub list completion import export' -l no-mask
complete -c kelto -n '__kelto_in_command; and not __kelto_sub list completion import export' -a '(__kelto_complete_command)'
)FISH";

} // namespace

// The views point at string literals, so they stay valid for the whole run of the program.
std::string_view script(Shell shell) {
    switch (shell) {
    case Shell::zsh:
        return zshScript;
    case Shell::bash:
        return bashScript;
    case Shell::fish:
        return fishScript;
    }
    return {};
}

std::string rcLine(Shell shell) {
    // The test makes the line do nothing in another shell that reads the same file; the "-" keeps
    // an unset variable from being an error under "set -u".
    std::string line = shell == Shell::bash ? "[ -n \"${BASH_VERSION-}\" ] && " : "";
    // Checking for kelto first keeps a shell quiet when it isn't installed. The inner quotes keep
    // the script's line feeds, without which eval would join its lines.
    return line + "command -v kelto >/dev/null 2>&1 && eval \"$(kelto completion " +
           std::string(shellName(shell)) + ")\"";
}

std::string fishFileContent() {
    std::string_view body = fishScript;
    // The script ends in a line feed; dropping it from this view and adding one below puts the end
    // marker directly under the last line. The result itself ends without one.
    body.remove_suffix(1);
    return std::string(startMarker) + "\n" + std::string(body) + "\n" + std::string(endMarker);
}

} // namespace orrindel::ShellCompletion
