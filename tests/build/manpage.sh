#!/usr/bin/env bash
# The manual page made from the README: it names exactly the options that
# `orvalis --help` names and every key of the README's tables, and groff reads
# it without a warning. Made from a small README with text roff would take
# for its own (a line opening with a dot, backslashes, hyphens, `code`), it
# shows that text as written.
#   manpage.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
page=$build/man/orvalis.6
[ -f "$page" ] || fail "no $page (target orvalis_manpage)"
# render FILE: the page as man shows it, plain text; groff's warnings fail.
render() {
    groff -man -Tutf8 -ww -P-cbou "$1" 2>"$tmp/warnings"
    [ ! -s "$tmp/warnings" ] || fail "groff warns on $1: $(head -n 3 "$tmp/warnings")"
}
render "$page" >"$tmp/page.txt" || exit 1

# Options: the words starting with a dash in --help's option lines, and in
# the page's OPTIONS section, are the same set.
SDL_VIDEODRIVER=dummy "$build/bin/orvalis" --help >"$tmp/help" || fail "orvalis --help failed"
options() { grep -o -- '--\?[a-zA-Z][a-zA-Z-]*' | sort -u | tr '\n' ' '; }
help_opts=$(grep '^ *-' "$tmp/help" | options)
page_opts=$(sed -n '/^OPTIONS/,/^[A-Z]/p' "$tmp/page.txt" | grep '^ \{7\}-' | options)
[ -n "$help_opts" ] || fail "no options in orvalis --help"
[ "$help_opts" = "$page_opts" ] || fail "orvalis --help names '$help_opts', the manual page '$page_opts'"

# Keys: the first cell of every row of the README's two tables under Keys.
sed -n '/^## Keys/,/^## /p' "$src/README.md" | grep '^| ' | grep -v '^| key \|^| button ' |
    sed 's/^| \([^|]*[^ |]\) *|.*/\1/' >"$tmp/keys"
[ "$(wc -l <"$tmp/keys")" -ge 12 ] || fail "the README's key tables were not found"
while IFS= read -r key; do
    grep -qF -- "$key" "$tmp/page.txt" || fail "the manual page lacks the key '$key'"
done <"$tmp/keys"

# Text roff would misread comes out as written.
cat >"$tmp/README.md" <<'MD'
# Title

First paragraph with a back\slash and `code-with-dashes`.

## Options

| option | what it does |
|---|---|
| `--a-b` | .starts with a dot |
| `-x` | 'starts with a quote |

## Keys

| key | what it does |
|---|---|
| F5 | a\b |

.A paragraph that opens with a dot.

## Other

Not in the page.
MD
bash "$src/scripts/manpage.sh" "$tmp/README.md" 9.9.9 "$tmp/t.6" || fail "manpage.sh failed on the small README"
render "$tmp/t.6" >"$tmp/t.txt" || exit 1
for text in "back\\slash and code-with-dashes" "--a-b" ".starts with a dot" "'starts with a quote" "a\\b" \
    ".A paragraph that opens with a dot." "orvalis 9.9.9"; do
    grep -qF -- "$text" "$tmp/t.txt" || fail "the small README's '$text' is not in its page: $(cat "$tmp/t.txt")"
done
! grep -q "Not in the page" "$tmp/t.txt" || fail "a section that is neither Options nor Keys went into the page"
echo "manual page: options as --help ($help_opts), $(wc -l <"$tmp/keys") keys, no groff warning"
