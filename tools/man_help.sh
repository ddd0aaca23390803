#!/bin/sh
# The text help2man makes a man page of: PROGRAM's own help (SVCmd's usage), and for sorvane the
# help of every command after it, so the pages say what --help says and cannot drift from it.
# The list of commands comes from the English main help; the texts are in the caller's language.
# Usage: man_help.sh PROGRAM --help
program=$1
if [ "$(basename "$program")" = SVCmd ]; then
    "$program" || true  # any command line but a request shows the usage
    exit 0
fi
"$program" --help
LC_ALL=C LANGUAGE='' "$program" --help | sed -n '/^Commands:/,/^$/p' |
    sed -n -E 's/^  ([a-z]+)( ([a-z]+))?.*/\1 \3/p' |
    while read -r first second; do
        [ "$first" = entry ] || second=''
        echo "$first $second"
    done | uniq |
    while read -r words; do
        echo
        # shellcheck disable=SC2086 # the words are the command's
        "$program" $words --help
    done
