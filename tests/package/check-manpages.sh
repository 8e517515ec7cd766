#!/usr/bin/env bash
# Every option and command that a program's --help lists must be in its manual page.
# Usage: check-manpages.sh PROGRAM MANPAGE [COMMAND...]; each COMMAND's own --help is read too.
set -euo pipefail
program="$1"; manpage="$2"; shift 2

# The page's text with roff's escaped hyphens made plain.
page=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$manpage")
help=$(QT_QPA_PLATFORM=offscreen "$program" --help)
for command in "$@"; do
  help+=$'\n'$(QT_QPA_PLATFORM=offscreen "$program" "$command" --help)
  grep -qE "(^|[^a-z-])${command}([^a-z-]|$)" <<<"$page" || { echo "$manpage: command $command missing"; exit 1; }
done

missing=0
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  if ! grep -qF -- "$option" <<<"$page"; then
    echo "$manpage: option $option of $(basename "$program") --help is missing"
    missing=1
  fi
done
exit $missing
