#!/usr/bin/env bash
# The bash completion of qvctl (packaging/qvctl.bash-completion) on the words
# that do not depend on this machine's ports.
#   qvctl_completion_test.sh COMPLETION_FILE QVCTL_FOLDER
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
PATH=$2:$PATH

failures=0
# expect "WORD..." "COMPLETIONS": the last word is the one completed.
expect() {
  local -a words
  read -r -a words <<<"$1"
  [[ $1 == *" " ]] && words+=("")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$1
  COMP_POINT=${#1}
  COMPREPLY=()
  _qvctl qvctl "${words[-1]}" "${words[-2]:-}"
  if [[ "${COMPREPLY[*]}" != "$2" ]]; then
    echo "qvctl completion of '$1': got '${COMPREPLY[*]}', expected '$2'"
    failures=$((failures + 1))
  fi
}

expect "qvctl " "ports read verify write step flash osc watch journal restore plot help"
expect "qvctl re" "read restore"
expect "qvctl help " "ports read verify write step flash osc watch journal restore plot"
expect "qvctl step X 1 f" "f_7"
expect "qvctl step X " "0 1 2 3"
expect "qvctl step X 1 f_7 -" "-1"
expect "qvctl osc X " "1 2 3 4 5 6"
expect "qvctl --wait 2 osc X " "1 2 3 4 5 6"
expect "qvctl watch X --" "--help --version --every --count --json --wait"
expect "qvctl restore X 1 --o" "--other-port"
expect "qvctl read X --every " ""
expect "qvctl plot --svg out.svg --section " ""
expect "qvctl plot --svg out.svg --sec" "--section"
expect "qvctl osc X 1 --s" "--svg"
exit $((failures > 0))
