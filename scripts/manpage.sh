#!/usr/bin/env bash
# Writes the show's manual page (section 6, roff) from the README, so the
# page and the README cannot disagree: the description is the README's first
# paragraph, OPTIONS and KEYS are its tables under "## Options" and
# "## Keys" (with the handheld's buttons and the paragraphs between them).
#   scripts/manpage.sh README.md VERSION OUT.6
# OUT is written under a temporary name and renamed when complete.
set -euo pipefail
[ $# = 3 ] || { echo "usage: manpage.sh README.md VERSION OUT.6" >&2; exit 2; }
readme=$1 version=$2 out=$3
mkdir -p "$(dirname "$out")"
part=$(mktemp "$out.XXXXXX")
trap 'rm -f "$part"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

awk -v version="$version" '
# Text for roff: backslashes and hyphens escaped, `code` in bold, a line
# never starting with a control character.
function roff(s,    out, n, parts, i) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    n = split(s, parts, "`")
    out = parts[1]
    for (i = 2; i <= n; i++) out = out (i % 2 == 0 ? "\\fB" : "\\fR") parts[i]
    if (n % 2 == 0) out = out "\\fR"
    if (out ~ /^[.\x27]/) out = "\\&" out
    return out
}
function cells(line, c,    n) {
    sub(/^\| */, "", line); sub(/ *\|$/, "", line)
    n = split(line, c, / *\| */)
    return n
}
function flush() {
    if (para == "") return
    if (section != "title") print ".PP"
    print roff(para)
    para = ""
}
BEGIN {
    print ".TH ORVALIS 6 \"\" \"orvalis " version "\" \"Games\""
    print ".SH NAME"
    print "orvalis \\- a real-time audiovisual show in 320x200 grey, to its own tracker song"
    print ".SH SYNOPSIS"
    print ".B orvalis"
    print "[\\fB\\-w\\fR] [\\fB\\-\\-scale\\fR \\fIN\\fR]"
    print ".br"
    print ".B orvalis"
    print "\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR"
    section = "title"
}
/^## / {
    flush()
    section = ""
    if ($0 == "## Options") { section = "options"; print ".SH OPTIONS" }
    else if ($0 == "## Keys") { section = "keys"; print ".SH KEYS" }
    next
}
section == "title" && /^# / { next }
section == "title" && /^$/ { if (para != "") { print ".SH DESCRIPTION"; flush(); section = "" } next }
section == "title" && /^!\[/ { next }
section == "title" { para = para (para == "" ? "" : " ") $0; next }
section == "" { next }
/^\|[-| ]*\|$/ { next }
/^\| / {
    flush()
    n = cells($0, c)
    # The first row of each table names its columns.
    if (!header_seen) { header_seen = 1; next }
    print ".TP"
    print roff(c[1])
    print roff(c[2])
    next
}
/^$/ { flush(); header_seen = 0; next }
{ para = para (para == "" ? "" : " ") $0 }
END {
    flush()
    print ".SH EXIT STATUS"
    print "0 when the show has ended; 1 when it cannot start (no display, no SDL);"
    print "2 for a bad argument; 128 + N when signal N (SIGINT, SIGTERM) ended it."
    print ".SH SEE ALSO"
    print "\\fBmodrender\\fR, \\fBorvalis\\-capture\\fR and \\fBorvalis\\-video\\fR, installed beside it (each answers \\fB\\-\\-help\\fR);"
    print "the README in the documentation folder (/usr/share/doc/orvalis, or share/doc/orvalis of the install)."
}
' "$readme" >"$part"
chmod 644 "$part"
mv "$part" "$out"
trap - EXIT
